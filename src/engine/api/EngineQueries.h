#pragma once

#include "EngineSink.h"
#include "NetworkMode.h"
#include "TutorialEngine.h"

class keyboardAct;

// The engine as the tray window and the options dialog ask it and tell it (GUI thread): the
// parameter table, the engine's state and switches, its sink and the relay's settings. The
// tutorial's view is its subset.
class EngineQueries : public TutorialEngine {
public:
    // Parameters (outside the tables a read gives 0 and a write is ignored).
    virtual float GetUserParam(int index) const = 0;
    virtual void SetUserParam(float value, int index) = 0;
    virtual float GetAdminParam(int index) const = 0;
    virtual void SetAdminParam(float value, int index) = 0;
    virtual void EncodeParameters() = 0;
    virtual void DecodeParameters(int withAdmin) = 0;
    // The settings file: 0 when saved, -1 when not.
    virtual int WriteParameters() = 0;
    virtual int IsAdmin() const = 0;
    // Edited in place by the options dialog.
    virtual keyboardAct* GetKeyboardActions() = 0;
    // HandMotionScaleFactor from the screen height (working value and table entry).
    virtual void AutoScalePointerFactor(int width, int height) = 0;

    // State.
    virtual int IsConnected() const = 0;
    virtual int IsPaused() const = 0;
    // A pause lets go of whatever the hand holds.
    virtual void Pause(int paused) = 0;
    // Opens every closed pinch, handing on each held action's release, then lets go of anything
    // still held on this machine: for when the hand cannot release it any more. Any thread.
    virtual void releaseHeldActions() = 0;
    virtual int isInteractiveTutorial() const = 0;
    virtual int getDoubleClickTime() const = 0;
    virtual int IsSendingStats() const = 0;
    virtual int IsAlternativeMousePointer() const = 0;
    virtual bool isAudioFxEnabled() const = 0;
    virtual bool isAudioFxBorderEnabled() const = 0;
    virtual bool isGraphicFxEnabled() const = 0;
    // The pointer space: the destination's screen in source mode (0 until it has told), else this
    // machine's; 0 before the start.
    virtual int getWidthOfScreen() const = 0;
    virtual int getHeightOfScreen() const = 0;
    // The machine's Network::Mode.
    virtual int getNetworkMode() const = 0;
    // The relay session's record of the mode it has put the machine in: the working value the
    // engine and its sink read, and the parameter table's entry the settings file keeps. The
    // session is its one writer; a value that is no mode is ignored.
    virtual void setNetworkMode(int mode) = 0;
    // The relay's destination in the working settings: its port and address (four numbers).
    virtual void relayDestination(int* port, int ip[4]) const = 0;

    // The sink. Before the engine starts: each start makes its sink with factory.
    virtual void setSinkFactory(EngineSink::Factory factory) = 0;
    // Decisions go to sink from the next frame on (a relay source's); null: to the start's own
    // again. The caller keeps sink alive until it has been switched away.
    virtual void useSink(EngineSink* sink) = 0;
    // This machine's address, and the three effect switches, to the sink (a source's destination).
    virtual void sendParams() = 0;
    virtual void sendAudioGraphicParam() = 0;
};
