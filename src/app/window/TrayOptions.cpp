/*
 * Mediates between the options dialog and the engine's user table, whose values are floats. open()
 * builds the dialog once, fills it, records the confirmed network mode and alternative pointer,
 * and only then wires the dialog's signals, so the first fill reaches none of this object's slots.
 * save() copies every dialog value back, applies it, writes the settings file and records the new
 * confirmed pair. restore() and restoreDefault() refill the same dialog. filling_ tells
 * setControllerPos() whether a plane change comes from the user or from a fill.
 */
#include "TrayOptions.h"

#include "app/options/UserOptionDlg.h"
#include "app/parts/UsageStats.h"
#include "engine/VelmoListener.h"

#include <QAction>
#include <QDebug>

namespace {

// The four pinches are addressed as ThumbForeAction + p and ThumbForeKeyboardAction + p, so both
// groups of parameters must stay consecutive in the order fore, middle, ring, pinky.
constexpr int kPinches = 4;

// The dialog shows a release sensitivity p as 1 - p + 0.05; the same formula turns it back.
float flipRelease(float v) { return static_cast<float>(static_cast<double>(1.0f - v) + 0.05); }

// Folds a pinch's action and keyboard index into one dialog entry: actions up to 3 show as
// themselves, and anything above as 4 plus the index. For example, action 4 with index 2 gives
// entry 6, and action 2 gives entry 2 whatever the index. save() splits the entry again.
int pinchEntry(float action, float keyboardIndex) {
    return action <= 3.0f ? static_cast<int>(action) : static_cast<int>(4.0f + keyboardIndex);
}

}  // namespace

// The engine reference comes from the listener, so both address the same engine for this object's
// whole life.
TrayOptions::TrayOptions(VelmoListener& listener, Leap::Controller& controller, QAction* notifyClicks)
    : listener_(listener), engine_(listener.engine()), controller_(controller), notifyClicksAction_(notifyClicks) {}

// Deleted only while open: once the dialog has reported itself closed, setOptionClosed() has
// already nulled the pointer.
TrayOptions::~TrayOptions() {
    if (optionsOpen_) delete options_;
    options_ = nullptr;
}

// A second call while the dialog is open skips the build and only brings the existing dialog
// forward.
void TrayOptions::open() {
    if (!optionsOpen_) {
        options_ = new UserOptionDlg(nullptr, engine_.getNetworkMode());
        options_->setParent(this);
        // The send-statistics box is offered only when a statistics host is configured; save()
        // reads that flag back through sendStatsOffered().
        options_->offerSendStats(!UsageStats::configuredHost().isEmpty());
        initParameters(engine_.getNetworkMode());
        // Recorded here so that a Cancel before any OK returns to the state in force when the
        // dialog opened.
        rememberImmediateOptions();
        options_->initConnections();
        connect(options_, SIGNAL(optionClosed()), this, SLOT(setOptionClosed()));
        connect(options_, SIGNAL(autoScaleFactor()), this, SLOT(setAutoScaleFactor()));
        connect(options_, SIGNAL(networkModeChanged(int)), this, SIGNAL(networkModeChanged(int)));
        connect(options_, SIGNAL(controllerPosChanged(int)), this, SLOT(setControllerPos(int)));
        connect(options_, SIGNAL(enableAlternativeMouseCursor()), this, SIGNAL(enableAlternativeMouseCursor()));
        connect(options_, SIGNAL(disableAlternativeMouseCursor()), this, SIGNAL(disableAlternativeMouseCursor()));
        connect(options_, SIGNAL(keyboardActionsDeleted(int)), this, SLOT(keyboardActionsDeleted(int)));
        optionsOpen_ = 1;
    }
    options_->show();
    options_->raise();
    options_->activateWindow();
}

