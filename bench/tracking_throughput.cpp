// Frames per second through the tracking service's socket into a controller's listener, and the
// cost of each stage on the way.

#include "platform/leap/Leap.h"
#include "platform/leap/LeapHandBuilder.h"
#include "platform/leap/LeapProtocol.h"
#include "platform/leap/LeapTestDriver.h"
#include "platform/leap/LeapWebSocketProtocol.h"
#include "Service.h"
#include "V6Encoder.h"
#include "WebSocketServer.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using Leap::HandBuilder;
using Leap::Vector;

// Listener the benchmarks count with. On connect it asks for frames even in the background and
// turns on circle gestures. frames is raised with release order on the delivering thread and read
// with acquire order by the benchmark loops, so a loop that sees the new count also sees that
// delivery as finished.
struct Counter : Leap::Listener {
    void onConnect(const Leap::Controller& c) override {
        c.setPolicyFlags(Leap::Controller::POLICY_BACKGROUND_FRAMES);
        c.enableGesture(Leap::Gesture::TYPE_CIRCLE, true);
    }
    void onFrame(const Leap::Controller& c) override {
        // What a listener typically reads of a frame.
        const Leap::Frame f = c.frame();
        // Reads one joint through the hand, finger and bone accessors only when a hand is present.
        // DoNotOptimize keeps the compiler from dropping the read.
        if (!f.hands().isEmpty()) benchmark::DoNotOptimize(f.hands()[0].fingers()[1].bone(3).nextJoint());
        frames.fetch_add(1, std::memory_order_release);
    }
    std::atomic<long> frames{0};
};

// One pinching hand stamped with t, shared by the socket and decode benchmarks so that they all
// measure the same frame.
Leap::RawFrame sampleFrame(int64_t t) {
    return Leap::RawFrame{t, {HandBuilder::pinch(1, Vector(0, 200, 0), true, 0.6f)}};
}

