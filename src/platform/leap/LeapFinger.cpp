/*
 * Each finger accessor looks the finger up in the shared frame record on every call and falls back
 * to defaults when the frame, hand or finger index is gone.
 */
#include "LeapFinger.h"

#include "LeapFrameData.h"

namespace Leap {

Finger::Type Finger::type() const {
    const RawFinger* f = m_frame ? m_frame->finger(m_hand, m_finger) : nullptr;
    return f ? static_cast<Type>(f->type) : TYPE_THUMB;
}

Bone Finger::bone(int type) const {
    const RawFinger* f = m_frame ? m_frame->finger(m_hand, m_finger) : nullptr;
    if (!f || type < Bone::TYPE_METACARPAL || type > Bone::TYPE_DISTAL) return Bone();
    const size_t b = static_cast<size_t>(type);
    // Bone n runs from joint n to joint n+1, so distal (3) spans joints 3 and 4.
    return Bone(static_cast<Bone::Type>(type), f->joints[b], f->joints[b + 1], f->width);
}

}  // namespace Leap
