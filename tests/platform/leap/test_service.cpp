// The controller against a real tracking service over its Unix-domain socket: the simulator
// process, or a hand-written server for input no sane service sends.

#include "platform/leap/Leap.h"
#include "platform/leap/LeapHandBuilder.h"
#include "platform/leap/LeapPrivateDir.h"
#include "platform/leap/LeapProtocol.h"
#include "SimProcess.h"
#include "TrackingSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

using Leap::Vector;
using tracking_test::RecordingListener;
using tracking_test::Sim;
using tracking_test::waitFor;
namespace protocol = Leap::protocol;

namespace {

// Writes text into a file named name inside dir and returns its full path. The temporary ofstream
// is flushed and closed at the end of the statement, so the file is complete before the path is
// used. A failed open is not reported.
std::string writeFile(const QTemporaryDir& dir, const char* name, const std::string& text) {
    const std::string path = dir.filePath(name).toStdString();
    std::ofstream(path) << text;
    return path;
}

// Distance between the end of bone 3 of finger 0 and the end of bone 3 of the given finger. The
// tests treat a gap under 5 as pinched.
float pinchGap(const Leap::Hand& h, int finger) {
    return h.fingers()[0].bone(3).nextJoint().distanceTo(h.fingers()[finger].bone(3).nextJoint());
}

// A bare listening socket standing in for a broken service.
class RawServer {
public:
    // Binds and listens on path at once, so the controller can connect as soon as it is built.
    // Failures are only EXPECTs, so the test carries on. strncpy copies at most one byte less than
    // sun_path, and the zeroed sockaddr_un keeps the path terminated even when it is cut short.
    explicit RawServer(const std::string& path) {
        listen_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        EXPECT_EQ(bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(listen(listen_, 4), 0);
    }
    // Closes the accepted client only if one is still open, then the listening socket.
    ~RawServer() {
        if (client_ >= 0) close(client_);
        close(listen_);
    }
    // Blocks until a client connects, so the controller must already exist when this is called.
    void acceptOne() { client_ = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC); }
    // Loops because a stream send may write only part of the buffer. MSG_NOSIGNAL turns a write to
    // a closed peer into an error rather than SIGPIPE. A failed ASSERT returns from this function
    // with the rest of the bytes unsent.
    void send(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(client_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            ASSERT_GT(n, 0);
            done += static_cast<size_t>(n);
        }
    }
    // Adds the newline that ends one message of the line format.
    void line(const std::string& l) { send(l + "\n"); }
    // Closes only the accepted connection, so the controller sees its service end. The listener
    // stays open.
    void hangUp() {
        close(client_);
        client_ = -1;
    }

private:
    int listen_ = -1;
    int client_ = -1;
};

// One encoded frame line, without its newline, at time t with one open hand at (x, 200, 0).
std::string frameAt(int64_t t, float x = 0.0f) {
    return protocol::encodeFrame(Leap::RawFrame{t, {Leap::HandBuilder::openHand(Vector(x, 200, 0))}});
}

}  // namespace