void TrayOptions::initParameters(int networkMode) {
    UserOptionDlg* d = options_;
    EngineQueries& l = engine_;
    // A fill sets every value itself: the presets of a plane are for the user's choice only.
    filling_ = true;
    d->setControllerPos(static_cast<int>(l.GetUserParam(ControllerPos)));
    d->setHandMotionScaleFactor(l.GetUserParam(HandMotionScaleFactor));
    d->setOnlyPrimaryDisplay(l.GetUserParam(OnlyPrimaryDisplay));
    d->setDoubleClickTime(l.GetUserParam(DoubleClickTime));
    d->setFistSensitivity(l.GetUserParam(FistSensitivity));
    d->setWheelScaleFactor(l.GetUserParam(WheelScaleFactor));
    d->setDisableTutorial(l.GetUserParam(DisableTutorial));
    d->setEnableAudioFx(l.GetUserParam(EnableAudioFx));
    d->setEnableAudioFxBorder(l.GetUserParam(EnableAudioFxBorder));
    d->setEnableGraphicFx(l.GetUserParam(EnableGraphicFx));
    d->setMoveAfterClickTime(l.GetUserParam(MoveAfterClickTime));
    d->setThumbForePressSensitivity(l.GetUserParam(ThumbForePressSensitivity));
    d->setThumbMiddlePressSensitivity(l.GetUserParam(ThumbMiddlePressSensitivity));
    d->setThumbRingPressSensitivity(l.GetUserParam(ThumbRingPressSensitivity));
    d->setThumbPinkyPressSensitivity(l.GetUserParam(ThumbPinkyPressSensitivity));
    // The release sensitivities go through flipRelease in both directions, and the formula is its
    // own inverse. A stored 0.30 shows as 0.75, and 0.75 is saved back as 0.30.
    d->setThumbForeReleaseSensitivity(flipRelease(l.GetUserParam(ThumbForeReleaseSensitivity)));
    d->setThumbMiddleReleaseSensitivity(flipRelease(l.GetUserParam(ThumbMiddleReleaseSensitivity)));
    d->setThumbRingReleaseSensitivity(flipRelease(l.GetUserParam(ThumbRingReleaseSensitivity)));
    d->setThumbPinkyReleaseSensitivity(flipRelease(l.GetUserParam(ThumbPinkyReleaseSensitivity)));
    d->setAutoStart(l.GetUserParam(AutoStart));
    d->setCursorMovement(static_cast<int>(l.GetUserParam(CursorMovement)));
    d->setCursorPos(static_cast<int>(l.GetUserParam(CursorPos)));
    d->setCursorPosOffset(static_cast<int>(l.GetUserParam(CursorPosOffset)));
    d->setAutoHandMotionScaleFactor(l.GetUserParam(AutoHandMotionScaleFactor));
    d->setSendStats(l.GetUserParam(SendStats));
    d->setNetworkMode(networkMode);
    // The tray connects this to the relay's initNetworkMode, so every fill also puts the shown
    // mode into effect.
    emit networkModeFilled(networkMode);
    d->setDestinationIpAddress1(l.GetUserParam(DestinationIpAddress1));
    d->setDestinationIpAddress2(l.GetUserParam(DestinationIpAddress2));
    d->setDestinationIpAddress3(l.GetUserParam(DestinationIpAddress3));
    d->setDestinationIpAddress4(l.GetUserParam(DestinationIpAddress4));
    d->setDestinationPort(l.GetUserParam(DestinationPort));
    d->setPause2Hands(l.GetUserParam(Pause2Hands));
    d->setAlternativeMouseCursor(l.GetUserParam(AlternativeMouseCursor));
    d->setKeyboardActions(l.GetKeyboardActions());
    d->setThumbForeAction(pinchEntry(l.GetUserParam(ThumbForeAction), l.GetUserParam(ThumbForeKeyboardAction)));
    d->setThumbMiddleAction(pinchEntry(l.GetUserParam(ThumbMiddleAction), l.GetUserParam(ThumbMiddleKeyboardAction)));
    d->setThumbRingAction(pinchEntry(l.GetUserParam(ThumbRingAction), l.GetUserParam(ThumbRingKeyboardAction)));
    d->setThumbPinkyAction(pinchEntry(l.GetUserParam(ThumbPinkyAction), l.GetUserParam(ThumbPinkyKeyboardAction)));
    d->setForeFingerCircleAction(static_cast<int>(l.GetUserParam(ForeFingerCircleAction)));
    // The ring and pinky rows follow the stored plane even before the dialog's own reactions exist.
    const bool headMounted = static_cast<int>(l.GetUserParam(ControllerPos)) == 2;
    d->enableGesture(2, !headMounted);
    d->enableGesture(3, !headMounted);
    filling_ = false;
}

