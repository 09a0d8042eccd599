// Cutting the inside of an HTML tag into its name and attributes.
#pragma once

#include <QString>
#include <QStringList>

// The first blank-separated token of the tag text becomes name, every further
// token one entry of attributes (appended). Quotes group blanks and are
// dropped; blanks after "=" are skipped, so href = "x" gives the two entries
// href and =x while href="x" gives href=x. A leading "<" and a trailing ">"
// are dropped. A line feed outside quotes is dropped without ending a token.
void SplitTag(const QString& tagText, QStringList& attributes, QString& name);