// Plays the demo scenario through the simulator and checks the events and frames the listener saw.
// VELMO_SOURCE_DIR must point at the source tree that holds the scenario.
TEST(TrackingService, DemoScenarioEndToEnd) {
    QTemporaryDir dir;
    const std::string sock = dir.filePath("t.sock").toStdString();
    const char* src = std::getenv("VELMO_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    Sim sim(dir.path().toStdString());
    sim.start({"--socket", sock, std::string(src) + "/tools/scenarios/demo.txt"});
    RecordingListener listener;
    Leap::Controller controller(sock);
    controller.addListener(listener);
    // The listener is only removed after the service-down event, so every event of the run is
    // counted.
    ASSERT_EQ(sim.wait(60), 0) << sim.errors();
    ASSERT_TRUE(waitFor([&] { return listener.serviceDowns == 1; }));
    controller.removeListener(listener);

    // Plugged in, unplugged, plugged in again; then the service ends.
    EXPECT_EQ(listener.sequence().substr(0, 20), "init connect frame d");
    // Two connects and two disconnects come from the plug, unplug and replug, plus the final end
    // of the service.
    EXPECT_EQ(listener.connects, 2);
    EXPECT_EQ(listener.disconnects, 2);
    EXPECT_EQ(listener.overlaps, 0);
    const auto frames = listener.framesCopy();
    ASSERT_GT(frames.size(), 1000u);
    int offRate = 0, pinched = 0, handFrames = 0;
    float lastProgress = 0.0f, maxProgress = 0.0f;
    int circleFrames = 0, clockwiseFrames = 0;
    // A simulator that falls far behind (a loaded machine) skips frames, as a device would, and a
    // listener that falls behind misses some: what counts is the frame periods each frame stands
    // for. The rate estimate takes a dozen frames to settle back after a gap.
    constexpr double period = 1e6 / 120.0;
    // Counts consecutive steps of exactly one frame period; any gap or off-rate step resets it to
    // zero.
    int settled = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Leap::Frame& f = frames[i];
        int periods = 1;
        if (i > 0) {
            const int64_t d = f.timestamp() - frames[i - 1].timestamp();
            EXPECT_GT(d, 0);
            // A step counts as the nearest whole number of periods, and never less than one. For
            // example, d = 16667 gives 16667 / 8333.33 ≈ 2.0, so periods = 2. That step is whole
            // because it lies within 1 of 16666.67. A step of d = 12000 rounds to 1 but misses
            // 8333.33 by far more than 1, so it adds to offRate.
            periods = std::max(1, static_cast<int>(std::lround(static_cast<double>(d) / period)));
            const bool whole = std::fabs(static_cast<double>(d) - periods * period) <= 1.0;
            offRate += whole ? 0 : 1;
            settled = whole && periods == 1 ? settled + 1 : 0;
        }
        // The rate estimate is only checked after at least 16 clean single-period steps in a row.
        if (settled > 15) {
            EXPECT_NEAR(f.currentFramesPerSecond(), 120.0f, 1.0f);
        }
        // Frames without hands still count toward the rate checks above, but not toward the hand
        // totals.
        if (f.hands().isEmpty()) continue;
        handFrames += periods;
        // Weighted by periods, so frames that were skipped count as if they had been delivered.
        if (pinchGap(f.hands()[0], 1) < 5.0f) pinched += periods;
        // Every gesture is read as a circle. lastProgress is never reset, so progress must not
        // fall anywhere in the run, not just within one frame.
        for (const Leap::Gesture g : f.gestures()) {
            const Leap::CircleGesture c(g);
            circleFrames += periods;
            // A circle counts as clockwise when the pointable's direction is within 45 degrees of
            // the circle's normal. A later check requires every circle frame to count.
            if (c.pointable().direction().angleTo(c.normal()) <= Leap::PI / 4) clockwiseFrames += periods;
            EXPECT_GE(c.progress(), lastProgress);
            lastProgress = c.progress();
            maxProgress = std::max(maxProgress, c.progress());
        }
    }
    // Every step between two frames is whole frame periods, except across the unplugged time.
    EXPECT_LE(offRate, 3);
    EXPECT_GT(handFrames, 600);
    EXPECT_GT(pinched, 20);
    EXPECT_GT(circleFrames, 100);
    EXPECT_EQ(clockwiseFrames, circleFrames);
    // The peak progress must come within 0.15 of 2.
    EXPECT_NEAR(maxProgress, 2.0f, 0.15f);
}

TEST(TrackingService, ReconnectsWhenTheServiceComesBack) {
    QTemporaryDir dir;
    const std::string sock = dir.filePath("t.sock").toStdString();
    // Shows a right hand, marks the device as built in, unplugs it, then waits before the script
    // ends.
    const std::string script = writeFile(dir, "s.txt", "hand right\nwait 0.3s\nembedded on\nunplug\nwait 0.2s\n");
    Sim sim(dir.path().toStdString());
    RecordingListener listener;
    // No service yet: the controller keeps trying.
    Leap::Controller controller(sock);
    controller.addListener(listener);
    // The controller is built before any service exists, so it starts out not connected.
    EXPECT_FALSE(controller.isServiceConnected());
    sim.start({"--socket", sock, "--fps", "60", script});
    // Waits for the unplug in the script.
    ASSERT_TRUE(waitFor([&] { return listener.disconnects == 1; })) << sim.errors();
    // Unplugging a built-in device leaves it listed.
    EXPECT_TRUE(listener.embeddedAtDisconnect);
    // The simulator exits by itself at the end of the script, with status 0.
    ASSERT_EQ(sim.wait(), 0) << sim.errors();
    ASSERT_TRUE(waitFor([&] { return listener.serviceDowns == 1; }));
    EXPECT_FALSE(controller.isConnected());
    // Once the service is down, no device is listed, built in or not.
    EXPECT_TRUE(controller.devices().isEmpty());
    const int framesBefore = listener.frameCount;
    EXPECT_GT(framesBefore, 10);

    // A service killed outright leaves its socket file behind; the next one replaces it.
    sim.start({"--socket", sock, "--loop", script});
    // --loop keeps the script playing, so the kill below lands while frames are still streaming.
    // The frame count shows the new connection delivers frames, not just a connect event.
    ASSERT_TRUE(waitFor([&] { return listener.connects == 2 && listener.frameCount > framesBefore + 5; }))
        << sim.errors();
    sim.kill9();
    ASSERT_TRUE(waitFor([&] { return listener.serviceDowns == 2; }));
    // This start must replace the socket file left behind by the killed process.
    sim.start({"--socket", sock, script});
    ASSERT_TRUE(waitFor([&] { return listener.connects == 3; })) << sim.errors();
    EXPECT_EQ(sim.wait(), 0) << sim.errors();
    controller.removeListener(listener);
    EXPECT_EQ(listener.overlaps, 0);
}

