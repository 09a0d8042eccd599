// The system's sound for a refused action (the Windows MessageBeep call).
//
// Tests install a handler that records the beeps; without one the desktop's
// beep sounds.
#pragma once

#include <functional>

// The sound types; 0 is the default beep.
constexpr unsigned MB_BEEP_DEFAULT = 0x0;

void MessageBeep(unsigned type);

// Replaces the beep (an empty handler restores the desktop's).
void setMessageBeepHandler(std::function<void(unsigned type)> handler);
