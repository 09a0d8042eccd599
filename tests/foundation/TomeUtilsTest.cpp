/*
 * Tests the helpers in TomeUtils: file-name cleaning, word capitalisation driven by config
 * settings, month names, the expand and compact pair for stored paths, temporary file naming,
 * file-link detection, and the task message box path from flags to dialog and back to a result ID.
 * AppFixture supplies an application object with a config and a data folder in a temporary tree
 * for the helpers that read settings, and tests without it run with no application object. Most
 * message box tests answer through MessageBoxRecorder, while pressOnRealBox shows a real modal box
 * and presses a key on it from a timer.
 */
#include "foundation/TomeApp.h"
#include "foundation/TomeConfig.h"
#include "foundation/TomeUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/shell/ShellFolders.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenCursor.h"

#include "support/MessageBoxRecorder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// An application object with its settings, the data folder in a temporary tree.
class AppFixture : public ::testing::Test {
protected:
    // The config is created before DataFolderSetting is set. No registry redirection happens here,
    // so these tests read settings only from the config object.
    void SetUp() override
    {
        ASSERT_TRUE(tree.isValid());
        app.CreateConfig();
        app.DataFolderSetting = tree.path() + "/Data";
        QDir().mkpath(app.DataFolderSetting);
    }

    QTemporaryDir tree;
    TTomeApp app;
};

}  // namespace

TEST(MakeValidFileName, ReplacesTheNineCharacters)
{
    EXPECT_EQ(MakeValidFileName("a/b:c?"), "a_b_c_");
    EXPECT_EQ(MakeValidFileName("\\/:*?\"<>|ok"), "_________ok");
    EXPECT_EQ(MakeValidFileName("Plain name.txt"), "Plain name.txt");
}

// type goes to SetCapitalizeType, force is passed to CapitalizeWords, ignoreUpper and lowerOnly
// set the matching config options, and list holds the '|'-separated words that are left lower
// case.
struct CapitalizeCase {
    int type;
    bool force;
    bool ignoreUpper;
    bool lowerOnly;
    const char* list;
    const char* text;
    const char* expected;
};

class CapitalizeWordsTest : public AppFixture, public ::testing::WithParamInterface<CapitalizeCase> {};

TEST_P(CapitalizeWordsTest, Capitalizes)
{
    const CapitalizeCase& c = GetParam();
    // Each table row sets the three settings on the fixture's config before the call, so every row
    // starts from its own settings.
    app.Config->SetCapitalizeType(c.type);
    app.Config->CapitalizeIgnoreWordsUpperCase = c.ignoreUpper;
    app.Config->SetCapitalizeLowerCaseOnly(c.lowerOnly);
    EXPECT_EQ(CapitalizeWords(QString::fromUtf8(c.text), c.force, QString::fromUtf8(c.list)),
              QString::fromUtf8(c.expected));
}

// Type 2 capitalises every word except listed ones that do not follow a break. Type 1 capitalises
// only the first word unless force is true. A lower-case list entry matches words in any case,
// which is why "OF" becomes "of", while ignoreUpper leaves all-capital words such as "NASA" as
// they are.
INSTANTIATE_TEST_SUITE_P(
    Table, CapitalizeWordsTest,
    ::testing::Values(
        CapitalizeCase{2, false, false, false, "the|of", "the lord of the rings", "The Lord of the Rings"},
        CapitalizeCase{1, false, false, false, "the|of", "the lord of the rings", "The lord of the rings"},
        CapitalizeCase{1, true, false, false, "the|of", "the lord of the rings", "The Lord of the Rings"},
        // After ": " a word follows a break and is not looked up.
        CapitalizeCase{2, false, false, false, "the|of", "a tale: the end", "A Tale: The End"},
        CapitalizeCase{2, false, true, false, "the|of", "NASA report", "NASA Report"},
        CapitalizeCase{2, false, true, false, "the|of", "ALL IN CAPITALS", "ALL IN CAPITALS"},
        // An upper-case entry matches only the word as it is.
        CapitalizeCase{2, false, false, false, "IV|of", "Henry IV part two", "Henry IV Part Two"},
        CapitalizeCase{2, false, false, false, "IV|of", "henry iv part two", "Henry Iv Part Two"},
        // A listed word that begins the text follows a break and is capitalised.
        CapitalizeCase{2, false, false, false, "the|of", "THE END OF days", "The End of Days"},
        // Break characters end a word; the next one follows a break.
        CapitalizeCase{2, false, false, false, "the|of", "war-of the worlds", "War-Of the Worlds"},
        CapitalizeCase{2, false, false, false, "the|of", "'tis the season", "'Tis the Season"},
        CapitalizeCase{2, false, false, false, "the|of", "o'brien's tale", "O'brien's Tale"},
        // A colon alone does not end a word.
        CapitalizeCase{2, false, false, false, "the|of", "a:b of c", "A:b of C"},
        // Only the last word can be wholly lower case with its break characters.
        CapitalizeCase{2, false, false, true, "the|of", "the lord of rings", "the lord of Rings"},
        // Capitals ignored, but a listed word is still lowered.
        CapitalizeCase{2, false, true, false, "the|of", "Lord OF the Rings", "Lord of the Rings"},
        // Every word's letters after the first are lowered.
        CapitalizeCase{2, false, false, false, "the|of", "mcDONALD farm", "Mcdonald Farm"},
        CapitalizeCase{2, false, false, false, "the|of", "", ""}));