// A hand-written server feeds bad lines and then a burst of frames, while the listener is held
// inside its first frame.
TEST(TrackingService, BadInputOnTheSocketIsDroppedAndSlowListenersDropOldFrames) {
    QTemporaryDir dir;
    const std::string sock = dir.filePath("t.sock").toStdString();
    RawServer server(sock);
    RecordingListener listener;
    // The frame hook spins while stall is true, which keeps the listener stuck in its first frame
    // callback.
    std::atomic<bool> stall{true};
    listener.frameHook = [&](const Leap::Controller&, const Leap::Frame&) {
        while (stall) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    Leap::Controller controller(sock);
    controller.addListener(listener);
    server.acceptOne();
    server.line(protocol::encodeHello("raw", 0));
    server.line(protocol::encodeDevice(Leap::DeviceStatus{true, false, 1000.0f}, 1));
    // The garbage line, the oversized run, the line with NUL bytes and the cut-down frame must all
    // be dropped. The first frame delivered later has timestamp 10, so frames 5 and 6 never
    // arrive.
    server.line("garbage");
    server.send(std::string(200000, 'x'));
    server.line(frameAt(5));  // ends the oversized line: dropped with it
    // Built with an explicit length of 13, so the embedded NUL and control bytes stay in the
    // string.
    server.send(std::string("{\"v\":1,\0\1\2}\n", 13));
    // Deletes the first brace-free object with "type":4 from frame 6, leaving a frame that must be
    // refused.
    server.line(std::regex_replace(frameAt(6), std::regex(R"(,\{"type":4[^{}]*\})"), "",
                                   std::regex_constants::format_first_only));
    server.line(frameAt(10));
    // The device message makes the controller connected; the frames behind it are queued.
    ASSERT_TRUE(waitFor([&] { return controller.isConnected(); }));
    // The listener is stuck in its first frame while the service streams on.
    std::string burst;
    // 3000 frames with timestamps 10 + 1000·i, strictly increasing and ending at 3000010.
    for (int i = 1; i <= 3000; ++i) burst += frameAt(10 + i * 1000) + "\n";
    // Static because the handler below is a lambda without captures, turned into a plain function
    // pointer, so it cannot capture locals.
    static std::atomic<bool> dropping{false};
    // Swallows every Qt message while the burst is sent, and only flags the queue's drop warning.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            if (m.contains("dropping the oldest frames")) dropping = true;
        });
    server.send(burst);
    // Frames pile up beyond the queue's bound while the listener still sits in its first frame.
    const bool dropped = waitFor([&] { return dropping.load(); });
    // The handler is restored and the listener released before the ASSERT. A failed check would
    // otherwise return with the listener still stalled and the handler still installed.
    qInstallMessageHandler(previous);
    stall = false;
    ASSERT_TRUE(dropped);
    const int64_t lastStamp = 10 + 3000 * 1000;
    // Waits until the controller's newest frame is the last one sent, so the whole burst has been
    // taken in.
    ASSERT_TRUE(waitFor([&] { return controller.frame(0).timestamp() == lastStamp; }));
    const auto frames = listener.framesCopy();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().timestamp(), 10);
    // Fewer than 3001 delivered, out of the 3000 burst frames plus frame 10, means some frames
    // were dropped.
    EXPECT_LT(frames.size(), 3001u);
    // Dropping removes the oldest frames only; what is left stays in order with no repeats.
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_GT(frames[i].timestamp(), frames[i - 1].timestamp());
    EXPECT_TRUE(controller.isServiceConnected());

    // A service that dies mid-line.
    server.send(frameAt(lastStamp + 1000).substr(0, 100));
    server.hangUp();
    ASSERT_TRUE(waitFor([&] { return listener.serviceDowns == 1; }));
    EXPECT_EQ(controller.frame(0).timestamp(), 0);  // history gone with the service
    controller.removeListener(listener);
}

