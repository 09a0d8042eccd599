/*
 * Implements the application object and its framework-wide services. The constructor records
 * itself in TomeApplication and routes the application's exception, hint and message events to
 * ApplicationException, ApplicationHint and MessageHook; the destructor undoes both only when it
 * is still the registered object. Error reports flow from ShowError through DAOErrorDetails, which
 * asks TomeDatabaseServices for the engine's messages, then through ErrorReportHook to
 * TaskMessageBox. FormatNumber rounds with roundedDigits before adding the locale's separators.
 * ResolveDataFolder searches once and keeps its answer in DataFolderCache, which InternetDllPath
 * builds on.
 */
#include "foundation/TomeApp.h"

#include "foundation/LumCommonBase.h"
#include "foundation/OpDAO3x.h"
#include "foundation/TomeUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/shell/GoToWeb.h"
#include "platform/shell/ShellExecute.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenCursor.h"

#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QWidget>

#include <cmath>
#include <cstdio>

// Set by the constructor; the destructor clears it only while it still points at that object.
TTomeApp* TomeApplication = nullptr;
// Every use in this file checks it for null first, so a program without a catalogue-database
// object still runs each service.
ITomeDatabaseServices* TomeDatabaseServices = nullptr;

namespace {

// The digits of |value| rounded to `decimals` places, halves away from zero:
// the integer digits (no leading zeros, empty for 0) and the decimals.
struct DecimalDigits {
    QString integer;
    QString fraction;
};

DecimalDigits roundedDigits(double value, int decimals)
{
    // 17 significant digits hold every double exactly enough to round it.
    char buffer[64];
    // The sign is dropped here; FormatNumber puts the minus back itself.
    std::snprintf(buffer, sizeof buffer, "%.16e", std::fabs(value));
    const QString text = QString::fromLatin1(buffer);
    const int e = static_cast<int>(text.indexOf(u'e'));
    // The exponent follows the 'e'; removing the '.' leaves the significant digits in one run,
    // with the point after the first.
    QString digits = text.left(e).remove(u'.');  // d.dddd... -> ddddd...
    const int exponent = text.mid(e + 1).toInt();
    // Position of the decimal point within digits.
    int point = exponent + 1;
    // Exponents of -2 and below put the point before the first digit, so zeros are prepended until
    // it sits at index 0: 0.05 has exponent -2 and gets one zero.
    if (point < 0) {
        digits = QString(-point, u'0') + digits;
        point = 0;
    }
    // Pads with zeros so the digit right after the last kept place always exists for the rounding
    // test; 1e20 with 2 decimals needs 24 digits.
    if (digits.size() < point + decimals + 1)
        digits += QString(point + decimals + 1 - digits.size(), u'0');

    QString kept = digits.left(point + decimals);
    // Only the first dropped digit decides, so halves round away from zero on the magnitude.
    if (digits[point + decimals] >= u'5') {
        int i = static_cast<int>(kept.size()) - 1;
        // The carry runs leftwards: each '9' becomes '0' until a digit below 9 takes the
        // increment.
        for (; i >= 0; --i) {
            if (kept[i] == u'9') {
                kept[i] = u'0';
            } else {
                kept[i] = QChar(kept[i].unicode() + 1);
                break;
            }
        }
        // Every kept digit was 9, so the value gained a digit and the point moves one place right.
        if (i < 0) {
            kept.prepend(u'1');
            ++point;
        }
    }
    DecimalDigits result;
    result.integer = kept.left(point);
    result.fraction = kept.mid(point);
    // Zero gives "0.0000000000000000e+00" and so an empty integer part; the caller pads it to its
    // minimum width.
    while (result.integer.startsWith(u'0'))
        result.integer.remove(0, 1);
    return result;
}

QString twoDigits(int value)
{
    // 7 gives "07"; values of two or more digits stay as they are.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

bool folderHoldsDataMarkers(const QString& folder, const QString& first, const QString& second)
{
    const QDir dir(folder);
    // Both names are looked up relative to folder and each must be a directory, not just exist.
    return dir.exists(first) && QFileInfo(dir.filePath(first)).isDir() && dir.exists(second)
           && QFileInfo(dir.filePath(second)).isDir();
}

QString withTrailingSeparator(const QString& folder)
{
    // Either separator counts, so a path ending in a backslash gets no extra '/'.
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

}  // namespace

TTomeApp::TTomeApp()
    : AutoRefs(std::make_unique<TAutoReference>()),
      DatabaseTemplatesName(QStringLiteral("Database Templates")),
      DatabaseName(QStringLiteral("Database")),
      StandardName(QStringLiteral("Standard")),
      ExplorerTemplatesName(QStringLiteral("Explorer Templates")),
      LogFilesName(QStringLiteral("Log Files")),
      NoImageName(QStringLiteral("No Image")),
      RatingImagesName(QStringLiteral("Rating Images")),
      ReceiptCheckInName(QStringLiteral("ReceiptCheckIn.rpt")),
      ReceiptCheckOutName(QStringLiteral("ReceiptCheckOut.rpt")),
      ReportsName(QStringLiteral("Reports")),
      LoanName(QStringLiteral("Loan")),
      XslTemplatesName(QStringLiteral("Reports\\XSL Templates")),
      SearchName(QStringLiteral("Search"))
{
    setApplicationHintHidePause(10000);
    // A drag starts after the mouse moves 3 pixels with the button down.
    QApplication::setStartDragDistance(3);

    TomeApplication = this;

    // Twips per pixel, rounded to the nearest integer, halves to even.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // A twip is 1/1440 inch: 96 dpi gives 15, 120 dpi gives 12, 144 dpi gives 10. Without a
        // primary screen the defaults of 15 stay.
        TwipsPerPixelX = static_cast<int>(std::nearbyint(1440.0 / screen->logicalDotsPerInchX()));
        TwipsPerPixelY = static_cast<int>(std::nearbyint(1440.0 / screen->logicalDotsPerInchY()));
    }

    ApplicationEvents& events = applicationEvents();
    // The handlers capture this, which is why the destructor must clear them before the object
    // goes.
    events.OnException = [this](QObject* sender, const std::exception& error) {
        ApplicationException(sender, error);
    };
    events.OnHint = [this] { ApplicationHint(nullptr); };
    events.OnMessage = [this](QObject* receiver, QEvent* event) { return MessageHook(receiver, event); };
}

TTomeApp::~TTomeApp()
{
    // A second application object that never registered leaves the first one's handlers and
    // pointer untouched.
    if (TomeApplication == this) {
        ApplicationEvents& events = applicationEvents();
        events.OnException = nullptr;
        events.OnHint = nullptr;
        events.OnMessage = nullptr;
        TomeApplication = nullptr;
    }
}

void TTomeApp::ApplicationException(QObject* /*sender*/, const std::exception& error)
{
    // Using TRunTimeErrorException keeps ShowError from adding its own "An error occurred" prefix
    // on top of this one.
    const TRunTimeErrorException report(QStringLiteral("RUN-TIME ERROR: \"%1\"").arg(QString::fromUtf8(error.what())));
    ShowError(report, ProductTitle, QString(), false);
}

void TTomeApp::ApplicationHint(QObject* /*sender*/)
{
    SetStatusText(false, applicationHint());
}

void TTomeApp::ErrorReportHook(const std::exception& /*error*/, QString& /*text*/) {}

void TTomeApp::ShowError(const std::exception& error, const QString& caption, const QString& extraText,
                         bool noRepairHint)
{
    // Clears the hourglass and the status text before the modal box appears.
    EndWait();

    const QString message = QString::fromUtf8(error.what());
    QString head = message;
    QString rest;
    // Splits at the first CR LF, else at the first CR CR; both are two characters, hence the +2.
    // "Bad value\r\nsee log" gives head "Bad value" and rest "see log".
    qsizetype breakAt = message.indexOf(QLatin1String("\r\n"));
    if (breakAt < 0)
        breakAt = message.indexOf(QLatin1String("\r\r"));
    if (breakAt >= 0) {
        head = message.left(breakAt);
        rest = message.mid(breakAt + 2);
    }

    // Only the first line is quoted and prefixed; any further lines follow unchanged on the next
    // line.
    QString text = dynamic_cast<const TRunTimeErrorException*>(&error)
                       ? head
                       : QStringLiteral("An error occurred: \"%1\"").arg(head);
    if (!rest.isEmpty())
        text += QStringLiteral("\r\n") + rest;
    // Engine details and the caller's extra text each follow after a blank line.
    const QString details = DAOErrorDetails(error, noRepairHint);
    if (!details.isEmpty())
        text += QStringLiteral("\r\n\r\n") + details;
    if (!extraText.isEmpty())
        text += QStringLiteral("\r\n\r\n") + extraText;

    // The hook sees the complete text, so anything it adds or removes is what the box shows.
    ErrorReportHook(error, text);
    TaskMessageBox(text, caption, MB_ICONERROR);
}

QString TTomeApp::DAOErrorDetails(const std::exception& error, bool noRepairHint)
{
    QString result;
    const auto* daoError = dynamic_cast<const EDAOError*>(&error);
    // Only database-engine exceptions carry engine messages; everything else gets no details.
    if (!daoError || !TomeDatabaseServices)
        return result;
    try {
        DAODBEngine* engine = TomeDatabaseServices->Engine();
        if (!engine)
            return result;
        // All engine messages are joined with line breaks and enclosed in one pair of quotes.
        result = u'"' + EngineErrorDescriptions(*engine, QStringLiteral("\r\n")) + u'"';
        if (result.contains(QLatin1String("ambiguous outer joins")))
            result += QStringLiteral("\r\n\r\nYou cannot combine these fields in the same search/filter criteria "
                                     "with this search operator.");
        // The repair hint depends on the exception's ErrorCode and is left out when the caller
        // sets noRepairHint; the locale hint depends on another ErrorCode alone.
        if (daoError->ErrorCode == static_cast<std::int32_t>(0x800A0BE9u) && !noRepairHint)
            result += QStringLiteral("\r\n\r\nPlease try repairing the database with Tools=>Repair Database.");
        if (daoError->ErrorCode == static_cast<std::int32_t>(0x800A0C9Cu))
            result += QStringLiteral("\r\n\r\nThe specified locate setting is not supported. Please use the "
                                     "\"General\" locale instead.");
    } catch (...) {
        // The report goes on with what was gathered so far.
    }
    return result;
}

QString TTomeApp::FormatNumber(bool thousands, int integerDigits, double value, int decimals) const
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (decimals < 0)
        decimals = 0;