// Whole path: encode, socket, read and validate, build the frame, deliver. Batches stay below the
// controller's pending-frame limit so that nothing is dropped.
void BM_ServiceSocketController(benchmark::State& state) {
    // A fresh temporary directory holds the socket file and is removed when the benchmark returns.
    QTemporaryDir dir;
    const std::string path = dir.filePath("b.sock").toStdString();
    handsim::Service service;
    std::string error;
    // If the service cannot listen, the benchmark is skipped and reports the service's error text.
    if (!service.listen(path, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The greeting is one encoded device status line, sent by the service to the controller when
    // it connects.
    service.setGreeting([] {
        return std::vector<std::string>{Leap::protocol::encodeDevice(Leap::DeviceStatus{true, false, 120.0f}, 0)};
    });
    Counter counter;
    Leap::Controller controller(path);
    controller.addListener(counter);
    while (!controller.isConnected()) service.poll(10);
    // Frames per iteration, taken from the registered arguments (1 or 100).
    const long batch = state.range(0);
    Leap::RawFrame frame = sampleFrame(0);
    int64_t t = 0;
    long sent = 0;
    for (auto _ : state) {
        for (long i = 0; i < batch; ++i) {
            // Each frame gets a timestamp 8333 later than the one before, so the timestamps keep
            // rising across iterations.
            frame.timestamp = (t += 8333);
            service.broadcast(Leap::protocol::encodeFrame(frame));
        }
        // sent is cumulative. The loop that follows polls the service without waiting until the
        // listener has counted every frame sent so far, so an iteration's time covers delivery of
        // its whole batch and not just encoding and sending.
        sent += batch;
        while (counter.frames.load(std::memory_order_acquire) < sent) service.poll(0);
    }
    // Total frames, which is iterations times batch.
    state.SetItemsProcessed(sent);
    // The listener is unhooked before counter and controller are destroyed.
    controller.removeListener(counter);
}
// Real time is measured because decoding and delivery run on other threads, whose work the main
// thread's CPU time would not show.
BENCHMARK(BM_ServiceSocketController)->Arg(1)->Arg(100)->UseRealTime();

// In-process path without the socket: frame building and delivery on the callback thread.
void BM_DriverController(benchmark::State& state) {
    Counter counter;
    // An empty path gives a controller with no socket, and the test driver feeds it directly.
    Leap::Controller controller("");
    Leap::TestDriver driver(controller);
    controller.addListener(counter);
    driver.plugDevice();
    const Leap::RawHand hand = HandBuilder::pinch(1, Vector(0, 200, 0), true, 0.6f);
    int64_t t = 0;
    for (auto _ : state) {
        // Each iteration pushes 100 copies of the same hand at rising timestamps and then syncs
        // the driver once, so items processed is iterations times 100.
        for (int i = 0; i < 100; ++i) driver.pushHand(hand, t += 8333);
        driver.sync();
    }
    state.SetItemsProcessed(state.iterations() * 100);
    controller.removeListener(counter);
}
BENCHMARK(BM_DriverController)->UseRealTime();

void BM_EncodeFrame(benchmark::State& state) {
    const Leap::RawFrame frame = sampleFrame(123456);
    for (auto _ : state) benchmark::DoNotOptimize(Leap::protocol::encodeFrame(frame));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeFrame);

void BM_DecodeFrame(benchmark::State& state) {
    // The line is encoded once, outside the loop. m and error are reused on every call, so the
    // loop times decoding into an existing message.
    const std::string line = Leap::protocol::encodeFrame(sampleFrame(123456));
    Leap::protocol::Message m;
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(Leap::protocol::decode(line, m, error));
    state.SetItemsProcessed(state.iterations());
    // Bytes processed is the line length per iteration, which gives decode throughput in bytes per
    // second.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_DecodeFrame);

// Baseline for the line decoder: Qt's JSON document reading the same line and walking its hands,
// as the layer's decoder did before.
void BM_DecodeFrameQtJsonBaseline(benchmark::State& state) {
    const std::string line = Leap::protocol::encodeFrame(sampleFrame(123456));
    const QByteArray bytes = QByteArray::fromStdString(line);
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        float sum = 0.0f;
        // Sums each hand's palm x and each joint's second coordinate so that the parsed values are
        // used. DoNotOptimize keeps the sum, and with it the work that produced it.
        for (const QJsonValue& h : doc.object().value("hands").toArray()) {
            const QJsonObject o = h.toObject();
            sum += static_cast<float>(o.value("palm").toArray()[0].toDouble());
            for (const QJsonValue& f : o.value("fingers").toArray())
                for (const QJsonValue& j : f.toObject().value("joints").toArray())
                    sum += static_cast<float>(j.toArray()[1].toDouble());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_DecodeFrameQtJsonBaseline);

// Two hands in one frame: a pinching hand at negative x and an open hand at positive x. The
// WebSocket benchmarks use it.
Leap::RawFrame twoHands(int64_t t) {
    return Leap::RawFrame{t,
                          {HandBuilder::pinch(1, Vector(-60, 200, 0), false, 0.6f, 7),
                           HandBuilder::openHand(Vector(80, 210, 10), true, 8)}};
}

// One two-hand frame of the sensor's WebSocket server: 0 the stand-alone server's style, 1 the older
// service's.
void BM_DecodeWebSocketFrame(benchmark::State& state) {
    // Argument 0 selects Standalone and any other value selects Legacy.
    handsim::V6Encoder encoder(state.range(0) ? handsim::V6Encoder::Style::Legacy
                                              : handsim::V6Encoder::Style::Standalone);
    const std::string text = encoder.frame(twoHands(123456), 120.0f);
    Leap::websocket::Message m;
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(Leap::websocket::decode(text, m, error));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DecodeWebSocketFrame)->Arg(0)->Arg(1);

// The simulator's WebSocket server in the stand-alone server's style, and a controller taking its
// frames.
struct WebSocketRig {
    // Members are destroyed in reverse order, so the controller goes before counter and server.
    // The destructor body runs before any of them, so it can still remove the listener.
    handsim::WebSocketServer server;
    handsim::V6Encoder encoder{handsim::V6Encoder::Style::Standalone};
    Counter counter;
    std::unique_ptr<Leap::Controller> controller;

    // False, with the benchmark skipped, when the server cannot listen.
    bool open(benchmark::State& state) {
        // The greeting lambda captures this and sends the encoder's version line to each
        // connecting client.
        server.setGreeting([this] { return std::vector<std::string>{encoder.version()}; });
        std::string error;
        // Listens on port 0. The controller's URL is built from server.port() afterwards, so it
        // uses whatever port the server actually bound.
        if (!server.listen(0, error)) {
            state.SkipWithError(error.c_str());
            return false;
        }
        controller = std::make_unique<Leap::Controller>(Leap::TrackingSource{
            Leap::TrackingSource::Kind::WebSocket, "ws://127.0.0.1:" + std::to_string(server.port()) + "/v6.json"});
        controller->addListener(counter);
        return true;
    }
    ~WebSocketRig() {
        // controller stays null when open failed, and then there is nothing to unhook.
        if (controller) controller->removeListener(counter);
    }
};

// Whole WebSocket path beside BM_ServiceSocketController: encode, server, Qt's client, decode,
// build, deliver; the same frame, two hands.
void BM_WebSocketController(benchmark::State& state) {
    WebSocketRig rig;
    if (!rig.open(state)) return;
    auto& server = rig.server;
    auto& encoder = rig.encoder;
    auto& counter = rig.counter;
    int64_t t = 0;
    // Frames keep being broadcast while the client connects. The next wait polls until at least
    // one frame has been counted, so the timed loop starts with a working path.
    while (!rig.controller->isConnected()) {
        server.poll(5);
        server.broadcast(encoder.frame(twoHands(t += 8333), 120.0f));
    }
    while (counter.frames.load() == 0) server.poll(5);
    // sent starts from the frames already counted during warm-up, so each iteration waits only for
    // its own batch.
    long sent = counter.frames.load();
    const long batch = state.range(0);
    for (auto _ : state) {
        for (long i = 0; i < batch; ++i) server.broadcast(encoder.frame(twoHands(t += 8333), 120.0f));
        sent += batch;
        while (counter.frames.load(std::memory_order_acquire) < sent) server.poll(0);
    }
    // Items use iterations times batch and not sent, because sent also includes the warm-up
    // frames.
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_WebSocketController)->Arg(1)->Arg(100)->UseRealTime();

// Two seconds of two-hand frames at 200 fps, paced as a sensor sends them: every one must arrive.
void BM_WebSocketAt200Fps(benchmark::State& state) {
    WebSocketRig rig;
    if (!rig.open(state)) return;
    auto& server = rig.server;
    auto& encoder = rig.encoder;
    auto& counter = rig.counter;
    int64_t t = 0;
    // Warm-up sends frames at the 5000 step until the first one is counted.
    while (counter.frames.load() == 0) {
        server.poll(5);
        server.broadcast(encoder.frame(twoHands(t += 5000), 200.0f));
    }
    // Frames of the warm-up arrive before the count starts.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < settle) server.poll(5);
    long dropped = 0;
    long sentTotal = 0;
    for (auto _ : state) {
        const long start = counter.frames.load();
        const auto begin = std::chrono::steady_clock::now();
        // 400 frames, each due at begin plus 5000·i microseconds: i = 0 goes at once and i = 399
        // at 1.995 s, which is 200 fps for two seconds. The server is polled in 1 ms slices while
        // it waits for each due time.
        for (int i = 0; i < 400; ++i) {
            const auto due = begin + std::chrono::microseconds(5000 * i);
            while (std::chrono::steady_clock::now() < due) server.poll(1);
            server.broadcast(encoder.frame(twoHands(t += 5000), 200.0f));
        }
        // After the last send there is a two-second grace period for late frames to arrive.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (counter.frames.load() < start + 400 && std::chrono::steady_clock::now() < until) server.poll(5);
        // Frames not counted by the end of the grace period count as dropped. For example, 397
        // received gives 3 dropped.
        dropped += 400 - (counter.frames.load() - start);
        sentTotal += 400;
    }
    state.counters["frames"] = static_cast<double>(sentTotal);
    state.counters["dropped"] = static_cast<double>(dropped);
}
// One iteration, which is one paced two-second run. The result is read from the frames and dropped
// counters.
BENCHMARK(BM_WebSocketAt200Fps)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BuildPinchingHand(benchmark::State& state) {
    float amount = 0.0f;
    for (auto _ : state) {
        // amount rises by 0.01 from 0 and wraps to 0 once it reaches 1.0, so the built hands cycle
        // through pinch amounts in roughly a hundred steps.
        amount = amount >= 1.0f ? 0.0f : amount + 0.01f;
        benchmark::DoNotOptimize(HandBuilder::pinch(4, Vector(0, 200, 0), true, amount));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildPinchingHand);

}  // namespace

int main(int argc, char** argv) {
    // The Qt application object is created before any benchmark runs and lives through all of
    // them, as the Qt-based servers and clients in the benchmarks need.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