TEST(TrackingService, RecordingReplaysTheSameHand) {
    QTemporaryDir dir;
    const std::string sock = dir.filePath("t.sock").toStdString();
    const std::string record = dir.filePath("rec.jsonl").toStdString();
    // A left hand moves, pinches, spreads and turns on one config key, all at 100 frames per
    // second.
    const std::string script =
        writeFile(dir, "s.txt",
                  "hand left at -40 180 10\nmove by 60 30 0 over 0.3s\npinch ring over 0.1s\nspread over 0.1s\n"
                  "config interaction_box_auto on\nwait 0.1s\n");
    // The same Sim runs both the recording and the replay, one after the other.
    Sim sim(dir.path().toStdString());
    std::vector<Leap::Frame> played, replayed;
    {
        RecordingListener listener;
        Leap::Controller controller(sock);
        controller.addListener(listener);
        sim.start({"--socket", sock, "--fps", "100", "--record", record, script});
        ASSERT_EQ(sim.wait(), 0) << sim.errors();
        ASSERT_TRUE(waitFor([&] { return listener.serviceDowns == 1; }));
        EXPECT_TRUE(controller.config().getBool("interaction_box_auto"));
        played = listener.framesCopy();
        controller.removeListener(listener);
    }
    // Every recorded line is a message of the format.
    std::ifstream in(record);
    int lines = 0, frameLines = 0;
    // The loop's increment counts every line. An undecodable line stops the test with the decode
    // error and the start of that line.
    for (std::string line; std::getline(in, line); ++lines) {
        protocol::Message m;
        std::string error;
        ASSERT_TRUE(protocol::decode(line, m, error)) << error << ": " << line.substr(0, 80);
        // The bool adds 0 or 1.
        frameLines += m.type == protocol::Type::Frame;
    }
    EXPECT_EQ(frameLines, static_cast<int>(played.size()));
    EXPECT_EQ(lines, frameLines + 2);  // the device, the config entry

    {
        RecordingListener listener;
        Leap::Controller controller(sock);
        controller.addListener(listener);
        // Replays the recorded file instead of a script, over the same socket path.
        sim.start({"--socket", sock, "--replay", record});
        ASSERT_EQ(sim.wait(), 0) << sim.errors();
        ASSERT_TRUE(waitFor([&] { return listener.serviceDowns == 1; }));
        EXPECT_TRUE(controller.config().getBool("interaction_box_auto"));
        replayed = listener.framesCopy();
        controller.removeListener(listener);
    }
    ASSERT_EQ(replayed.size(), played.size());
    float minGap = 1000.0f;
    for (size_t i = 0; i < played.size(); ++i) {
        // Times are compared relative to each run's first frame, because the absolute timestamps
        // may differ between runs.
        EXPECT_EQ(replayed[i].timestamp() - replayed[0].timestamp(), played[i].timestamp() - played[0].timestamp());
        ASSERT_EQ(replayed[i].hands().count(), played[i].hands().count());
        if (played[i].hands().isEmpty()) continue;
        const Leap::Hand a = played[i].hands()[0], b = replayed[i].hands()[0];
        EXPECT_EQ(a.palmPosition(), b.palmPosition());
        EXPECT_FALSE(b.isRight());
        // The smallest finger-3 gap in the replay must still show the pinch.
        minGap = std::min(minGap, pinchGap(b, 3));
    }
    EXPECT_LT(minGap, 5.0f);
}

