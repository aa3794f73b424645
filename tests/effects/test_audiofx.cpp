/*
 * Checks the sound-effect wrapper against the generated resources. The resource directory must
 * exist and hold pointer.png. Each effect code from 0 to 8 maps to a file in that directory and a
 * fixed volume, except FxBorderLeft, which has no effect of its own. Playing FxBorderLeft stops
 * only the border sound. main points PulseAudio at a socket that does not exist, so every test
 * runs without a sound server, and one test captures Qt messages to see how that failure is
 * reported.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <QUrl>

#include "effects/AudioFX.h"
#include "platform/resources/ResourceDir.h"

TEST(ResourceDir, FindsTheGeneratedResources) {
    // Every effect path below is built on this directory, so an empty result fails here first.
    const QString dir = velmoResourceDir();
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_TRUE(QFileInfo(dir + "/pointer.png").isFile());
}

QStringList gMessages;
// Only the text is kept and type and context are dropped; gMessages is global because a plain
// handler function carries no state.
void capture(QtMsgType, const QMessageLogContext&, const QString& text) { gMessages << text; }

TEST(AudioFX, WithoutASoundServerItSaysSoOnceAndPassesOtherMessagesOn) {
    // main() points the sound backend at a server that is not there.
    gMessages.clear();
    // The previous handler is saved so it can be put back before the assertions run.
    const QtMessageHandler before = qInstallMessageHandler(capture);
    {
        // The inner scope destroys the AudioFX while capture is still installed, so messages from
        // its teardown are counted too.
        AudioFX fx;
        fx.playEffect(FxButtonPressed);
    }
    // A warning issued after the effect is gone must still reach the handler, showing unrelated
    // messages pass through.
    qWarning("after");
    qInstallMessageHandler(before);
    // The join prints every captured message when a count is wrong.
    EXPECT_EQ(gMessages.filter("pa_context_connect").size(), 0) << gMessages.join('\n').toStdString();
    EXPECT_EQ(gMessages.filter("Sounds are off: no sound server").size(), 1) << gMessages.join('\n').toStdString();
    EXPECT_EQ(gMessages.filter("after").size(), 1);
}

TEST(AudioFX, EverySoundHasItsFileAndVolume) {
    AudioFX fx;
    // Both arrays are indexed by effect code; the nullptr file and 0.0 volume sit at the
    // FxBorderLeft slot, which is skipped before any lookup.
    const float volumes[] = {0.3f, 0.3f, 0.75f, 0.75f, 0.5f, 0.1f, 0.0f, 0.3f, 0.3f};
    const char* files[] = {"/button_pressed.wav",
                           "/button_released.wav",
                           "/key_pressed.wav",
                           "/key_released.wav",
                           "/fist_detected.wav",
                           "/screen_border_reached.wav",
                           nullptr,
                           "/wheel_forward.wav",
                           "/wheel_downward.wav"};
    for (int code = 0; code <= 8; ++code) {
        const QSoundEffect* e = fx.effect(code);
        if (code == FxBorderLeft) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr) << code;
        // source() is a file URL, so toLocalFile gives a path comparable with directory plus name.
        const QString path = e->source().toLocalFile();
        EXPECT_EQ(path, velmoResourceDir() + files[code]);
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        EXPECT_FLOAT_EQ(float(e->volume()), volumes[code]) << code;
        // Building an AudioFX loads the effects but starts none of them.
        EXPECT_FALSE(e->isPlaying());
    }
    // Codes one past each end of 0..8 give nullptr.
    EXPECT_EQ(fx.effect(9), nullptr);
    EXPECT_EQ(fx.effect(-1), nullptr);
}

TEST(AudioFX, BorderLeftStopsOnlyTheBorderSound) {
    AudioFX fx;
    fx.playEffect(FxBorderLeft);  // nothing playing: nothing happens
    EXPECT_FALSE(fx.effect(FxBorderReached)->isPlaying());
    // A second sound is started so the later FxBorderLeft can be shown to stop the border sound
    // alone.
    fx.playEffect(FxBorderReached);
    fx.playEffect(FxKeyPressed);
    EXPECT_TRUE(fx.effect(FxBorderReached)->isPlaying());
    EXPECT_TRUE(fx.effect(FxKeyPressed)->isPlaying());
    fx.playEffect(FxBorderLeft);
    EXPECT_FALSE(fx.effect(FxBorderReached)->isPlaying());
    EXPECT_TRUE(fx.effect(FxKeyPressed)->isPlaying());
    // Unknown codes play nothing.
    fx.playEffect(static_cast<audioEffects>(9));
    fx.playEffect(static_cast<audioEffects>(-3));
    // 2 is left out because FxKeyPressed is still playing and 6 because it has no effect; the
    // stopped border sound 5 is included.
    for (int code : {0, 1, 3, 4, 5, 7, 8}) EXPECT_FALSE(fx.effect(code)->isPlaying()) << code;
}

int main(int argc, char** argv) {
    // Set before the application starts, so the sound backend only ever sees the missing unix
    // socket.
    qputenv("PULSE_SERVER", "unix:/nonexistent/velmo-test-no-sound-server");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
