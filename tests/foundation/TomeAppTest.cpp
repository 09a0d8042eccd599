/*
 * Exercises the TTomeApp application object with GoogleTest: number and time formatting under the
 * format settings, naming and version parsing, the hooks it installs for its lifetime, error
 * reporting through ShowError and its report hook, DAO error details, data-folder resolution, link
 * opening, lookup checks, caption and status text, and mouse-button history moves. Several tests
 * change state that outlives them (format settings, shell folders, the main form,
 * TomeDatabaseServices) and put it back at the end, either explicitly or through a scope object.
 * MessageBoxRecorder and ShellExecuteRecorder capture dialogs and shell calls, so the tests can
 * check captions, icons and arguments.
 */
#include "foundation/OpDAO3x.h"
#include "foundation/TomeApp.h"
#include "foundation/TomeUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/shell/ShellFolders.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenCursor.h"

#include "support/MessageBoxRecorder.h"
#include "support/ShellExecuteRecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The separators that the expected strings in the formatting tables assume. Tests set these before
// the tables and set them again at the end, because the settings stay in force for later tests.
FormatSettings englishSettings()
{
    FormatSettings settings;
    settings.decimalSeparator = '.';
    settings.thousandSeparator = ',';
    settings.timeSeparator = ':';
    return settings;
}

// An application object that keeps the finished text of its error reports.
class RecordingApp : public TTomeApp {
public:
    // Receives the text after ShowError has formatted it. The tests show that the box text can
    // differ from this text, because the box gets a blank line at the first break.
    void ErrorReportHook(const std::exception&, QString& text) override { reports << text; }
    QStringList reports;
};

// An object whose event handler raises.
class Raiser : public QObject {
public:
    // Throwing from a User event makes an exception escape an event handler during sendEvent.
    // Every other event goes to the base class.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("Disk full\r\nwhile saving");
        return QObject::event(e);
    }
};

}  // namespace

TEST(TTomeApp, FormatNumberTable)
{
    setFormatSettings(englishSettings());
    const TTomeApp app;
    struct Case {
        bool thousands;
        int digits;
        double value;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {true, 0, 1234.5, 2, "1,234.50"},
        {true, 5, 7, 0, "00,007"},
        {false, 3, 7, 1, "007.0"},
        {true, 1, 0, 0, "0"},
        {true, 2, 5, 0, "05"},
        {true, 3, 1234567, 0, "1,234,567"},
        {true, 4, 12, 0, "0,012"},
        {true, 0, -1234.567, 1, "-1,234.6"},
        {false, 0, 0.5, 0, "1"},
        {false, 0, 2.5, 0, "3"},
        {false, 0, 0.125, 2, "0.13"},
        {false, 1, 9.995, 2, "9.99"},  // 9.995 is just below the half in binary
        {false, 1, 99.96, 1, "100.0"},
        {false, 2, 1234, 0, "1234"},
        {false, 0, -0.001, 2, "0.00"},
        {false, 0, 1e15, 0, "1000000000000000"},
    };
    // A failure prints the inputs of the case that failed.
    for (const Case& c : cases)
        EXPECT_EQ(app.FormatNumber(c.thousands, c.digits, c.value, c.decimals), c.expected)
            << c.thousands << " " << c.digits << " " << c.value << " " << c.decimals;

    // The app was built before this switch, so this checks that both separators are read when
    // FormatNumber is called.
    FormatSettings german = englishSettings();
    german.decimalSeparator = ',';
    german.thousandSeparator = '.';
    setFormatSettings(german);
    EXPECT_EQ(app.FormatNumber(true, 0, 1234.5, 2), "1.234,50");
    setFormatSettings(englishSettings());
}