    // With thousands the integer part has at least one digit. Without it, 0 also means one digit
    // and a negative count means no minimum.
    int minimumDigits;
    if (thousands)
        minimumDigits = integerDigits <= 1 ? 1 : integerDigits;
    else if (integerDigits == 0)
        minimumDigits = 1;
    else
        minimumDigits = integerDigits > 0 ? integerDigits : 0;
    // Reached only without thousands, with a negative integerDigits and no decimals.
    if (!thousands && minimumDigits == 0 && decimals == 0)
        return floatToText(value);  // an empty picture gives the general format

    const FormatSettings& settings = formatSettings();
    // Rounds the magnitude; for -1234.5 with 0 decimals that gives integer "1235".
    const DecimalDigits digits = roundedDigits(value, decimals);
    QString integer = digits.integer;
    if (integer.size() < minimumDigits)
        integer = QString(minimumDigits - integer.size(), u'0') + integer;
    if (thousands)
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, settings.thousandSeparator);

    QString result = integer;
    if (decimals > 0)
        result += settings.decimalSeparator + digits.fraction;
    // A value that rounds to zero loses its minus: -0.004 with 2 decimals gives "0.00", not
    // "-0.00".
    const bool allZero = digits.integer.isEmpty() && digits.fraction.count(u'0') == digits.fraction.size();
    if (value < 0 && !allZero)
        result.prepend(u'-');
    return result;
}

