// The main form: its source list, opening the target database (every way
// out leaves the file closed), the browse and help buttons, the data folder
// and its layout.
#include "support/SetupFailure.h"
#include "foundation/LumListBox.h"
#include "foundation/OpDAO3x.h"
#include "foundation/TomeApp.h"
#include "importer/F_Main.h"
#include "platform/registry/RegistryStore.h"
#include "platform/shell/ShellFolders.h"
#include "platform/ui/ButtonEdit.h"
#include "support/CatalogueFile.h"
#include "support/FilePermissions.h"
#include "support/HelpRecorder.h"
#include "support/ImportTestSupport.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModalRecorder.h"
#include "support/OpenDialogRecorder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// The box of a catalogue the engine would not open: the failed call, the
// engine's reason under it, and the advice.
QString NotOpened(const QString& reason)
{
    // Tests compare whole box texts for equality, so the CR LF pairs matter: one pair puts the
    // reason on its own line, and two pairs leave a blank line before the advice.
    return "DAODBEngine.OpenDatabase failed\r\n" + reason + "\r\n\r\nMake sure Volarix is not running!";
}

// The engine's reason for a catalogue it may read but not write. Both the form test and the driver
// test pass it to NotOpened, so it appears under the failed call like any other reason.
QString WriteProtected(const QString& path)
{
    return "The database engine cannot open the file '" + path + "' for writing: it is write-protected.";
}

// Whether another program could open the file for its exclusive use now.
bool openableExclusively(const QString& path)
{
    try {
        // A separate engine from the form's, so the probe shares no open handles with the form.
        // The database and the engine are dropped on return, so a successful probe does not go on
        // holding the file.
        auto engine = CreateDefaultDAOEngine();
        // The same arguments the other-program test uses to take the catalogue for itself, so
        // success means nobody else holds it exclusively.
        auto db = engine->OpenDatabase(path, Variant(true), Variant(false), MissingParam);
        return db != nullptr;
    } catch (const EDAOError&) {
        // Any engine error counts as not openable, a missing file included. Callers only probe
        // catalogues they know exist, so false there means the file is held.
        return false;
    }
}

// Each test gets its own temporary settings folder, with the registry file and both documents
// folders pointed into it, and a fresh form. The recorders collect every message box and modal
// dialog the form raises, so tests can count and inspect them.
class MainForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If the temporary folder could not be made, every path built from it below would be
        // meaningless, so the test stops here.
        ASSERT_TRUE(settings.isValid());
        // The redirections come before the form is made, so the form only ever sees these test
        // places and never the running user's settings or folders.
        RegistryStore::setCurrentUserFile(settings.filePath(QStringLiteral("registry.ini")));
        setDocumentsFolder(settings.filePath(QStringLiteral("documents")));
        setCommonDocumentsFolder(settings.filePath(QStringLiteral("common")));
        form = std::make_unique<TfrmMain>();
    }

    void TearDown() override
    {
        // The form goes first, while the redirections still hold. The first test shows that
        // destroying it clears both globals, so the next test starts with none.
        form.reset();
        setDocumentsFolder(QString());
        setCommonDocumentsFolder(QString());
        RegistryStore::setCurrentUserFile(QString());
    }

    // Focus checks need the form shown and active. Focus is parked on Close so that a test can see
    // it move to the path box.
    void showAndFocus()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        form->activateWindow();
        form->btnClose->setFocus();
    }

    // Selects the entry with the given text.
    void select(const QString& text)
    {
        // Every row is checked and a later match overrides an earlier one. The Require after the
        // loop fails setup when no row has the text, so a misspelt entry cannot silently test
        // whatever row was already selected.
        for (int i = 0; i < form->lstApp->Count(); ++i)
            if (form->lstApp->ItemText(i) == text)
                form->lstApp->SetItemIndex(i);
        Require(form->lstApp->ItemText(form->lstApp->ItemIndex()) == text, "no entry " + text.toStdString());
    }

    // Declared first, so it is destroyed last, after the recorders and the form. The registry file
    // and folders therefore exist for as long as anything could use them.
    QTemporaryDir settings;
    MessageBoxRecorder boxes;
    ModalRecorder modal;
    // The fixture owns the form. The first test shows it also becomes the global frmMain while it
    // lives.
    std::unique_ptr<TfrmMain> form;
};

}  // namespace