// An empty list argument makes CapitalizeWords use the config's DoNotCapitalize list.
TEST_F(AppFixture, CapitalizeWordsUsesTheSettingsListWhenNoneIsGiven)
{
    app.Config->SetCapitalizeType(2);
    app.Config->DoNotCapitalize = "and|with";
    EXPECT_EQ(CapitalizeWords("war and peace with cats", false, {}), "War and Peace with Cats");
}

// The text is trimmed and must be a number from 1 to 12, which gives that month's short name from
// the installed format settings; anything else gives "".
TEST_F(AppFixture, MonthNameOf)
{
    FormatSettings english;
    setFormatSettings(english);
    app.Config->SetCapitalizeType(1);
    EXPECT_EQ(MonthNameOf(" 3 "), "Mar");
    EXPECT_EQ(MonthNameOf("12"), "Dec");
    for (const char* bad : {"13", "0", "x", "", "-1"})
        EXPECT_EQ(MonthNameOf(bad), "") << bad;
}

// Backslashes become '/' and a leading separator is dropped before joining. Kind 5 joins to the
// data folder, an explicit base wins over the kind, and kind 3 joins to the image default folder
// set in the config.
TEST_F(AppFixture, ExpandBasePathJoinsStoredPathsToTheBaseFolder)
{
    const QString data = app.ResolveDataFolder(true, true);
    EXPECT_EQ(ExpandBasePath("Reports\\Loan\\ReceiptCheckIn.rpt", 5, {}, false),
              data + "Reports/Loan/ReceiptCheckIn.rpt");
    EXPECT_EQ(ExpandBasePath("\\Pictures\\a.jpg", 0, "/srv/data/", false), "/srv/data/Pictures/a.jpg");
    app.Config->SetDefaultFolderImage(tree.path() + "/Images/");
    EXPECT_EQ(ExpandBasePath("\\a.jpg", 3, {}, false), tree.path() + "/Images/a.jpg");
    // Absolute paths, UNC paths and links come back unchanged.
    for (const char* unchanged : {"C:\\x.rpt", "\\\\server\\share\\x.rpt", "/home/u/x.rpt", "http://x.org/a"})
        EXPECT_EQ(ExpandBasePath(unchanged, 5, {}, true), unchanged);
    EXPECT_EQ(ExpandBasePath("", 5, {}, true), "");
}

// The name carries the process ID so that it does not meet a file left by another run in the
// program folder.
TEST_F(AppFixture, ExpandBasePathFallsBackOnTheProgramFolderOnlyWhenTheFileIsThere)
{
    const QString data = app.ResolveDataFolder(true, true);
    const QString name = "fallback-probe-" + QString::number(QCoreApplication::applicationPid()) + ".txt";
    // With the file in neither folder, the data folder path comes back even with fallback on.
    EXPECT_EQ(ExpandBasePath(name, 5, {}, true), data + name);

    QFile inProgramFolder(ProgramFolder() + name);
    ASSERT_TRUE(inProgramFolder.open(QIODevice::WriteOnly));
    inProgramFolder.close();
    EXPECT_EQ(ExpandBasePath(name, 5, {}, true), ProgramFolder() + name);
    // With the fallback flag false, the program folder is never consulted.
    EXPECT_EQ(ExpandBasePath(name, 5, {}, false), data + name);
    // A file in the base folder wins.
    QFile inData(data + name);
    ASSERT_TRUE(inData.open(QIODevice::WriteOnly));
    inData.close();
    EXPECT_EQ(ExpandBasePath(name, 5, {}, true), data + name);
    // Only the program folder file needs removing; the data folder copy goes with the temporary
    // tree.
    QFile::remove(ProgramFolder() + name);
}

