/*
 * Turns SIGTERM and SIGINT into the quitRequested Qt signal: the handler writes one byte to a
 * socket pair, and a QSocketNotifier on the other end reads it on the object's thread and emits.
 */
#include "QuitSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int gSignalPipe[2] = {-1, -1};

void onQuitSignal(int) {
    const char byte = 1;
    // write is async-signal-safe, so the handler does nothing else; each signal adds one byte, and
    // each byte read gives one emit.
    const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
    (void)written;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    // When the socket pair cannot be made no handler is installed and both signals keep their
    // default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        const ssize_t got = ::read(gSignalPipe[0], &byte, 1);
        (void)got;
        emit quitRequested();
    });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
