// TfrmAllMyBooks: the import of an All My Books 2 database (source code 8).
//
// The run is the common one (TImportForm), with the source's own time in
// LastModified. What is All My Books' own is the table of which column of a
// Books row goes to which column of Book, and the child rows: authors with
// AuthorSort, editors, translators, subjects with PrimaryGenreID, the web
// link and the cover picture. The source database and the rules for single
// values are in AllMyBooksDatabase.
#pragma once

#include "importer/ImportForm.h"

class TRzButtonEdit;

class TfrmAllMyBooks : public TImportForm {
    Q_OBJECT
public:
    explicit TfrmAllMyBooks(QWidget* owner);

    TRzButtonEdit* txtDB;
    QLabel* lblCSV;

    // Browsing starts in the folder of the edit's path, else in the shared
    // application data's "AllMyBooks" folder when there is one, else in the
    // user's documents.
    void txtDBButtonClick(QObject* Sender);

protected:
    QStringList TargetTables() const override;
    void ImportSource(TImportRun& run) override;
};