TEST_F(MainForm, CreatesTheApplicationObjectAndListsTheSixSourcesSorted)
{
    EXPECT_EQ(frmMain, form.get());
    ASSERT_TRUE(form->App);
    EXPECT_EQ(TomeApplication, form->App.get());
    EXPECT_TRUE(form->App->Config);
    // No engine exists until an import is started. The import tests check that it is gone again
    // afterwards.
    EXPECT_FALSE(form->DBEngine);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Volarix Importer v8.11"));

    // The item objects are source ids and are not in list order, so the expected order shows the
    // rows are sorted by their text.
    const std::pair<QString, int> expected[] = {
        {"All My Books v2", 8}, {"Book Collector v8", 6}, {"Book Library v1", 3},
        {"HomeBase v2.3", 7},   {"LibraryThing.com", 5},  {"Readerware v2", 2},
    };
    ASSERT_EQ(form->lstApp->Count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(form->lstApp->ItemText(i), expected[i].first);
        EXPECT_EQ(form->lstApp->ItemObject(i).toInt(), expected[i].second) << expected[i].first.toStdString();
    }
    // The first row starts selected, which is what lets Import work without any click.
    EXPECT_EQ(form->lstApp->ItemIndex(), 0);

    // Destroying the form clears both globals, the application object as well as frmMain.
    form.reset();
    EXPECT_EQ(TomeApplication, nullptr);
    EXPECT_EQ(frmMain, nullptr);
}

TEST_F(MainForm, WithNoEntryClickedImportOpensAllMyBooks)
{
    TempCatalogue catalogue;
    form->txtDB->SetText(catalogue.path());
    form->btnImport->click();
    ASSERT_EQ(modal.count(), 1u);
    // The caption of the first sorted source's import form drops the version from its list text.
    EXPECT_EQ(modal.last().caption, QStringLiteral("All My Books"));
    EXPECT_EQ(boxes.count(), 0u);
}