void TrayOptions::save() {
    if (!optionsOpen_) return;
    UserOptionDlg* d = options_;
    EngineQueries& l = engine_;
    // All values land in the user table first; none takes effect until DecodeParameters below.
    l.SetUserParam(d->getControllerPos(), ControllerPos);
    l.SetUserParam(d->getHandMotionScaleFactor(), HandMotionScaleFactor);
    l.SetUserParam(d->getOnlyPrimaryDisplay(), OnlyPrimaryDisplay);
    l.SetUserParam(d->getDoubleClickTime(), DoubleClickTime);
    l.SetUserParam(d->getWheelScaleFactor(), WheelScaleFactor);
    l.SetUserParam(d->getDisableTutorial(), DisableTutorial);
    l.SetUserParam(d->getEnableAudioFx(), EnableAudioFx);
    l.SetUserParam(d->getEnableAudioFxBorder(), EnableAudioFxBorder);
    l.SetUserParam(d->getEnableGraphicFx(), EnableGraphicFx);
    l.SetUserParam(d->getMoveAfterClickTime(), MoveAfterClickTime);
    l.SetUserParam(d->getThumbForePressSensitivity(), ThumbForePressSensitivity);
    l.SetUserParam(d->getThumbMiddlePressSensitivity(), ThumbMiddlePressSensitivity);
    l.SetUserParam(d->getThumbRingPressSensitivity(), ThumbRingPressSensitivity);
    l.SetUserParam(d->getThumbPinkyPressSensitivity(), ThumbPinkyPressSensitivity);
    l.SetUserParam(flipRelease(d->getThumbForeReleaseSensitivity()), ThumbForeReleaseSensitivity);
    l.SetUserParam(flipRelease(d->getThumbMiddleReleaseSensitivity()), ThumbMiddleReleaseSensitivity);
    l.SetUserParam(flipRelease(d->getThumbRingReleaseSensitivity()), ThumbRingReleaseSensitivity);
    l.SetUserParam(flipRelease(d->getThumbPinkyReleaseSensitivity()), ThumbPinkyReleaseSensitivity);
    l.SetUserParam(d->getAutoStart(), AutoStart);
    l.SetUserParam(d->getCursorMovement(), CursorMovement);
    l.SetUserParam(d->getCursorPos(), CursorPos);
    l.SetUserParam(d->getCursorPosOffset(), CursorPosOffset);
    l.SetUserParam(d->getAutoHandMotionScaleFactor(), AutoHandMotionScaleFactor);
    // Without a server the box says nothing of the user's choice: the stored one stays.
    if (d->sendStatsOffered()) l.SetUserParam(d->getSendStats(), SendStats);
    l.SetUserParam(d->getDestinationIpAddress1(), DestinationIpAddress1);
    l.SetUserParam(d->getDestinationIpAddress2(), DestinationIpAddress2);
    l.SetUserParam(d->getDestinationIpAddress3(), DestinationIpAddress3);
    l.SetUserParam(d->getDestinationIpAddress4(), DestinationIpAddress4);
    l.SetUserParam(d->getDestinationPort(), DestinationPort);
    l.SetUserParam(d->getPause2Hands(), Pause2Hands);
    l.SetUserParam(d->getAlternativeMouseCursor(), AlternativeMouseCursor);
    const int entries[kPinches] = {d->getThumbForeAction(), d->getThumbMiddleAction(), d->getThumbRingAction(),
                                   d->getThumbPinkyAction()};
    // An entry above 3 becomes action 4 with index entry - 4, and any other entry is stored as is
    // with index 0. For example, 6 is stored as 4 and 2, and 1 is stored as 1 and 0.
    for (int p = 0; p < kPinches; ++p) {
        const bool keyboard = entries[p] > 3;
        l.SetUserParam(keyboard ? 4.0f : static_cast<float>(entries[p]), ThumbForeAction + p);
        l.SetUserParam(keyboard ? static_cast<float>(entries[p] - 4) : 0.0f, ThumbForeKeyboardAction + p);
    }
    l.SetUserParam(static_cast<float>(d->getForeFingerCircleAction()), ForeFingerCircleAction);
    l.SetUserParam(d->getFistSensitivity(), FistSensitivity);

    // Order matters. The table is applied to the engine, written to the settings file (a failure
    // is only logged), the relay is retargeted, and a source then forwards its parameters to its
    // destination.
    l.DecodeParameters(l.IsAdmin());
    if (l.WriteParameters() != 0) qWarning() << "COULD NOT WRITE THE SETTINGS FILE";
    emit destinationStored();
    listener_.setMouseParam(true);
    if (l.getNetworkMode() == Network::Source) {
        engine_.sendParams();
        engine_.sendAudioGraphicParam();
    }
    // The values just saved become what a later Cancel returns to.
    rememberImmediateOptions();
}