// The base is matched without regard to case or a trailing separator, and the stored form starts
// with a backslash and uses backslashes throughout. A path outside the base comes back unchanged.
TEST_F(AppFixture, CompactBasePathGivesTheStoredForm)
{
    EXPECT_EQ(CompactBasePath("C:\\Data\\Pictures\\a.jpg", 0, "C:\\DATA"), "\\Pictures\\a.jpg");
    EXPECT_EQ(CompactBasePath("/srv/Data/Pictures/a.jpg", 0, "/srv/data/"), "\\Pictures\\a.jpg");
    EXPECT_EQ(CompactBasePath("/srv/other/a.jpg", 0, "/srv/data"), "/srv/other/a.jpg");
    const QString data = app.ResolveDataFolder(true, true);
    const QString stored = CompactBasePath(data + "Reports/Loan/ReceiptCheckIn.rpt", 5, {});
    EXPECT_EQ(stored, "\\Reports\\Loan\\ReceiptCheckIn.rpt");
    // Expanding the compacted form with the same kind gives back the full path.
    EXPECT_EQ(ExpandBasePath(stored, 5, {}, false), data + "Reports/Loan/ReceiptCheckIn.rpt");
    // No base folder, nothing to compact against.
    EXPECT_EQ(CompactBasePath("/a/b.mp3", 1, {}), "/a/b.mp3");
}

// With no application object, the setting-based folders are empty, so "\\a.jpg" only loses its
// leading separator and gains '/'.
TEST(BasePaths, WithoutAnApplicationObjectTheSettingsBasesAreEmpty)
{
    ASSERT_EQ(TomeApplication, nullptr);
    EXPECT_EQ(ExpandBasePath("\\a.jpg", 3, {}, false), "/a.jpg");
    EXPECT_EQ(CompactBasePath("/x/a.jpg", 5, {}), "/x/a.jpg");
}

// With no folder given, the name starts with "LUM", gets a dot before the extension when it has
// none, and no file is created. The folder is private (mode 0700) and differs from the system
// temporary folder itself.
TEST(MakeTempFileName, GivesFreshNamesInAPrivateFolder)
{
    const QString name = MakeTempFileName(".htm");
    const QFileInfo info(name);
    EXPECT_TRUE(info.fileName().startsWith("LUM")) << name.toStdString();
    EXPECT_TRUE(name.endsWith(".htm"));
    EXPECT_FALSE(info.exists());

    // The folder is this process's own, closed to everyone else.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(info.absolutePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_NE(info.absolutePath(), QDir::tempPath());

    // 50 calls in a row must give 50 distinct names.
    QSet<QString> names;
    for (int i = 0; i < 50; ++i)
        names.insert(MakeTempFileName("css"));
    EXPECT_EQ(names.size(), 50);
    // The prefix is cut to three characters: "PICTURE" becomes "PIC".
    EXPECT_TRUE(MakeTempFileName("jpg", {}, "PICTURE").section('/', -1).startsWith("PIC"));
}