// For every source, the queued action runs while that source's import form is open. It checks that
// the global target database and the engine exist and that the file is held. After the form
// closes, both are cleared and the file can be opened exclusively again.
TEST_F(MainForm, EachSourceShowsItsImportFormWhileTheDatabaseIsHeldAndThenReleasesIt)
{
    TempCatalogue catalogue;
    // Blanks around the path are trimmed.
    form->txtDB->SetText(QStringLiteral("  ") + catalogue.path() + QStringLiteral(" \t"));
    // Two of the captions drop the version from the list text; the others repeat it unchanged.
    const std::pair<QString, QString> sources[] = {
        {"All My Books v2", "All My Books"},        {"Book Collector v8", "Book Collector"},
        {"Book Library v1", "Book Library v1"},     {"HomeBase v2.3", "HomeBase v2.3"},
        {"LibraryThing.com", "LibraryThing.com"}, {"Readerware v2", "Readerware v2"},
    };
    for (const auto& [entry, caption] : sources) {
        SCOPED_TRACE(entry.toStdString());
        select(entry);
        bool sawDatabase = false;
        // An action is used by the next modal dialog only, so one is queued on each pass.
        modal.queueAction([&](QDialog&) {
            sawDatabase = TargetDatabase != nullptr && form->DBEngine != nullptr;
            EXPECT_FALSE(openableExclusively(catalogue.path()));
        });
        // The recorder's count grows over the whole loop, so each pass compares against its own
        // starting count.
        const std::size_t before = modal.count();
        form->btnImport->click();
        ASSERT_EQ(modal.count(), before + 1);
        EXPECT_EQ(modal.last().caption, caption);
        EXPECT_TRUE(sawDatabase);
        EXPECT_EQ(TargetDatabase, nullptr);
        EXPECT_FALSE(form->DBEngine);
        EXPECT_TRUE(openableExclusively(catalogue.path()));
    }
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(MainForm, BadTargetsGiveTheirMessageAndLeaveNothingOpen)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder.mdb"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString textFile = dir.filePath(QStringLiteral("notes.mdb"));
    WriteFile(textFile, "This is not a database.\n");
    const QString emptyFile = dir.filePath(QStringLiteral("empty.mdb"));
    WriteFile(emptyFile, "");
    // An export picked in place of the catalogue.
    const QString exportFile = dir.filePath(QStringLiteral("books.csv"));
    WriteFile(exportFile, "Title,Author,ISBN\r\nSolaris,\"Lem, Stanislaw\",\r\n");
    const QString missing = dir.filePath(QStringLiteral("missing.mdb"));
    // Builds the engine's reason for a file that is not a database, wrapped in the failed-call
    // box.
    const auto unrecognized = [](const QString& path, const QString& why) {
        return NotOpened("Unrecognized database format '" + path + "': " + why);
    };
    const QString neither = QStringLiteral("the file is neither a catalogue database nor an Access database.");

    // The cases with focusToPath set are refused before the engine is tried. They carry the
    // path-box caption and move focus back into the path box. The engine refusals carry another
    // caption, and their focus is not checked.
    struct Case {
        const char* name;
        QString path;
        QString text, caption;
        bool focusToPath;
    };
    const QString specify = QStringLiteral("Please specify the Volarix database you want to add data to!");
    // The blanks case gives the same message as the empty case because the path is trimmed first.
    // The missing-file-with-blanks case names the trimmed path. A folder counts as missing even
    // though it exists on disk.
    const Case cases[] = {
        {"empty", QString(), specify, "Volarix database", true},
        {"blanks", QStringLiteral("   \t "), specify, "Volarix database", true},
        {"missing file", missing, "Unable to locate \"" + missing + "\"!", "Volarix database", true},
        {"missing file with blanks", "  " + missing + "  ", "Unable to locate \"" + missing + "\"!",
         "Volarix database", true},
        {"folder", folder, "Unable to locate \"" + folder + "\"!", "Volarix database", true},
        {"not a database", textFile, unrecognized(textFile, neither), "Open Database", false},
        {"empty file", emptyFile, unrecognized(emptyFile, "the file is empty."), "Open Database", false},
        {"an export", exportFile, unrecognized(exportFile, neither), "Open Database", false},
    };
    showAndFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Focus is reset on every pass, so the focus check only credits a move caused by this
        // click.
        form->btnClose->setFocus();
        // Cleared on every pass, so exactly one box must come from this case's click.
        boxes.clear();
        form->txtDB->SetText(c.path);
        form->btnImport->click();
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().text, c.text);
        EXPECT_EQ(boxes.last().caption, c.caption);
        EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
        EXPECT_EQ(boxes.last().buttons(), MB_OK);
        if (c.focusToPath) {
            EXPECT_EQ(QApplication::focusWidget(), form->txtDB);
        }
        // No import form may open for a refused target, and nothing may be left held.
        EXPECT_EQ(modal.count(), 0u);
        EXPECT_EQ(TargetDatabase, nullptr);
        EXPECT_FALSE(form->DBEngine);
    }
}

