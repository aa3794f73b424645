/*
 * Tests how EngineSettings saves and loads its settings file: one Base64 line per entry, first the
 * user parameters as "%f" texts, then the administrator parameters when administrator mode is on,
 * then keyboard actions as name, tab, flag and tab, keys. The fixture points each Table at a fresh
 * temporary folder after InitParameters and EncodeParameters, and helpers build, read and decode
 * files in that layout. Cases that depend on permissions, resource limits or a blocking read run
 * in a forked child through inChild, which reports back only an exit code and the files it left.
 * collectLog gathers Qt log messages into gLog so tests can count the lines the code logs.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <thread>

#include "../support/CommaLocale.h"
#include "engine/EngineSettings.h"

namespace {

// Re-declares three inherited members under using-declarations so they are public members of Table
// and the tests can call them; Table adds no state of its own.
struct Table : EngineSettings {
    using EngineSettings::defaultSettingsDir;
    using EngineSettings::setAdminMode;
    using EngineSettings::setApplicationDir;
};

// The "%f" texts of the default user parameters, written out by hand.
const char* const kDefaultTexts[UserParamCount] = {
    "0.000000",     "1.250000", "1000.000000", "0.000000", "0.300000", "0.000000", "300.000000", "0.350000", "0.250000",
    "0.300000",     "0.300000", "0.850000",    "0.850000", "1.000000", "1.000000", "0.000000",   "0.000000", "1.000000",
    "1.000000",     "0.000000", "0.000000",    "1.000000", "2.000000", "3.000000", "4.000000",   "1.000000", "0.500000",
    "0.000000",     "0.000000", "0.000000",    "0.000000", "0.000000", "0.000000", "0.000000",   "0.000000", "0.000000",
    "14155.000000", "1.000000", "0.000000",    "1.000000", "0.000000", "0.000000", "0.000000"};

// Lays texts out as the settings file does: each text Base64-encoded and ended by '\n'. N texts
// give N lines and a final newline, so split('\n') yields N + 1 pieces, the last one empty.
QByteArray fileOf(const QList<QByteArray>& texts) {
    QByteArray out;
    for (const QByteArray& t : texts) out += t.toBase64() + '\n';
    return out;
}

// The list has UserParamCount entries in parameter order, so a test can replace one entry by its
// enum name, as in texts[DestinationPort].
QList<QByteArray> defaultTexts() {
    QList<QByteArray> texts;
    for (const char* t : kDefaultTexts) texts << t;
    return texts;
}

// An unopenable file yields a marker text rather than empty bytes, so a comparison with expected
// contents fails visibly instead of matching an empty file.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
    return f.readAll();
}

// Truncate makes shorter contents fully replace longer ones. An ASSERT here returns only from this
// helper, but gtest still records the failure for the calling test.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Empty pieces are skipped, including the one after the final newline, so the result has one entry
// per non-empty written line; an empty line in the middle of a file is dropped too.
QList<QByteArray> decodedLines(const QByteArray& file) {
    QList<QByteArray> out;
    for (const QByteArray& line : file.split('\n'))
        if (!line.isEmpty()) out << QByteArray::fromBase64(line);
    return out;
}

// Runs fn in a child process, as an unprivileged user when we are root (so that permissions
// bind), and returns its exit status.
int inChild(const std::function<int()>& fn, bool dropRoot) {
    // The child gets a copy of the parent's memory, so fn can use the fixture's Table and the
    // test's locals, but nothing it changes there reaches the parent.
    const pid_t pid = fork();
    if (pid == 0) {
        // The group is changed before the user, because once the process is no longer root it may
        // not change its group. A failure exits with 90, a code none of the children's checks
        // return.
        if (dropRoot && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
        // _exit skips atexit handlers and stdio flushing, so the child does not run the copied
        // gtest state's teardown or print the parent's buffered output a second time.
        _exit(fn());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A normal exit gives its code, and a child killed by a signal gives 100 plus the signal
    // number, for example when alarm fires. Either way a crash is never read as success (0).
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// What the code under test logs, in a child process.
QStringList gLog;
// Every message is appended, whatever its type, so tests assert on gLog.size(). In a forked child
// this fills the child's own copy of gLog.
void collectLog(QtMsgType, const QMessageLogContext&, const QString& text) { gLog << text; }

// Each test gets its own temporary folder and a Table whose settings folder is that folder, so no
// test sees another's file.
struct SettingsFileTest : ::testing::Test {
    QTemporaryDir tmp;
    Table t;
    QString path;
    // InitParameters and EncodeParameters run before any test body, so every Table t starts from
    // the same tables; the settings folder is set afterwards, so nothing has been read or written
    // yet.
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        t.InitParameters();
        t.EncodeParameters();
        t.setSettingsDir(tmp.path());
        // The file name is what settingsFilePath appends to the settings folder, as the
        // SettingsPath test checks.
        path = tmp.path() + "/velmo.dat";
    }
    // Working settings that differ from every default, as a user's would.
    void makePriorValues(Table* table) {
        table->SetUserParam(2, ControllerPos);
        table->SetUserParam(9000, DestinationPort);
        table->SetUserParam(0.45f, ThumbForePressSensitivity);
        table->SetUserParam(1.5f, HandMotionScaleFactor);
        table->SetUserParam(0.0f, EnableGraphicFx);
        table->SetUserParam(7, CursorPosOffset);
        // DecodeParameters carries the parameter table into the working settings that settings()
        // returns; the tests then read prior values such as destinationPort 9000 from there.
        table->DecodeParameters(0);
    }
    // Hidden and system entries are listed too, so a stray temporary file, backup, FIFO or socket
    // shows up in the comparison.
    QStringList entriesIn(const QString& dir) {
        return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    }
};

}  // namespace

// A missing file makes ReadParameters return 1 and write the defaults, the three default keyboard
// actions included.
TEST_F(SettingsFileTest, MissingFileIsWrittenAsTheGoldenDefaultFile) {
    ASSERT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(t.ReadParameters(), 1);
    // The keyboard action lines come right after the parameter lines, each as name, tab, the 0 or
    // 1 flag, tab, keys.
    QList<QByteArray> texts = defaultTexts();
    texts << "ESC KEY\t0\tEsc"
          << "APP SWITCHER\t0\tAlt+Tab"
          << "FN+F9 KEY\t1\tF9";
    const QByteArray golden = fileOf(texts);
    const QByteArray file = readBytes(path);
    EXPECT_EQ(file, golden);
    const QList<QByteArray> lines = file.split('\n');
    // 43 parameter lines plus 3 actions make 46 lines; the newline after the last one leaves a
    // 47th, empty piece.
    ASSERT_EQ(lines.size(), 47);  // 46 lines, each ended by "\n"
    EXPECT_EQ(lines[ThumbForePressSensitivity], "MC4zNTAwMDA=");
    EXPECT_EQ(lines[DestinationPort], "MTQxNTUuMDAwMDAw");
    // Index 43 is the first line after the 43 parameter lines, that is, the first keyboard action.
    EXPECT_EQ(lines[43], "RVNDIEtFWQkwCUVzYw==");
    EXPECT_EQ(lines[46], "");
    EXPECT_EQ(t.GetKeyboardActions()->count(), 3);

    // Written again, and read back: the same bytes, nothing else in the folder.
    EXPECT_EQ(t.WriteParameters(), 0);
    EXPECT_EQ(readBytes(path), golden);
    EXPECT_EQ(t.ReadParameters(), 0);
    EXPECT_EQ(t.GetKeyboardActions()->count(), 3);
    EXPECT_EQ(entriesIn(tmp.path()), QStringList{"velmo.dat"});
}

TEST_F(SettingsFileTest, EveryParameterRoundTrips) {
    Table src;
    src.InitParameters();
    src.setSettingsDir(tmp.path());
    // With administrator mode on, the administrator parameters are written after the user
    // parameters and read back.
    src.setAdminMode(1);
    // In-range, distinct values exact at six decimals.
    const float user[UserParamCount] = {
        1, 0.75f, 450, 1, 0.125f, 1, 120, 0.4f, 0.2f, 0.15f, 0.55f, 0.9f, 0.95f, 1.25f, 1.5f, 1, 1, 0, 0, 1, 1,  4,
        3, 2,     1,   0, 0.65f,  2, 1,   3,    4,    1,     192,   168,  10,    254,   5000, 0, 1, 0, 1, 1, -12};
    for (int i = 0; i < UserParamCount; ++i) src.SetUserParam(user[i], i);
    // Setting each administrator parameter to i + 1 makes each one differ from its neighbours; the
    // calls after it then try a fraction, a negative number and a flag.
    for (int i = 0; i < AdminParamCount; ++i) src.SetAdminParam(static_cast<float>(i + 1), i);
    src.SetAdminParam(1, EnableLog);
    src.SetAdminParam(75.5f, OptimalFrameRateTh);
    src.SetAdminParam(0.125f, DeltaTimeHandMovementTh);
    src.SetAdminParam(-3.5f, CircleGestureStart);
    src.SetAdminParam(287.25f, ThumbPinkyMaxDistance);
    ASSERT_EQ(src.WriteParameters(), 0);
    // 43 user lines, all administrator lines and the 3 default actions; nothing else is written.
    ASSERT_EQ(decodedLines(readBytes(path)).size(), UserParamCount + AdminParamCount + 3);

    Table dst;
    dst.InitParameters();
    dst.setSettingsDir(tmp.path());
    dst.setAdminMode(1);
    ASSERT_EQ(dst.ReadParameters(), 0);
    for (int i = 0; i < UserParamCount; ++i) EXPECT_EQ(dst.GetUserParam(i), user[i]) << "user " << i;
    for (int i = 0; i < AdminParamCount; ++i) EXPECT_EQ(dst.GetAdminParam(i), src.GetAdminParam(i)) << "admin " << i;
    // The working settings follow: re-encoding gives the same tables.
    dst.EncodeParameters();
    for (int i = 0; i < UserParamCount; ++i) EXPECT_EQ(dst.GetUserParam(i), user[i]) << "user " << i;
    for (int i = 0; i < AdminParamCount; ++i) EXPECT_EQ(dst.GetAdminParam(i), src.GetAdminParam(i)) << "admin " << i;
    EXPECT_EQ(dst.settings().destinationPort, 5000);
    EXPECT_EQ(dst.settings().cursorPosOffset, -12);
    EXPECT_EQ(dst.settings().enableLog, 1);

    // Without administrator mode the file has no administrator lines.
    src.setAdminMode(0);
    ASSERT_EQ(src.WriteParameters(), 0);
    EXPECT_EQ(decodedLines(readBytes(path)).size(), UserParamCount + 3);
}

TEST_F(SettingsFileTest, KeyboardActionsWithOddNamesRoundTrip) {
    keyboardAct* k = t.GetKeyboardActions();
    k->clear();
    k->append("TAB\tIN NAME", "Ctrl+Tab", true);
    // Each of "\n" and "\r" becomes one space, so "\r\n" turns into two spaces and a name never
    // splits into two lines.
    k->append("TWO\nLINES\r\nHERE", "Alt+F4", false);
    k->append(QString::fromUtf8("GR\xC3\x9C\xC3\x9F"
                                "E \xE2\x9C\x8B \xE6\x97\xA5\xE6\x9C\xAC"),
              "Meta+Space", true);
    // An empty name and empty keys still make a line, "\t0\t", and come back as an entry.
    k->append("", "", false);
    // 9000 characters, more than 4095 bytes, so the line must be read whole rather than in chunks.
    k->append(QString(9000, QChar('N')), "Ctrl+Shift+K", true);
    ASSERT_EQ(t.WriteParameters(), 0);

    const QList<QByteArray> lines = decodedLines(readBytes(path));
    // 43 parameters plus 5 actions; t never turned administrator mode on, so no administrator
    // lines are written.
    ASSERT_EQ(lines.size(), UserParamCount + 5);
    EXPECT_EQ(lines[43], "TAB IN NAME\t1\tCtrl+Tab");
    EXPECT_EQ(lines[44], "TWO LINES  HERE\t0\tAlt+F4");
    EXPECT_EQ(lines[45],
              "GR\xC3\x9C\xC3\x9F"
              "E \xE2\x9C\x8B \xE6\x97\xA5\xE6\x9C\xAC\t1\tMeta+Space");
    EXPECT_EQ(lines[46], "\t0\t");

    // A fresh Table needs only InitParameters and the folder to read the file back.
    Table back;
    back.InitParameters();
    back.setSettingsDir(tmp.path());
    ASSERT_EQ(back.ReadParameters(), 0);
    const QList<keyboardAct::Entry> e = back.GetKeyboardActions()->entries();
    ASSERT_EQ(e.size(), 5);
    EXPECT_EQ(e[0].name, "TAB IN NAME");
    EXPECT_TRUE(e[0].osKey);
    EXPECT_EQ(e[0].keys, "Ctrl+Tab");
    EXPECT_EQ(e[1].name, "TWO LINES  HERE");
    EXPECT_EQ(e[1].keys, "Alt+F4");
    EXPECT_EQ(e[2].name, QString::fromUtf8("GR\xC3\x9C\xC3\x9F"
                                           "E \xE2\x9C\x8B \xE6\x97\xA5\xE6\x9C\xAC"));
    EXPECT_TRUE(e[2].osKey);
    EXPECT_EQ(e[3].name, "");
    EXPECT_EQ(e[3].keys, "");
    EXPECT_EQ(e[4].name, QString(9000, QChar('N')));  // read whole, not in 4095-byte chunks
    EXPECT_EQ(e[4].keys, "Ctrl+Shift+K");
}

TEST_F(SettingsFileTest, Latin1NamesOfOlderFilesAreRead) {
    QList<QByteArray> texts = defaultTexts();
    // These names hold bytes that are not valid UTF-8. Such a name is read as Latin-1, each byte
    // becoming the character with the same code, so a UTF-8 sequence cut short, as in the third
    // line, becomes a Latin-1 character too.
    texts << "CAF\xC9 \xA7\t1\tF9"
          << "PLAIN\t0\tEsc"
          << "CUT UTF-8 \xC3\t0\tF1";
    writeBytes(path, fileOf(texts));
    ASSERT_EQ(t.ReadParameters(), 0);
    const QList<keyboardAct::Entry> e = t.GetKeyboardActions()->entries();
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[0].name, QString::fromUtf8("CAF\xC3\x89 \xC2\xA7"));
    EXPECT_TRUE(e[0].osKey);
    EXPECT_EQ(e[0].keys, "F9");
    EXPECT_EQ(e[1].name, "PLAIN");
    // The lone lead byte of the cut UTF-8 sequence came back as its Latin-1 character, encoded
    // here in UTF-8.
    EXPECT_EQ(e[2].name, QString::fromUtf8("CUT UTF-8 \xC3\x83"));
    // Written back as UTF-8.
    ASSERT_EQ(t.WriteParameters(), 0);
    // Once read, the name is written as UTF-8, not back as the original Latin-1 bytes.
    EXPECT_EQ(decodedLines(readBytes(path))[43], "CAF\xC3\x89 \xC2\xA7\t1\tF9");
}

TEST_F(SettingsFileTest, ShortFilesKeepWhatTheyLack) {
    // Prior values go into both the tables and the working settings, so each check below shows
    // whether the read replaced or kept a value.
    makePriorValues(&t);
    const WorkingSettings prior = t.settings();

    // Only the 43 parameter lines: parameters load, no keyboard action remains.
    QList<QByteArray> texts = defaultTexts();
    // One changed text proves the file was actually read rather than defaults applied.
    texts[DoubleClickTime] = "250.000000";
    writeBytes(path, fileOf(texts));
    ASSERT_EQ(t.ReadParameters(), 0);
    EXPECT_EQ(t.settings().doubleClickTime, 250);
    EXPECT_EQ(t.settings().destinationPort, 14155);
    // A file with every parameter line but no action lines leaves no keyboard action, whereas a
    // file that ends earlier (below) keeps them.
    EXPECT_EQ(t.GetKeyboardActions()->count(), 0);

    // 20 lines: entries 0-19 from the file, 20-42 keep their prior values.
    Table u;
    u.InitParameters();
    u.setSettingsDir(tmp.path());
    makePriorValues(&u);
    // Administrator parameters are not in this file, so their working value must survive the read.
    const float adminBefore = u.settings().outlierStdDevTh;
    writeBytes(path, fileOf(defaultTexts().mid(0, 20)));
    ASSERT_EQ(u.ReadParameters(), 0);
    EXPECT_EQ(u.settings().controllerPos, 0);                        // entry 0, from the file
    EXPECT_EQ(u.settings().handMotionScaleFactor, 1.25f);            // entry 1
    EXPECT_EQ(u.settings().clickPressP[0], 0.35f);                   // entry 7
    EXPECT_EQ(u.settings().destinationPort, prior.destinationPort);  // entry 36, kept
    EXPECT_EQ(u.settings().enableGraphicFx, false);                  // entry 39, kept
    EXPECT_EQ(u.settings().cursorPosOffset, 7);                      // entry 42, kept
    // The parameter table keeps the prior value too, not only the working settings.
    EXPECT_EQ(u.GetUserParam(DestinationPort), 9000.0f);
    EXPECT_EQ(u.settings().outlierStdDevTh, adminBefore);
    // It ends before any keyboard action: the default actions stay.
    EXPECT_EQ(u.GetKeyboardActions()->count(), 3);

    // An empty file: every value stays, the default actions too.
    Table w;
    w.InitParameters();
    w.setSettingsDir(tmp.path());
    makePriorValues(&w);
    // An empty file reads as success (0) and changes nothing.
    writeBytes(path, QByteArray());
    ASSERT_EQ(w.ReadParameters(), 0);
    EXPECT_EQ(w.settings().destinationPort, 9000);
    EXPECT_EQ(w.settings().clickPressP[0], 0.45f);
    EXPECT_EQ(w.GetKeyboardActions()->count(), 3);
}

TEST_F(SettingsFileTest, FileNotReadWholeIsBackedUpOnceWithOneLineAndItsGoodPartKept) {
    QByteArray noise;
    // A fixed seed makes noise and junk the same bytes on every run, so a failure can be repeated.
    std::srand(7);
    for (int k = 0; k < 6000; ++k) noise += static_cast<char>(std::rand() & 0xff);
    QList<QByteArray> oneBad = defaultTexts();
    // Every line is present but one number is damaged; that value keeps its prior 9000, and with
    // no action lines the actions become 0, as the case table expects.
    oneBad[DestinationPort] = "14155.0x";
    QList<QByteArray> good = defaultTexts();
    good[DestinationPort] = "4242.000000";
    good << "MINE\t0\tF7";
    // 50 lines of "%%", none of which is Base64.
    const QByteArray noBase64 = QByteArray(50, '\n').replace('\n', "%%\n");
    // Lines of Base64 that decode to random bytes, as many as fill size bytes.
    const auto junk = [&](int size) {
        QByteArray lines;
        while (lines.size() < size) lines += noise.mid(std::rand() % 5000, 57).toBase64() + '\n';
        return lines;
    };
    QList<QByteArray> many = defaultTexts();
    // kMaxActions + 200 actions, so the limit on actions is crossed by 200.
    for (int k = 0; k < SettingsFile::kMaxActions + 200; ++k) many << "ACTION " + QByteArray::number(k) + "\t0\tF5";
    // Only the first kMaxActions actions are kept, so the rewritten file holds the parameters and
    // exactly that many.
    const QByteArray bound = fileOf(many.mid(0, UserParamCount + SettingsFile::kMaxActions));
    struct Case {
        const char* name;
        QByteArray file;
        const char* linkTo;  // a link to this instead of the file
        bool backup;
        int port;             // destination port after the read (prior 9000)
        int actions;          // keyboard actions after the read (3 defaults held before)
        const char* readLog;  // the one line a read logs, or nothing
        QByteArray written;   // what the first write leaves, when it is known
    };
    // Backup is true for every file that was not read whole. A dangling link makes the read return
    // 1 and its backup is the link itself. The "20 of 43 lines" case keeps the 3 prior actions
    // because the file ends before any action line.
    const Case cases[] = {
        {"random bytes", noise, nullptr, true, 9000, 3, nullptr, {}},
        {"no Base64 at all", noBase64, nullptr, true, 9000, 3, nullptr, {}},
        {"20 of 43 lines", fileOf(defaultTexts().mid(0, 20)), nullptr, true, 9000, 3, nullptr, {}},
        {"one damaged number", fileOf(oneBad), nullptr, true, 9000, 0, nullptr, {}},
        {"a link to nothing", {}, "gone", true, 9000, 3, nullptr, {}},
        {"junk lines after a whole file", fileOf(good) + junk(4000), nullptr, true, 4242, 1, nullptr, fileOf(good)},
        {"over 1 MB", fileOf(good) + junk(SettingsFile::kMaxBytes), nullptr, true, 4242, 1, "is larger than",
         fileOf(good)},
        {"too many actions", fileOf(many), nullptr, true, 14155, SettingsFile::kMaxActions, "more than 1000", bound},
        {"a whole file", fileOf(good), nullptr, false, 4242, 1, nullptr, fileOf(good)},
        {"empty", QByteArray(), nullptr, false, 9000, 3, nullptr, {}},
    };
    // Installed for the whole loop and removed after it, so later tests log as usual.
    qInstallMessageHandler(collectLog);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so one case's backup cannot stand in for another's.
        QTemporaryDir dir;
        Table u;
        u.InitParameters();
        u.setSettingsDir(dir.path());
        makePriorValues(&u);
        const QString file = dir.path() + "/velmo.dat";
        if (c.linkTo) {
            ASSERT_TRUE(QFile::link(c.linkTo, file));
        } else {
            writeBytes(file, c.file);
        }
        gLog.clear();
        // Only the dangling link counts as no file (1); garbage, short or oversized files still
        // read as 0, taking what they can.
        ASSERT_EQ(u.ReadParameters(), c.linkTo ? 1 : 0);
        EXPECT_TRUE(c.readLog ? gLog.size() == 1 && gLog[0].contains(c.readLog) : gLog.isEmpty())
            << gLog.join('\n').toStdString();
        EXPECT_EQ(u.settings().destinationPort, c.port);
        EXPECT_EQ(u.GetKeyboardActions()->count(), c.actions);
        // Cleared so that only what the two writes log is counted below.
        gLog.clear();
        ASSERT_EQ(u.WriteParameters(), 0);
        EXPECT_TRUE(c.written.isEmpty() || readBytes(file) == c.written);
        // A second write must not back up again or log again; the checks that follow cover both
        // writes together.
        ASSERT_EQ(u.WriteParameters(), 0);
        // Replacing it said so once, naming the backup.
        EXPECT_TRUE(c.backup ? gLog.size() == 1 && gLog[0].contains(file + ".bak") : gLog.isEmpty())
            << gLog.join('\n').toStdString();
        // exists() follows links and is false for a dangling one, so isSymLink() is needed to see
        // a backed-up link.
        EXPECT_EQ(QFileInfo(file + ".bak").isSymLink() || QFileInfo::exists(file + ".bak"), c.backup);
        if (c.linkTo) {
            // symLinkTarget resolves a relative target against the link's folder, hence the
            // absolute path.
            EXPECT_EQ(QFileInfo(file + ".bak").symLinkTarget(), dir.path() + "/" + c.linkTo);
        } else if (c.backup) {
            // The backup holds the original bytes unchanged, junk included.
            EXPECT_EQ(readBytes(file + ".bak"), c.file);
        }
        EXPECT_FALSE(QFileInfo::exists(file + ".bak.1"));
        // What replaced it reads back whole, with what was held.
        Table back;
        back.setSettingsDir(dir.path());
        ASSERT_EQ(back.ReadParameters(), 0);
        EXPECT_EQ(back.settings().destinationPort, c.port);
        EXPECT_EQ(back.GetKeyboardActions()->count(), c.actions);
        ASSERT_EQ(back.WriteParameters(), 0);
        // The file the code itself wrote reads back whole, so replacing it makes no new backup:
        // .bak.1 must not appear where a backup exists, nor .bak where none was made.
        EXPECT_FALSE(QFileInfo::exists(file + (c.backup ? ".bak.1" : ".bak")));
    }
    qInstallMessageHandler(nullptr);
}

TEST_F(SettingsFileTest, FileInAReadOnlyProgramFolderStartsTheUsersOwn) {
    // As an unprivileged user: the program's folder is not writable, the configuration folder is.
    ASSERT_EQ(chmod(tmp.path().toLocal8Bit().constData(), 0755), 0);
    const QString app = tmp.path() + "/bin";
    const QString config = tmp.path() + "/config";
    ASSERT_TRUE(QDir().mkpath(app));
    ASSERT_TRUE(QDir().mkpath(config));
    QList<QByteArray> texts = defaultTexts();
    texts[DestinationPort] = "9100.000000";
    texts << "SHIPPED\t0\tF8";
    const QByteArray shipped = fileOf(texts);
    writeBytes(app + "/velmo.dat", shipped);
    // The program's folder turns read-only, while config is open to every user (0777).
    ASSERT_EQ(chmod(app.toLocal8Bit().constData(), 0555), 0);
    ASSERT_EQ(chmod(config.toLocal8Bit().constData(), 0777), 0);
    // The user's own file lives in a subfolder of XDG_CONFIG_HOME.
    const QString own = config + "/velmo-mouse/velmo.dat";
    EXPECT_EQ(inChild(
                  [&] {
                      // Set in the child only, so the parent's environment is untouched.
                      qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
                      Table u;
                      // setApplicationDir comes before InitParameters, and settingsFilePath is
                      // already the user's file before anything is read or written.
                      u.setApplicationDir(app);
                      u.InitParameters();
                      if (u.settingsFilePath() != own) return 1;
                      if (u.ReadParameters() != 0) return 2;
                      // The first read still takes the shipped file's values, port 9100 and one
                      // action.
                      if (u.settings().destinationPort != 9100) return 3;
                      if (u.GetKeyboardActions()->count() != 1) return 4;
                      u.SetUserParam(9200, DestinationPort);
                      return u.WriteParameters() == 0 ? 0 : 5;
                  },
                  true),
              0);
    // The shipped file is never written.
    EXPECT_EQ(readBytes(app + "/velmo.dat"), shipped);
    EXPECT_EQ(decodedLines(readBytes(own))[DestinationPort], "9200.000000");
    // value(43) returns an empty QByteArray instead of failing when the line is missing, so the
    // check fails cleanly.
    EXPECT_EQ(decodedLines(readBytes(own)).value(43), "SHIPPED\t0\tF8");
    // Write permission is restored so QTemporaryDir can remove the folder.
    ASSERT_EQ(chmod(app.toLocal8Bit().constData(), 0755), 0);
}

TEST_F(SettingsFileTest, ASaveThatCannotGoWhereTheSettingsWereReadIsTheOneReadNextTime) {
    const QString app = tmp.path() + "/bin";
    const QString config = tmp.path() + "/config";
    ASSERT_TRUE(QDir().mkpath(app));
    ASSERT_TRUE(QDir().mkpath(config));
    // The unprivileged child owns both folders, so it can take its own write permission away.
    if (geteuid() == 0) {
        ASSERT_EQ(chmod(tmp.path().toLocal8Bit().constData(), 0755), 0);
        for (const QString& d : {app, config}) ASSERT_EQ(chown(d.toLocal8Bit().constData(), 65534, 65534), 0);
    }
    EXPECT_EQ(inChild(
                  [&] {
                      qInstallMessageHandler(collectLog);
                      qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
                      // The order a start takes: application folder, InitParameters, then
                      // ReadParameters.
                      auto start = [&](Table* u) {
                          u->setApplicationDir(app);
                          u->InitParameters();
                          return u->ReadParameters();
                      };
                      Table first;
                      // With no file yet, the first start writes the defaults (return 1) into the
                      // program's folder, which is still writable.
                      if (start(&first) != 1 || first.settingsFilePath() != app + "/velmo.dat") return 1;
                      // A session saves seconds after its start wrote the defaults; here it is within
                      // the file clock's step, where the two files' times would tie.
                      const struct timeval past[2] = {{time(nullptr) - 10, 0}, {time(nullptr) - 10, 0}};
                      if (utimes((app + "/velmo.dat").toLocal8Bit().constData(), past) != 0) return 10;
                      // The program's folder turns read-only during the session.
                      if (chmod(app.toLocal8Bit().constData(), 0555) != 0) return 2;
                      first.SetUserParam(9200, DestinationPort);
                      if (first.WriteParameters() != 0) return 3;
                      // The failed save is logged once, naming the program's folder, and
                      // WriteParameters still returns 0 because it saved elsewhere.
                      if (gLog.filter("could not save the settings to " + app).size() != 1) return 4;
                      first.SetUserParam(9300, DestinationPort);
                      if (first.WriteParameters() != 0) return 5;  // where it went the first time
                      if (chmod(app.toLocal8Bit().constData(), 0755) != 0) return 6;
                      // The next start, the folder writable again, reads the newest settings.
                      Table next;
                      // With the folder writable again, the start reads the 9300 saved elsewhere
                      // rather than the defaults still in the program's folder.
                      if (start(&next) != 0 || next.settings().destinationPort != 9300) return 7;
                      next.SetUserParam(9400, DestinationPort);
                      if (next.WriteParameters() != 0) return 8;
                      Table third;
                      return start(&third) == 0 && third.settings().destinationPort == 9400 ? 0 : 9;
                  },
                  true),
              0);
    // The defaults written by the first start are never overwritten in the program's folder.
    EXPECT_EQ(decodedLines(readBytes(app + "/velmo.dat"))[DestinationPort], "14155.000000");
    EXPECT_EQ(decodedLines(readBytes(config + "/velmo-mouse/velmo.dat"))[DestinationPort], "9400.000000");
}

TEST_F(SettingsFileTest, AVelmoDatThatIsNoRegularFileIsRefusedWithOneLine) {
    struct Case {
        const char* kind;
        std::function<bool()> make;
    };
    // Kept outside the lambdas so the path bytes live as long as the cases.
    const QByteArray file = path.toLocal8Bit();
    const Case cases[] = {
        {"a FIFO", [&] { return mkfifo(file.constData(), 0600) == 0; }},
        {"a socket",
         [&] {
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", file.constData());
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             return fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
         }},
        {"a device", [&] { return symlink("/dev/null", file.constData()) == 0; }},
        {"a folder", [&] { return QDir().mkpath(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(c.make());
        // Run in a child so alarm and the message handler stay out of the test process;
        // permissions play no part, so root is kept.
        EXPECT_EQ(inChild(
                      [&] {
                          alarm(20);  // a read that blocks fails the case
                          qInstallMessageHandler(collectLog);
                          // The child's copy of t gets the prior values; the read must keep them.
                          makePriorValues(&t);
                          if (t.ReadParameters() != 1 || t.settings().destinationPort != 9000) return 1;
                          // Exactly one log line, naming the kind of entry refused.
                          if (gLog.size() != 1 || !gLog[0].contains(QLatin1String(c.kind))) return 2;
                          // The write must still succeed and replace the entry with a regular
                          // file.
                          return t.WriteParameters() == 0 ? 0 : 3;
                      },
                      false),
                  0);
        // Kept aside, as any file that was not read.
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_EQ(decodedLines(readBytes(path))[DestinationPort], "9000.000000");
        // The refused entry is moved to the backup name, so nothing is lost.
        EXPECT_EQ(entriesIn(tmp.path()), (QStringList{"velmo.dat", "velmo.dat.bak"}));
        // The backup is a folder in one case and a file or link in the others, so both removals
        // are tried before the next case.
        QDir(path + ".bak").removeRecursively();
        QFile::remove(path + ".bak");
        QFile::remove(path);
    }
}

TEST_F(SettingsFileTest, KeyboardActionFlagsAndShortLines) {
    QList<QByteArray> texts = defaultTexts();
    // Only "1" sets osKey: "2", an empty flag and a missing flag all give false.
    texts << "TWO\t2\tF1"
          << "EMPTY\t\tF2"
          << "ONE\t1\tF3"
          << "NAME ONLY"
          << "NO KEYS\t1"
          << ""
          << "EXTRA\t1\tF4\tmore";
    writeBytes(path, fileOf(texts));
    ASSERT_EQ(t.ReadParameters(), 0);
    const keyboardAct* k = t.GetKeyboardActions();
    ASSERT_EQ(k->count(), 7);
    EXPECT_EQ(k->names().size(), 7);
    EXPECT_EQ(k->keys().size(), 7);
    EXPECT_EQ(k->osKey().size(), 7);
    const QList<bool> flags = k->osKey();
    EXPECT_EQ(flags, (QList<bool>{false, false, true, false, true, false, true}));
    EXPECT_EQ(k->at(0).keys, "F1");
    EXPECT_EQ(k->at(1).keys, "F2");
    EXPECT_EQ(k->at(3).name, "NAME ONLY");
    EXPECT_EQ(k->at(3).keys, "");
    EXPECT_EQ(k->at(4).name, "NO KEYS");
    EXPECT_EQ(k->at(4).keys, "");
    EXPECT_EQ(k->at(5).name, "");
    EXPECT_EQ(k->at(6).keys, "F4");
}

TEST_F(SettingsFileTest, DamagedNumberLinesKeepThePriorValue) {
    makePriorValues(&t);
    QList<QByteArray> lines;
    for (const QByteArray& text : defaultTexts()) lines << text.toBase64();
    // Base64 cut mid-group; the port keeps its prior 9000 rather than taking a partial number.
    lines[DestinationPort] = "MTQxNT";                         // "14155.000000" cut after six characters ("1415")
    // A decimal comma is not accepted, so the prior 2 stays.
    lines[ControllerPos] = QByteArray("0,000000").toBase64();  // a decimal-comma writer
    // Trailing text after a number rejects the whole value.
    lines[ThumbForePressSensitivity] = QByteArray("0.9xyz").toBase64();
    // nan, inf and values beyond float range are rejected, each keeping its prior value.
    lines[HandMotionScaleFactor] = QByteArray("nan").toBase64();
    lines[EnableGraphicFx] = QByteArray("inf").toBase64();
    lines[CursorPosOffset] = QByteArray("1e39").toBase64();  // beyond float
    // An empty line is not read as zero.
    lines[DoubleClickTime] = "";
    // Text after a blank is ignored: the Base64 up to the blank decodes to 0.5.
    lines[WheelScaleFactor] = QByteArray("0.5").toBase64() + " stray";
    // A trailing '\r' is stripped, so CR LF files read.
    lines[MoveAfterClickTime] = QByteArray("450.000000").toBase64() + "\r";         // CR LF line end
    // A number over 6000 characters long still parses, as 0.6.
    lines[FistSensitivity] = QByteArray("0.6" + QByteArray(6000, '0')).toBase64();  // one long line
    QByteArray file;
    for (const QByteArray& l : lines) file += l + '\n';
    file += QByteArray("ESC KEY\t0\tEsc").toBase64() + '\n';
    writeBytes(path, file);

    ASSERT_EQ(t.ReadParameters(), 0);
    const WorkingSettings s = t.settings();
    EXPECT_EQ(s.destinationPort, 9000);
    EXPECT_EQ(s.controllerPos, 2);
    EXPECT_EQ(s.clickPressP[0], 0.45f);
    EXPECT_EQ(s.handMotionScaleFactor, 1.5f);
    EXPECT_EQ(s.enableGraphicFx, false);
    EXPECT_EQ(s.cursorPosOffset, 7);
    EXPECT_EQ(s.doubleClickTime, 1000);
    EXPECT_EQ(s.wheelScaleFactor, 0.5f);  // a whole group, then other text: read up to the blank
    EXPECT_EQ(s.moveAfterClickTime, 450);
    EXPECT_EQ(s.fistSensitivity, 0.6f);
    EXPECT_EQ(t.GetUserParam(DestinationPort), 9000.0f);
    EXPECT_EQ(t.GetUserParam(HandMotionScaleFactor), 1.5f);
    // The long line was one line: the action after it is still the first action.
    ASSERT_EQ(t.GetKeyboardActions()->count(), 1);
    EXPECT_EQ(t.GetKeyboardActions()->at(0).name, "ESC KEY");
}

TEST_F(SettingsFileTest, FailedWritesLeaveTheOldFileAlone) {
    ASSERT_EQ(t.WriteParameters(), 0);
    const QByteArray old = readBytes(path);
    t.SetUserParam(3000, DestinationPort);
    // Twenty 40-character actions make the new file clearly differ from the old one.
    for (int k = 0; k < 20; ++k) t.GetKeyboardActions()->append(QString(40, QChar('K')), "F5", false);

    // A folder we may not write to. The file itself is writable, so only an atomic write fails.
    ASSERT_EQ(chmod(tmp.path().toLocal8Bit().constData(), 0555), 0);
    ASSERT_EQ(chmod(path.toLocal8Bit().constData(), 0666), 0);
    const QString parent = QFileInfo(tmp.path()).absolutePath();
    struct stat parentStat {};
    ASSERT_EQ(stat(parent.toLocal8Bit().constData(), &parentStat), 0);
    // The child runs without root, so every folder above tmp must be enterable by others.
    ASSERT_TRUE(parentStat.st_mode & S_IXOTH) << "the unprivileged child must reach " << parent.toStdString();
    // A failed write returns -1 and must not fall back to writing the old file in place.
    EXPECT_EQ(inChild([this] { return t.WriteParameters() == -1 ? 0 : 1; }, true), 0);
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(entriesIn(tmp.path()), QStringList{"velmo.dat"});
    // 0700 again, so the next case can write and QTemporaryDir can clean up.
    ASSERT_EQ(chmod(tmp.path().toLocal8Bit().constData(), 0700), 0);

    // A write that fails part way (the disk fills up): the temporary file goes, the old one stays.
    EXPECT_EQ(inChild(
                  [this] {
                      // Ignoring SIGXFSZ makes writing past the limit fail with an error instead
                      // of killing the child.
                      std::signal(SIGXFSZ, SIG_IGN);
                      // 300 bytes is smaller than the parameter lines alone: each "0.000000"
                      // becomes 12 Base64 characters plus '\n', and 43 × 13 = 559.
                      const struct rlimit limit = {300, 300};
                      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
                      return t.WriteParameters() == -1 ? 0 : 1;
                  },
                  false),
              0);
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(entriesIn(tmp.path()), QStringList{"velmo.dat"});

    // A folder that cannot be made.
    Table other;
    // A folder below a regular file cannot be made, so the write fails before touching anything.
    other.setSettingsDir(path + "/sub");
    EXPECT_EQ(other.WriteParameters(), -1);
    EXPECT_EQ(readBytes(path), old);

    // And the write itself still works once the folder allows it.
    EXPECT_EQ(t.WriteParameters(), 0);
    EXPECT_NE(readBytes(path), old);
}

TEST_F(SettingsFileTest, UnreadableFileIsKeptAndBackedUpBeforeTheNextWrite) {
    // A folder where the file should be cannot be read as the file, not even by root.
    ASSERT_TRUE(QDir().mkpath(path));
    writeBytes(path + "/inside", "the user's data");
    makePriorValues(&t);
    t.GetKeyboardActions()->append("MINE", "F7", false);

    // The read returns 1 and neither moves nor deletes the folder.
    EXPECT_EQ(t.ReadParameters(), 1);
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(entriesIn(tmp.path()), QStringList{"velmo.dat"});
    // Nothing was read: the values in memory stay, the keyboard lists too.
    EXPECT_EQ(t.settings().destinationPort, 9000);
    EXPECT_EQ(t.GetKeyboardActions()->count(), 4);

    // The write moves the folder aside to .bak with its contents and puts a regular file in its
    // place.
    ASSERT_EQ(t.WriteParameters(), 0);
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(readBytes(path + ".bak/inside"), "the user's data");
    EXPECT_EQ(decodedLines(readBytes(path))[DestinationPort], "9000.000000");
    // Backed up once only.
    ASSERT_EQ(t.WriteParameters(), 0);
    EXPECT_EQ(entriesIn(tmp.path()), (QStringList{"velmo.dat", "velmo.dat.bak"}));

    // An earlier backup is never replaced by a later one.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    // A new folder in the same place must go to .bak.1, leaving the first backup as it was.
    EXPECT_EQ(t.ReadParameters(), 1);
    ASSERT_EQ(t.WriteParameters(), 0);
    EXPECT_EQ(readBytes(path + ".bak/inside"), "the user's data");
    EXPECT_TRUE(QFileInfo(path + ".bak.1").isDir());
    EXPECT_TRUE(QFileInfo(path).isFile());
}

TEST_F(SettingsFileTest, FileWithoutReadPermissionIsKept) {
    // The same through permissions, in a child that is not root.
    ASSERT_EQ(chmod(tmp.path().toLocal8Bit().constData(), 0777), 0);
    // A one-line file: only the first parameter differs from the others' defaults.
    const QByteArray original = fileOf(QList<QByteArray>{"5.000000"});
    writeBytes(path, original);
    // Mode 0: the unprivileged child can neither read nor write it.
    ASSERT_EQ(chmod(path.toLocal8Bit().constData(), 0), 0);
    EXPECT_EQ(inChild(
                  [this] {
                      qInstallMessageHandler(collectLog);
                      if (t.ReadParameters() != 1) return 1;
                      // Nothing was read, so the value stays 0 rather than the file's 5.
                      if (t.settings().controllerPos != 0) return 2;
                      // The read alone makes no backup; only the next write moves the file aside.
                      if (QFileInfo::exists(path + ".bak")) return 3;
                      if (t.WriteParameters() != 0) return 4;
                      // One line, naming the backup.
                      return gLog.size() == 1 && gLog[0].contains(path + ".bak") ? 0 : 5;
                  },
                  true),
              0);
    // The backup keeps the file as it was, permissions included; given back its read permission
    // it holds the user's bytes (read as the program would, by any user).
    ASSERT_TRUE(QFileInfo::exists(path + ".bak"));
    // The backup keeps mode 0, so its permission is given back before the test reads it.
    ASSERT_EQ(chmod((path + ".bak").toLocal8Bit().constData(), 0600), 0);
    EXPECT_EQ(readBytes(path + ".bak"), original);
    EXPECT_EQ(decodedLines(readBytes(path)).size(), UserParamCount + 3);
}

TEST_F(SettingsFileTest, DecimalCommaLocaleDoesNotChangeNumbers) {
    ASSERT_TRUE(activateCommaLocale());
    t.SetUserParam(0.35f, ThumbRingPressSensitivity);
    t.SetUserParam(1.25f, HandMotionScaleFactor);
    const int written = t.WriteParameters();
    Table back;
    back.setSettingsDir(tmp.path());
    const int read = back.ReadParameters();
    const WorkingSettings s = back.settings();
    // Restored before any ASSERT can return early, so no later test runs under the comma locale.
    restoreCLocale();
    ASSERT_EQ(written, 0);
    ASSERT_EQ(read, 0);
    const QList<QByteArray> lines = decodedLines(readBytes(path));
    // "%f" output keeps a decimal point even under the comma locale.
    EXPECT_EQ(lines[ThumbRingPressSensitivity], "0.350000");
    EXPECT_EQ(lines[HandMotionScaleFactor], "1.250000");
    EXPECT_EQ(s.clickPressP[2], 0.35f);
    EXPECT_EQ(s.handMotionScaleFactor, 1.25f);
    EXPECT_EQ(back.GetUserParam(ThumbRingPressSensitivity), 0.35f);
}

TEST(SettingsPath, BuildFolderElseTheUsersConfigFolder) {
    QTemporaryDir config, tree;
    ASSERT_TRUE(config.isValid() && tree.isValid());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString own = config.path() + "/velmo-mouse";
    // A build has its resources beside the program; an installation has them in its data folder,
    // and is never written to, even by whoever may write there.
    struct Case {
        const char* layout;
        QStringList folders;  // under tree
        QString expected;
    };
    // The installed layout's data folder under bin, as the build configures it.
    const QString installedData = QDir::cleanPath("bin/" VELMO_INSTALLED_RESOURCES);
    const Case cases[] = {
        {"build", {"bin/resources"}, tree.path() + "/bin"},
        {"installed", {"bin", installedData}, own},
        {"no such folder", {}, own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        QDir(tree.path()).removeRecursively();
        for (const QString& f : c.folders) ASSERT_TRUE(QDir().mkpath(tree.path() + "/" + f));
        // defaultSettingsDir is called without an object, given the program's folder.
        EXPECT_EQ(Table::defaultSettingsDir(tree.path() + "/bin"), c.expected);
    }

    int argc = 1;
    char name[] = "test_settings_file";
    char* argv[] = {name, nullptr};
    // applicationDirPath needs a QCoreApplication.
    QCoreApplication app(argc, argv);
    Table t;
    // With no folder set, the file sits beside the test program.
    EXPECT_EQ(t.settingsFilePath(), QCoreApplication::applicationDirPath() + "/velmo.dat");
    t.setSettingsDir(config.path() + "/a/b");
    EXPECT_EQ(t.settingsFilePath(), config.path() + "/a/b/velmo.dat");
    // The folder is made when needed.
    t.InitParameters();
    EXPECT_EQ(t.ReadParameters(), 1);
    EXPECT_TRUE(QFileInfo(config.path() + "/a/b/velmo.dat").isFile());
    // An empty folder brings back the default location.
    t.setSettingsDir(QString());
    EXPECT_EQ(t.settingsFilePath(), QCoreApplication::applicationDirPath() + "/velmo.dat");
    // Unset so the XDG_CONFIG_HOME set above does not leak into later tests.
    qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(SettingsFileTest, ReadsAndWritesWhileTheTrackingThreadReads) {
    std::atomic<bool> stop{false};
    // The reader thread uses the same accessors the tracking thread does while the main thread
    // changes, saves and reloads the settings.
    std::thread reader([&] {
        while (!stop.load()) {
            const WorkingSettings s = t.settings();
            (void)t.GetUserParam(s.destinationPort % UserParamCount);
            (void)t.GetKeyboardActions()->at(0);
        }
    });
    for (int k = 0; k < 20; ++k) {
        t.SetUserParam(static_cast<float>(1000 + k), DestinationPort);
        t.DecodeParameters(0);
        ASSERT_EQ(t.WriteParameters(), 0);
        ASSERT_EQ(t.ReadParameters(), 0);
    }
    stop.store(true);
    reader.join();
    // The last loop pass set 1000 + 19.
    EXPECT_EQ(t.settings().destinationPort, 1019);
}
