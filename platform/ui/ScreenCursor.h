// The screen cursor: one cursor for the whole program, chosen by number (the
// TCursor numbers the system's code is written with), that code sets around long
// work and sets back afterwards.
//
// In a GUI program a cursor other than crDefault is Qt's application override
// cursor and crDefault removes it again; this object pushes at most one override
// of its own. Tests read Cursor() and may watch every change through an observer.
// Numbers can be given shapes of the program's own (the drag-copy cursor); give
// them back with RemoveCursors before the application object goes.
#pragma once

#include <QCursor>
#include <QHash>

#include <functional>

using TCursor = int;

inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
inline constexpr TCursor crSize = -22;

class TScreen {
public:
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

    // The shape shown for a cursor number: one given with SetCursors, else the
    // standard shape of that number, else the arrow.
    QCursor Cursors(TCursor cursor) const;
    void SetCursors(TCursor cursor, const QCursor& shape);
    void RemoveCursors(TCursor cursor);

    // Called with the new cursor on every change of Cursor (tests watch with it);
    // an empty function removes the observer.
    void SetCursorObserver(std::function<void(TCursor)> observer);

private:
    TCursor cursor_ = crDefault;
    bool overriding_ = false;
    QHash<TCursor, QCursor> shapes_;
    std::function<void(TCursor)> observer_;
};

extern TScreen Screen;

// Remembers the screen cursor, shows another one, and puts the remembered cursor
// back when it goes out of scope, whichever way that happens.
class TScreenCursorSaver {
public:
    explicit TScreenCursorSaver(TCursor shown);
    ~TScreenCursorSaver();
    TScreenCursorSaver(const TScreenCursorSaver&) = delete;
    TScreenCursorSaver& operator=(const TScreenCursorSaver&) = delete;

private:
    TCursor saved_;
};