// For 3725 seconds (1 h 2 min 5 s, or 62 whole minutes): layouts 0, 1 and 9 give h:mm:ss, layouts
// 2, 3 and 10 give h:mm, layouts 4, 5 and 8 give total minutes:ss, layout 6 gives total minutes,
// layout 7 gives the raw seconds, and layouts out of range give an empty string. Layout 0 drops
// zero hours (307 gives 5:07) but keeps a zero minute (45 gives 0:45).
TEST(TTomeApp, FormatSecondsTable)
{
    setFormatSettings(englishSettings());
    const TTomeApp app;
    struct Case {
        int seconds;
        int layout;
        const char* expected;
    };
    const Case cases[] = {
        {3725, 0, "1:02:05"}, {3725, 1, "1:02:05"}, {3725, 9, "1:02:05"}, {3725, 2, "1:02"}, {3725, 3, "1:02"},
        {3725, 10, "1:02"},   {3725, 4, "62:05"},   {3725, 5, "62:05"},   {3725, 8, "62:05"}, {3725, 6, "62"},
        {3725, 7, "3725"},    {307, 0, "5:07"},     {45, 0, "0:45"},      {0, 0, "0:00"},     {36000, 0, "10:00:00"},
        {600, 0, "10:00"},    {3725, 11, ""},       {3725, -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app.FormatSeconds(c.seconds, c.layout), c.expected) << c.seconds << " " << c.layout;

    // The time separator is also taken from the settings at call time.
    FormatSettings dotted = englishSettings();
    dotted.timeSeparator = '.';
    setFormatSettings(dotted);
    EXPECT_EQ(app.FormatSeconds(3725, 0), "1.02.05");
    setFormatSettings(englishSettings());
}

// MajorVersion takes the text before the first dot and gives an empty string when there is no dot
// or nothing comes before it. ProductName prefers the display name, then the key name, and
// otherwise gives an empty string.
TEST(TTomeApp, NamesAndVersion)
{
    TTomeApp app;
    EXPECT_EQ(app.ExplorerTemplatesName, "Explorer Templates");
    EXPECT_EQ(app.XslTemplatesName, "Reports\\XSL Templates");
    EXPECT_EQ(app.ReceiptCheckOutName, "ReceiptCheckOut.rpt");
    EXPECT_FALSE(app.AutomationStart);
    EXPECT_EQ(app.Config, nullptr);
    for (auto [version, major] : {std::pair{"2.5.1", "2"}, {"7", ""}, {"", ""}, {".1", ""}}) {
        app.VersionText = version;
        EXPECT_EQ(app.MajorVersion(), major) << version;
    }
    EXPECT_EQ(app.ProductName(), "");
    app.ProductKeyName = "Volarix";
    EXPECT_EQ(app.ProductName(), "Volarix");
    app.ProductDisplayName = "Volarix Deluxe";
    EXPECT_EQ(app.ProductName(), "Volarix Deluxe");
    EXPECT_FALSE(app.QueryLinkAccess());
}

// 1440 twips per inch divided by the logical DPI and rounded, so 96 dpi gives 15. The constructor
// also sets the drag distance and the hint hide pause asserted below.
TEST(TTomeApp, TwipsPerPixelFollowTheScreen)
{
    const TTomeApp app;
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    EXPECT_EQ(app.TwipsPerPixelX, static_cast<int>(std::nearbyint(1440.0 / dpi)));
    EXPECT_EQ(QApplication::startDragDistance(), 3);
    EXPECT_EQ(applicationHintHidePause(), 10000);
}

TEST(TTomeApp, LifetimeHooksAndUnhooksTheApplication)
{
    // Needs every TTomeApp from earlier tests to be gone, since construction registers the object
    // globally.
    ASSERT_EQ(TomeApplication, nullptr);
    {
        TTomeApp app;
        EXPECT_EQ(TomeApplication, &app);
        EXPECT_TRUE(applicationEvents().OnException);
        EXPECT_TRUE(applicationEvents().OnHint);
        EXPECT_TRUE(applicationEvents().OnMessage);
        // Config stays null until CreateConfig is called, as NamesAndVersion shows.
        app.CreateConfig();
        ASSERT_NE(app.Config, nullptr);
        EXPECT_EQ(app.Config->ReportUnits, 2);
    }
    EXPECT_EQ(TomeApplication, nullptr);
    EXPECT_FALSE(applicationEvents().OnException);
    EXPECT_FALSE(applicationEvents().OnHint);
    EXPECT_FALSE(applicationEvents().OnMessage);

    // An exception escaping a handler now gets the plain box, not a freed object.
    MessageBoxRecorder boxes;
    // After destruction the box shows the raw message with no prefix and no inserted blank line.
    Raiser raiser;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&raiser, &event);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, "Disk full\r\nwhile saving");
    EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
}

