// The command and placeholder passes over an explorer page, read once from
// front to back: each search starts where the last one ended, so a pass costs
// what the page's length and its commands cost, not the page's length once
// more for every command.
#pragma once

#include <QString>

#include <functional>

// Every command of the page that begins with marker (found without regard to
// case) and ends at the second "##" counted from its beginning, replaced by
// what replace makes of its text: the marker up to that "##", without it. A
// command without its closing "##" stays, with everything after it.
QString ReplacePageCommands(const QString& page, const QString& marker,
                            const std::function<QString(const QString& command)>& replace);

// Every rich-text placeholder of the page ("*rtf:" found on the lower-cased
// page, up to the next "*") replaced by what replace makes of its text: the
// text between its two "*". A placeholder without its closing "*" gives
// replace an empty text, and takes the rest of the page with it.
QString ReplaceRichTextPlaceholders(const QString& page,
                                    const std::function<QString(const QString& placeholder)>& replace);
