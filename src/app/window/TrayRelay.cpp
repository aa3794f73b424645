#include "TrayRelay.h"

#include "actions/ActionMgr.h"
#include "engine/api/EngineQueries.h"
#include "platform/leap/Leap.h"
#include "effects/OsxMousePointer.h"
#include "relay/Receiver.h"
#include "relay/RelaySession.h"
#include "relay/SourceSink.h"
#include "TrayOptions.h"
#include "engine/VelmoListener.h"

#include <QAction>
#include <QDebug>
#include <QThread>

TrayRelay::TrayRelay(VelmoListener& listener, Leap::Controller& controller, TrayOptions& options, Menu menu,
                     Pointer pointer, std::function<void(const QString& text)> notice)
    : listener_(listener),
      engine_(listener.engine()),
      controller_(controller),
      options_(options),
      menu_(menu),
      pointer_(std::move(pointer)),
      notice_(std::move(notice)) {}

TrayRelay::~TrayRelay() = default;

void TrayRelay::start(ActionMgr* mgr) {
    RelaySession::Wiring wiring;
    wiring.endpoint = [mgr](int port, SourceSink& source, RelayEndpoint::Events events) {
        // The receiver carries out a source's commands through the action manager.
        std::unique_ptr<Receiver> receiver;
        if (mgr) {
            receiver = std::make_unique<Receiver>(mgr, mgr, &source, port);
            receiver->setEvents(std::move(events));
        }
        return std::unique_ptr<RelayEndpoint>(std::move(receiver));
    };
    wiring.portState = [this](int port, bool bound) {
        QMetaObject::invokeMethod(
            &gui_, [this, port, bound] { notice_(portText(port, bound)); }, Qt::QueuedConnection);
    };
    wiring.storeMode = [this](int mode) { engine_.setNetworkMode(mode); };
    // The destination asked for our pointer parameters: they go out now, the window's after them.
    wiring.pointerRequested = [this] { listener_.setMouseParam(false); };
    wiring.useSink = [this](EngineSink* sink) { engine_.useSink(sink); };
    wiring.localSink = mgr;
    wiring.effects = [this] {
        SourceSink::Effects e;
        e.audioFx = engine_.isAudioFxEnabled();
        e.audioFxBorder = engine_.isAudioFxBorderEnabled();
        e.graphicFx = engine_.isGraphicFxEnabled();
        return e;
    };
    session_ = std::make_unique<RelaySession>(std::move(wiring));
    int port = 0;
    int ip[4] = {0, 0, 0, 0};
    engine_.relayDestination(&port, ip);
    session_->start(engine_.getNetworkMode(), port, ip);
    initNetworkMode(engine_.getNetworkMode());
}

void TrayRelay::stop() { session_.reset(); }

QString TrayRelay::portText(int port, bool bound) {
    return bound
               ? QObject::tr("Destination port %1 is open \nand the relay is listening on it").arg(port)
               : QObject::tr("Destination port %1 is in use by another program \nand the relay waits until it is free")
                     .arg(port);
}

QThread* TrayRelay::thread() const { return session_ ? session_->thread() : nullptr; }

SourceSink* TrayRelay::source() const { return session_ ? session_->source() : nullptr; }

void TrayRelay::setNetworkMode(int index) {
    initNetworkMode(index);
    if (index == Network::Standalone || index == Network::Source) {
        if (controller_.isConnected())
            controller_.setPolicyFlags(controller_.policyFlags() | 1);
        else
            listener_.onDisconnect(controller_);
    } else if (index == Network::Destination) {
        listener_.setIconStatusOk();
    }
}

void TrayRelay::retarget() {
    if (!session_) return;
    int port = 0;
    int ip[4] = {0, 0, 0, 0};
    engine_.relayDestination(&port, ip);
    session_->retarget(port, ip);
}

void TrayRelay::initNetworkMode(int type) {
    // The session is the mode's one writer; before the start and after the stop there is no relay.
    if (!session_) return;
    session_->setMode(type);
    engine_.EncodeParameters();
    if (!Network::isMode(type)) return;
    const bool destination = type == Network::Destination;
    if (destination) {
        qDebug().noquote() << "Destination sending resolution";
        // A source may ask for the pointer window at any time: have it ready, hidden.
        pointer_.make();
    }
    // Neither a source nor a destination shows the pointer window on this desktop.
    OsxMousePointer* pointer = pointer_.window();
    if (pointer && type != Network::Standalone) pointer->hide();

    // A destination takes its actions from the network: nothing to practise, pause or notify here.
    menu_.pause->setEnabled(!destination);
    menu_.notifyClicks->setEnabled(!destination);
    if (destination && menu_.tutorial->isEnabled()) {
        menu_.tutorial->setEnabled(false);
        tutorialOffInDestination_ = true;
    } else if (!destination && tutorialOffInDestination_) {
        menu_.tutorial->setEnabled(true);
        tutorialOffInDestination_ = false;
    }
    options_.enableOptionsForNetworkMode(type);
}
