// The options dialog with the tray window and its engine on a real X server: OK, Cancel and
// Restore Default against the engine's table and the settings file, the network-mode groups and
// tray entries, the plane presets, the stored pinches when keyboard actions go, and shortcuts typed
// into the key field as a pinch of the hand simulator posts them.
#include "app/window/VelmoWindow.h"

#include "effects/OsxMousePointer.h"
#include "app/options/UserOptionDlg.h"
#include "engine/VelmoGestures.h"
#include "engine/keyboardAct.h"
#include "test_tray_settings.h"
#include "ui_UserOptionDlg.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <vector>

// Last: Xlib's macros clash with the headers above.
#include "test_hand_run.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using apptest::localSettingsPath;

// The settings file holds one base64 line per value. Blank lines are dropped, so index i is
// parameter i, and each decodes to text such as "1500.000000". A missing file gives an empty list.
QList<QByteArray> settingsLines() {
    QFile f(localSettingsPath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> lines;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (!l.trimmed().isEmpty()) lines << QByteArray::fromBase64(l.trimmed());
    return lines;
}

using apptest::writeSettings;

// Snapshot of every user parameter as the engine holds it, compared whole before and after Cancel.
std::array<float, UserParamCount> userTable(VelmoWindow& w) {
    std::array<float, UserParamCount> t{};
    for (int i = 0; i < UserParamCount; ++i) t[i] = w.listener().engine().GetUserParam(i);
    return t;
}

class OptionsWindow : public ::testing::Test {
protected:
    // Each test starts without a settings file. Anything written under the configuration home goes
    // to a temporary folder that is removed with the fixture.
    void SetUp() override {
        QFile::remove(localSettingsPath());
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    }
    void TearDown() override {
        // The window is destroyed before the file is removed, because destroying it writes the
        // settings file, as the restore-default test shows.
        window.reset();
        QFile::remove(localSettingsPath());
    }
    // Creates the window on first use only. Later calls bring back the same dialog, so tests keep
    // using the form pointer taken at the first call.
    UserOptionDlg* open() {
        if (!window) window = std::make_unique<VelmoWindow>();
        window->optionsAction()->trigger();
        UserOptionDlg* d = window->trayOptions().dialog();
        EXPECT_TRUE(d && d->isVisible());
        return d;
    }
    // Declared before the window, so members are destroyed window first, while the temporary
    // folder still exists.
    QTemporaryDir config;
    std::unique_ptr<VelmoWindow> window;
};

TEST_F(OptionsWindow, CancelAfterEditsChangesNoParameterAndOkStoresEveryValue) {
    UserOptionDlg* d = open();
    VelmoWindow& w = *window;
    Ui_UserOptionDlg* ui = d->form();
    // Taken before any edit. Cancel must bring back every parameter and leave the file byte for
    // byte.
    const auto stored = userTable(w);
    const QByteArray fileBefore = settingsLines().join('\n');

    ui->horizontalSliderDoubleClickTime->setValue(30);
    ui->horizontalSliderThumbForePressSensitivity->setValue(12);
    ui->comboBoxCursorMovement->setCurrentIndex(1);
    ui->checkBoxPause2Hands->setChecked(true);
    ui->checkBoxSendStats->setChecked(false);
    ui->checkBoxAutoHandScaleFactor->setChecked(false);
    ui->horizontalSliderHandScaleFactor->setValue(18);
    ui->checkBoxAutoHandScaleFactor->setChecked(true);
    ui->comboBoxNetworkMode->setCurrentIndex(1);
    ui->spinBoxDestIpAdd1->setValue(127);
    ui->comboBoxControllerPos->setCurrentIndex(2);
    ui->checkBoxAlternativeMouseCursor->setChecked(true);
    // Network mode reaches the engine while the dialog is still open, so Cancel has live state to
    // undo.
    ASSERT_EQ(w.listener().engine().getNetworkMode(), 1);
    ASSERT_NE(w.mousePointer(), nullptr);  // made when it was first wanted
    ui->cancelButton->click();

    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(userTable(w), stored);
    // Cancel also undoes the live changes: network mode and the alternative pointer are back to
    // their stored values.
    EXPECT_EQ(w.listener().engine().getNetworkMode(), 0);
    EXPECT_EQ(w.listener().engine().IsAlternativeMousePointer(), 0);
    EXPECT_EQ(settingsLines().join('\n'), fileBefore);
    // Cancel puts the stored values back into the form; 1.00 s is the stored double-click time,
    // not the slider position 30 set above.
    EXPECT_EQ(ui->labelDoubleClickTime_2->text(), "1.00");
    EXPECT_EQ(ui->labelThumbForeReleaseSensitivity->text(), "0.20");  // 0.85 shown as 1 - p + 0.05
    EXPECT_EQ(ui->comboBoxControllerPos->currentIndex(), 0);

    d = open();
    ui->horizontalSliderDoubleClickTime->setValue(20);             // 1.50 s
    ui->horizontalSliderThumbForePressSensitivity->setValue(8);    // 0.45
    ui->horizontalSliderThumbForeReleaseSensitivity->setValue(4);  // shown 0.25
    ui->comboBoxThumbMiddle->setCurrentIndex(5);                   // APP SWITCHER
    ui->comboBoxForeFingerCircle->setCurrentIndex(0);
    ui->spinBoxDestPort->setValue(15000);
    ui->checkBoxGraphicFx->setChecked(false);
    // A build without a statistics server (the default): the box is off and disabled and says why.
    EXPECT_FALSE(ui->checkBoxSendStats->isChecked() || ui->checkBoxSendStats->isEnabled());
    EXPECT_TRUE(ui->checkBoxSendStats->toolTip().contains("no statistics server"));
    ui->okButton->click();

    EXPECT_FALSE(d->isVisible());
    struct Stored {
        int index;
        float value;
        const char* line;
    };
    // The release slider shows 0.25, stored as 1 - 0.25 + 0.05 = 0.80. Combo index 5 is 4 + row 1,
    // stored as action 4 with keyboard index 1. MoveAfterClickTime was not edited and keeps its
    // stored 300.
    const Stored expected[] = {
        {DoubleClickTime, 1500, "1500.000000"},          {ThumbForePressSensitivity, 0.45f, "0.450000"},
        {ThumbForeReleaseSensitivity, 0.8f, "0.800000"}, {ThumbMiddleAction, 4, "4.000000"},
        {ThumbMiddleKeyboardAction, 1, "1.000000"},      {ForeFingerCircleAction, 0, "0.000000"},
        {DestinationPort, 15000, "15000.000000"},        {EnableGraphicFx, 0, "0.000000"},
        {MoveAfterClickTime, 300, "300.000000"},         {SendStats, 1, "1.000000"},  // the stored choice stays
    };
    const QList<QByteArray> lines = settingsLines();
    // At least one line per parameter; keyboard action lines may follow them.
    ASSERT_GE(lines.size(), UserParamCount);
    for (const Stored& s : expected) {
        EXPECT_FLOAT_EQ(w.listener().engine().GetUserParam(s.index), s.value) << s.index;
        // Each value is written with six decimals, so the decoded line is compared as text.
        EXPECT_EQ(lines[s.index], s.line) << s.index;
    }
    EXPECT_EQ(w.listener().engine().getDoubleClickTime(), 1500);  // decoded into the engine, not only stored
    EXPECT_FALSE(w.listener().engine().isGraphicFxEnabled());
}

TEST_F(OptionsWindow, RestoreDefaultThenQuitWithoutOkWritesTheDefaults) {
    writeSettings({{DoubleClickTime, 2000}, {WheelScaleFactor, 0.8f}, {NotifyClicks, 1}, {ThumbRingAction, 1}});
    UserOptionDlg* d = open();
    Ui_UserOptionDlg* ui = d->form();
    // 2000 ms from the file shows as 2.00, so the dialog opened with the stored values.
    ASSERT_EQ(ui->labelDoubleClickTime_2->text(), "2.00");
    ASSERT_TRUE(window->notifyClicksAction()->isChecked());
    ui->tableWidgetKeyboardAction->setCurrentCell(0, 0);
    ui->pushButtonDeleteKeyboardAction->click();
    // A deletion reaches the engine's list before OK.
    ASSERT_EQ(window->listener().engine().GetKeyboardActions()->count(), 2);

    // Restore Default resets the form and the action table to the 3 default actions, and unchecks
    // the tray's notify-clicks entry at once.
    ui->restoreDefaultButton->click();
    EXPECT_EQ(ui->labelDoubleClickTime_2->text(), "1.00");
    EXPECT_EQ(ui->tableWidgetKeyboardAction->rowCount(), 3);
    EXPECT_FALSE(window->notifyClicksAction()->isChecked());
    // Read while the window exists; the default hand scale factor is derived from the screen size.
    const int width = window->listener().engine().getWidthOfScreen(),
              height = window->listener().engine().getHeightOfScreen();
    // Destroying the window without OK writes the settings, which must be the defaults.
    window.reset();

    // The golden file is built the way defaults are: initialise, encode, then set the automatic
    // hand scale. SetUserParam takes the value first and the index second.
    VelmoGestures defaults;
    defaults.InitParameters();
    defaults.EncodeParameters();
    defaults.SetUserParam(VelmoGestures::autoPointerScaleFactor(width, height), HandMotionScaleFactor);
    QTemporaryDir dir;
    defaults.parameters().setSettingsDir(dir.path());
    ASSERT_EQ(defaults.WriteParameters(), 0);
    QFile golden(dir.filePath("velmo.dat")), written(localSettingsPath());
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly) && written.open(QIODevice::ReadOnly));
    // Compared byte for byte, so order, format and the absence of extra action lines all count.
    EXPECT_EQ(written.readAll(), golden.readAll());
}