// With an app alive, the escaping exception goes to ShowError. The box uses ProductTitle as its
// caption, with an error icon and an OK button.
TEST(TTomeApp, ExceptionsEscapingAnEventHandlerAreReportedAsRunTimeErrors)
{
    MessageBoxRecorder boxes;
    RecordingApp app;
    app.ProductTitle = "Volarix Importer";
    Raiser raiser;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&raiser, &event);
    ASSERT_EQ(app.reports.size(), 1);
    // The report splits at the first line break of the whole formatted text.
    EXPECT_EQ(app.reports[0], "RUN-TIME ERROR: \"Disk full\r\nwhile saving\"");
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().caption, "Volarix Importer");
    EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
    EXPECT_EQ(boxes.last().buttons(), MB_OK);
    // The box text matches the report except for the blank line added at the first line break.
    EXPECT_EQ(boxes.last().text, "RUN-TIME ERROR: \"Disk full\r\n\r\nwhile saving\"");
}

// The message is split at its first CRLF: the head is quoted after the prefix, and the rest
// follows after a CRLF. A double CR ahead of a CRLF stays inside the quotes. With no CRLF, a
// double CR is used as the break and becomes a CRLF. A trailing CRLF with nothing after it is
// dropped, and extra text follows after a blank line.
TEST(TTomeApp, ShowErrorText)
{
    MessageBoxRecorder boxes;
    RecordingApp app;
    struct Case {
        const char* message;
        const char* extra;
        const char* expected;
    };
    const Case cases[] = {
        {"Bad value\r\nSecond line", "", "An error occurred: \"Bad value\"\r\nSecond line"},
        {"Bad value\r\rSecond line\r\nThird", "", "An error occurred: \"Bad value\r\rSecond line\"\r\nThird"},
        {"Bad value\r\rSecond line", "", "An error occurred: \"Bad value\"\r\nSecond line"},
        {"Plain", "", "An error occurred: \"Plain\""},
        {"Plain", "Try again later.", "An error occurred: \"Plain\"\r\n\r\nTry again later."},
        {"Head\r\n", "", "An error occurred: \"Head\""},
    };
    for (const Case& c : cases) {
        app.reports.clear();
        app.ShowError(std::runtime_error(c.message), "Caption", c.extra, false);
        ASSERT_EQ(app.reports.size(), 1);
        EXPECT_EQ(app.reports[0], c.expected) << c.message;
    }
    app.reports.clear();
    // A TRunTimeErrorException is reported unchanged, with no prefix or quotes, while the box
    // still gets a blank line at the first break and the given caption.
    app.ShowError(TRunTimeErrorException("Shown as it is\r\nmore"), "Caption", {}, false);
    EXPECT_EQ(app.reports[0], "Shown as it is\r\nmore");
    EXPECT_EQ(boxes.last().caption, "Caption");
    EXPECT_EQ(boxes.last().text, "Shown as it is\r\n\r\nmore");
}

// BeginWait sets the hourglass, and ShowError puts the default cursor back.
TEST(TTomeApp, ShowErrorEndsTheWait)
{
    MessageBoxRecorder boxes;
    TTomeApp app;
    app.BeginWait();
    EXPECT_EQ(Screen.Cursor(), crHourGlass);
    app.ShowError(std::runtime_error("x"), "c", {}, false);
    EXPECT_EQ(Screen.Cursor(), crDefault);
}

namespace {

// A catalogue-database object over a real engine.
class FakeDatabase : public ITomeDatabaseServices {
public:
    DAODBEngine* Engine() override { return engine; }
    bool CaptionWithoutFile() const override { return captionWithoutFile; }
    QString DatabaseFileName() const override { return fileName; }
    bool GuestMode() const override { return guest; }
    // Records each query as table=value and finds only the value Known, with id 7. Any other value
    // gives -1.
    int FindLookupId(const QString& table, const QString& value) override
    {
        lookups << table + "=" + value;
        return value == "Known" ? 7 : -1;
    }

    DAODBEngine* engine = nullptr;
    bool captionWithoutFile = false;
    QString fileName;
    bool guest = false;
    QStringList lookups;
};

// Sets TomeDatabaseServices for a block and clears it on exit. Each scope is declared after the
// object it points to, so it is destroyed first and the global never holds a destroyed object.
struct DatabaseScope {
    explicit DatabaseScope(ITomeDatabaseServices* database) { TomeDatabaseServices = database; }
    ~DatabaseScope() { TomeDatabaseServices = nullptr; }
};

}  // namespace

