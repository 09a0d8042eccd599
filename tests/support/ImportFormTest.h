// The fixture the import form tests share: an import form on an open
// catalogue, as the main form shows it, and the checks every import form
// passes alike (Cancel before Start, a source that cannot be opened, a file
// of another kind, Help and browsing from the documents folder).
//
// A source's fixture derives from ImportFormTest<its form> and adds what is
// its own: how a source is made (WriteSource writes plain bytes), the form's
// check box in Start, or the main form's engine in place of the test's own
// (then it overrides SetUp, TearDown, Open and Close).
//
// A check that cannot go on without what it expects (a message box, a help
// request, a dialog) returns a failure the test asserts on, so that the test
// stops there: an ASSERT inside the check would leave only the check.
#pragma once

#include "foundation/OpDAO3x.h"
#include "importer/F_Main.h"
#include "platform/shell/ShellFolders.h"
#include "platform/ui/ButtonEdit.h"
#include "support/CatalogueFile.h"
#include "support/HelpRecorder.h"
#include "support/ImportTestSupport.h"
#include "support/MessageBoxRecorder.h"
#include "support/OpenDialogRecorder.h"

#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <vector>

template <class TForm>
class ImportFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        engine = CreateDefaultDAOEngine();
        Open();
    }
    void TearDown() override
    {
        form.reset();
        Close();
        engine.reset();
    }

    // Opens the catalogue with the test's engine and makes it the target.
    virtual void Open() { OpenTarget(*engine, catalogue.path()); }
    // Closes the target again.
    virtual void Close()
    {
        TargetDatabase = nullptr;
        database.reset();
    }
    void OpenTarget(DAODBEngine& with, const QString& path)
    {
        database = with.OpenDatabase(path, Variant(true), Variant(false), MissingParam);
        TargetDatabase = database.get();
    }

    // A fresh form, shown, with the source in its edit.
    void ShowForm(const QString& source)
    {
        form = std::make_unique<TForm>(nullptr);
        form->show();
        form->SourceEdit()->SetText(source);
    }
    // Runs Start on a fresh form with the source; the form stays for inspection.
    virtual void Start(const QString& source)
    {
        ShowForm(source);
        form->btnStart->click();
    }
    // Writes the bytes to the named file of the test's folder; its path.
    QString WriteSource(const QByteArray& bytes, const QString& name)
    {
        const QString path = dir.filePath(name);
        WriteFile(path, bytes);
        return path;
    }

    Rows Rows_(const QString& sql) { return Query(*database, sql); }
    int Count(const QString& table)
    {
        return Rows_(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).at(0).at(0).toInt();
    }

    // Whether the run on the source showed one message box; else a failure
    // that gives the boxes it showed.
    ::testing::AssertionResult OneBox(const QString& source) const
    {
        if (boxes.count() == 1)
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure()
                                             << boxes.count() << " message boxes, not one, for \""
                                             << source.toStdString() << '"';
        for (const MessageBoxRequest& box : boxes.calls())
            failure << "\n  " << box.caption.toStdString() << ": " << box.text.toStdString();
        return failure;
    }

    // The run ended well under the caption, and the form closed.
    [[nodiscard]] ::testing::AssertionResult ExpectSuccess(const QString& caption)
    {
        if (boxes.count() == 0)
            return ::testing::AssertionFailure() << "no message box, where \"" << caption.toStdString()
                                                 << "\" should tell of success";
        EXPECT_EQ(boxes.last().text, kSuccess);
        EXPECT_EQ(boxes.last().caption, caption);
        EXPECT_EQ(boxes.last().icon(), MB_ICONINFORMATION);
        EXPECT_FALSE(form->isVisible());
        return ::testing::AssertionSuccess();
    }

    // Cancel on a form that was never started closes it, shows nothing and
    // writes nothing.
    void ExpectCancelBeforeStartTouchesNothing()
    {
        form = std::make_unique<TForm>(nullptr);
        form->show();
        form->btnCancel->click();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(boxes.count(), 0u);
        EXPECT_EQ(Count("Book"), 0);
    }

    // A file that is not there (missingName in the test's folder), a folder
    // and an empty path: each the form's error under its caption, the form
    // stays open and no book is written.
    [[nodiscard]] ::testing::AssertionResult ExpectMissingSourcesFail(const QString& missingName,
                                                                      const QString& caption)
    {
        for (const QString& path : {dir.filePath(missingName), dir.path(), QString()}) {
            boxes.clear();
            Start(path);
            if (::testing::AssertionResult one = OneBox(path); !one)
                return one;
            EXPECT_TRUE(boxes.last().text.startsWith("An error occurred\r\rCannot open file \"" + path + "\"."))
                << boxes.last().text.toStdString();
            EXPECT_EQ(boxes.last().caption, caption);
            EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(Count("Book"), 0);
        }
        return ::testing::AssertionSuccess();
    }

    // A file the form refuses (path), given to it on a catalogue that may
    // hold an earlier import: the error message (the box's whole text) under
    // the form's own caption; the form stays open and every table the source
    // may write is as it was.
    [[nodiscard]] ::testing::AssertionResult ExpectRefused(const QString& path, const QString& error,
                                                           const QString& caption,
                                                           std::span<const char* const> tables)
    {
        Close();
        const std::vector<Rows> before = WholeCatalogue(catalogue.path(), tables);
        Open();
        boxes.clear();
        Start(path);
        if (::testing::AssertionResult one = OneBox(path); !one)
            return one;
        EXPECT_EQ(boxes.last().text, error);
        EXPECT_EQ(boxes.last().caption, caption);
        EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
        EXPECT_TRUE(form->isVisible());
        Close();
        EXPECT_EQ(WholeCatalogue(catalogue.path(), tables), before) << path.toStdString();
        Open();
        return ::testing::AssertionSuccess();
    }

    // Files of another kind (paths), each refused with the error that the
    // file is not a <kind> export (ExpectRefused).
    [[nodiscard]] ::testing::AssertionResult ExpectOtherKindsFail(const QStringList& paths, const QString& kind,
                                                                  const QString& caption,
                                                                  std::span<const char* const> tables)
    {
        for (const QString& path : paths) {
            ::testing::AssertionResult refused = ExpectRefused(path, NotAnExportError(path, kind), caption, tables);
            if (!refused)
                return refused;
        }
        return ::testing::AssertionSuccess();
    }

    // Help opens the help file once, at the context.
    [[nodiscard]] ::testing::AssertionResult ExpectHelpAt(int context)
    {
        HelpRecorder help;
        form->btnHelp->click();
        if (help.count() != 1)
            return ::testing::AssertionFailure() << help.count() << " help requests, not one";
        EXPECT_EQ(help.last().Context, context);
        return ::testing::AssertionSuccess();
    }

    // Browsing starts in the documents folder while the edit is empty, then
    // in the folder of its path; a cancelled dialog changes nothing. chosen
    // is the file the dialog answers first, below the test's folder.
    [[nodiscard]] ::testing::AssertionResult ExpectBrowseFromDocuments(const QString& chosen,
                                                                       const QString& defaultExt,
                                                                       const QString& filter, const QString& title)
    {
        const QString chosenPath = dir.filePath(chosen);
        TRzButtonEdit* edit = form->SourceEdit();
        setDocumentsFolder(dir.filePath("documents"));
        const auto forget = qScopeGuard([] { setDocumentsFolder(QString()); });
        OpenDialogRecorder dialogs;
        dialogs.queueAnswer(chosenPath);
        dialogs.queueAnswer(std::nullopt);
        edit->ButtonClick();
        if (dialogs.count() != 1)
            return ::testing::AssertionFailure() << dialogs.count() << " open dialogs, not one";
        EXPECT_EQ(dialogs.last().InitialDir, MyDocumentsFolder());
        EXPECT_EQ(dialogs.last().DefaultExt, defaultExt);
        EXPECT_EQ(dialogs.last().Filter, filter);
        EXPECT_EQ(dialogs.last().Title, title);
        EXPECT_EQ(dialogs.last().FileName, "");
        EXPECT_EQ(edit->Text(), chosenPath);
        edit->ButtonClick();
        EXPECT_EQ(dialogs.last().InitialDir, QFileInfo(chosenPath).path() + "/");
        EXPECT_EQ(edit->Text(), chosenPath);
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir dir;
    TempCatalogue catalogue;
    // The test's own engine; null where a fixture opens the catalogue with
    // the main form's.
    std::unique_ptr<DAOLocalEngine> engine;
    std::unique_ptr<DAODatabase> database;
    std::unique_ptr<TForm> form;
    MessageBoxRecorder boxes;
};
