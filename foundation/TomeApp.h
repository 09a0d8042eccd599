// The framework's application object: one per program, reachable through
// TomeApplication while it lives. It holds the settings object, the names of
// the data subfolders, the screen's twips per pixel and the product's names,
// and offers the framework-wide services: error reports with the database
// engine's own messages, number and duration texts, the data folder, opening
// links and programs, the status text, the main caption and the wait cursor.
//
// The constructor sets TomeApplication and takes over the application's
// exception, hint and message events (platform/ui/Application.h); the
// destructor gives them back and clears TomeApplication, so nothing reaches a
// freed object. The object owns its settings object (made by CreateConfig).
//
// What needs the catalogue-database object of the query framework goes
// through ITomeDatabaseServices: the framework's catalogue-database object
// implements it and sets TomeDatabaseServices while it exists. The importer
// makes none, so it stays null there and those services act as without a
// catalogue: no engine messages in error reports, no file in the caption,
// every typed lookup value new.
#pragma once

#include "foundation/AutoReference.h"
#include "foundation/TomeConfig.h"

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

class DAODBEngine;
class QEvent;
class QStatusBar;
class QWidget;

// An error report shown as it is, without "An error occurred".
class TRunTimeErrorException : public std::runtime_error {
public:
    explicit TRunTimeErrorException(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// What the application object needs of the catalogue-database object.
class ITomeDatabaseServices {
public:
    virtual ~ITomeDatabaseServices() = default;
    // The engine whose Errors collection holds the messages of a failure.
    virtual DAODBEngine* Engine() = 0;
    virtual bool CaptionWithoutFile() const = 0;
    virtual QString DatabaseFileName() const = 0;
    virtual bool GuestMode() const = 0;
    // The ID of the row holding the value in the lookup table with that key
    // (found through the table's value index); -1 when there is none.
    virtual int FindLookupId(const QString& tableKey, const QString& value) = 0;
};

// The catalogue-database object while one exists; null in the importer.
extern ITomeDatabaseServices* TomeDatabaseServices;

// An explorer page view: the application object moves its page history with
// the mouse's back and forward buttons while it has the focus.
class IExplorerHistoryView {
public:
    virtual ~IExplorerHistoryView() = default;
    // Index of the current history entry, -1 when none.
    virtual int HistoryCurrent() const = 0;
    // Shows entry index; an index out of range changes nothing.
    virtual void GoToHistory(int index) = 0;
};

// What IsNewLookupValue needs to know of a field descriptor.
struct TLookupFieldInfo {
    bool CheckNewValues = true;
    int LookupKind = 0;
    QString LinkTable;  // the table of the field's last link
};

class TTomeApp {
public:
    TTomeApp();
    virtual ~TTomeApp();
    TTomeApp(const TTomeApp&) = delete;
    TTomeApp& operator=(const TTomeApp&) = delete;

    // Config := a new settings object of the given class.
    template <class TConfigClass = TTomeConfig>
    void CreateConfig()
    {
        Config = std::make_unique<TConfigClass>();
    }

    // The application's exception event: "RUN-TIME ERROR: "<message>"".
    void ApplicationException(QObject* sender, const std::exception& error);
    // The application's hint event: the status text becomes the current hint.
    void ApplicationHint(QObject* sender);

    // Shows the error report in the framework's message box with the error icon.
    void ShowError(const std::exception& error, const QString& caption, const QString& extraText,
                   bool noRepairHint);
    // The engine's messages of a database failure in double quotes, with the
    // repair or locale hint; empty for other exceptions and when no
    // catalogue-database object exists. Never raises.
    QString DAOErrorDetails(const std::exception& error, bool noRepairHint);

    // The value with the locale's separators, at least integerDigits digits
    // before the decimal separator (one when 1 or less with thousands), and
    // exactly decimals digits after it.
    QString FormatNumber(bool thousands, int integerDigits, double value, int decimals) const;
    // A duration in one of the layouts 0 to 10 (h:mm:ss, h:mm, m:ss, minutes,
    // seconds); empty for any other layout.
    QString FormatSeconds(int seconds, int layout) const;

    // The data folder with a trailing separator: the explicit setting when it
    // exists, the program's folder (when allowed) or the documents folder when
    // they hold both the explorer templates and the reports, else the common
    // documents folder. Found once and kept.
    virtual QString ResolveDataFolder(bool allowProgramFolder, bool create);
    virtual QString InternetDllPath();
    // VersionText up to its first "."; empty when it holds none.
    QString MajorVersion() const;
    // ProductDisplayName, else ProductKeyName.
    QString ProductName() const;

    // Starts a file link as a program, or opens a web link in the settings'
    // web browser or the desktop's.
    void OpenLink(const QString& link, bool treatAsWebLink);
    bool QueryLinkAccess() const { return false; }
    // Whether a typed value is free text: True unless the field checks new
    // values of a lookup table (kinds 1 and 2) and the table holds the value.
    virtual bool IsNewLookupValue(const TLookupFieldInfo& field, const QString& value);
    virtual void SetStatusText(bool unused, const QString& text);
    virtual void UpdateMainCaption();
    // The hourglass; EndWait clears the status text and restores the default cursor.
    void BeginWait();
    void EndWait();

    // Called by TaskMessageBox before it shows a box; does nothing here.
    virtual void BeforeTaskMessage() {}
    // Sees the finished text of every error report and may change it.
    virtual void ErrorReportHook(const std::exception& error, QString& text);
    // The application's message event: the mouse's back and forward buttons
    // move an explorer page view's history. Never raises.
    virtual bool MessageHook(QObject* receiver, QEvent* event);

    QString DataFolderSetting;
    const std::unique_ptr<TAutoReference> AutoRefs;
    std::unique_ptr<TTomeConfig> Config;
    QString DatabaseTemplatesName;
    QString DatabaseName;
    // Always False: the program is never started as an automation server here.
    bool AutomationStart = false;
    QString StandardName;
    QString ExplorerTemplatesName;
    QString LogFilesName;
    QString ProductDataSubfolder;
    QString ProductDisplayName;
    QString ProductKeyName;
    QString NoImageName;
    QString RatingImagesName;
    bool LinkFilterFlag = false;
    QString ReceiptCheckInName;
    QString ReceiptCheckOutName;
    QString ReportsName;
    QString LoanName;
    QString XslTemplatesName;
    QString SearchName;
    std::unique_ptr<QObject> OwnedExtra;  // a product's own object, freed with this one
    QStatusBar* StatusBar = nullptr;       // not owned
    // Makes the statistics form (its caller owns it); empty unless a product sets it.
    std::function<QWidget*()> StatisticsFormClass;
    QString TempFolder;
    int TwipsPerPixelX = 15;
    int TwipsPerPixelY = 15;
    QString DataFolderCache;
    QString ProductTitle;
    QString VersionText;
};

// The one application object while it lives; null before and after.
extern TTomeApp* TomeApplication;