// Numbers after the prefix are hexadecimal and continue from call to call. If the first name is
// ABC1F.txt, ABC20 to ABC3F are created, and the next call must skip them and return ABC40.txt.
TEST(MakeTempFileName, SkipsNamesWhoseFileIsThereAndDeletesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Numbers run on from call to call: occupy the next 32 names.
    const QString first = MakeTempFileName("txt", dir.path(), "ABCDEF");
    ASSERT_TRUE(first.startsWith(dir.path() + "/ABC"));
    bool ok = false;
    // Parses the hexadecimal number between the three-character prefix and the dot.
    const unsigned number = first.section('/', -1).mid(3).section('.', 0, 0).toUInt(&ok, 16);
    ASSERT_TRUE(ok);
    for (unsigned n = number + 1; n <= number + 32; ++n) {
        QFile f(dir.filePath("ABC" + QString::number(n, 16).toUpper() + ".txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    const QString next = MakeTempFileName("txt", dir.path(), "ABC");
    EXPECT_EQ(next, dir.filePath("ABC" + QString::number(number + 33, 16).toUpper() + ".txt"));
    // Apart from the two returned names, only the 32 planted files exist, and each one still reads
    // "keep".
    QStringList files = QDir(dir.path()).entryList(QDir::Files);
    ASSERT_TRUE(files.removeOne(QFileInfo(first).fileName()));
    ASSERT_TRUE(files.removeOne(QFileInfo(next).fileName()));
    EXPECT_EQ(files.size(), 32);
    for (const QString& file : files) {
        QFile f(dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "keep");
    }
}

TEST(MakeTempFileName, InAGivenFolderTheFileIsCreatedAndLeftForTheCaller)
{
    // Another user may write in a given folder: the name is only ours while
    // our file holds it, so the file stays, empty and private.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString& extension : {QStringLiteral(".htm"), QStringLiteral("css")}) {
        // Each extension, with and without its dot, gets a file that is created at once.
        const QString name = MakeTempFileName(extension, dir.path());
        const QFileInfo info(name);
        EXPECT_TRUE(info.fileName().startsWith("LUM")) << name.toStdString();
        struct stat st {};
        // lstat checks the name itself, so a symbolic link there would fail the regular-file check
        // below.
        ASSERT_EQ(::lstat(QFile::encodeName(name).constData(), &st), 0) << name.toStdString();
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 0);
        EXPECT_EQ(st.st_uid, ::getuid());
    }
}

// With no folder given and a TempFolder set on the application object, the name lands there and
// the file is created as well.
TEST_F(AppFixture, InTheApplicationsTemporaryFolderTheFileIsLeftForTheCallerToo)
{
    app.TempFolder = tree.filePath("Temp");
    ASSERT_TRUE(QDir().mkpath(app.TempFolder));
    const QString name = MakeTempFileName("png");
    EXPECT_EQ(QFileInfo(name).absolutePath(), app.TempFolder);
    EXPECT_TRUE(QFileInfo(name).isFile()) << name.toStdString();
}

// File-scheme links in any case, drive paths, UNC paths and absolute POSIX paths count, quoted or
// not. Web addresses, relative names and empty text do not.
TEST(IsFileLink, Table)
{
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"file:///c:/a.htm", true},
        {"FILE:x", true},
        {"C:\\a.htm", true},
        {"\\\\server\\share", true},
        {"\"C:\\a b.htm\"", true},
        {"\"\\\\server\\share\"", true},
        {"/home/u/a.htm", true},
        {"\"/home/u/a b.htm\"", true},
        {"http://www.example.org/a", false},
        {"www.example.org", false},
        {"a.htm", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsFileLink(c.text), c.expected) << c.text;
}

