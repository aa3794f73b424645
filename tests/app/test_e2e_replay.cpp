// Real hands through the whole program: velmo-handsim replays a real sensor's recording on its
// WebSocket server, velmo-mouse takes the hands from it, and the X server is the witness. A pinch
// clicks once; a hand arriving pinched clicks nothing; a hand leaving the view pinched is let go,
// whether frames without a hand follow or none at all.
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <zlib.h>

#include <csignal>

// Last: Xlib's macros clash with gtest.
#include "test_hand_run.h"

namespace {

using apptest::AppProcess;
using apptest::waitFor;

// The recording's lines up to cut seconds after its first frame (all of them with 0), plain.
QByteArray recording(const char* name, double cut) {
    const QByteArray path = qgetenv("VELMO_SOURCE_DIR") + "/tools/gesture-eval/recordings/" + name + ".jsonl.gz";
    gzFile in = gzopen(path.constData(), "rb");
    QByteArray out;
    if (!in) return out;
    const QRegularExpression stamp("\"timestamp\":(\\d+)");
    qint64 first = -1;
    char buf[1 << 16];
    QByteArray line;
    while (gzgets(in, buf, sizeof buf)) {
        line += buf;
        if (!line.endsWith('\n')) continue;
        const auto m = stamp.match(QString::fromUtf8(line));
        if (m.hasMatch()) {
            const qint64 t = m.captured(1).toLongLong();
            if (first < 0) first = t;
            if (cut > 0.0 && t - first > qint64(cut * 1e6)) break;
        }
        out += line;
        line.clear();
    }
    gzclose(in);
    return out;
}

TEST(EndToEndReplay, RealPinchesClickOnceAndNothingStaysHeld) {
    const struct {
        const char* name;
        double cut;       // seconds of the recording played, 0 all
        bool framesStop;  // after it the simulator stops (no frame at all)
        int presses;      // left presses X sees
    } rows[] = {
        {"pinch-fore-114fps", 0.0, false, 1},
        {"throw-open", 0.0, false, 0},
        {"drag", 2.0, false, 1},  // in the middle of the drag
        {"drag", 2.0, true, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (row.cut > 0.0 ? " cut" : "") + (row.framesStop ? ", frames stop" : ""));
        QTemporaryFile file(QDir::temp().filePath("velmo-replay-XXXXXX.jsonl"));
        ASSERT_TRUE(file.open());
        const QByteArray lines = recording(row.name, row.cut);
        ASSERT_FALSE(lines.isEmpty());
        file.write(lines);
        file.flush();

        xwatch::Watcher x;
        std::string error;
        ASSERT_TRUE(x.open(nullptr, error)) << error;
        AppProcess app;
        ASSERT_TRUE(app.ready());
        QProcess sim;
        sim.setProcessChannelMode(QProcess::SeparateChannels);
        sim.start(QStringLiteral(VELMO_HANDSIM), {"--replay", file.fileName(), "--websocket", "0"});
        ASSERT_TRUE(sim.waitForStarted(10000));
        QByteArray said;
        auto simSaid = [&](const char* text) {
            said += sim.readAllStandardError();
            return said.contains(text);
        };
        ASSERT_TRUE(waitFor([&] { return simSaid("/v6.json"); }, 10000)) << said.constData();
        const QString url =
            QRegularExpression("ws://127\\.0\\.0\\.1:\\d+/v6\\.json").match(QString::fromUtf8(said)).captured(0);
        x.read(0);
        ASSERT_TRUE(app.start({"--tracking", url}));

        std::vector<xwatch::ButtonEvent> buttons;
        auto held = [&] {
            for (const auto& e : x.read(10)) buttons.push_back(e);
            int px = 0, py = 0;
            unsigned mask = 0;
            x.pointer(&px, &py, &mask);
            return (mask & 0x1f00u) != 0;
        };
        EXPECT_TRUE(waitFor(
            [&] {
                held();
                return simSaid("recording played");
            },
            60000))
            << said.constData();
        if (row.framesStop) ::kill(static_cast<pid_t>(sim.processId()), SIGSTOP);
        // The program has seen the hand go (or frames have stopped), and let go of whatever it held.
        EXPECT_TRUE(waitFor(
            [&] {
                const QByteArray out = app.output();
                return (row.framesStop || out.count("HAND LEFT THE VIEW") == out.count("HAND IN VIEW")) && !held();
            },
            10000))
            << app.output().constData();
        for (int i = 0; i < 20; ++i) held();  // the last events in flight

        int presses = 0, releases = 0;
        for (const auto& e : buttons) {
            EXPECT_EQ(e.button, 1) << xwatch::describe(e);
            (e.press ? presses : releases) += 1;
        }
        EXPECT_EQ(presses, row.presses);
        EXPECT_EQ(releases, row.presses);
        EXPECT_FALSE(held());

        if (row.framesStop) ::kill(static_cast<pid_t>(sim.processId()), SIGCONT);
        sim.kill();
        sim.waitForFinished(5000);
        EXPECT_EQ(app.quit(), 0) << app.output().constData();
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
