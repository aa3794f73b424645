/*
 * Checks how RelayCodec turns RelayCommand values into wire text: the exact bytes of each command,
 * how keyboard names and key sequences are cleaned, the length limit that drops a command, and
 * number formatting that must match printf in the C locale even under a decimal-comma locale. An
 * empty result from encode means the command is dropped. The locale test changes process-wide
 * state and puts the C locale back before it can skip.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QString>
#include <clocale>
#include <cstdio>

#include "CommaLocale.h"
#include "relay/RelayCodec.h"

namespace codec = RelayCodec;
using C = RelayCommand;

namespace {

// Shorthand so each expectation compares the encoded bytes directly; an empty QByteArray is how a
// dropped command shows.
QByteArray wire(const RelayCommand& command) { return codec::encode(command); }

}  // namespace

TEST(Command, SourceCommandsByteForByte) {
    EXPECT_EQ(wire(C::mouseMove(10, 20, 0, 0)), "MOUSEMOVE 10 20 0 0");
    EXPECT_EQ(wire(C::mouseMove(-15, 7, 1, 1)), "MOUSEMOVE -15 7 1 1");
    // The first argument picks the button: 1, 2 and 3 give the three names, and only the other
    // three values are written. Any other number, such as 0 or 4 below, yields no text at all.
    EXPECT_EQ(wire(C::button(1, 1, 0, 1)), "LEFT_BUTTON 1 0 1");
    EXPECT_EQ(wire(C::button(2, 0, 1, 0)), "RIGHT_BUTTON 0 1 0");
    EXPECT_EQ(wire(C::button(3, 1, 1, 1)), "MIDDLE_BUTTON 1 1 1");
    EXPECT_TRUE(wire(C::button(4, 1, 0, 1)).isEmpty());
    EXPECT_TRUE(wire(C::button(0, 1, 0, 1)).isEmpty());
    // Floats are written with exactly six decimals, so 1.05f comes out as 1.050000 and 0.0f as
    // 0.000000.
    EXPECT_EQ(wire(C::mouseWheelMove(0.25f, 1, 1, 1.05f)), "MOUSEWHEELMOVE 0.250000 1 1 1.050000");
    EXPECT_EQ(wire(C::mouseWheelMove(-0.5f, 0, 0, 0.0f)), "MOUSEWHEELMOVE -0.500000 0 0 0.000000");
    EXPECT_EQ(wire(C::resetMouseWheel()), "RESETMOUSEWHEEL");
    EXPECT_EQ(wire(C::hideMousePointer(true)), "HIDEMOUSEPOINTER 1");
    EXPECT_EQ(wire(C::hideMousePointer(false)), "HIDEMOUSEPOINTER 0");
    EXPECT_EQ(wire(C::deleteMousePointer()), "DELETEMOUSEPOINTER");
    EXPECT_EQ(wire(C::setMouseParam(400, 1.5f, 0, 1, 0)), "SETMOUSEPARAM 400 1.500000 0 1 0");
    EXPECT_EQ(wire(C::setMousePointer()), "SETMOUSEPOINTER");
    EXPECT_EQ(wire(C::setSourceIp()), "SETSOURCEIP");
    EXPECT_EQ(wire(C::fistDetected()), "FIST_DETECTED");
    EXPECT_EQ(wire(C::screenBorder(0, 3, 0, 1)), "SCREEN_BORDER 0 3 0 1");
    EXPECT_EQ(wire(C::screenBorder(4, 4, 1, 0)), "SCREEN_BORDER 4 4 1 0");
    EXPECT_EQ(wire(C::audioGraphicFxParams(true, false, true)), "AUDIO_GRAPHIC_FX_PARAMS 1 0 1");
    EXPECT_EQ(wire(C::heldInput(true, false, false, true)), "HELD_INPUT 1 0 0 1");
    EXPECT_EQ(wire(C::heldInput(false, true, true, false)), "HELD_INPUT 0 1 1 0");
    EXPECT_EQ(wire(C::setResolution(1920, 1080)), "SETRESOLUTION 1920 1080");
    EXPECT_EQ(wire(C::checkAlternativeMousePtr()), "CHECKALTERNATIVEMOUSEPTR");
}

TEST(Command, KeyboardTextFields) {
    // Spaces are stripped from both text fields ("APP SWITCHER" becomes APPSWITCHER, "Shift + F9"
    // becomes Shift+F9), and the last flag is written as 0 or 1.
    EXPECT_EQ(wire(C::keyboardAction(1, 0, 1, "Ctrl+Tab", "APP SWITCHER", false)),
              "KEYBOARD 1 0 1 Ctrl+Tab APPSWITCHER 0");
    EXPECT_EQ(wire(C::keyboardAction(0, 1, 0, "Shift + F9", " FN+F9 KEY ", true)),
              "KEYBOARD 0 1 0 Shift+F9 FN+F9KEY 1");
    // An empty key sequence still leaves seven tokens.
    const QByteArray empty = wire(C::keyboardAction(1, 0, 1, "", "ESC KEY", false));
    // The empty sequence leaves two spaces in a row, so splitting on a space yields an empty token
    // and still counts seven.
    EXPECT_EQ(empty, "KEYBOARD 1 0 1  ESCKEY 0");
    EXPECT_EQ(empty.split(' ').size(), 7);
    // Text is appended, never used as a format.
    EXPECT_EQ(wire(C::keyboardAction(1, 0, 0, "%s%n", "100% %d", false)), "KEYBOARD 1 0 0 %s%n 100%%d 0");
    // Names travel as UTF-8.
    EXPECT_EQ(wire(C::keyboardAction(1, 0, 0, "Alt+F4", QString::fromUtf8("GRÖSSE ÄNDERN"), false)),
              QByteArray("KEYBOARD 1 0 0 Alt+F4 ") + QString::fromUtf8("GRÖSSEÄNDERN").toUtf8() + " 0");
}

TEST(Command, OverlongKeyboardCommandIsDropped) {
    // The fixed part is 20 bytes, so a name of MaxCommandBytes - 20 characters makes a command of
    // exactly MaxCommandBytes, and one character more is dropped.
    const QByteArray head = "KEYBOARD 1 0 1 F9  0";  // the fixed part with an empty name
    const QString fits(codec::MaxCommandBytes - head.size(), QLatin1Char('N'));
    const QByteArray atLimit = wire(C::keyboardAction(1, 0, 1, "F9", fits, false));
    EXPECT_EQ(atLimit.size(), codec::MaxCommandBytes);
    EXPECT_TRUE(atLimit.endsWith("NNN 0"));
    EXPECT_TRUE(wire(C::keyboardAction(1, 0, 1, "F9", fits + "N", false)).isEmpty());
    // Spaces do not count: they are removed before the length is judged.
    EXPECT_EQ(wire(C::keyboardAction(1, 0, 1, "F9", fits + "   ", false)), atLimit);
}

TEST(Command, FixedSixMatchesPrintfInTheCLocale) {
    std::setlocale(LC_ALL, "C");
    // Includes negative zero and tiny negatives that round to zero (printf writes -0.000000 for
    // them), values that round at the sixth decimal, and values with dozens of integer digits,
    // which is why the buffer is 400 bytes.
    const double values[] = {0.0,    -0.0,    0.25,       0.3f, 1.1,   1.05f,  0.0000005, 0.0000015,
                             2.5e-7, -2.5e-7, 123456.789, 1e20, -1e-9, 3.4e38, 1.0 / 3.0, 999999.9999995};
    for (double v : values) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%f", v);
        EXPECT_EQ(codec::fixed6(v), QByteArray(buf)) << buf;
    }
    // INT_MIN is spelled as -2147483647 - 1 because 2147483648 does not fit in an int; decimal
    // must write it without negating it first.
    EXPECT_EQ(codec::decimal(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(codec::decimal(0), "0");
}

TEST(Command, CommaLocaleStillWritesAPoint) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Returns whether a decimal-comma C locale could be made active; when it is, the snprintf
    // check shows that printf would write a comma, so the point in the expected text proves encode
    // ignores both locales.
    const bool comma = activateCommaLocale();
    if (comma) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%f", 0.25);
        ASSERT_STREQ(buf, "0,250000");  // the locale really is active
    }
    EXPECT_EQ(wire(C::mouseWheelMove(0.25f, 0, 1, 1.0f)), "MOUSEWHEELMOVE 0.250000 0 1 1.000000");
    EXPECT_EQ(wire(C::setMouseParam(250, 0.75f, 1, 0, 1)), "SETMOUSEPARAM 250 0.750000 1 0 1");
    // Both locales are reset before the possible skip, because GTEST_SKIP returns from the test
    // and later tests rely on the C locale.
    restoreCLocale();
    QLocale::setDefault(QLocale::c());
    if (!comma) GTEST_SKIP() << "no decimal-comma C locale could be made; checked QLocale only";
}
