#pragma once

#include <QObject>

#include <atomic>
#include <mutex>

#include "platform/leap/Leap.h"
#include "QuietWatch.h"
#include "VelmoGestures.h"
#include "engine/api/handTrackingData.h"

// The engine's face to the tracking layer. Every frame with a hand is reduced to the plain hand
// record, circles become wheel requests, and a copy of the record goes to the recogniser. The
// callbacks run on the controller's thread; the GUI thread reads the record through the engine's
// getHandData().
class VelmoListener : public QObject, public Leap::Listener {
    Q_OBJECT

public:
    VelmoListener();
    ~VelmoListener() override;

    void onInit(const Leap::Controller& controller) override;
    void onConnect(const Leap::Controller& controller) override;
    void onDisconnect(const Leap::Controller& controller) override;
    void onExit(const Leap::Controller& controller) override;
    void onFrame(const Leap::Controller& controller) override;
    void onFocusGained(const Leap::Controller& controller) override;
    void onFocusLost(const Leap::Controller& controller) override;

    void setConnected(bool connected, const Leap::Controller& controller);
    void setIconStatusOk();
    void initVRViewer(const Leap::Controller& controller);
    void closeVRViewer(const Leap::Controller& controller);

    // Feature steps of a frame.
    void GetLeapCircleGesture(Leap::GestureList gestures, const Leap::Controller& controller, int fingerCount,
                              int* extendedFlags);
    bool CheckFist(Leap::FingerList fingers, int* fingerIndex, float threshold);
    int CountExtendedFingers(Leap::FingerList fingers, int* flags, float* values, int* fingerIndex, float threshold);
    bool isFingerExtended(Leap::Finger finger, float* value, float threshold);
    // Fills fingerIndex by finger type. Returns false, leaving fingerIndex alone, unless the list
    // holds exactly one finger of each type: such a hand is not used.
    bool FingerClassifier(Leap::FingerList fingers, int* fingerIndex);
    static bool classifyFingerTypes(const int* types, int count, int* fingerIndex);

    void InitParameters();

    // The engine: what the tray window, the options dialog and the tutorial ask of it and tell it
    // (its EngineQueries: the settings, the state, the sink, the relay's settings), and the hand
    // record as of the last frame. The listener itself answers for the device and the frames.
    VelmoGestures& engine() { return gestures_; }
    const VelmoGestures& engine() const { return gestures_; }

    // deferred: the next frame pushes the pointer parameters on the tracking thread; else now.
    void setMouseParam(bool deferred);

signals:
    void SendWndEvent(unsigned int message);

protected:
    VelmoGestures gestures_;

private:
    // The steps of a frame.
    void noteHandInView(bool inView);
    void recordPose(const Leap::Hand& hand, const Leap::FingerList& fingers);
    void recordFingers(const Leap::Frame& frame, const Leap::Hand& hand, const Leap::FingerList& fingers,
                       const int* fingerIndex);
    void recordSpace(const Leap::Frame& frame, const Leap::Hand& hand);
    void recordTranslation(const Leap::Controller& controller, const Leap::Hand& hand, const WorkingSettings& s);
    void serveCircles(const Leap::GestureList& gestures, const Leap::Controller& controller, const WorkingSettings& s);
    void recordPalmWidth(const Leap::Hand& hand);
    void watchHeldPinch();
    void publishRecord();
    // Pending work handed over from the GUI thread, served at the start of a frame.
    void servePendingRequests();
    void resetListenerState();

    handTrackingData data_;    // written by the callback thread only
    bool handInView_ = false;  // the callback thread's too

    std::atomic<bool> pendingMouseParam_{false};
    std::atomic<float> maxPalmWidth_{-1000.0f};

    // Lets go of a held pinch once no frame has come for the engine's hand-gone time.
    QuietWatch handWatch_{[this] { gestures_.releaseIfHandGone(); }};
    bool watching_ = false;  // the callback thread's
};