void TrayOptions::restore() {
    if (!optionsOpen_) return;
    // The network mode and the alternative pointer act while the dialog is open; Cancel takes
    // them back to what was last confirmed (the mode through the fill, which the relay follows).
    engine_.SetUserParam(confirmedAlternativeCursor_, AlternativeMouseCursor);
    // The other options reach the table only in save(), so the refill below already drops the
    // dialog's unsaved edits; only the alternative pointer needs decoding here.
    engine_.DecodeParameters(engine_.IsAdmin());
    options_->deleteAllTableKeyboardAction();
    initParameters(confirmedNetworkMode_);
}

void TrayOptions::restoreDefault() {
    if (!optionsOpen_) return;
    // Both the dialog's keyboard actions and the engine's defaults are reset before the fill reads
    // GetUserParam.
    options_->deleteAllKeyboardAction();
    listener_.InitParameters();
    engine_.EncodeParameters();
    // The defaults leave the mode to the relay, which the fill tells of the default.
    initParameters(Network::Standalone);
    // With automatic scaling on by default, the pointer factor is worked out from the current
    // screen size.
    if (engine_.GetUserParam(AutoHandMotionScaleFactor) != 0.0f)
        engine_.AutoScalePointerFactor(engine_.getWidthOfScreen(), engine_.getHeightOfScreen());
    // The defaults are live at once: Cancel keeps them, and the tray's check mark shows the
    // default of click notification too.
    rememberImmediateOptions();
    emit destinationStored();
    // The tray's Notify Clicks check mark follows the default value as well.
    notifyClicksAction_->setChecked(engine_.GetUserParam(NotifyClicks) != 0.0f);
}

// Called in open(), save() and restoreDefault(); restore() reads these two values back.
void TrayOptions::rememberImmediateOptions() {
    confirmedNetworkMode_ = engine_.getNetworkMode();
    confirmedAlternativeCursor_ = engine_.GetUserParam(AlternativeMouseCursor);
}

void TrayOptions::setAutoScaleFactor() {
    if (!optionsOpen_) return;
    // Shown only: the engine takes the factor on OK, so Cancel leaves it as it was.
    options_->setHandMotionScaleFactor(
        VelmoGestures::autoPointerScaleFactor(engine_.getWidthOfScreen(), engine_.getHeightOfScreen()));
}

