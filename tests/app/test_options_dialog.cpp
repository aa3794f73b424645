// The options dialog on its own: the form's widgets, the slider arithmetic, the controller-position
// presets, the keyboard-action editor against the engine's real lists, and the start-at-login entry.
#include "app/options/UserOptionDlg.h"

#include "app/options/AutoStartEntry.h"
#include "CommaLocale.h"
#include "engine/keyboardAct.h"
#include "ui_UserOptionDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers the next message box with OK and keeps its text.
class MessageCatcher {
public:
    // Polls every 20 ms for a visible message box, records its text and presses OK on it. A modal
    // box run with exec() has its own event loop, and this timer still fires inside it, so the
    // click that raised the box can return.
    MessageCatcher() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                // Skips anything that is not a message box, and any box already accepted but not
                // yet deleted. accept() hides a box, so one box is counted once even if it lingers
                // for a few ticks.
                if (!box || !box->isVisible()) continue;
                // Texts are kept in the order the boxes appeared; tests clear the list before each
                // action they check.
                texts.append(box->text());
                box->accept();
            }
        });
        // Starts at construction, so a catcher must exist before the action that raises the box.
        timer_.start();
    }
    QStringList texts;

private:
    QTimer timer_;
};

// The form as drawn, in a 12-pixel font whatever the platform's default (the offscreen one has 17).
class DrawnFont : public testing::Environment {
    // gtest runs this once before the first test. A pixel size does not scale with the screen's
    // dpi, so the form's widgets get the fonts their fixed geometry was drawn for.
    void SetUp() override {
        QFont font(QStringLiteral("Sans Serif"));
        font.setPixelSize(12);
        QApplication::setFont(font);
    }
};
// Registered during static initialisation; gtest takes ownership of the environment and deletes
// it.
testing::Environment* const drawnFont = testing::AddGlobalTestEnvironment(new DrawnFont);

// Exact texts the keyboard-action editor must show, trailing newlines included, compared whole.
const char* const kNameWarning = "You must insert a Keyboard Action Name.\n";
const char* const kKeysWarning = "You must insert your Keyboard Action.\nJust type your shortcut.\n";