TEST_F(MainForm, ADatabaseHeldByAnotherProgramIsNotOpenedAndStaysItsOwn)
{
    TempCatalogue catalogue;
    auto otherEngine = CreateDefaultDAOEngine();
    // Held exclusively by a second engine, standing in for the other program named in the box.
    auto held = otherEngine->OpenDatabase(catalogue.path(), Variant(true), Variant(false), MissingParam);

    form->txtDB->SetText(catalogue.path());
    form->btnImport->click();
    ASSERT_EQ(boxes.count(), 1u);
    // This reason differs from the write-protected one, so the box tells the user the file is held
    // rather than read-only.
    EXPECT_EQ(boxes.last().text, NotOpened("Could not use '" + catalogue.path()
                                           + "'; file already in use: this program has it open exclusively."));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("Open Database"));
    EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
    EXPECT_EQ(modal.count(), 0u);
    EXPECT_FALSE(form->DBEngine);
    EXPECT_EQ(TargetDatabase, nullptr);

    // The database is released before its engine, which mirrors how it was opened.
    held.reset();
    otherEngine.reset();
    EXPECT_TRUE(openableExclusively(catalogue.path()));
    // Once the other program lets go, the import goes ahead.
    form->btnImport->click();
    EXPECT_EQ(modal.count(), 1u);
}

// A catalogue file this user may not write: root, who could, is made to
// obey its permissions for the test as any other user does. The engine says
// why under the failed call; nothing is opened.
TEST_F(MainForm, AWriteProtectedCatalogueIsNamedAsTheReason)
{
    TempCatalogue catalogue;
    const QByteArray file = QFile::encodeName(catalogue.path());
    // The file is made read-only for everyone. The checks here fail the test outright instead of
    // running on with a writable file.
    ASSERT_EQ(chmod(file.constData(), 0444), 0);
    {
        TFilePermissionsApply permissions;
        // A read-write open that still succeeds means permissions are not enforced for this user.
        // The mode is put back before skipping, so the temporary folder is left as writable as it
        // started.
        if (QFile(catalogue.path()).open(QIODevice::ReadWrite)) {
            chmod(file.constData(), 0600);
            GTEST_SKIP() << "this user writes a read-only file and cannot give that up";
        }
        // The import is started inside the scope, while permissions are being obeyed.
        form->txtDB->SetText(catalogue.path());
        form->btnImport->click();
    }
    // Restored before any assertion, because a failing ASSERT returns at once and would otherwise
    // leave the file read-only.
    ASSERT_EQ(chmod(file.constData(), 0600), 0);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, NotOpened(WriteProtected(catalogue.path())));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("Open Database"));
    EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
    EXPECT_EQ(modal.count(), 0u);
    EXPECT_FALSE(form->DBEngine);
    // After the restore the catalogue can be opened again, which shows the refused import did not
    // keep it open.
    EXPECT_TRUE(openableExclusively(catalogue.path()));
}