QString TTomeApp::FormatSeconds(int seconds, int layout) const
{
    const QChar sep = formatSettings().timeSeparator;
    // 3725 seconds gives h 1, m 2 and s 5.
    const int h = seconds / 3600;
    const int m = (seconds % 3600) / 60;
    const int s = seconds % 60;
    switch (layout) {
    case 0:
    case 1:
    case 9: {
        QString text = QString::number(h) + sep + twoDigits(m) + sep + twoDigits(s);
        // A zero hour is dropped with its separator, then a leading zero of the minutes: 125
        // seconds gives "0:02:05", then "02:05", then "2:05".
        if (text.startsWith(u'0')) {
            text.remove(0, 2);
            if (text.startsWith(u'0'))
                text.remove(0, 1);
        }
        return text;
    }
    case 2:
    case 3:
    case 10: return QString::number(h) + sep + twoDigits(m);
    case 4:
    case 5:
    // Minutes are not capped at 59 here: 3725 seconds gives "62:05".
    case 8: return QString::number(seconds / 60) + sep + twoDigits(s);
    case 6: return QString::number(seconds / 60);
    case 7: return QString::number(seconds);
    default: return {};
    }
}

QString TTomeApp::ResolveDataFolder(bool allowProgramFolder, bool create)
{
    // The cache ignores the arguments, so a later call with other flags gets the first call's
    // folder.
    if (!DataFolderCache.isEmpty())
        return DataFolderCache;

    QString folder;
    if (!DataFolderSetting.isEmpty()) {
        folder = withTrailingSeparator(DataFolderSetting);
        // A setting that names a missing folder is cleared, so the search below takes over.
        if (!DirectoryExistsSafe(folder)) {
            DataFolderSetting.clear();
            folder.clear();
        }
    }
    // The program's folder, then the documents folder, counts only when it holds both the explorer
    // templates and the reports subfolders.
    if (folder.isEmpty() && allowProgramFolder
        && folderHoldsDataMarkers(ProgramFolder(), ExplorerTemplatesName, ReportsName))
        folder = ProgramFolder();
    if (folder.isEmpty()) {
        const QString documents = MyDocumentsFolder(ProductDataSubfolder);
        if (folderHoldsDataMarkers(documents, ExplorerTemplatesName, ReportsName))
            folder = documents;
    }
    // The last choice is taken without checking for the subfolders.
    if (folder.isEmpty())
        folder = CommonDocumentsFolder(ProductDataSubfolder);
    // Only the chosen folder is created, and only when create is set; the folder is cached either
    // way.
    if (create && !QDir(folder).exists())
        QDir().mkpath(folder);
    DataFolderCache = folder;
    return folder;
}