// DAOErrorDetails gives nothing for an exception that is not an EDAOError, and nothing when no
// catalogue-database object is set.
TEST(TTomeApp, DaoErrorDetailsNeedTheCatalogueDatabase)
{
    TTomeApp app;
    const EDAOError repairable("DAODatabase.OpenRecordset", static_cast<std::int32_t>(0x800A0BE9u));
    // As in the importer: no catalogue-database object, no details.
    EXPECT_EQ(app.DAOErrorDetails(repairable, false), "");

    // A private engine: its Errors collection holds only what happens here.
    const std::unique_ptr<DAOLocalEngine> engine = CreateDAOEngine(true);
    FakeDatabase database;
    database.engine = engine.get();
    const DatabaseScope scope(&database);
    EXPECT_EQ(app.DAOErrorDetails(std::runtime_error("not a database error"), false), "");
    // An empty Errors collection gives two double quotes before the hint.
    EXPECT_EQ(app.DAOErrorDetails(repairable, false),
              "\"\"\r\n\r\nPlease try repairing the database with Tools=>Repair Database.");
    // Passing true drops the repair hint for this error, but the next case shows that the other
    // hint still appears with true.
    EXPECT_EQ(app.DAOErrorDetails(repairable, true), "\"\"");
    const EDAOError locale("DAODatabase.Execute", static_cast<std::int32_t>(0x800A0C9Cu));
    EXPECT_EQ(app.DAOErrorDetails(locale, true),
              "\"\"\r\n\r\nThe specified locate setting is not supported. Please use the \"General\" locale instead.");

    // A failed open fills the Errors collection with the engine's messages.
    QTemporaryDir dir;
    // Opening a file that does not exist must throw an EDAOError. If the call returns, the test
    // fails.
    try {
        const std::unique_ptr<DAODatabase> db =
            engine->OpenDatabase(dir.filePath("missing.mdb"), Variant(true), Variant(false), MissingParam);
        FAIL() << "opened a missing file";
    } catch (const EDAOError& failure) {
        const QString details = app.DAOErrorDetails(failure, false);
        EXPECT_TRUE(details.startsWith('"')) << details.toStdString();
        EXPECT_TRUE(details.contains("missing.mdb")) << details.toStdString();

        RecordingApp reporter;
        MessageBoxRecorder boxes;
        // With a DAO error and a catalogue object set, the report is the quoted what() text, a
        // blank line, the details, a blank line, then the extra text.
        reporter.ShowError(failure, "Open", "Check the file.", false);
        ASSERT_EQ(reporter.reports.size(), 1);
        EXPECT_EQ(reporter.reports[0], QString("An error occurred: \"%1\"\r\n\r\n%2\r\n\r\nCheck the file.")
                                           .arg(QString::fromUtf8(failure.what()), details));
    }
}

// Every result ends in a slash. The setting is used first if its folder exists. Otherwise the
// documents subfolder is used, but only when it holds both Explorer Templates and Reports, and
// failing that the common documents subfolder. Each app keeps its first answer.
TEST(TTomeApp, ResolveDataFolderOrderAndCache)
{
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    const QString documents = tree.filePath("Documents");
    const QString common = tree.filePath("Common");
    // Points both shell folders into the temporary tree. They are reset at the end.
    setDocumentsFolder(documents);
    setCommonDocumentsFolder(common);

    {
        // An explicit setting that exists comes first.
        TTomeApp app;
        app.DataFolderSetting = tree.filePath("Chosen");
        QDir().mkpath(app.DataFolderSetting);
        EXPECT_EQ(app.ResolveDataFolder(true, false), tree.filePath("Chosen") + "/");
        // Found once and kept, whatever changes.
        QDir(tree.filePath("Chosen")).removeRecursively();
        // Still the cached answer even though the folder is gone.
        EXPECT_EQ(app.ResolveDataFolder(true, false), tree.filePath("Chosen") + "/");
    }
    {
        // A missing setting is dropped; without markers in the documents
        // folder the common documents folder is taken, and made when asked.
        TTomeApp app;
        app.ProductDataSubfolder = "Volarix";
        app.DataFolderSetting = tree.filePath("Gone");
        EXPECT_EQ(app.ResolveDataFolder(true, true), common + "/Volarix/");
        // A setting whose folder is missing is cleared.
        EXPECT_EQ(app.DataFolderSetting, "");
        EXPECT_TRUE(QDir(common + "/Volarix").exists());
    }
    {
        // The documents folder needs both markers.
        QDir().mkpath(documents + "/Volarix/Explorer Templates");
        TTomeApp app;
        app.ProductDataSubfolder = "Volarix";
        EXPECT_EQ(app.ResolveDataFolder(true, false), common + "/Volarix/");
        QDir().mkpath(documents + "/Volarix/Reports");
        // A new app is needed because the first one has already cached the common folder.
        TTomeApp second;
        second.ProductDataSubfolder = "Volarix";
        EXPECT_EQ(second.ResolveDataFolder(true, false), documents + "/Volarix/");
        // InternetDllPath is built under the resolved data folder.
        EXPECT_EQ(second.InternetDllPath(), documents + "/Volarix/_Internet.dll");
    }
    {
        // Not created unless asked.
        TTomeApp app;
        app.ProductDataSubfolder = "Other";
        EXPECT_EQ(app.ResolveDataFolder(false, false), common + "/Other/");
        EXPECT_FALSE(QDir(common + "/Other").exists());
    }
    setDocumentsFolder({});
    setCommonDocumentsFolder({});
}