TEST(TrackingService, CommandLineErrors) {
    QTemporaryDir dir;
    const std::string sock = dir.filePath("t.sock").toStdString();
    Sim sim(dir.path().toStdString());
    // An error in the script's third line ends the simulator with status 2, and the message names
    // that line.
    sim.start({"--socket", sock, writeFile(dir, "bad.txt", "hand right\nwait 1s\npinch elbow\n")});
    EXPECT_EQ(sim.wait(), 2);
    EXPECT_NE(sim.errors().find("line 3:"), std::string::npos) << sim.errors();
    // A missing script also gives status 2.
    sim.start({"--socket", sock});
    EXPECT_EQ(sim.wait(), 2);
    sim.start({"--fps", "0", "--socket", sock, "x.txt"});
    EXPECT_EQ(sim.wait(), 2);

    // One service per socket.
    // Long enough to be playing still when the second one starts, however busy the machine.
    const std::string script = writeFile(dir, "s.txt", "hand right\nwait 600s\n");
    Sim first(dir.path().toStdString());
    first.start({"--socket", sock, script});
    RecordingListener listener;
    Leap::Controller controller(sock);
    controller.addListener(listener);
    ASSERT_TRUE(waitFor([&] { return controller.isServiceConnected(); }));
    // A second simulator on a socket already in use exits with 1, not the 2 of the argument errors
    // above.
    sim.start({"--socket", sock, script});
    EXPECT_EQ(sim.wait(), 1);
    EXPECT_NE(sim.errors().find("already running"), std::string::npos) << sim.errors();
    // A timeout of 0 returns -1 while the first simulator is still running.
    EXPECT_EQ(first.wait(0), -1) << "the first one plays on: " << first.errors();
    controller.removeListener(listener);
}

TEST(TrackingService, PrivateSocketFolderMustBeOursAlone) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    // Accepted cases must end with mode exactly 0700.
    ASSERT_EQ(mkdir((base + "/good").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((base + "/open").c_str(), 0755), 0);
    // mkdir's mode is reduced by the umask, so chmod sets 0755 exactly.
    ASSERT_EQ(chmod((base + "/open").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((base + "/theirs").c_str(), 0700), 0);
    // Only root can give a folder away; an ordinary user checks the rest.
    const bool given = chown((base + "/theirs").c_str(), getuid() + 1, getgid()) == 0;
    ASSERT_EQ(symlink((base + "/good").c_str(), (base + "/link").c_str()), 0);
    writeFile(dir, "file", "x");
    struct Case {
        const char* name;
        bool accepted;
    };
    // The path new does not exist yet, so accepting it means preparePrivateDir creates it. The
    // link points at the good folder, which is itself accepted.
    const Case cases[] = {{"new", true},     {"good", true},  {"open", false},
                          {"theirs", false}, {"link", false}, {"file", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!given && std::string(c.name) == "theirs") continue;
        const std::string d = base + "/" + c.name;
        std::string why;
        // why carries the reason for a refusal, shown when the expectation fails.
        EXPECT_EQ(Leap::detail::preparePrivateDir(d, why), c.accepted) << why;
        struct stat st {};
        // lstat, not stat, so the link case looks at the link itself. Every path, refused or not,
        // must exist afterwards.
        ASSERT_EQ(lstat(d.c_str(), &st), 0);
        if (c.accepted) {
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        }
    }

    // A link planted where the socket should be is followed by neither side.
    const std::string real = base + "/good/real.sock";
    const std::string planted = base + "/good/planted.sock";
    // The planted link points at real.sock before anything exists there.
    ASSERT_EQ(symlink(real.c_str(), planted.c_str()), 0);
    const std::string script = writeFile(dir, "s.txt", "hand right\nwait 3s\n");
    Sim sim(base);
    // The simulator refuses a socket path that is a link, with status 1 and "not a socket".
    sim.start({"--socket", planted, script});
    EXPECT_EQ(sim.wait(), 1);
    EXPECT_NE(sim.errors().find("not a socket"), std::string::npos) << sim.errors();
    sim.start({"--socket", real, script});
    RecordingListener viaLink, direct;
    // After real.sock exists, the link resolves to a live service, yet the controller given the
    // link must not connect.
    Leap::Controller linked(planted), controller(real);
    linked.addListener(viaLink);
    controller.addListener(direct);
    ASSERT_TRUE(waitFor([&] { return direct.frameCount > 10; })) << sim.errors();
    // Gives the linked controller 1.5 s to try and fail.
    usleep(1500 * 1000);
    EXPECT_FALSE(linked.isServiceConnected());
    EXPECT_EQ(viaLink.frameCount, 0);
    linked.removeListener(viaLink);
    controller.removeListener(direct);
}
