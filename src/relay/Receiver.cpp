/*
 * Routes each received datagram through RelayCodec to onDestination or onSource, chosen by the
 * applied network mode, and runs the pairing's periodic timers. Configuration calls are carried to
 * the receiver's thread by onOwnThread, so appliedMode_, the timers, busyPort_ and lastHeardMs_
 * are touched only there; paired_ is also read from other threads, under pairedMutex_.
 * applyNetworkMode decides which timers run and whether the socket is bound, and bindIfWanted
 * retries a busy port on bindTimer_. On a destination, acceptAnnouncement chooses the paired
 * source, its commands refresh lastHeardMs_, and checkSilence lets go of held input after
 * SilenceMs without word from it.
 */
#include "Receiver.h"

#include <QAbstractEventDispatcher>
#include <QDebug>
#include <QThread>
#include <QTimer>
#include <chrono>

#include "engine/api/EngineSink.h"
#include "ReceiverSocket.h"
#include "RelayCodec.h"
#include "engine/api/RelayDestination.h"
#include "Sender.h"
#include "SourceSink.h"
#include "engine/api/NetworkMode.h"

namespace {

// The default clock: steady_clock never steps back, so the silence arithmetic holds across
// wall-clock changes.
std::int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Receiver::Receiver(EngineSink* local, RelayDestination* destination, SourceSink* source, int port)
    : QObject(nullptr),
      socket_(new ReceiverSocket(
          [this](const QByteArray& datagram, const QHostAddress& from) {
              // ParseMsg takes a non-const pointer, so the const reference is copied first.
              QHostAddress sender = from;
              ParseMsg(datagram, &sender);
          },
          this)),
      resolutionTimer_(new QTimer(this)),
      paramsTimer_(new QTimer(this)),
      heldTimer_(new QTimer(this)),
      checkTimer_(new QTimer(this)),
      watchdogTimer_(new QTimer(this)),
      bindTimer_(new QTimer(this)),
      local_(local),
      destination_(destination),
      source_(source),
      clock_(steadyMs) {
    // Each timer drives one message. None is started here; applyNetworkMode and the start and stop
    // calls do that.
    connect(resolutionTimer_, &QTimer::timeout, this, &Receiver::sendResolution);
    connect(paramsTimer_, &QTimer::timeout, this, &Receiver::sendParams);
    connect(heldTimer_, &QTimer::timeout, this, &Receiver::sendHeldInput);
    connect(checkTimer_, &QTimer::timeout, this, &Receiver::sendCheckAltMousePtr);
    connect(watchdogTimer_, &QTimer::timeout, this, &Receiver::checkSilence);
    connect(bindTimer_, &QTimer::timeout, this, &Receiver::bindIfWanted);
    // Nothing is bound yet: appliedMode_ starts at 0, and only a change to source or destination
    // mode binds.
    port_.store(port);
    qDebug().noquote() << "Receiver Initialized!";
}

// After shutdown() from another thread there is nothing left here that belongs to a thread.
Receiver::~Receiver() { delete replySender_; }

std::int64_t Receiver::now() const { return clock_(); }

void Receiver::onOwnThread(std::function<void()> f) {
    // Runs inline on the receiver's own thread, so a change made from its slots takes effect
    // before the caller continues. From any other thread the functor is queued and runs only after
    // this call has returned.
    if (QThread::currentThread() == thread()) {
        f();
    } else {
        QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
    }
}

void Receiver::onOwnThreadAndWait(const std::function<void()>& f) {
    QThread* own = thread();
    // Runs inline when the owning thread has stopped or has no event dispatcher. A blocking queued
    // call would then never be served and would hang the caller, for example when shutdown comes
    // after that thread has ended.
    if (QThread::currentThread() == own || !own->isRunning() || QAbstractEventDispatcher::instance(own) == nullptr) {
        f();
    } else {
        QMetaObject::invokeMethod(this, f, Qt::BlockingQueuedConnection);
    }
}

void Receiver::setBindAddress(const QHostAddress& address) {
    // The socket is closed and then bound again, which moves it to the new address. Outside source
    // and destination modes bindIfWanted returns early, so the socket stays closed.
    onOwnThread([this, address] {
        bindAddress_ = address;
        closeSocket();
        bindIfWanted();
    });
}

void Receiver::setTiming(const Timing& timing) {
    onOwnThread([this, timing] {
        timing_ = timing;
        socket_->setDatagramsPerRead(timing.datagramsPerRead);
    });
}

void Receiver::setEvents(Events events) {
    onOwnThread([this, events] { events_ = events; });
}

void Receiver::setClock(Clock clock) {
    onOwnThread([this, clock] { clock_ = clock ? clock : Clock(steadyMs); });
}

bool Receiver::isBound() const { return socket_->isBound(); }

int Receiver::datagramsHandled() const { return socket_->datagramsHandled(); }

QHostAddress Receiver::pairedSource() const {
    std::lock_guard<std::mutex> lock(pairedMutex_);
    return paired_;
}

void Receiver::resetSocket(int port) {
    // port_ changes only after the old socket is closed, so the bind uses the new port. A new port
    // that is busy is reported again, because it differs from busyPort_.
    onOwnThread([this, port] {
        closeSocket();
        port_.store(port);
        bindIfWanted();
    });
}

void Receiver::closeSocket() { socket_->close(); }

void Receiver::bindIfWanted() {
    if (appliedMode_ != Network::Source && appliedMode_ != Network::Destination) return;
    const int port = port_.load();
    const ReceiverSocket::Bind bound = socket_->bind(bindAddress_, port);
    // Any result other than Busy ends the retries. Only Bound after a reported busy port tells the
    // user the port is free again. For example, port 5000 busy and then bound gives
    // portState(5000, false) once, followed later by portState(5000, true).
    if (bound != ReceiverSocket::Bind::Busy) {
        bindTimer_->stop();
        if (bound == ReceiverSocket::Bind::Bound && busyPort_ != 0) {
            busyPort_ = 0;
            if (events_.portState) events_.portState(port, true);
        }
        return;
    }
    // Nothing would be heard until the other program lets go: the user hears of it once per port.
    if (busyPort_ != port) {
        busyPort_ = port;
        if (events_.portState) events_.portState(port, false);
    }
    // Started only when idle, because start() on a running timer would restart its interval on
    // every busy result.
    if (!bindTimer_->isActive()) bindTimer_->start(timing_.bindRetryMs);
}

void Receiver::stopRetrying() {
    // With busyPort_ cleared, a later successful bind reports nothing, and a later busy port is
    // announced again.
    bindTimer_->stop();
    busyPort_ = 0;
}

void Receiver::applyNetworkMode(int newMode) {
    onOwnThread([this, newMode] {
        // Each transition is judged against the previous mode, so applying the same mode again
        // neither releases input nor forgets the paired source.
        const int was = appliedMode_;
        appliedMode_ = newMode;
        if (was == Network::Destination && newMode != Network::Destination) leaveDestination();
        if (newMode == Network::Destination && was != Network::Destination) {
            // The first source heard from now on is the one obeyed.
            {
                std::lock_guard<std::mutex> lock(pairedMutex_);
                paired_ = QHostAddress();
                silenceHandled_ = false;
            }
        }
        if (newMode == Network::Destination) {
            // Started only when idle, so applying destination mode again does not push back the
            // next silence check.
            if (!watchdogTimer_->isActive()) watchdogTimer_->start(timing_.watchdogMs);
        } else {
            resolutionTimer_->stop();
            checkTimer_->stop();
            watchdogTimer_->stop();
        }
        if (newMode != Network::Source) {
            paramsTimer_->stop();
            heldTimer_->stop();
        }
        // Leaving both bound modes also stops the retries, so a busy port is no longer reported
        // once the socket is meant to be closed.
        if (newMode == Network::Source || newMode == Network::Destination) {
            bindIfWanted();
        } else {
            stopRetrying();
            closeSocket();
        }
    });
}

void Receiver::shutdown() {
    // Waiting lets the caller destroy the receiver right afterwards. Standalone mode makes later
    // datagrams and stray timer slots do nothing.
    onOwnThreadAndWait([this] {
        if (appliedMode_ == Network::Destination) leaveDestination();
        appliedMode_ = Network::Standalone;
        resolutionTimer_->stop();
        paramsTimer_->stop();
        heldTimer_->stop();
        checkTimer_->stop();
        watchdogTimer_->stop();
        stopRetrying();
        closeSocket();
    });
}

void Receiver::leaveDestination() {
    releaseHeldInput("LEAVING DESTINATION MODE");
    // The source may have hidden the cursor; this desktop is the user's own again.
    if (destination_) destination_->HideMousePointer(false);
    // paired_ is cleared under the mutex because pairedSource() may read it from another thread.
    std::lock_guard<std::mutex> lock(pairedMutex_);
    paired_ = QHostAddress();
    silenceHandled_ = false;
}

void Receiver::releaseHeldInput(const char* why) {
    qDebug().noquote() << "RELEASING HELD INPUT:" << why;
    // With no engine sink the release is only logged.
    if (local_) local_->releaseHeldInput();
}

void Receiver::sendResolution() {
    onOwnThread([this] {
        // Only a destination reports its screen; on a source the call would store our own size as the
        // destination's.
        if (mode() != Network::Destination || !destination_) return;
        int width = 0, height = 0;
        destination_->screenSize(&width, &height);
        qDebug().noquote() << "Sending resolution to: " << pairedSource().toString() << "w,h: " << width << height;
        // With no paired source, replyToSource returns false and this tick sends nothing.
        replyToSource(RelayCommand::setResolution(width, height));
    });
}

void Receiver::sendParams() {
    onOwnThread([this] {
        if (mode() != Network::Source || !source_) return;
        source_->announceSource();
        source_->sendAudioGraphicParam();
    });
}

void Receiver::sendHeldInput() {
    // Reached only through heldTimer_, which runs on the receiver's thread, so no thread hop is
    // needed.
    if (mode() != Network::Source || !source_) return;
    source_->sendHeldInput();
}

void Receiver::sendCheckAltMousePtr() {
    // A tick left over from destination mode stops the timer itself.
    if (mode() != Network::Destination) {
        checkTimer_->stop();
        return;
    }
    // Until a source pairs, the timer keeps ticking every checkMs and sends its request once one
    // has paired.
    if (!Sender::isSendableAddress(pairedSource())) return;
    qDebug().noquote() << "SEND CHECK ALTERNATIVE MOUSE POINTER REQUEST";
    // Stops once a request has been handed to the sender; a new pairing in acceptAnnouncement
    // starts the timer again.
    if (replyToSource(RelayCommand::checkAlternativeMousePtr())) checkTimer_->stop();
}

bool Receiver::replyToSource(const RelayCommand& command) {
    const QHostAddress source = pairedSource();
    if (!Sender::isSendableAddress(source)) return false;
    if (replySender_) {
        // The reply goes to the port this receiver listens on. The current port and source are
        // passed on every reply, so a change of either since the last one is picked up.
        replySender_->resetSocket(port_.load(), source);
    } else {
        replySender_ = new Sender(port_.load(), source);
    }
    replySender_->broadcastDatagram(RelayCodec::encode(command));
    return true;
}

void Receiver::checkSilence() {
    QHostAddress paired;
    {
        std::lock_guard<std::mutex> lock(pairedMutex_);
        paired = paired_;
    }
    // Acts once per silence: silenceHandled_ stays set until the source is heard again. For
    // example, with the source last heard at 10000 ms, ticks before 25000 return here, and the
    // first tick at or after 25000 releases held input.
    if (paired.isNull() || silenceHandled_) return;
    if (now() - lastHeardMs_ < SilenceMs) return;
    silenceHandled_ = true;
    // A release that never arrived must not leave a button down on this desktop.
    releaseHeldInput("SOURCE SILENT");
}

void Receiver::startSendingResolution() {
    onOwnThread([this] { resolutionTimer_->start(timing_.resolutionMs); });
}

void Receiver::stopSendingResolution() {
    onOwnThread([this] { resolutionTimer_->stop(); });
}

void Receiver::startSendingParams() {
    onOwnThread([this] {
        paramsTimer_->start(timing_.paramsMs);
        heldTimer_->start(timing_.heldInputMs);
    });
}

void Receiver::stopSendingParams() {
    onOwnThread([this] {
        paramsTimer_->stop();
        heldTimer_->stop();
    });
}

void Receiver::startSendingCheckAltMousePtr() {
    onOwnThread([this] { checkTimer_->start(timing_.checkMs); });
}

bool Receiver::acceptAnnouncement(const QHostAddress& from) {
    bool ok = false;
    // Senders without an IPv4 form cannot pair. The address is rebuilt from its IPv4 value, so a
    // mapped IPv6 form compares equal to the stored one.
    const quint32 v4 = from.toIPv4Address(&ok);
    if (!ok) return false;
    const QHostAddress sender(v4);
    const std::int64_t t = now();
    QHostAddress paired;
    {
        std::lock_guard<std::mutex> lock(pairedMutex_);
        paired = paired_;
    }
    // The paired source's own announcement only refreshes its silence clock.
    if (!paired.isNull() && paired == sender) {
        lastHeardMs_ = t;
        silenceHandled_ = false;
        return true;
    }
    // Another host takes over only after SilenceMs of silence. With the paired source last heard
    // at 10000 ms, a stranger at 20000 is ignored and one at 25000 pairs. With no paired source,
    // the first announcer pairs at once.
    const bool silent = !paired.isNull() && t - lastHeardMs_ >= SilenceMs;
    if (!paired.isNull() && !silent) {
        qDebug().noquote() << "IGNORED SOURCE IP: " << sender.toString() << "(paired with" << paired.toString() << ")";
        return false;
    }
    // A new pairing. Whatever the old source left pressed is let go of first.
    if (!paired.isNull()) releaseHeldInput("NEW SOURCE");
    {
        std::lock_guard<std::mutex> lock(pairedMutex_);
        paired_ = sender;
    }
    lastHeardMs_ = t;
    silenceHandled_ = false;
    // The new source gets the pointer parameters asked for, as at the start of destination mode.
    checkTimer_->start(timing_.checkMs);
    return true;
}

bool Receiver::fromConfiguredDestination(const QHostAddress& from) const {
    bool ok = false;
    // IPv4 values are compared, so the configured destination matches whichever form the
    // datagram's address takes. Without a source sink nothing matches.
    const quint32 sender = from.toIPv4Address(&ok);
    if (!ok || !source_) return false;
    bool okDest = false;
    const quint32 destination = source_->destination().toIPv4Address(&okDest);
    return okDest && sender == destination;
}

// Only exact commands count; everything else is ignored without a word.
void Receiver::ParseMsg(QByteArray datagram, QHostAddress* from) {
    if (!from) return;
    const RelayCodec::Decoded decoded = RelayCodec::decode(datagram);
    // In any other mode the decoded datagram is dropped.
    if (mode() == Network::Destination) {
        onDestination(decoded, *from);
    } else if (mode() == Network::Source) {
        onSource(decoded, *from);
    }
}

void Receiver::onDestination(const RelayCodec::Decoded& decoded, const QHostAddress& from) {
    using Kind = RelayCommand::Kind;
    const Kind kind = decoded.command.kind;
    // Announcements are handled before the sender check, because an unpaired host is allowed to
    // announce.
    if (kind == Kind::SetSourceIp) {
        if (acceptAnnouncement(from)) qDebug().noquote() << "RECEIVED SOURCE IP: " << from.toString();
        return;
    }
    // Nothing but an announcement from anyone but the paired source.
    {
        bool ok = false;
        const quint32 sender = from.toIPv4Address(&ok);
        std::lock_guard<std::mutex> lock(pairedMutex_);
        // Compared as IPv4 values under the lock; while no source is paired, nothing but
        // announcements passes.
        if (!ok || paired_.isNull() || paired_.toIPv4Address() != sender) return;
    }
    // These are destination-to-source messages; when one comes from the paired source it is
    // dropped and does not count as hearing from it.
    if (kind == Kind::Unknown || kind == Kind::SetResolution || kind == Kind::CheckAlternativeMousePtr) return;
    // A command that is ignored, or that a null sink keeps from running, still refreshes the
    // silence clock below.
    if (!decoded.ignored && local_ && destination_) apply(decoded.command);
    // Any command from the paired source shows it is still there.
    lastHeardMs_ = now();
    silenceHandled_ = false;
}

void Receiver::apply(const RelayCommand& c) {
    using Kind = RelayCommand::Kind;
    // Both pointers were checked for null in onDestination, the only caller.
    EngineSink& m = *local_;
    RelayDestination& d = *destination_;
    switch (c.kind) {
    case Kind::MouseMove:
        m.MousePointerMove(c.x, c.y, c.alternativePointer, c.relative);
        break;
    case Kind::LeftButton:
    case Kind::RightButton:
    case Kind::MiddleButton: {
        const actionType type = c.kind == Kind::LeftButton    ? LeftButton
                                : c.kind == Kind::RightButton ? RightButton
                                                              : MiddleButton;
        // Buttons carry no keys or name, and osKey is false.
        m.GenerateAction(type, c.press, c.suppress, c.notify, QString(), QString(), false);
        break;
    }
    case Kind::Keyboard:
        m.GenerateAction(KeyboardShortcut, c.press, c.suppress, c.notify, c.keys, c.name, c.osKey);
        break;
    case Kind::MouseWheelMove:
        m.MouseWheelMove(c.delta, c.forward, c.notify, c.progress);
        break;
    case Kind::ResetMouseWheel:
        m.ResetMouseWheel();
        break;
    case Kind::HideMousePointer:
        d.HideMousePointer(c.hide);
        break;
    case Kind::DeleteMousePointer:
        d.DeleteMousePointer();
        break;
    case Kind::SetMouseParam:
        m.setParam(c.doubleClickTime, c.wheelScaleFactor, c.relative, c.alternativePointer, c.onlyPrimaryDisplay);
        break;
    case Kind::SetMousePointer:
        m.SetMousePointer();
        break;
    case Kind::FistDetected:
        m.GenerateFistDetected(true);
        break;
    case Kind::ScreenBorder:
        d.GenerateScreenBorderReached(static_cast<screenBorder>(c.side1), static_cast<screenBorder>(c.side2), c.hold,
                                      c.autoHeight);
        break;
    case Kind::AudioGraphicFxParams:
        m.sendAudioGraphicParam(c.audioFx, c.audioFxBorder, c.graphicFx);
        break;
    case Kind::HeldInput:
        // The source's restatement of what it holds, sent every heldInputMs; under the header's
        // rule, whatever it no longer holds is let go of here.
        d.matchHeldInput(c.left, c.right, c.middle, c.keyboard);
        break;
    // Kinds not listed here are dropped.
    default:
        break;
    }
}

void Receiver::onSource(const RelayCodec::Decoded& decoded, const QHostAddress& from) {
    using Kind = RelayCommand::Kind;
    const RelayCommand& c = decoded.command;
    // A source acts only on the destination's two replies, and only when they come from the
    // configured destination's address.
    if (c.kind != Kind::SetResolution && c.kind != Kind::CheckAlternativeMousePtr) return;
    if (!fromConfiguredDestination(from)) return;
    // A resolution marked ignored is not stored, while a pointer request fires its event whatever
    // decoded.ignored says.
    if (c.kind == Kind::SetResolution && !decoded.ignored) source_->setRemoteSize(c.width, c.height);
    if (c.kind == Kind::CheckAlternativeMousePtr && events_.pointerRequested) events_.pointerRequested();
}