QString TTomeApp::InternetDllPath()
{
    // Resolving the data folder here may create it, since create is passed as true.
    return ResolveDataFolder(true, true) + ProductTitle + QStringLiteral("_Internet.dll");
}

QString TTomeApp::MajorVersion() const
{
    const qsizetype dot = VersionText.indexOf(u'.');
    return dot < 0 ? QString() : VersionText.left(dot);
}

QString TTomeApp::ProductName() const
{
    return ProductDisplayName.isEmpty() ? ProductKeyName : ProductDisplayName;
}

void TTomeApp::OpenLink(const QString& link, bool treatAsWebLink)
{
    if (link.isEmpty())
        return;
    if (IsFileLink(link) && !treatAsWebLink) {
        // Results of 32 or less count as failure, as with ShellExecute.
        if (StartProgram(link, {}, {}, SW_SHOWNORMAL, false, true) <= 32)
            TaskMessageBox(QStringLiteral("Unable to run program."), QStringLiteral("Run Program"),
                           MB_ICONINFORMATION);
        return;
    }
    QString address = link;
    if (!(address.size() >= 2 && address[1] == u':') && !address.startsWith(QLatin1String("\\\\")))
        address.replace(u' ', QLatin1String("%20"));
    address.replace(QLatin1String("&amp;"), QLatin1String("&"));
    // Config is null until CreateConfig runs; then the desktop's handler opens the address.
    const QString browser = Config ? Config->WebBrowser : QString();
    const int started = browser.isEmpty()
                            ? StartProgram(address, {}, {}, SW_SHOWNORMAL, true, true)
                            : StartProgram(browser, address, {}, SW_SHOWNORMAL, true, true);
    // When neither start succeeded, TGoToWeb gets the same prepared address.
    if (started <= 32) {
        TGoToWeb web;
        web.URL = address;
        web.Execute();
    }
}

