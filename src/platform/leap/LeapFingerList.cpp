/*
 * A valid hand always has five fingers; without one the list is empty, and any bad index gives an
 * invalid finger.
 */
#include "LeapFingerList.h"

#include "LeapFrameData.h"

namespace Leap {

int FingerList::count() const { return m_frame && m_frame->hand(m_hand) ? 5 : 0; }

Finger FingerList::operator[](int index) const {
    if (index < 0 || index >= count()) return Finger();
    return Finger(m_frame, m_hand, index);
}

}  // namespace Leap