// The driver prints the same box: an empty file, an export picked as the
// catalogue, a write-protected catalogue (the driver obeying its permissions
// as a user other than root does).
TEST(MainFormDriver, ACatalogueThatCannotBeOpenedShowsTheEnginesReason)
{
    // The driver runs as a separate program, and its boxes come back in the result rather than
    // through the recorders.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString emptyFile = dir.filePath("empty.mdb");
    WriteFile(emptyFile, "");
    const QString exportFile = dir.filePath("books.csv");
    WriteFile(exportFile, "Title,Author,ISBN\r\nSolaris,\"Lem, Stanislaw\",\r\n");
    const QString readOnly = dir.filePath("catalogue.mdb");
    MakeCatalogueFile(readOnly);
    ASSERT_EQ(chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    // The catalogue's bytes are kept so the end of the test can show the driver changed nothing in
    // a file it could not open.
    const QByteArray catalogueBytes = ReadFile(readOnly);

    std::vector<std::pair<QString, QString>> cases = {
        {emptyFile, "Unrecognized database format '" + emptyFile + "': the file is empty."},
        {exportFile, "Unrecognized database format '" + exportFile
                         + "': the file is neither a catalogue database nor an Access database."},
    };
    // The write-protected case is only added when a child process can be made to obey permissions.
    // Otherwise a privileged user might open the file for writing and the expected box would not
    // appear.
    const bool obeyed = FilePermissionsCanBeObeyedAfterExec();
    if (obeyed)
        cases.emplace_back(readOnly, WriteProtected(readOnly));
    for (const auto& [catalogue, reason] : cases) {
        SCOPED_TRACE(catalogue.toStdString());
        // The export file is also passed as the import input, so only the catalogue differs
        // between cases.
        const DriverResult run = RunDriver({"--catalogue", catalogue, "--source", "readerware", exportFile},
                                           ObeyFilePermissionsAfterExec);
        // Each failure ends the driver with exit code 1 after exactly one box, given as caption, a
        // bar, and the box text passed through Shown.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.boxes, QStringList{"Open Database | " + Shown(NotOpened(reason))});
    }
    // This check runs even when the write-protected case was left out, since the catalogue was
    // never touched in that case either.
    EXPECT_EQ(ReadFile(readOnly), catalogueBytes);
    // The skip comes last, so the cases that did run still count before the test is marked
    // skipped.
    if (!obeyed)
        GTEST_SKIP() << "the driver cannot be made to obey file permissions: the write-protected case did not run";
}

TEST_F(MainForm, AnEngineErrorWhileTheImportFormRunsIsReportedAndTheFileReleased)
{
    TempCatalogue catalogue;
    form->txtDB->SetText(catalogue.path());
    // The error is thrown while the import form is open, so it reaches the form after the database
    // has been opened.
    modal.queueAction([](QDialog&) { throw EDAOError(QStringLiteral("DAODatabase.OpenRecordset"), 3011); });
    form->btnImport->click();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Unable to open database. Make sure the database is not open in "
                                                "Volarix!\r\rDAODatabase.OpenRecordset failed"));
    // An error during the import gets a different caption and wording from an open failure.
    EXPECT_EQ(boxes.last().caption, QStringLiteral("Open Volarix Database"));
    EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
    EXPECT_EQ(TargetDatabase, nullptr);
    EXPECT_FALSE(form->DBEngine);
    EXPECT_TRUE(openableExclusively(catalogue.path()));
}

TEST_F(MainForm, OtherErrorsGoOnToTheApplicationButTheFileIsReleasedFirst)
{
    TempCatalogue catalogue;
    form->txtDB->SetText(catalogue.path());
    modal.queueAction([](QDialog&) { throw std::runtime_error("something else"); });
    // The handler is called directly rather than through click(), so the exception reaches
    // EXPECT_THROW. No box is shown for it, yet the database is still released on the way out.
    EXPECT_THROW(form->btnImportClick(form->btnImport), std::runtime_error);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(TargetDatabase, nullptr);
    EXPECT_FALSE(form->DBEngine);
    EXPECT_TRUE(openableExclusively(catalogue.path()));
}

TEST_F(MainForm, AnEntryWithoutAnImportFormOpensAndClosesTheDatabaseOnly)
{
    TempCatalogue catalogue;
    // Id 4 belongs to none of the six listed sources, so no import form matches it. The database
    // is still opened and then released, and nothing is shown.
    const int index = form->lstApp->AddItem(QStringLiteral("Unknown source"), 4);
    form->lstApp->SetItemIndex(index);
    form->txtDB->SetText(catalogue.path());
    form->btnImport->click();
    EXPECT_EQ(modal.count(), 0u);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_FALSE(form->DBEngine);
    EXPECT_TRUE(openableExclusively(catalogue.path()));
}

TEST_F(MainForm, ADoubleClickOnASourceDoesWhatImportDoes)
{
    TempCatalogue catalogue;
    showAndFocus();
    // Same checks: an empty path is refused.
    form->lstAppDblClick(form->lstApp);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("Volarix database"));
    EXPECT_EQ(QApplication::focusWidget(), form->txtDB);

    // A real double click on "HomeBase v2.3" imports from HomeBase.
    form->txtDB->SetText(catalogue.path());
    int row = -1;
    for (int i = 0; i < form->lstApp->Count(); ++i)
        if (form->lstApp->ItemText(i) == QLatin1String("HomeBase v2.3"))
            row = i;
    ASSERT_GE(row, 0);
    // The centre of the row's rectangle is used. The single click selects the row first, so the
    // double click acts on that row.
    const QPoint point = form->lstApp->GetRowRect(row).center();
    QTest::mouseClick(form->lstApp->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(form->lstApp->viewport(), Qt::LeftButton, {}, point);
    ASSERT_EQ(modal.count(), 1u);
    EXPECT_EQ(modal.last().caption, QStringLiteral("HomeBase v2.3"));
    // The file is released again after the double-click import, as after a button import.
    EXPECT_TRUE(openableExclusively(catalogue.path()));
}

