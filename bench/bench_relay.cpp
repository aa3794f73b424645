// Cost of one pointer move through the action manager: formatting and sending the command on a
// source (mode 1), posting the move on this desktop (mode 0, with the edge detection after it),
// beside the same datagram through a bare socket.
// Run mode 0 under an X server, e.g. tests/support/with-xvfb.sh bench/bench_relay.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <atomic>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include "actions/ActionMgr.h"
#include "relay/SourceSink.h"
#include "relay/RelayCodec.h"
#include "platform/desktop/X11Backend.h"

namespace {

struct Rig {
    X11Backend desktop;
    std::atomic<int> mode{0};
    std::atomic<bool> fx{true};
    QUdpSocket peer;
    ActionMgr* mgr = nullptr;
    SourceSink* src = nullptr;
    Rig() {
        peer.bind(QHostAddress(QHostAddress::LocalHost), 0);
        ActionMgr::actionMgrData d;
        d.doubleClickTime = 400;
        d.networkModeRef = &mode;
        d.audioFx = d.audioFxBorder = d.graphicFx = &fx;
        mgr = new ActionMgr(desktop, d, nullptr);
        int ip[4] = {127, 0, 0, 1};
        src = new SourceSink(peer.localPort(), ip, mgr, nullptr);
    }
    ~Rig() {
        delete src;
        delete mgr;
    }
};

// Made on first use and deleted before main returns, with its X connection.
Rig* gRig = nullptr;
Rig& rig() {
    if (!gRig) gRig = new Rig;
    return *gRig;
}

void BM_MousePointerMoveSource(benchmark::State& state) {
    Rig& r = rig();
    r.mode.store(Network::Source);
    r.src->setRemoteSize(1920, 1080);
    int i = 0;
    for (auto _ : state) {
        r.src->MousePointerMove(100 + (i & 1023), 200 + (i & 511), 0, 0);
        ++i;
        // Keep the peer's queue short so the kernel does not start dropping.
        if ((i & 255) == 0)
            while (r.peer.hasPendingDatagrams()) r.peer.receiveDatagram();
    }
}
BENCHMARK(BM_MousePointerMoveSource);

// The floor under the source's move: the same datagram through a bare socket, no formatting.
void BM_RawDatagram(benchmark::State& state) {
    Rig& r = rig();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(r.peer.localPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const QByteArray text = RelayCodec::encode(RelayCommand::mouseMove(100, 200, 0, 0));
    int i = 0;
    for (auto _ : state) {
        ::sendto(fd, text.constData(), size_t(text.size()), MSG_DONTWAIT | MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&to), sizeof(to));
        if ((++i & 255) == 0)
            while (r.peer.hasPendingDatagrams()) r.peer.receiveDatagram();
    }
    ::close(fd);
}
BENCHMARK(BM_RawDatagram);

void BM_MousePointerMoveLocal(benchmark::State& state) {
    Rig& r = rig();
    r.mode.store(Network::Standalone);
    if (!r.desktop.isOpen()) {
        state.SkipWithError("no X server");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        r.mgr->MousePointerMove(100 + (i & 1023), 200 + (i & 511), 0, 0);
        ++i;
    }
    r.desktop.sync();
}
BENCHMARK(BM_MousePointerMoveLocal);

void BM_FormatMouseMove(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(RelayCodec::encode(RelayCommand::mouseMove(i++, 540, 0, 0)));
}
BENCHMARK(BM_FormatMouseMove);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete gRig;
    return 0;
}
