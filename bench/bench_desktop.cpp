#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <memory>

#include "actions/ActionMgr.h"
#include "actions/Mouse.h"
#include "platform/desktop/X11Backend.h"

namespace {

// The program's X connection, made on first use.
X11Backend& desktop() {
    static X11Backend desktop;
    return desktop;
}

bool haveServer(benchmark::State& state) {
    if (desktop().isOpen()) return true;
    state.SkipWithError("no X server (run under tests/support/with-xvfb.sh)");
    return false;
}

// One absolute motion: XTest request and flush, no reply awaited.
void BM_BackendPointerMove(benchmark::State& state) {
    if (!haveServer(state)) return;
    X11Backend& x = desktop();
    long long i = 0;
    for (auto _ : state) {
        x.moveTo(100 + (i & 511), 100 + ((i >> 3) & 255));
        ++i;
    }
    x.sync();
}
BENCHMARK(BM_BackendPointerMove);

// The action manager's local move: clamp into the pointer space, then post.
void BM_MouseMoveAbsolute(benchmark::State& state) {
    if (!haveServer(state)) return;
    Mouse m(desktop(), 400, 0.3f, nullptr, 0, 0, 0, nullptr, 0, 0);
    m.getWidthOfScreen();
    m.getHeightOfScreen();
    long long i = 0;
    for (auto _ : state) {
        m.move(float(100 + (i & 511)), float(100 + ((i >> 3) & 255)), 0, 0, 0);
        ++i;
    }
    desktop().sync();
}
BENCHMARK(BM_MouseMoveAbsolute);

// One wheel notch: press and release of button 4, flushed.
void BM_BackendWheelNotch(benchmark::State& state) {
    if (!haveServer(state)) return;
    X11Backend& x = desktop();
    bool forward = true;
    for (auto _ : state) {
        x.wheelNotch(forward);
        forward = !forward;
    }
    x.sync();
}
BENCHMARK(BM_BackendWheelNotch);

// A circle frame that adds one notch: accumulator arithmetic, the notch and the effect signal.
void BM_MouseWheelOneNotch(benchmark::State& state) {
    if (!haveServer(state)) return;
    Mouse m(desktop(), 400, 1.0f, nullptr, 0, 0, 0, nullptr, 0, 0);
    int forward = 1;
    for (auto _ : state) {
        m.resetWheel();
        m.wheelMove(0.1f, forward);
        forward ^= 1;
    }
    desktop().sync();
}
BENCHMARK(BM_MouseWheelOneNotch);

// The pointer space as the engine asks for it at each frame's start, on the GUI thread's screens.
void BM_PointerSpaceQuery(benchmark::State& state) {
    if (!haveServer(state)) return;
    ActionMgr mgr(desktop(), ActionMgr::actionMgrData(), nullptr);
    int w = 0, h = 0;
    for (auto _ : state) {
        mgr.pointerSpace(&w, &h);
        benchmark::DoNotOptimize(w + h);
    }
}
BENCHMARK(BM_PointerSpaceQuery);

// A standalone frame's desktop work: its write scope, the pointer space, the move and the edge
// check after it. Beside BM_BackendPointerMove, the post alone.
void BM_LocalFramePointerWork(benchmark::State& state) {
    if (!haveServer(state)) return;
    ActionMgr mgr(desktop(), ActionMgr::actionMgrData(), nullptr);
    int w = 0, h = 0;
    long long i = 0;
    for (auto _ : state) {
        mgr.beginFrame();
        mgr.pointerSpace(&w, &h);
        mgr.MousePointerMove(100 + int(i & 511), 100 + int((i >> 3) & 255), 0, 0);
        mgr.endFrame();
        ++i;
    }
    desktop().sync();
}
BENCHMARK(BM_LocalFramePointerWork);

}  // namespace

int main(int argc, char** argv) {
    // The program's screens come from Qt on its GUI thread; this thread is it.
    std::unique_ptr<QGuiApplication> app;
    if (desktop().isOpen()) app = std::make_unique<QGuiApplication>(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