// Reads a list of "objectName className" pairs kept in the source tree, one per line. Blank lines
// and lines starting with '#' are skipped.
TEST(OptionsForm, HasEveryNamedWidgetWithItsClass) {
    UserOptionDlg d(nullptr, 0);
    // An unset VELMO_SOURCE_DIR turns this into an absolute path under "/tests", which does not
    // open, so the assertion fails.
    QFile list(QString::fromLocal8Bit(qgetenv("VELMO_SOURCE_DIR")) + "/tests/app/data/options-form-widgets.txt");
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    int count = 0;
    for (const QByteArray& raw : list.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        // Name and class must be split by exactly one space. Any extra field fails the assertion
        // and names the line.
        const QList<QByteArray> f = line.split(' ');
        ASSERT_EQ(f.size(), 2) << line.constData();
        QWidget* w = d.findChild<QWidget*>(QString::fromLatin1(f[0]));
        ASSERT_NE(w, nullptr) << f[0].constData();
        // Compares the exact class name, so a subclass or a different widget type with the right
        // name still fails.
        EXPECT_STREQ(w->metaObject()->className(), f[1].constData()) << f[0].constData();
        ++count;
    }
    // Guards against the list being shortened: each of the 124 entries must be read and found.
    EXPECT_EQ(count, 124);

    Ui_UserOptionDlg* ui = d.form();
    EXPECT_EQ(d.objectName(), "UserOptionDlg");
    EXPECT_EQ(d.windowTitle(), "Velmo Mouse Options");
    EXPECT_EQ(d.minimumSize(), QSize(1024, 530));
    EXPECT_EQ(d.maximumSize(), QSize(1024, 530));
    // OK is the default button and none is auto-default, so Enter goes to OK whichever button has
    // focus.
    EXPECT_TRUE(ui->okButton->isDefault());
    EXPECT_FALSE(ui->okButton->autoDefault() || ui->cancelButton->autoDefault() ||
                 ui->restoreDefaultButton->autoDefault());
    EXPECT_EQ(ui->tabWidgetOptions->currentIndex(), 0);
    EXPECT_EQ(ui->tabWidgetOptions->tabText(3), "Keyboard Actions");
    EXPECT_EQ(ui->checkBoxSendStats->text(), "   (please help us to improve Velmo Mouse App)");
    EXPECT_EQ(ui->labelThumbForeFinger->text(), "THUMB  -");
    EXPECT_EQ(ui->labeLForeFingerCircle->text(), "FORE   FINGER");
    EXPECT_EQ(ui->checkBoxOsKey->text(), "FN KEY");
    EXPECT_EQ(ui->comboBoxControllerPos->itemText(2), "HEAD MOUNTED (VR MODE)");
    EXPECT_EQ(ui->spinBoxDestPort->value(), 14155);
    EXPECT_EQ(ui->spinBoxDestPort->minimum(), 1);
    // The action table is read-only and selects whole rows. The delete button works on the current
    // row.
    EXPECT_EQ(ui->tableWidgetKeyboardAction->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(ui->tableWidgetKeyboardAction->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(ui->lineEditKeyboardActionName->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(ui->tableWidgetKeyboardAction->focusPolicy(), Qt::NoFocus);
    // Every gesture picture is in the resources at the size its frame has.
    for (const char* p : {"thumb_fore", "thumb_middle", "thumb_ring", "thumb_pinky", "finger_circle"})
        EXPECT_EQ(QImage(QStringLiteral(":/actions/%1.png").arg(p)).size(), QSize(60, 60)) << p;
}

using Setter = void (UserOptionDlg::*)(float);
using Getter = float (UserOptionDlg::*)() const;

// One row per slider: a value goes through the setter, sets the slider's position and label, and
// comes back from the getter. Then a user move sets a new position, which must update both the
// label and the getter.
struct SliderCase {
    UserOptionDlg::Slider slider;
    Setter set;
    Getter get;
    // The slider's maximum; positions run from 0 to steps.
    int steps;
    float value;        // given to the setter (ms for the times)
    int position;       // where the slider stands
    const char* label;  // what the label shows
    float stored;       // what the getter gives back
    int moveTo;         // the user moves the slider here ...
    const char* moved;  // ... and the label shows this
    float movedStored;  // ... and the getter gives this
};

// setCursorPosOffset takes an int, unlike the float setters a Setter points to. This adapter
// truncates the value toward zero and is used when a row's setter is null.
void setOffset(UserOptionDlg* d, float v) { d->setCursorPosOffset(static_cast<int>(v)); }

TEST(OptionsDialog, SliderScalesLabelsAndReadBackInADecimalCommaLocale) {
    // Labels must keep a decimal point under a locale whose decimal separator is a comma; each
    // expected label below uses '.'.
    ASSERT_TRUE(activateCommaLocale());
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    using D = UserOptionDlg;
    // Moves give the scale: the double-click slider gives 0.50 s + 50 ms per step, so position 90
    // is 5.00 s. The press and release sliders give 0.05 + 0.05 per step, so position 9 is 0.50.
    // Values set outside the range, as 1234 ms, 1.2 or 0.01, leave the slider at its end but keep
    // the given value in the label and getter. 1234 ms reads back as 1230.
    const SliderCase cases[] = {
        {D::SliderCursorPosOffset, nullptr, &D::getCursorPosOffset, 10, 25, 5, "25", 25, 3, "15", 15},
        {D::SliderHandScaleFactor, &D::setHandMotionScaleFactor, &D::getHandMotionScaleFactor, 20, 1.10f, 3, "1.10",
         1.1f, 4, "1.20", 1.2f},
        {D::SliderMoveAfterClickTime, &D::setMoveAfterClickTime, &D::getMoveAfterClickTime, 100, 1234, 100, "1.23",
         1230, 10, "0.10", 100},
        {D::SliderThumbForePress, &D::setThumbForePressSensitivity, &D::getThumbForePressSensitivity, 18, 0.15f, 3,
         "0.15", 0.15f, 2, "0.15", 0.15f},
        {D::SliderThumbMiddlePress, &D::setThumbMiddlePressSensitivity, &D::getThumbMiddlePressSensitivity, 18, 0.05f,
         0, "0.05", 0.05f, 18, "0.95", 0.95f},
        {D::SliderThumbRingPress, &D::setThumbRingPressSensitivity, &D::getThumbRingPressSensitivity, 18, 0.95f, 18,
         "0.95", 0.95f, 0, "0.05", 0.05f},
        {D::SliderThumbPinkyPress, &D::setThumbPinkyPressSensitivity, &D::getThumbPinkyPressSensitivity, 18, 0.33f, 6,
         "0.33", 0.33f, 5, "0.30", 0.3f},
        {D::SliderThumbForeRelease, &D::setThumbForeReleaseSensitivity, &D::getThumbForeReleaseSensitivity, 18, 0.22f,
         4, "0.22", 0.22f, 1, "0.10", 0.1f},
        {D::SliderThumbMiddleRelease, &D::setThumbMiddleReleaseSensitivity, &D::getThumbMiddleReleaseSensitivity, 18,
         0.05f, 0, "0.05", 0.05f, 17, "0.90", 0.9f},
        {D::SliderThumbRingRelease, &D::setThumbRingReleaseSensitivity, &D::getThumbRingReleaseSensitivity, 18, 1.2f,
         18, "1.20", 1.2f, 6, "0.35", 0.35f},
        {D::SliderThumbPinkyRelease, &D::setThumbPinkyReleaseSensitivity, &D::getThumbPinkyReleaseSensitivity, 18,
         0.01f, 0, "0.01", 0.01f, 9, "0.50", 0.5f},
        {D::SliderWheelScaleFactor, &D::setWheelScaleFactor, &D::getWheelScaleFactor, 16, 0.42f, 5, "0.42", 0.42f, 16,
         "1.00", 1.0f},
        {D::SliderDoubleClickTime, &D::setDoubleClickTime, &D::getDoubleClickTime, 90, 550, 2, "0.55", 550, 90, "5.00",
         5000},
        {D::SliderFistSensitivity, &D::setFistSensitivity, &D::getFistSensitivity, 18, 0.15f, 3, "0.15", 0.15f, 1,
         "0.10", 0.1f},
    };
    UserOptionDlg d(nullptr, 0);
    // Called before any case, because each case's slider move expects the label and the getter to
    // follow.
    d.initConnections();
    // SliderCount ends the slider enumeration, so every slider must have exactly one row.
    ASSERT_EQ(std::size(cases), size_t(UserOptionDlg::SliderCount));
    for (const SliderCase& c : cases) {
        SCOPED_TRACE(d.slider(c.slider)->objectName().toStdString());
        // The scale is a static property of the slider kind, checked before any value is set.
        EXPECT_EQ(UserOptionDlg::sliderScale(c.slider).steps(), c.steps);
        if (c.set)
            (d.*c.set)(c.value);
        else
            setOffset(&d, c.value);
        // Setting a value must not change the range; the maximum stays equal to the step count.
        EXPECT_EQ(d.slider(c.slider)->maximum(), c.steps);
        EXPECT_EQ(d.slider(c.slider)->value(), c.position);
        EXPECT_EQ(d.sliderLabel(c.slider)->text(), QString::fromLatin1(c.label));
        EXPECT_FLOAT_EQ((d.*c.get)(), c.stored);
        // setValue emits valueChanged as a drag would, so this stands for the user's move.
        d.slider(c.slider)->setValue(c.moveTo);
        EXPECT_EQ(d.sliderLabel(c.slider)->text(), QString::fromLatin1(c.moved));
        EXPECT_FLOAT_EQ((d.*c.get)(), c.movedStored);
    }
    QLocale::setDefault(QLocale::c());
    restoreCLocale();
}

TEST(OptionsDialog, ControllerPositionPresetsTheCursorOptions) {
    struct Case {
        int position, cursorPos, movement;
        bool offsetEnabled;
        const char* fistComment;
    };
    // Each case's index differs from the one before, so every setCurrentIndex changes the index
    // and emits its signal.
    const Case cases[] = {
        {2, 1, 1, true, "(use Fist Gesture to lift and reposition Velmo Mouse)"},
        {0, 0, 0, false, "(use Fist Gesture to reposition Velmo Mouse Cursor under a new Interaction Height,"},
        {1, 0, 1, false, "(use Fist Gesture to lift and reposition Velmo Mouse)"},
    };
    UserOptionDlg d(nullptr, 0);
    d.initConnections();
    Ui_UserOptionDlg* ui = d.form();
    // Connects with the string-based SIGNAL macro, by the signal's signature.
    QSignalSpy spy(&d, SIGNAL(controllerPosChanged(int)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        ui->comboBoxControllerPos->setCurrentIndex(c.position);
        EXPECT_EQ(ui->comboBoxCursorPos->currentIndex(), c.cursorPos);
        EXPECT_EQ(ui->comboBoxCursorMovement->currentIndex(), c.movement);
        EXPECT_EQ(ui->horizontalSliderCursorPositionOffset->isEnabled(), c.offsetEnabled);
        EXPECT_EQ(ui->labelFistSensitivity_3->text(), c.fistComment);
        // The second comment line is blank exactly when the cursor movement preset is 1.
        EXPECT_EQ(ui->labelFistSensitivity_4->text().isEmpty(), c.movement == 1);
        ASSERT_FALSE(spy.isEmpty());
        // takeLast removes the emission it reads, so the next case cannot pass on this one's.
        EXPECT_EQ(spy.takeLast().at(0).toInt(), c.position);
        EXPECT_FLOAT_EQ(d.getControllerPos(), float(c.position));
    }
}

TEST(OptionsDialog, KeyboardActionEditorWarnsAddsAndRemapsPinches) {
    keyboardAct engine;
    engine.append("ESC KEY", "Esc", false);
    engine.append("APP SWITCHER", "Ctrl+Tab", false);
    engine.append("FN+F9 KEY", "F9", true);
    UserOptionDlg d(nullptr, 0);
    d.initConnections();
    // The dialog edits the list it is given: additions and deletions below are checked on the
    // engine object itself.
    d.setKeyboardActions(&engine);
    Ui_UserOptionDlg* ui = d.form();
    QTableWidget* table = ui->tableWidgetKeyboardAction;
    ASSERT_EQ(table->rowCount(), 3);
    // An action with its OS-key flag set is shown with "FN KEY+" before its keys.
    EXPECT_EQ(table->item(2, 1)->text(), "FN KEY+F9");
    // Each pinch combo has 4 fixed entries, then one per keyboard action, so action row r sits at
    // combo index 4 + r.
    EXPECT_EQ(ui->comboBoxThumbPinky->count(), 7);

    MessageCatcher catcher;
    struct Add {
        const char* name;
        const char* keys;
        bool osKey;
        const char* warning;  // nullptr: added
        const char* shown;
    };
    // An empty name is refused, and so are empty keys without the FN box. The FN box alone is a
    // valid action and is shown as "FN KEY".
    const Add adds[] = {
        {"", "Ctrl+K", false, kNameWarning, nullptr},
        {"COPY", "", false, kKeysWarning, nullptr},
        {"FN ALONE", "", true, nullptr, "FN KEY"},
        {"COPY", "Ctrl+Alt+C", false, nullptr, "Ctrl+Alt+C"},
    };
    for (const Add& a : adds) {
        SCOPED_TRACE(a.name);
        const int before = engine.count();
        ui->lineEditKeyboardActionName->setText(a.name);
        ui->keySequenceEditAction->setKeySequence(QKeySequence(QString::fromLatin1(a.keys)));
        ui->checkBoxOsKey->setChecked(a.osKey);
        catcher.texts.clear();
        // Any warning box has been answered by the catcher by the time click() returns, so the
        // texts are checked right away.
        ui->pushButtonAddKeyboardAction->click();
        EXPECT_EQ(catcher.texts.size(), a.warning ? 1 : 0);
        if (a.warning) {
            EXPECT_EQ(catcher.texts.value(0), a.warning);
            EXPECT_EQ(engine.count(), before);
            EXPECT_EQ(table->rowCount(), before);
            continue;
        }
        ASSERT_EQ(engine.count(), before + 1);
        EXPECT_EQ(engine.at(before).name, a.name);
        EXPECT_EQ(engine.at(before).keys, a.keys);
        EXPECT_EQ(engine.at(before).osKey, a.osKey);
        EXPECT_EQ(table->item(before, 1)->text(), a.shown);
        EXPECT_EQ(ui->comboBoxThumbFore->itemText(4 + before), a.name);
        // After a successful add the key field is cleared for the next shortcut, while the name
        // stays in its field.
        EXPECT_TRUE(ui->keySequenceEditAction->keySequence().isEmpty());
        EXPECT_EQ(ui->lineEditKeyboardActionName->text(), a.name);
    }
    ASSERT_EQ(engine.count(), 5);  // ESC, APP SWITCHER, FN+F9, FN ALONE, COPY

    // Deleting row 1: a pinch on it gets nothing, those after it keep their action.
    QSignalSpy deleted(&d, SIGNAL(keyboardActionsDeleted(int)));
    // Fore points at row 1, which is about to be deleted. Middle points at row 4, which will shift
    // down, and ring at row 0, before it. Pinky holds fixed entry 2, which no deletion touches.
    d.setThumbForeAction(4 + 1);    // APP SWITCHER
    d.setThumbMiddleAction(4 + 4);  // COPY
    d.setThumbRingAction(4 + 0);    // ESC KEY
    d.setThumbPinkyAction(2);
    table->setCurrentCell(1, 0);
    ui->pushButtonDeleteKeyboardAction->click();
    EXPECT_EQ(engine.names(), (QList<QString>{"ESC KEY", "FN+F9 KEY", "FN ALONE", "COPY"}));
    EXPECT_EQ(d.getThumbForeAction(), 0);
    EXPECT_EQ(ui->comboBoxThumbMiddle->currentText(), "COPY");
    // COPY moves from row 4 to row 3, so the middle pinch follows it from combo index 8 to 7.
    EXPECT_EQ(d.getThumbMiddleAction(), 4 + 3);
    EXPECT_EQ(d.getThumbRingAction(), 4);
    EXPECT_EQ(d.getThumbPinkyAction(), 2);
    ASSERT_EQ(deleted.size(), 1);
    // The signal carries the deleted row, here 1.
    EXPECT_EQ(deleted.at(0).at(0).toInt(), 1);
    EXPECT_EQ(table->rowCount(), 4);

    // No current row: nothing.
    table->setCurrentCell(-1, -1);
    ui->pushButtonDeleteKeyboardAction->click();
    EXPECT_EQ(engine.count(), 4);

    // Deleting all actions leaves each pinch combo with its 4 fixed entries. Pinches on actions go
    // to 0, fixed choices such as 2 stay, and the signal carries -1.
    ui->pushButtonDeleteAllKeyboardAction->click();
    EXPECT_EQ(engine.count(), 0);
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(ui->comboBoxThumbMiddle->count(), 4);
    EXPECT_EQ(d.getThumbMiddleAction(), 0);
    EXPECT_EQ(d.getThumbRingAction(), 0);
    EXPECT_EQ(d.getThumbPinkyAction(), 2);
    EXPECT_EQ(deleted.last().at(0).toInt(), -1);
}

// Returns a marker instead of an empty array when the file cannot be read, so a failed comparison
// shows that the file was absent.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(OptionsDialog, StartAtLoginWritesReplacesAndRemovesTheAutostartEntry) {
    struct Quote {
        const char* path;
        const char* exec;
    };
    // An Exec value gets two layers of escaping. Quoting puts a backslash before $, ` and ", then
    // the string escape doubles each backslash, so "$b" becomes \\$b. A backslash in the path
    // becomes four, a '%' is doubled, and a space needs only the quotes.
    const Quote quotes[] = {
        {"/usr/bin/velmo-mouse", "\"/usr/bin/velmo-mouse\""},
        {"/opt/My Apps/velmo-mouse", "\"/opt/My Apps/velmo-mouse\""},
        {"/a/$b`c\"d/velmo-mouse", "\"/a/\\\\$b\\\\`c\\\\\"d/velmo-mouse\""},
        {"/a\\b/100%/velmo-mouse", "\"/a\\\\\\\\b/100%%/velmo-mouse\""},
    };
    for (const Quote& q : quotes) EXPECT_EQ(AutoStartEntry::execValue(q.path), q.exec) << q.path;

    QTemporaryDir config;
    // Points the autostart folder into the temporary directory, so the user's real configuration
    // is not touched.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString entry = config.path() + "/autostart/velmo-mouse.desktop";
    // path() follows XDG_CONFIG_HOME as it is when called. The blocked case below depends on the
    // checkbox reading it again at each toggle.
    ASSERT_EQ(AutoStartEntry::path(), entry);
    const QByteArray expected =
        "[Desktop Entry]\nType=Application\nName=Velmo Mouse\n"
        "Comment=Drive the pointer with one hand over the hand-tracking sensor\n"
        "Exec=\"" +
        QCoreApplication::applicationFilePath().toUtf8() +
        "\"\n"
        "Terminal=false\nX-GNOME-Autostart-enabled=true\n";

    UserOptionDlg d(nullptr, 0);
    d.initConnections();
    QCheckBox* box = d.form()->checkBoxAutoStart;
    // Toggling the box writes or removes the entry at once, without OK.
    box->setChecked(true);
    EXPECT_EQ(readAll(entry), expected);
    box->setChecked(false);
    EXPECT_FALSE(QFile::exists(entry));

    // A stale entry (another program path) is replaced.
    QFile stale(entry);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("[Desktop Entry]\nExec=/old/place/velmo-mouse\n");
    stale.close();
    box->setChecked(true);
    EXPECT_EQ(readAll(entry), expected);
    EXPECT_FLOAT_EQ(d.getAutoStart(), 1.0f);
    box->setChecked(false);

    // A folder that cannot be made: a warning, and the box does not stay checked.
    QFile blocker(config.path() + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_CONFIG_HOME", (config.path() + "/blocked").toLocal8Bit());
    MessageCatcher catcher;
    box->setChecked(true);
    EXPECT_EQ(catcher.texts.size(), 1);
    EXPECT_TRUE(catcher.texts.value(0).startsWith("Velmo Mouse could not set itself to start at login"));
    // On failure the box is unchecked again, so the dialog never claims an entry it could not
    // write.
    EXPECT_FALSE(box->isChecked());
    EXPECT_FLOAT_EQ(d.getAutoStart(), 0.0f);
    // Unset before the temporary directory is removed at the end of this scope, so later tests do
    // not aim at a folder that is gone.
    qunsetenv("XDG_CONFIG_HOME");
}

}  // namespace

// Every one-line caption is whole in the desktop's default font (9 points) at the screen's dpi, and
// every caption of a kind has the dialog's size: ctest runs this on X servers at 96, 120 and 144 dpi.
// At 96 dpi the form keeps its drawn size; above it, it grows with its font.
TEST(OptionsForm, EveryOneLineCaptionFitsItsWidgetAtTheScreensDpi) {
    const QFont before = QApplication::font();
    // Unlike the 12-pixel test font, a point size grows with dpi, so captions get wider on the
    // denser servers.
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
    UserOptionDlg d(nullptr, 0);
    d.show();  // lays out the tab pages
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const int dpi = d.logicalDpiY();
    const QSize drawn(1024, 530);
    // QSize scaling rounds each side. At 120 dpi 1024 x 530 x 1.25 gives 1280 x 663, and at 144
    // dpi it gives 1536 x 795.
    EXPECT_EQ(d.size(), dpi <= 96 ? drawn : drawn * (dpi / 96.0)) << dpi << " dpi";
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    QStringList cut;
    for (QWidget* w : d.findChildren<QWidget*>()) {
        // The address's dots are drawn large and stand at their label's foot.
        if (w->objectName().startsWith("labelDestIpAdd")) continue;
        QString text;
        int need = 0;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // Wrapping labels can take any width, so only single-line captions are measured.
            if (label->wordWrap() || label->text().isEmpty()) continue;
            // Rich text is measured as its plain text, since the markup is not drawn.
            text = Qt::mightBeRichText(label->text()) ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                                      : label->text();
            // The caption's advance plus the label's margin on both sides.
            need = label->fontMetrics().horizontalAdvance(text) + 2 * label->margin();
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            if (box->text().isEmpty()) continue;
            text = box->text();
            // A check box's size hint covers its indicator and spacing as well as the text.
            need = box->sizeHint().width();
        } else {
            continue;
        }
        if (text.contains('\n') || text.contains("<br", Qt::CaseInsensitive)) continue;
        // Polishing applies the style and any style sheet fonts before the metrics and font are
        // read.
        w->ensurePolished();
        // Every page has the shown page's room; a widget may overrun it where its text does not.
        const QRect room = w->parentWidget() == &d ? d.rect() : d.form()->tabWidgetOptions->currentWidget()->rect();
        // Places a box of the needed width at the widget's position; a caption that reaches past
        // the available room is cut even if its own widget is wide enough.
        const bool outside = !room.contains(QRect(w->pos(), QSize(need, w->height())));
        // A widget with its own point size or stretch would be measured against a font the dialog
        // does not use, so any such difference is reported.
        const bool otherFont =
            w->font().pointSizeF() != d.font().pointSizeF() || w->font().stretch() != d.font().stretch();
        if (need > w->width() || w->fontMetrics().height() > w->height() || outside || otherFont)
            cut << QStringLiteral("%1 \"%2\" needs %3 px, has %4 x %5 at %6 in %7")
                       .arg(w->objectName(), text.left(40))
                       .arg(need)
                       .arg(w->width())
                       .arg(w->height())
                       .arg(w->x())
                       .arg(w->font().toString());
    }
    // Restored before the expectation, so a failure here still leaves later tests with their font.
    QApplication::setFont(before);
    EXPECT_TRUE(cut.isEmpty()) << dpi << " dpi:\n" << cut.join("\n").toStdString();
}
