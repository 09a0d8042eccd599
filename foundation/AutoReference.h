// The application object's reference list: a sorted list of texts that keeps
// each text once.
#pragma once

#include <QString>
#include <QStringList>

class TAutoReference {
public:
    // Adds the text at its sorted place; a text already held is ignored.
    void Add(const QString& text);
    bool Contains(const QString& text) const;
    int Count() const { return static_cast<int>(List.size()); }

    QStringList List;
};
