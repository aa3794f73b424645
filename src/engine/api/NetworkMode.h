#pragma once

// The machine's part in the network relay: on its own, the source whose hand drives another
// machine, or the destination that machine drives. The numbers are those the settings file and the
// options dialog's list keep.
namespace Network {

enum Mode : int { Standalone = 0, Source = 1, Destination = 2 };

constexpr bool isMode(int mode) { return mode >= Standalone && mode <= Destination; }

}  // namespace Network
