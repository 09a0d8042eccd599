// Text routines of the runtime that Qt has in another form.
#pragma once

#include <QString>

// Without the leading and trailing characters up to and including the blank
// (U+0000 to U+0020: blanks, tabs, line breaks and other control characters),
// as the runtime trims; other white space (such as U+00A0) stays.
QString Trim(const QString& text);
QString TrimLeft(const QString& text);
QString TrimRight(const QString& text);