// Local paths are quoted so that blanks survive. For web links, blanks become %20 and &amp;
// becomes &. With a browser configured, the browser is started with the link as its parameter, and
// no scheme is added.
TEST(TTomeApp, OpenLinkStartsFilesAndOpensWebLinks)
{
    TTomeApp app;
    app.CreateConfig();
    MessageBoxRecorder boxes;
    {
        ShellExecuteRecorder shell;
        app.OpenLink("", false);
        EXPECT_EQ(shell.count(), 0u);
        app.OpenLink("/home/u/My Books/list.htm", false);
        ASSERT_EQ(shell.count(), 1u);
        EXPECT_EQ(shell.last().file, "\"/home/u/My Books/list.htm\"");
        // A drive path treated as a web link keeps its blank.
        app.OpenLink("C:\\My Books\\list.htm", true);
        EXPECT_EQ(shell.last().file, "\"C:\\My Books\\list.htm\"");
        app.OpenLink("http://example.org/a b?x=1&amp;y=2", false);
        EXPECT_EQ(shell.last().file, "http://example.org/a%20b?x=1&y=2");
        app.Config->WebBrowser = "/usr/bin/browser";
        app.OpenLink("www.example.org/a b", false);
        EXPECT_EQ(shell.last().file, "/usr/bin/browser");
        EXPECT_EQ(shell.last().parameters, "www.example.org/a%20b");
        // Cleared so that the later calls use the desktop's handler.
        app.Config->WebBrowser.clear();
    }
    EXPECT_EQ(boxes.count(), 0u);
    {
        // A file that cannot be started is reported; a web link that cannot
        // be opened goes to the desktop's browser.
        ShellExecuteRecorder shell;
        // From here every shell call reports failure.
        shell.setResult(2);
        app.OpenLink("/nowhere/tool", false);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().text, "Unable to run program.");
        EXPECT_EQ(boxes.last().caption, "Run Program");
        EXPECT_EQ(boxes.last().icon(), MB_ICONINFORMATION);
        const std::size_t before = shell.count();
        app.OpenLink("www.example.org", false);
        EXPECT_EQ(boxes.count(), 1u);
        ASSERT_EQ(shell.count(), before + 2);
        EXPECT_EQ(shell.last().file, "http://www.example.org");
    }
}

// With no catalogue object set, every value counts as new and no lookup is made. Once one is set,
// the value is looked up, and a found id means the value is not new.
TEST(TTomeApp, IsNewLookupValue)
{
    TTomeApp app;
    EXPECT_TRUE(app.IsNewLookupValue({false, 1, "Publisher"}, "Known"));
    EXPECT_TRUE(app.IsNewLookupValue({true, 3, "Publisher"}, "Known"));
    EXPECT_TRUE(app.IsNewLookupValue({true, 1, "Publisher"}, "Known"));  // no catalogue
    FakeDatabase database;
    const DatabaseScope scope(&database);
    EXPECT_FALSE(app.IsNewLookupValue({true, 1, "Publisher"}, "Known"));
    EXPECT_TRUE(app.IsNewLookupValue({true, 2, "Publisher"}, "Unknown"));
    EXPECT_EQ(database.lookups, QStringList({"Publisher=Known", "Publisher=Unknown"}));
}