// The text is split at its first blank line: the part before becomes the instruction, the rest
// becomes the content. Custom button IDs start at 100, so MB_DEFBUTTON2 gives 101.
TEST(PrepareTaskMessage, SplitsTheTextAndSetsIconButtonsAndDefault)
{
    TAdvTaskDialog dialog;
    PrepareTaskMessage(dialog, "Delete the book?\r\n\r\nIt cannot be undone.", "Books",
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(dialog.Title, "Books");
    EXPECT_EQ(dialog.Instruction, "Delete the book?");
    EXPECT_EQ(dialog.Content, "It cannot be undone.");
    EXPECT_EQ(dialog.Icon, tiQuestion);
    EXPECT_EQ(dialog.CustomButtons, QStringList({"&Yes", "&No"}));
    EXPECT_EQ(dialog.DefaultButton, 101);

    // An empty caption takes the application display name, and a message without a second part
    // gets " " as its content.
    PrepareTaskMessage(dialog, "One line", "", MB_OK);
    EXPECT_EQ(dialog.Title, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(dialog.Instruction, "One line");
    EXPECT_EQ(dialog.Content, " ");
    EXPECT_EQ(dialog.Icon, tiInformation);
    EXPECT_EQ(dialog.CustomButtons, QStringList({"&OK"}));
    EXPECT_EQ(dialog.DefaultButton, 100);
}

// Each row gives a flag combination and the icon, buttons and default button it should produce.
// With both default bits set, the second button wins.
TEST(PrepareTaskMessage, IconsAndButtonsFollowTheFlagBits)
{
    struct Case {
        unsigned flags;
        TTaskDialogIcon icon;
        QStringList buttons;
        int defaultButton;
    };
    const Case cases[] = {
        {MB_ICONWARNING, tiWarning, {"&OK"}, 100},
        {MB_ICONERROR, tiError, {"&OK"}, 100},
        {MB_ICONINFORMATION, tiInformation, {"&OK"}, 100},
        {0x50, tiError, {"&OK"}, 100},
        {MB_RETRYCANCEL, tiInformation, {"&Retry", "&Cancel"}, 100},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, tiInformation, {"&Yes", "&No", "&Cancel"}, 102},
        {MB_OKCANCEL | MB_DEFBUTTON2, tiInformation, {"&OK", "&Cancel"}, 101},
        {MB_OKCANCEL | MB_DEFBUTTON2 | MB_DEFBUTTON3, tiInformation, {"&OK", "&Cancel"}, 101},
        // Abort/Retry/Ignore has no bit the task dialog reads: OK only.
        {MB_ABORTRETRYIGNORE, tiInformation, {"&OK"}, 100},
    };
    for (const Case& c : cases) {
        TAdvTaskDialog dialog;
        PrepareTaskMessage(dialog, "x", "c", c.flags);
        EXPECT_EQ(dialog.Icon, c.icon) << c.flags;
        EXPECT_EQ(dialog.CustomButtons, c.buttons) << c.flags;
        EXPECT_EQ(dialog.DefaultButton, c.defaultButton) << c.flags;
    }
}

// Custom button IDs from 100 map back to the IDs of the flag's button set. Any other result, such
// as 2 here, gives No, Cancel or OK, and Abort/Retry/Ignore flags give IDOK.
TEST(TaskResultToId, Table)
{
    struct Case {
        unsigned flags;
        int button;
        int expected;
    };
    const Case cases[] = {
        {MB_RETRYCANCEL, 100, IDRETRY}, {MB_RETRYCANCEL, 101, IDCANCEL}, {MB_RETRYCANCEL, 2, IDCANCEL},
        {MB_YESNO, 100, IDYES},         {MB_YESNO, 101, IDNO},           {MB_YESNO, 2, IDNO},
        {MB_YESNOCANCEL, 100, IDYES},   {MB_YESNOCANCEL, 101, IDNO},     {MB_YESNOCANCEL, 102, IDCANCEL},
        {MB_YESNOCANCEL, 2, IDCANCEL},  {MB_OKCANCEL, 100, IDOK},        {MB_OKCANCEL, 101, IDCANCEL},
        {MB_OK, 100, IDOK},             {MB_OK, 2, IDOK},                {MB_ABORTRETRYIGNORE, 100, IDOK},
    };
    const TAdvTaskDialog dialog;
    for (const Case& c : cases)
        EXPECT_EQ(TaskResultToId(dialog, c.button, c.flags), c.expected) << c.flags << " " << c.button;
}

// A single "\r" in the text is widened to a blank line, and the flags reach the recorder split
// into buttons, icon and default answer; the queued answer is returned.
TEST(TaskMessageBox, ShowsThroughTheMessageBoxSeam)
{
    MessageBoxRecorder boxes;
    boxes.queueAnswer(IDNO);
    EXPECT_EQ(TaskMessageBox("Delete the book?\rIt cannot be undone.", "Books",
                             MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
              IDNO);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().caption, "Books");
    EXPECT_EQ(boxes.last().text, "Delete the book?\r\n\r\nIt cannot be undone.");
    EXPECT_EQ(boxes.last().buttons(), MB_YESNO);
    EXPECT_EQ(boxes.last().icon(), MB_ICONQUESTION);
    EXPECT_EQ(boxes.last().defaultAnswer(), IDNO);

    // Left to its default, the box answers with "&No".
    EXPECT_EQ(TaskMessageBox("Sure?", "Books", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
    boxes.queueAnswer(IDRETRY);
    EXPECT_EQ(TaskMessageBox("Failed", "Copy", MB_RETRYCANCEL | MB_ICONWARNING), IDRETRY);
    EXPECT_EQ(boxes.last().buttons(), MB_RETRYCANCEL);
    EXPECT_EQ(boxes.last().icon(), MB_ICONWARNING);
    EXPECT_EQ(boxes.last().text, "Failed");
}

namespace {

// Shows a real task message box and presses one key on it. Should the key
// leave the box open, the box is closed for the test to end and the outcome
// says so.
struct KeyOutcome {
    // The ID that TaskMessageBox returned.
    int result = 0;
    // Set to false when the timer finds the same box still open on a later tick.
    bool closedByKey = true;
};

// A 1 ms timer runs inside the box's modal loop. On the first tick with a modal widget it presses
// the key and remembers that widget; if the same widget is still active on a later tick, the key
// left it open, so the timer closes it with done(0). Because the QPointer clears itself when the
// box is deleted, a later box is never mistaken for it.
KeyOutcome pressOnRealBox(Qt::Key key, unsigned flags)
{
    KeyOutcome outcome;
    QPointer<QWidget> pressed;
    QTimer presser;
    presser.setInterval(1);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        if (box == pressed) {
            outcome.closedByKey = false;
            if (auto* dialog = qobject_cast<QDialog*>(box))
                dialog->done(0);
            return;
        }
        pressed = box;
        QTest::keyClick(box, key);
    });
    presser.start();
    // Blocks until the box closes; the timer stops when it goes out of scope on return.
    outcome.result = TaskMessageBox("Replace the picture?\rThe old one is lost.", "Pictures", flags);
    return outcome;
}

}  // namespace

// Escape on a real box, and a responder that answers Cancel even where the box has no Cancel
// button, must both give No, Cancel or OK (for an OK-only box), never Yes.
TEST(TaskMessageBox, ClosedWithoutAChoiceItAnswersNoOrCancelNeverYes)
{
    struct Case {
        unsigned flags;
        int expected;
    };
    const Case cases[] = {
        {MB_YESNO | MB_ICONQUESTION, IDNO},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL},
        {MB_OKCANCEL, IDCANCEL},
        {MB_RETRYCANCEL | MB_ICONWARNING, IDCANCEL},
        {MB_OK, IDOK},
    };
    for (const Case& c : cases) {
        // Escape on the real box.
        const KeyOutcome outcome = pressOnRealBox(Qt::Key_Escape, c.flags);
        EXPECT_TRUE(outcome.closedByKey) << c.flags;
        EXPECT_EQ(outcome.result, c.expected) << c.flags;
        // A responder that closes the box: Cancel, a button a Yes/No box does not have.
        MessageBoxRecorder boxes;
        // A fixed answer applies to every box shown while the recorder lives, unlike the one-off
        // queued answers.
        boxes.setFixedAnswer(IDCANCEL);
        EXPECT_EQ(TaskMessageBox("Sure?", "Books", c.flags), c.expected) << c.flags;
    }
    // Enter still takes the default button.
    EXPECT_EQ(pressOnRealBox(Qt::Key_Return, MB_YESNO | MB_ICONQUESTION).result, IDYES);
    EXPECT_EQ(pressOnRealBox(Qt::Key_Return, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2).result, IDNO);
}

