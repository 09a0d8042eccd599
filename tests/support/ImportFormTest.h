// The fixture the import form tests share: an import form on an open
// catalogue, as the main form shows it, and the checks every import form
// passes alike (Cancel before Start, a source that cannot be opened, a file
// of another kind, Help and browsing from the documents folder).
//
// A source's fixture derives from ImportFormTest<its form> and adds what is
// its own: how a source is made (WriteSource writes plain bytes), the form's
// check box in Start, or the main form's engine in place of the test's own
// (then it overrides SetUp, TearDown, Open and Close).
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

    // The run ended well under the caption, and the form closed.
    void ExpectSuccess(const QString& caption)
    {
        ASSERT_GE(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().text, kSuccess);
        EXPECT_EQ(boxes.last().caption, caption);
        EXPECT_EQ(boxes.last().icon(), MB_ICONINFORMATION);
        EXPECT_FALSE(form->isVisible());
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
    void ExpectMissingSourcesFail(const QString& missingName, const QString& caption)
    {
        for (const QString& path : {dir.filePath(missingName), dir.path(), QString()}) {
            boxes.clear();
            Start(path);
            ASSERT_EQ(boxes.count(), 1u) << path.toStdString();
            EXPECT_TRUE(boxes.last().text.startsWith("An error occurred\r\rCannot open file \"" + path + "\"."))
                << boxes.last().text.toStdString();
            EXPECT_EQ(boxes.last().caption, caption);
            EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(Count("Book"), 0);
        }
    }

    // A file the form refuses (path), given to it on a catalogue that may
    // hold an earlier import: the error message (the box's whole text) under
    // the form's own caption; the form stays open and every table the source
    // may write is as it was.
    void ExpectRefused(const QString& path, const QString& error, const QString& caption,
                       std::span<const char* const> tables)
    {
        Close();
        const std::vector<Rows> before = WholeCatalogue(catalogue.path(), tables);
        Open();
        boxes.clear();
        Start(path);
        ASSERT_EQ(boxes.count(), 1u) << path.toStdString();
        EXPECT_EQ(boxes.last().text, error);
        EXPECT_EQ(boxes.last().caption, caption);
        EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
        EXPECT_TRUE(form->isVisible());
        Close();
        EXPECT_EQ(WholeCatalogue(catalogue.path(), tables), before) << path.toStdString();
        Open();
    }

    // Files of another kind (paths), each refused with the error that the
    // file is not a <kind> export (ExpectRefused).
    void ExpectOtherKindsFail(const QStringList& paths, const QString& kind, const QString& caption,
                              std::span<const char* const> tables)
    {
        for (const QString& path : paths)
            ExpectRefused(path, NotAnExportError(path, kind), caption, tables);
    }

    // Help opens the help file once, at the context.
    void ExpectHelpAt(int context)
    {
        HelpRecorder help;
        form->btnHelp->click();
        ASSERT_EQ(help.count(), 1u);
        EXPECT_EQ(help.last().Context, context);
    }

    // Browsing starts in the documents folder while the edit is empty, then
    // in the folder of its path; a cancelled dialog changes nothing. chosen
    // is the file the dialog answers first, below the test's folder.
    void ExpectBrowseFromDocuments(const QString& chosen, const QString& defaultExt, const QString& filter,
                                   const QString& title)
    {
        const QString chosenPath = dir.filePath(chosen);
        TRzButtonEdit* edit = form->SourceEdit();
        setDocumentsFolder(dir.filePath("documents"));
        OpenDialogRecorder dialogs;
        dialogs.queueAnswer(chosenPath);
        dialogs.queueAnswer(std::nullopt);
        edit->ButtonClick();
        ASSERT_EQ(dialogs.count(), 1u);
        EXPECT_EQ(dialogs.last().InitialDir, MyDocumentsFolder());
        EXPECT_EQ(dialogs.last().DefaultExt, defaultExt);
        EXPECT_EQ(dialogs.last().Filter, filter);
        EXPECT_EQ(dialogs.last().Title, title);
        EXPECT_EQ(dialogs.last().FileName, "");
        EXPECT_EQ(edit->Text(), chosenPath);
        edit->ButtonClick();
        EXPECT_EQ(dialogs.last().InitialDir, QFileInfo(chosenPath).path() + "/");
        EXPECT_EQ(edit->Text(), chosenPath);
        setDocumentsFolder(QString());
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