// The caption is the title plus v and the major version. The database file is shown relative to
// the data folder with backslashes, guest mode adds a suffix, and captionWithoutFile drops both.
TEST(TTomeApp, MainCaptionAndStatusText)
{
    TTomeApp app;
    app.ProductTitle = "Volarix";
    app.VersionText = "3.1";
    app.UpdateMainCaption();  // no main form: nothing to do

    QWidget form;
    QStatusBar status(&form);
    setApplicationMainForm(&form);
    app.UpdateMainCaption();
    EXPECT_EQ(form.windowTitle(), "Volarix v3");

    QTemporaryDir tree;
    app.DataFolderSetting = tree.path();
    FakeDatabase database;
    database.fileName = tree.path() + "/Database/Books.mdb";
    const DatabaseScope scope(&database);
    app.UpdateMainCaption();
    EXPECT_EQ(form.windowTitle(), "Volarix v3 - \\Database\\Books.mdb");
    database.guest = true;
    app.UpdateMainCaption();
    EXPECT_EQ(form.windowTitle(), "Volarix v3 - \\Database\\Books.mdb [Read-Only Guest Mode]");
    database.captionWithoutFile = true;
    app.UpdateMainCaption();
    EXPECT_EQ(form.windowTitle(), "Volarix v3");

    // Nothing is shown until StatusBar is set. The & is kept as plain text.
    app.SetStatusText(false, "Ready & waiting");
    EXPECT_EQ(status.currentMessage(), "");  // no status bar set
    app.StatusBar = &status;
    app.SetStatusText(false, "Ready & waiting");
    EXPECT_EQ(status.currentMessage(), "Ready & waiting");
    // EndWait clears the status message and puts the default cursor back.
    app.BeginWait();
    app.EndWait();
    EXPECT_EQ(status.currentMessage(), "");
    EXPECT_EQ(Screen.Cursor(), crDefault);
    // Reset so that later tests see no main form.
    setApplicationMainForm(nullptr);
}

namespace {

// Starts at history index 3 and records each index it is sent to.
class FakeExplorer : public QWidget, public IExplorerHistoryView {
public:
    int HistoryCurrent() const override { return current; }
    void GoToHistory(int index) override { moves.push_back(index); }
    int current = 3;
    std::vector<int> moves;
};

}  // namespace

// MessageHook takes a release only when the focus is inside an explorer. Back moves to current
// minus 1 (2) and forward to current plus 1 (4). A modifier, another held button or the left
// button is passed on and causes no move.
TEST(TTomeApp, ExtraMouseButtonsMoveTheExplorerHistory)
{
    TTomeApp app;
    FakeExplorer explorer;
    // Owned by explorer through its parent, so no delete is needed.
    QWidget* inner = new QWidget(&explorer);
    QWidget other;
    auto release = [](Qt::MouseButton button, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers) {
        return QMouseEvent(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), button, held, modifiers);
    };

    // Without the focus in an explorer nothing happens.
    QMouseEvent back = release(Qt::BackButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_FALSE(app.MessageHook(&other, &back));

    explorer.show();
    inner->setFocusPolicy(Qt::StrongFocus);
    QApplication::setActiveWindow(&explorer);
    inner->setFocus();
    // Focus is a precondition of the rest of the test, so the test is skipped where the platform
    // will not give it.
    if (QApplication::focusWidget() != inner)
        GTEST_SKIP() << "the platform gives no focus";
    EXPECT_TRUE(app.MessageHook(inner, &back));
    QMouseEvent forward = release(Qt::ForwardButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_TRUE(app.MessageHook(inner, &forward));
    QMouseEvent shifted = release(Qt::BackButton, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_FALSE(app.MessageHook(inner, &shifted));
    QMouseEvent held = release(Qt::BackButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(app.MessageHook(inner, &held));
    QMouseEvent left = release(Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_FALSE(app.MessageHook(inner, &left));
    EXPECT_EQ(explorer.moves, std::vector<int>({2, 4}));
}
