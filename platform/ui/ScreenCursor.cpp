/*
 * Keeps the program-wide cursor number in the global Screen and mirrors it onto Qt's override
 * cursor stack, tracking its one override in overriding_. A cursor number shows the shape given
 * with SetCursors, else a fixed Qt shape. TScreenCursorSaver swaps cursors for one scope.
 */
#include "platform/ui/ScreenCursor.h"

#include <QGuiApplication>

TScreen Screen;

namespace {

Qt::CursorShape standardShape(TCursor cursor)
{
    switch (cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNoDrop: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crMultiDrag: return Qt::DragCopyCursor;
    case crSQLWait: return Qt::WaitCursor;
    case crNo: return Qt::ForbiddenCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    // crArrow and every unlisted number, crDefault among them, show the arrow.
    default: return Qt::ArrowCursor;
    }
}

// Without a QGuiApplication, e.g. under a plain QCoreApplication, the number still changes and the
// observer still fires, but no override is touched.
bool haveGui()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

void TScreen::SetCursor(TCursor cursor)
{
    // Setting the current number again does nothing, and the observer is not called.
    if (cursor == cursor_)
        return;
    cursor_ = cursor;
    if (haveGui()) {
        if (cursor == crDefault) {
            if (overriding_)
                QGuiApplication::restoreOverrideCursor();
            overriding_ = false;
        } else if (overriding_) {
            QGuiApplication::changeOverrideCursor(Cursors(cursor));
        } else {
            QGuiApplication::setOverrideCursor(Cursors(cursor));
            overriding_ = true;
        }
    }
    if (observer_)
        observer_(cursor);
}

QCursor TScreen::Cursors(TCursor cursor) const
{
    const auto shape = shapes_.constFind(cursor);
    return shape != shapes_.constEnd() ? *shape : QCursor(standardShape(cursor));
}

void TScreen::SetCursors(TCursor cursor, const QCursor& shape)
{
    shapes_.insert(cursor, shape);
    // Only the number shown right now is redrawn at once; any other number takes its new shape at
    // its next SetCursor.
    if (overriding_ && cursor == cursor_ && haveGui())
        QGuiApplication::changeOverrideCursor(shape);
}

void TScreen::RemoveCursors(TCursor cursor)
{
    // An override already showing this shape stays until the cursor changes to another number and
    // back.
    shapes_.remove(cursor);
}

void TScreen::SetCursorObserver(std::function<void(TCursor)> observer)
{
    observer_ = std::move(observer);
}

// Each saver restores what was current when it was built, so nested savers unwind to the outer
// cursor in scope order.
TScreenCursorSaver::TScreenCursorSaver(TCursor shown) : saved_(Screen.Cursor())
{
    Screen.SetCursor(shown);
}

TScreenCursorSaver::~TScreenCursorSaver()
{
    Screen.SetCursor(saved_);
}
