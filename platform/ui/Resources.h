// The program's own bitmaps and cursors, found by resource name as the program
// file's resources are. They live in Qt's resource system under :/bitmaps and
// :/cursors as PNG files named after the resource in capitals (names compare
// without case, as resource names do). A cursor's hot spot is kept in the PNG's
// text fields "HotSpotX" and "HotSpotY".
#pragma once

#include <QCursor>
#include <QImage>
#include <QString>

#include <stdexcept>

class EResNotFound : public std::runtime_error {
public:
    explicit EResNotFound(const QString& message);
    QString message() const;
};

// The bitmap resource of that name, as it was drawn (palette kept). Raises
// EResNotFound "Resource NAME not found" when there is none.
QImage LoadBitmapResource(const QString& name);

// The cursor resource of that name, with its hot spot. Raises EResNotFound.
QCursor LoadCursorResource(const QString& name);
