// The taskbar unit: at start-up it looks for the desktop's taskbar-list
// object, which no other unit uses.
#pragma once

// Runs once at start-up (from the start-up list); never raises.
void InitTaskbarList();