TEST_F(MainForm, HelpOpensContext100OfTheHelpFileNamedAfterTheProgram)
{
    HelpRecorder help;
    form->show();
    form->btnHelp->click();
    ASSERT_EQ(help.count(), 1u);
    EXPECT_EQ(help.last().Context, 100);
    // The help file is the program's full path with its last suffix replaced by .chm. For example,
    // /opt/imp/importer.bin gives /opt/imp/importer.chm.
    const QString program = QCoreApplication::applicationFilePath();
    EXPECT_EQ(help.last().HelpFile, QCoreApplication::applicationDirPath() + "/" + QFileInfo(program).completeBaseName() + ".chm");
}

TEST_F(MainForm, CloseClosesTheForm)
{
    form->show();
    ASSERT_TRUE(form->isVisible());
    form->btnClose->click();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainForm, BrowseStartsInTheDataFoldersDatabaseFolderOnceAndFillsThePath)
{
    OpenDialogRecorder dialogs;
    // Answers are used in order: the first dialog picks a file and the second is cancelled.
    dialogs.queueAnswer(QStringLiteral("/data/books.mdb"));
    dialogs.queueAnswer(std::nullopt);
    // A real click on the edit's button, to show the button is wired to the browse handler.
    QTest::mouseClick(form->txtDB->Button(), Qt::LeftButton);
    ASSERT_EQ(dialogs.count(), 1u);
    // No separator is added before the folder name, because GetDataFolder's result already ends in
    // one.
    EXPECT_EQ(dialogs.last().InitialDir, form->GetDataFolder() + "Database");
    EXPECT_EQ(dialogs.last().DefaultExt, QStringLiteral("mdb"));
    EXPECT_EQ(dialogs.last().Filter, QStringLiteral("Volarix Databases|*.mdb"));
    EXPECT_EQ(dialogs.last().Title, QStringLiteral("Volarix Database"));
    EXPECT_EQ(form->txtDB->Text(), QStringLiteral("/data/books.mdb"));

    // The start folder is set only once, even when the data folder changes; a cancel keeps the path.
    const QString firstFolder = dialogs.last().InitialDir;
    // Making this folder changes what GetDataFolder returns (see the next test), which is how the
    // test shows the start folder is not recomputed.
    ASSERT_TRUE(QDir().mkpath(settings.filePath(QStringLiteral("common/Volarix/Reports"))));
    // A cancelled dialog leaves the chosen path as it was.
    form->txtDBButtonClick(form->txtDB);
    ASSERT_EQ(dialogs.count(), 2u);
    EXPECT_EQ(dialogs.last().InitialDir, firstFolder);
    EXPECT_EQ(form->txtDB->Text(), QStringLiteral("/data/books.mdb"));
}

