// The small value types the system's forms and controls share with the
// runtime they were written for: event handler types, text alignment,
// owner-draw item states, window states and border styles.
//
// Events of the system's controls and forms are plain handler members
// (std::function), assigned and replaced like the runtime's method pointers:
// a component may keep a form's handler and put its own in its place.
#pragma once

#include <QObject>

#include <functional>

// A handler that receives only the object that fired the event.
using TNotifyEvent = std::function<void(QObject* Sender)>;

// Horizontal alignment of a text.
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// State flags of an item an owner-drawn list paints.
enum TOwnerDrawStateFlag : unsigned {
    odSelected = 0x0001,
    odDisabled = 0x0004,
    odFocused = 0x0010,
};
using TOwnerDrawState = unsigned;

// Window states, numbered as they are stored (0 normal, 1 minimized, 2 maximized).
enum class TWindowState { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

// Border styles of a form; only the sizeable one lets the user resize it.
enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