bool TTomeApp::IsNewLookupValue(const TLookupFieldInfo& field, const QString& value)
{
    // Any other kind, or a field that does not check new values, treats every value as new.
    if (!field.CheckNewValues || (field.LookupKind != 1 && field.LookupKind != 2))
        return true;
    // Without a catalogue there is nothing the value could already be in.
    if (!TomeDatabaseServices)
        return true;
    // FindLookupId returns -1 when the table has no row with the value.
    return TomeDatabaseServices->FindLookupId(field.LinkTable, value) == -1;
}

void TTomeApp::SetStatusText(bool /*unused*/, const QString& text)
{
    // Before the main form exists or a status bar is attached, the text is dropped.
    if (!applicationMainForm() || !StatusBar)
        return;
    // A status bar here shows "&" as it is; nothing needs doubling.
    StatusBar->showMessage(text);
    // Repaints at once so the text shows even when the event loop is busy with long work.
    StatusBar->repaint();
}

void TTomeApp::UpdateMainCaption()
{
    QWidget* mainForm = applicationMainForm();
    if (!mainForm)
        return;
    // A title "T" with VersionText "4.2" gives "T v4".
    QString caption = ProductTitle + QStringLiteral(" v") + MajorVersion();
    // The guest-mode mark appears only together with the file name.
    if (TomeDatabaseServices && !TomeDatabaseServices->CaptionWithoutFile() && !TomeDatabaseServices->DatabaseFileName().isEmpty()) {
        caption += QStringLiteral(" - ") + CompactBasePath(TomeDatabaseServices->DatabaseFileName(), 5, {});
        if (TomeDatabaseServices->GuestMode())
            caption += QStringLiteral(" [Read-Only Guest Mode]");
    }
    mainForm->setWindowTitle(caption);
}

void TTomeApp::BeginWait()
{
    Screen.SetCursor(crHourGlass);
}

void TTomeApp::EndWait()
{
    SetStatusText(false, QString());
    Screen.SetCursor(crDefault);
}

bool TTomeApp::MessageHook(QObject* /*receiver*/, QEvent* event)
{
    // Every other event passes on untouched, since false lets it go on to its receiver.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    try {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool back = mouse->button() == Qt::BackButton;
        const bool forward = mouse->button() == Qt::ForwardButton;
        // Only the extra button alone: no other button held, no Shift or Ctrl.
        if ((!back && !forward) || mouse->buttons() != Qt::NoButton
            || (mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            return false;
        // Walks from the focused widget up through its parents, and the nearest history view takes
        // the event.
        for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
            if (auto* view = dynamic_cast<IExplorerHistoryView*>(widget)) {
                // Back moves one entry earlier and forward one later; the view ignores indexes out
                // of range.
                view->GoToHistory(view->HistoryCurrent() + (back ? -1 : 1));
                return true;
            }
        }
    } catch (...) {
        // The hook never raises.
    }
    return false;
}
