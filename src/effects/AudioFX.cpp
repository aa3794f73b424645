/*
 * Loads one QSoundEffect per gesture sound from the resources directory, taking each file and
 * volume from a table indexed by the audioEffects code. While the effect members are built, a
 * QuietBackend swaps in a Qt message handler. That handler counts and swallows the sound backend's
 * failed-connection lines and passes every other message to the handler it replaced. The
 * constructor body ends this and warns once if any line was counted. playEffect finds the member
 * for a code through slot; FxBorderLeft stops the border sound instead of playing one.
 */
#include "AudioFX.h"

#include <QUrl>
#include <atomic>

#include "platform/resources/ResourceDir.h"

namespace {

struct Sound {
    const char* file;
    float volume;
};

// Indexed by audioEffects; FxBorderLeft plays nothing.
const Sound kSounds[] = {
    {"/button_pressed.wav", 0.3f},
    {"/button_released.wav", 0.3f},
    {"/key_pressed.wav", 0.75f},
    {"/key_released.wav", 0.75f},
    {"/fist_detected.wav", 0.5f},
    {"/screen_border_reached.wav", 0.1f},
    {nullptr, 0.0f},
    {"/wheel_forward.wav", 0.3f},
    {"/wheel_downward.wav", 0.3f},
};
// Number of table rows; fileName and volume return null or 0 for any code outside 0 to kCodes-1.
constexpr int kCodes = int(sizeof kSounds / sizeof kSounds[0]);

// Shared by every AudioFX, because a Qt message handler is a plain function with no object to hold
// state.
std::atomic<QtMessageHandler> gPassOn{nullptr};
std::atomic<bool> gHolding{false};
std::atomic<int> gNoServer{0};

// Runs on whatever thread logs, which is why its state is atomic.
void holdBackNoServer(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QLatin1String("pa_context_connect() failed"))) {
        ++gNoServer;
        return;
    }
    if (QtMessageHandler next = gPassOn.load()) next(type, context, text);
}

}  // namespace

AudioFX::QuietBackend::QuietBackend() {
    if (gHolding.exchange(true)) return;  // another AudioFX is being made: it holds back already
    holding = true;
    gNoServer = 0;
    // Keeps the replaced handler so that other messages still reach it and finish can put it back.
    gPassOn = qInstallMessageHandler(holdBackNoServer);
}

AudioFX::QuietBackend::~QuietBackend() { finish(); }

bool AudioFX::QuietBackend::finish() {
    if (!holding) return false;
    holding = false;
    // Putting the old handler back returns the one that was installed until now.
    const QtMessageHandler current = qInstallMessageHandler(gPassOn.load());
    if (current != holdBackNoServer) qInstallMessageHandler(current);  // replaced meanwhile: keep it
    gHolding = false;
    // The count is reset when holding starts, so only lines logged while these members were built
    // are counted.
    return gNoServer.load() > 0;
}

AudioFX::AudioFX() {
    if (quiet_.finish()) qWarning("Sounds are off: no sound server (PulseAudio or PipeWire) answered.");
    const QString dir = velmoResourceDir();
    for (int code = 0; code < kCodes; ++code) {
        QSoundEffect* fx = slot(code);
        // Skips FxBorderLeft, whose table file is null and must not be appended to dir.
        if (!fx) continue;
        // A missing file leaves the effect silent.
        if (!dir.isEmpty()) fx->setSource(QUrl::fromLocalFile(dir + kSounds[code].file));
        fx->setVolume(kSounds[code].volume);
    }
}

AudioFX::~AudioFX() = default;

const char* AudioFX::fileName(int code) { return (code >= 0 && code < kCodes) ? kSounds[code].file : nullptr; }

float AudioFX::volume(int code) { return (code >= 0 && code < kCodes) ? kSounds[code].volume : 0.0f; }

QSoundEffect* AudioFX::slot(int code) {
    switch (code) {
    case FxButtonPressed:
        return &buttonPressed_;
    case FxButtonReleased:
        return &buttonReleased_;
    case FxKeyPressed:
        return &keyPressed_;
    case FxKeyReleased:
        return &keyReleased_;
    case FxFistDetected:
        return &fistDetected_;
    case FxBorderReached:
        return &borderReached_;
    case FxWheelForward:
        return &wheelForward_;
    case FxWheelDownward:
        return &wheelDownward_;
    default:
        return nullptr;
    }
}

// Reuses the non-const lookup; the result is handed back only as const.
const QSoundEffect* AudioFX::effect(int code) const { return const_cast<AudioFX*>(this)->slot(code); }

void AudioFX::playEffect(audioEffects code) {
    // A border effect may still be sounding when the hand leaves the border, so this stops it.
    if (code == FxBorderLeft) {
        borderReached_.stop();
        return;
    }
    if (QSoundEffect* fx = slot(code)) fx->play();
}