TEST_F(OptionsWindow, NetworkModeSwitchesDialogGroupsAndTrayEntries) {
    UserOptionDlg* d = open();
    VelmoWindow& w = *window;
    Ui_UserOptionDlg* ui = d->form();
    // The tutorial entry can be off on its own, so a case can only expect it enabled where it was
    // enabled before.
    const bool tutorialBefore = w.tutorialAction()->isEnabled();
    struct Case {
        int mode;
        bool sourceTabs, address, port, effects, tray;
    };
    // Starting at 2 and never repeating the previous index makes each setCurrentIndex a change. In
    // mode 0 the source tabs, effects and tray are on but address and port are off. Mode 1 turns
    // everything on, and mode 2 leaves only the port.
    const Case cases[] = {
        {2, false, false, true, false, false},
        {0, true, false, false, true, true},
        {1, true, true, true, true, true},
        {2, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ui->comboBoxNetworkMode->setCurrentIndex(c.mode);
        EXPECT_EQ(w.listener().engine().getNetworkMode(), c.mode);
        for (QWidget* tab : {ui->tabCursor, ui->tabGesturesActions, ui->tabKeyboardAction})
            EXPECT_EQ(tab->isEnabled(), c.sourceTabs);
        EXPECT_EQ(ui->spinBoxDestIpAdd1->isEnabled(), c.address);
        EXPECT_EQ(ui->spinBoxDestIpAdd4->isEnabled(), c.address);
        EXPECT_EQ(ui->spinBoxDestPort->isEnabled(), c.port);
        EXPECT_EQ(ui->checkBoxAudioFx->isEnabled(), c.effects);
        EXPECT_EQ(ui->checkBoxGraphicFx->isEnabled(), c.effects);
        EXPECT_EQ(w.pauseAction()->isEnabled(), c.tray);
        EXPECT_EQ(w.notifyClicksAction()->isEnabled(), c.tray);
        EXPECT_EQ(w.tutorialAction()->isEnabled(), c.tray && tutorialBefore);
    }
    // A destination has the pointer window ready, hidden, for when its source asks for it.
    ASSERT_NE(w.mousePointer(), nullptr);
    EXPECT_FALSE(w.mousePointer()->window()->isVisible());
    // Destination confirmed: the tray stays greyed and the next dialog starts with the source tabs off.
    ui->okButton->click();
    // OK stores mode 2 both in the engine's table and as the file's NetworkMode line.
    EXPECT_FLOAT_EQ(w.listener().engine().GetUserParam(NetworkMode), 2.0f);
    EXPECT_EQ(settingsLines().value(NetworkMode), "2.000000");
    EXPECT_FALSE(w.pauseAction()->isEnabled());
    // Mode 0 is picked and then cancelled. The engine keeps 2, the tray stays greyed, and the form
    // returns to mode 2 with the source tabs off.
    ui->comboBoxNetworkMode->setCurrentIndex(0);
    ui->cancelButton->click();
    EXPECT_EQ(w.listener().engine().getNetworkMode(), 2);
    EXPECT_FALSE(w.notifyClicksAction()->isEnabled());
    EXPECT_FALSE(ui->tabCursor->isEnabled());
}

TEST_F(OptionsWindow, PlanePresetsLoadOnlyWhenTheUserPicksAPlane) {
    // The stored plane is 2, but its fore press value 0.55 differs from plane 2's preset 0.45, so
    // opening must show what is stored.
    writeSettings({{ControllerPos, 2}, {ThumbForePressSensitivity, 0.55f}, {ThumbRingAction, 1}});
    UserOptionDlg* d = open();
    Ui_UserOptionDlg* ui = d->form();
    EXPECT_EQ(ui->labelThumbForePressSensitivity->text(), "0.55");
    // Under plane 2 the ring combo and the pinky press slider are disabled.
    EXPECT_FALSE(ui->comboBoxThumbRing->isEnabled());
    EXPECT_FALSE(ui->horizontalSliderThumbPinkyPressSensitivity->isEnabled());

    // Picking plane 0 loads its presets: press 0.35 and 0.25, ring action 3, pinky action 4,
    // automatic hand scale on.
    ui->comboBoxControllerPos->setCurrentIndex(0);
    EXPECT_EQ(ui->labelThumbForePressSensitivity->text(), "0.35");
    EXPECT_EQ(ui->labelThumbMiddlePressSensitivity->text(), "0.25");
    EXPECT_EQ(ui->comboBoxThumbRing->currentIndex(), 3);
    EXPECT_EQ(ui->comboBoxThumbPinky->currentIndex(), 4);
    EXPECT_TRUE(ui->comboBoxThumbRing->isEnabled());
    EXPECT_TRUE(ui->checkBoxAutoHandScaleFactor->isChecked());

    // Picking plane 2 loads its own set: press 0.45 and 0.40, ring 0, hand scale 1.00 with the
    // automatic box off, only the primary display.
    ui->comboBoxControllerPos->setCurrentIndex(2);
    EXPECT_EQ(ui->labelThumbForePressSensitivity->text(), "0.45");
    EXPECT_EQ(ui->labelThumbRingPressSensitivity->text(), "0.40");
    EXPECT_EQ(ui->comboBoxThumbRing->currentIndex(), 0);
    EXPECT_EQ(ui->labelHandScaleFactor_2->text(), "1.00");
    EXPECT_FALSE(ui->checkBoxAutoHandScaleFactor->isChecked());
    EXPECT_TRUE(ui->checkBoxOnlyPrimaryDisplay->isChecked());
    ui->comboBoxControllerPos->setCurrentIndex(0);

    // Cancel shows the stored values, not the presets of the plane it passes through.
    ui->cancelButton->click();
    EXPECT_EQ(ui->comboBoxControllerPos->currentIndex(), 2);
    EXPECT_EQ(ui->labelThumbForePressSensitivity->text(), "0.55");
    EXPECT_EQ(ui->comboBoxThumbRing->currentIndex(), 1);
    EXPECT_FALSE(ui->comboBoxThumbRing->isEnabled());
    // The presets only changed the form; the engine still holds the stored 0.55.
    EXPECT_FLOAT_EQ(window->listener().engine().GetUserParam(ThumbForePressSensitivity), 0.55f);
}

TEST_F(OptionsWindow, DeletedKeyboardActionsTakeTheStoredPinchesAlong) {
    // Fore on FN+F9 (2), ring on ESC KEY (0), pinky on APP SWITCHER (1).
    writeSettings({{ThumbForeAction, 4},
                   {ThumbForeKeyboardAction, 2},
                   {ThumbRingAction, 4},
                   {ThumbRingKeyboardAction, 0},
                   {ThumbPinkyAction, 4},
                   {ThumbPinkyKeyboardAction, 1}});
    UserOptionDlg* d = open();
    VelmoWindow& w = *window;
    Ui_UserOptionDlg* ui = d->form();
    // FN+F9 KEY is row 2, so the fore combo shows 4 + 2.
    ASSERT_EQ(ui->comboBoxThumbFore->currentIndex(), 6);

    // Deleting APP SWITCHER at row 1 clears pinky, which used it, and moves fore's FN+F9 from row
    // 2 to 1. Ring on row 0 and the untouched middle default 2 stay.
    ui->tableWidgetKeyboardAction->setCurrentCell(1, 0);
    ui->pushButtonDeleteKeyboardAction->click();
    struct Pinch {
        int action, keyboardIndex;
    };
    const Pinch afterOne[4] = {{4, 1}, {2, 0}, {4, 0}, {0, 0}};
    for (int p = 0; p < 4; ++p) {
        // Each action parameter and its keyboard index follow in the order fore, middle, ring,
        // pinky, so ThumbForeAction + p picks finger p.
        EXPECT_FLOAT_EQ(w.listener().engine().GetUserParam(ThumbForeAction + p), afterOne[p].action) << p;
        EXPECT_FLOAT_EQ(w.listener().engine().GetUserParam(ThumbForeKeyboardAction + p), afterOne[p].keyboardIndex)
            << p;
    }
    EXPECT_EQ(w.listener().engine().GetKeyboardActions()->names(), (QList<QString>{"ESC KEY", "FN+F9 KEY"}));
    // Cancel does not bring back a deleted action: the engine's list and the remapped pinches
    // stay.
    ui->cancelButton->click();
    EXPECT_EQ(ui->comboBoxThumbFore->currentText(), "FN+F9 KEY");
    EXPECT_EQ(ui->comboBoxThumbPinky->currentIndex(), 0);

    // The same dialog comes back, so the form pointer taken above is still used.
    open();
    ui->pushButtonDeleteAllKeyboardAction->click();
    // Fore and ring pointed at actions and drop to 0; middle keeps its fixed choice 2.
    for (int p : {0, 2}) EXPECT_FLOAT_EQ(w.listener().engine().GetUserParam(ThumbForeAction + p), 0.0f) << p;
    EXPECT_FLOAT_EQ(w.listener().engine().GetUserParam(ThumbMiddleAction), 2.0f);
    window.reset();
    const QList<QByteArray> lines = settingsLines();
    // Written when the window is destroyed: exactly one line per parameter, since no action is
    // left.
    EXPECT_EQ(lines.size(), UserParamCount);  // no keyboard action lines
    EXPECT_EQ(lines.value(ThumbForeAction), "0.000000");
}

// Typed into the key field as a user types them (modifiers first), each shortcut is recorded in
// Qt's portable text; a thumb-index pinch then holds exactly its keys down on the X server, the
// "FN KEY" box adding none. The default "FN+F9 KEY" action holds F9 alone.
TEST_F(OptionsWindow, TypedShortcutsArePostedByAPinchAsRecorded) {
    // A separate connection sends the fake keys. The watcher below has its own and reports which
    // keycodes the server holds down.
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    // Turns key symbols into the set of keycodes this server maps them to, for comparison with the
    // keys held.
    auto codes = [dpy](const std::vector<KeySym>& syms) {
        std::set<int> s;
        for (KeySym sym : syms) s.insert(XKeysymToKeycode(dpy, sym));
        return s;
    };
    xwatch::Watcher x;
    std::string error;
    ASSERT_TRUE(x.open(nullptr, error)) << error;
    auto held = [&x] {
        const std::vector<int> down = x.keysDown();
        return std::set<int>(down.begin(), down.end());
    };
    struct Case {
        const char* name;
        std::vector<KeySym> keys;
        bool fnBox;
        const char* recorded;
    };
    // Portable text names the Super key "Meta" and Escape "Esc". The FN box adds no key of its
    // own.
    const Case cases[] = {
        {"SEARCH", {XK_Super_L, XK_e}, false, "Meta+E"},
        {"TERMINAL", {XK_Control_L, XK_Alt_L, XK_t}, false, "Ctrl+Alt+T"},
        {"MENU", {XK_Shift_L, XK_F10}, true, "Shift+F10"},
        {"TASKS", {XK_Control_L, XK_Shift_L, XK_Escape}, false, "Ctrl+Shift+Esc"},
    };
    UserOptionDlg* d = open();
    Ui_UserOptionDlg* ui = d->form();
    keyboardAct& actions = *window->listener().engine().GetKeyboardActions();
    // The new actions are appended after the default ones, so they start at row `defaults`.
    const int defaults = actions.count();
    ui->tabWidgetOptions->setCurrentWidget(ui->tabKeyboardAction);
    // Brings the dialog forward on the keyboard tab, where the key field is shown.
    d->activateWindow();
    QKeySequenceEdit* field = ui->keySequenceEditAction;
    const QPoint at = field->mapToGlobal(field->rect().center());
    XTestFakeMotionEvent(dpy, -1, at.x(), at.y(), CurrentTime);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->setFocus();
        // After each add the field is cleared, so it must be focused and empty before the next
        // shortcut is typed.
        ASSERT_TRUE(apptest::waitFor([&] { return field->hasFocus() && field->keySequence().isEmpty(); }));
        // Modifiers go down first and come up last, as a user types them.
        for (KeySym k : c.keys) XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, k), True, CurrentTime);
        for (auto k = c.keys.rbegin(); k != c.keys.rend(); ++k)
            XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, *k), False, CurrentTime);
        // Flushes the fake events to the server before waiting for the field to record them.
        XSync(dpy, False);
        auto recorded = [&] { return field->keySequence().toString(QKeySequence::PortableText); };
        EXPECT_TRUE(apptest::waitFor([&] { return recorded() == c.recorded; }, 10000)) << recorded().toStdString();
        ui->lineEditKeyboardActionName->setText(c.name);
        ui->checkBoxOsKey->setChecked(c.fnBox);
        ui->pushButtonAddKeyboardAction->click();
    }
    // OK commits the new actions; the count and keys are checked on the engine's list afterward.
    ui->okButton->click();
    ASSERT_EQ(actions.count(), defaults + 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(actions.at(defaults + i).keys, cases[i].recorded);
    // Row 2 must be the default FN+F9 KEY, which the first run's index pinch uses with F9 alone.
    ASSERT_EQ(actions.at(2).name, "FN+F9 KEY");

    // Two runs of the simulator: the four fingers' pinches on "FN+F9 KEY" and the first three,
    // then the thumb-index pinch on the last.
    struct Pinch {
        int action;
        std::vector<KeySym> held;
    };
    // A run has one pinch per finger, and four fingers take four actions, so the last shortcut
    // needs a second run.
    const std::vector<std::vector<Pinch>> runs = {
        {{2, {XK_F9}}, {defaults, cases[0].keys}, {defaults + 1, cases[1].keys}, {defaults + 2, cases[2].keys}},
        {{defaults + 3, cases[3].keys}}};
    const char* const fingers[] = {"index", "middle", "ring", "pinky"};
    // The simulator is told this socket path in the runtime folder.
    const QString socket = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath("velmo-tracking.sock");
    for (const std::vector<Pinch>& run : runs) {
        Ui_UserOptionDlg* form = open()->form();
        QComboBox* const combos[] = {form->comboBoxThumbFore, form->comboBoxThumbMiddle, form->comboBoxThumbRing,
                                     form->comboBoxThumbPinky};
        QByteArray script = "hand right at 0 200 0\nwait 2s\n";
        for (size_t p = 0; p < run.size(); ++p) {
            // Combo index 4 + r selects action row r for finger p.
            combos[p]->setCurrentIndex(4 + run[p].action);
            // Script order matches the run's order, so the pinches below are awaited in the same
            // order.
            script += QByteArray("pinch ") + fingers[p] + " over 0.15s\nwait 1.2s\nspread\nwait 0.6s\n";
        }
        // Confirmed before the simulator starts, so the engine uses the new mapping.
        form->okButton->click();
        // No key may be down before the run, or a leftover would be taken for a pinch.
        ASSERT_TRUE(held().empty());
        apptest::HandSim sim;
        ASSERT_TRUE(sim.start(script.constData(), {"--socket", socket}));
        for (const Pinch& p : run) {
            SCOPED_TRACE(actions.at(p.action).name.toStdString());
            // Waits until exactly the expected keycodes are down, then until all are released,
            // before the next pinch.
            EXPECT_TRUE(apptest::waitFor([&] { return held() == codes(p.held); }, 60000)) << held().size();
            EXPECT_TRUE(apptest::waitFor([&] { return held().empty(); }, 30000));
        }
        EXPECT_TRUE(apptest::waitFor([&] { return !sim.running(); }, 30000));
    }
    XCloseDisplay(dpy);
}

}  // namespace

// Passes the arguments to runTrayTests and returns its result as the exit status.
int main(int argc, char** argv) { return runTrayTests(argc, argv); }