// Only pinches set to KeyboardShortcut are touched. With row 1 deleted, a pinch on row 1 goes back
// to action 0, one on row 3 moves to row 2, and one on row 0 stays. Row -1 clears every keyboard
// pinch.
void TrayOptions::keyboardActionsDeleted(int row) {
    // The engine's lists lost row `row` (-1: all): a pinch on it sends nothing now, the pinches on
    // later rows follow their action down one place.
    for (int p = 0; p < kPinches; ++p) {
        if (static_cast<int>(engine_.GetUserParam(ThumbForeAction + p)) != KeyboardShortcut) continue;
        const int k = static_cast<int>(engine_.GetUserParam(ThumbForeKeyboardAction + p));
        if (row < 0 || k == row) {
            engine_.SetUserParam(0.0f, ThumbForeAction + p);
            engine_.SetUserParam(0.0f, ThumbForeKeyboardAction + p);
        } else if (k > row) {
            engine_.SetUserParam(static_cast<float>(k - 1), ThumbForeKeyboardAction + p);
        }
    }
    // Applies the moved indices to the engine at once, without waiting for OK.
    engine_.DecodeParameters(engine_.IsAdmin());
}

void TrayOptions::enableOptionsForNetworkMode(int type) {
    // options_ is null once the dialog has closed, so a mode change with no dialog changes nothing
    // here.
    if (!options_) return;
    // Only a source needs the address; a standalone machine needs no port; a destination uses
    // none of the pointer, gesture and effect options, which come from its source.
    struct Groups {
        bool sourceTabs, address, port, effects;
    };
    // The rows are indexed directly by the mode value, so their order must match the modes'
    // numbering; the isMode check below keeps other values out of the table.
    static const Groups groups[3] = {{true, false, false, true}, {true, true, true, true}, {false, false, true, false}};
    if (!Network::isMode(type)) return;
    options_->enableSourceTabs(groups[type].sourceTabs);
    options_->enableDestIp(groups[type].address);
    options_->enableDestPort(groups[type].port);
    options_->enableAudioGraphicFx(groups[type].effects);
}

// Values outside 0 to 2 are ignored. 2 is the head-mounted plane, and it opens the VR viewer; any
// other plane closes it. This happens even when the dialog is closed.
void TrayOptions::setControllerPos(int index) {
    if (index < 0 || index > 2) return;
    const bool headMounted = index == 2;
    if (headMounted)
        listener_.initVRViewer(controller_);
    else
        listener_.closeVRViewer(controller_);
    if (!optionsOpen_) return;
    UserOptionDlg* d = options_;
    // The presets apply only to a change the user makes. During a fill, the stored values already
    // set stay as they are.
    if (!filling_) {
        if (headMounted) {
            d->setAutoHandMotionScaleFactor(0.0f);
            d->setHandMotionScaleFactor(1.0f);
            d->setOnlyPrimaryDisplay(1.0f);
            d->setThumbForePressSensitivity(0.45f);
            d->setThumbMiddlePressSensitivity(0.35f);
            d->setThumbRingPressSensitivity(0.40f);
            d->setThumbRingAction(0);
            d->setThumbPinkyAction(0);
        } else {
            d->setAutoHandMotionScaleFactor(1.0f);
            d->setOnlyPrimaryDisplay(0.0f);
            d->setThumbForePressSensitivity(0.35f);
            d->setThumbMiddlePressSensitivity(0.25f);
            d->setThumbRingPressSensitivity(0.30f);
            d->setThumbRingAction(3);
            d->setThumbPinkyAction(4);
        }
    }
    d->enableGesture(2, !headMounted);
    d->enableGesture(3, !headMounted);
}

// Connected to the dialog's optionClosed signal; the next open() builds a fresh dialog.
void TrayOptions::setOptionClosed() {
    optionsOpen_ = 0;
    options_ = nullptr;
}