TEST_F(MainForm, DataFolderIsTheFirstCandidateHoldingReports)
{
    // Every candidate below ends in a separator, as GetDataFolder's results do.
    const QString root = settings.path() + u'/';
    const QString documentsVolarix = root + QStringLiteral("documents/Volarix/");
    const QString commonVolarix = root + QStringLiteral("common/Volarix/");
    const QString stored = root + QStringLiteral("stored/");
    const QString key = QStringLiteral("Software\\Lum\\Volarix\\Config");

    // Nothing found: the documents folder's Volarix folder, which need not exist.
    EXPECT_EQ(form->GetDataFolder(), documentsVolarix);

    ASSERT_TRUE(QDir().mkpath(commonVolarix + "Reports"));
    EXPECT_EQ(form->GetDataFolder(), commonVolarix);

    // The stored setting comes before the shared documents, taken as stored.
    ASSERT_TRUE(QDir().mkpath(stored + "Reports"));
    // Once its folder holds Reports, the stored setting is preferred over the shared documents
    // folder.
    RegistryStore::currentUser().writeString(key, QStringLiteral("DataFolder"), stored);
    EXPECT_EQ(form->GetDataFolder(), stored);

    // Without its trailing separator the setting looks for "storedReports" and does not count.
    RegistryStore::currentUser().writeString(key, QStringLiteral("DataFolder"), root + "stored");
    EXPECT_EQ(form->GetDataFolder(), commonVolarix);

    // A setting of another kind counts as none; so does a folder without Reports.
    RegistryStore::currentUser().writeInteger(key, QStringLiteral("DataFolder"), 5);
    EXPECT_EQ(form->GetDataFolder(), commonVolarix);
    // The settings root exists but holds no Reports folder, so it does not qualify.
    RegistryStore::currentUser().writeString(key, QStringLiteral("DataFolder"), root);
    EXPECT_EQ(form->GetDataFolder(), commonVolarix);

    // The documents folder is taken without a test.
    ASSERT_TRUE(QDir(commonVolarix + "Reports").removeRecursively());
    // The fallback is returned even though the folder was never created.
    EXPECT_EQ(form->GetDataFolder(), documentsVolarix);
}

TEST_F(MainForm, LayoutPutsEveryControlWhereItBelongsAndClipsNothing)
{
    form->show();
    // The size is fixed, and every position below is checked against it.
    EXPECT_EQ(form->size(), QSize(420, 395));
    struct Placed {
        QWidget* widget;
        QRect rect;  // width/height 0: the label sizes itself
    };
    const Placed placed[] = {
        {form->Label1, {8, 8, 0, 0}},           {form->Label2, {8, 36, 0, 0}},
        {form->Label3, {22, 55, 0, 0}},         {form->Label4, {8, 74, 0, 0}},
        {form->Label5, {8, 93, 0, 0}},          {form->Shape1, {8, 120, 401, 1}},
        {form->lblVolarixDb, {8, 132, 0, 0}},   {form->txtDB, {8, 148, 402, 21}},
        {form->Label7, {8, 175, 0, 0}},         {form->lstApp, {8, 191, 402, 164}},
        {form->btnImport, {173, 361, 75, 25}},  {form->btnClose, {254, 361, 75, 25}},
        {form->btnHelp, {335, 361, 75, 25}},
    };
    const QRect client = form->rect();
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.widget->metaObject()->className());
        EXPECT_EQ(p.widget->pos(), p.rect.topLeft());
        // Labels size themselves, so only their position is checked here; their width is checked
        // against the size hint below.
        if (p.rect.width() > 0) {
            EXPECT_EQ(p.widget->size(), p.rect.size());
        }
        // A control reaching past the form's rectangle would be clipped. The printed width helps
        // find which one.
        EXPECT_TRUE(client.contains(p.widget->geometry())) << p.widget->geometry().width();
        if (auto* label = qobject_cast<QLabel*>(p.widget)) {
            // A label narrower than its size hint would cut off its text.
            EXPECT_GE(label->width(), label->sizeHint().width());
        }
    }
    EXPECT_TRUE(form->Label1->font().bold());
    EXPECT_TRUE(form->Label1->font().underline());
    // The browse button is a narrow fixed-width part of the path edit.
    EXPECT_EQ(form->txtDB->Button()->width(), 15);

    // Tab order: path, list, Import, Close, Help, and round again.
    QApplication::setActiveWindow(form.get());
    form->txtDB->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form->txtDB);
    for (QWidget* next : std::initializer_list<QWidget*>{form->lstApp, form->btnImport, form->btnClose,
                                                         form->btnHelp, form->txtDB}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
    }

    // Grabbing the shown form and saving it must succeed. The image goes into the temporary
    // settings folder.
    EXPECT_TRUE(form->grab().save(settings.filePath(QStringLiteral("main_form.png"))));
}