// While the box is up, the screen cursor is crDefault; afterwards the earlier hourglass is back.
// The test resets the cursor so later tests start from the default.
TEST(TaskMessageBox, ShowsTheDefaultCursorAndPutsTheOldOneBack)
{
    MessageBoxRecorder boxes;
    Screen.SetCursor(crHourGlass);
    TCursor during = crHourGlass;
    setMessageBoxResponder([&](const MessageBoxRequest&) {
        during = Screen.Cursor();
        return IDOK;
    });
    TaskMessageBox("Done", "x", MB_OK);
    EXPECT_EQ(during, crDefault);
    EXPECT_EQ(Screen.Cursor(), crHourGlass);
    Screen.SetCursor(crDefault);
}

// With AutomationStart set, TaskMessageBox returns -1 and shows no box at all.
TEST_F(AppFixture, TaskMessageBoxShowsNothingForAnAutomationServer)
{
    MessageBoxRecorder boxes;
    app.AutomationStart = true;
    EXPECT_EQ(TaskMessageBox("x", "y", MB_OK), -1);
    EXPECT_EQ(boxes.count(), 0u);
}

// With nullptr the work area is the screen's available area, and the width and height helpers
// agree with it.
TEST(WorkArea, IsTheAvailableAreaOfTheScreen)
{
    const QRect area = GetWorkAreaRect(nullptr);
    EXPECT_FALSE(area.isEmpty());
    EXPECT_EQ(WorkAreaWidth(nullptr), area.width());
    EXPECT_EQ(WorkAreaHeight(nullptr), area.height());
}
