// The list of external viewer applications kept in the settings store: values
// "01" to "99" of the section "FileViewerApps" below a root key, each value
// three texts joined by "|".
#pragma once

#include <QString>

#include <deque>

class TFileViewerApp {
public:
    // The three parts of the stored value, in order.
    QString Part1;
    QString Part2;
    QString Part3;
};

class TFileViewerApps {
public:
    // An empty root key means "Software\Lum".
    explicit TFileViewerApps(const QString& rootKey = {});

    QString RootKey() const { return FRootKey; }
    int Count() const { return static_cast<int>(FItems.size()); }
    const TFileViewerApp& Items(int index) const { return FItems.at(static_cast<std::size_t>(index)); }
    TFileViewerApp& Add();
    void Clear() { FItems.clear(); }

    // Reloads the list from "01" on; the first missing or empty value ends it,
    // so a gap in the numbering ends it too.
    void LoadFromRegistry();

private:
    QString FRootKey;
    std::deque<TFileViewerApp> FItems;  // a deque keeps the items Add handed out in place
};

// The process-wide list below "Software\Lum", made and loaded by the start-up
// code (InitFileViewerApps) and freed by the exit code (DoneFileViewerApps);
// null outside that span.
TFileViewerApps* GlobalFileViewerApps();
void InitFileViewerApps();
void DoneFileViewerApps();
