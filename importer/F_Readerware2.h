// TfrmReaderware2: the import of a Readerware 2 export (source code 2).
//
// The run is the common one (TImportForm). What is Readerware's own is the
// table of which field of a book line goes to which column of Book, and the
// child rows: the authors, AuthorSort, the cover picture and the keywords.
// The source format and the rules for single fields are in ReaderwareExport.
#pragma once

#include "importer/ImportForm.h"

class TRzButtonEdit;

class TfrmReaderware2 : public TImportForm {
    Q_OBJECT
public:
    explicit TfrmReaderware2(QWidget* owner);

    TRzButtonEdit* txtCSV;
    QLabel* lblCSV;

    void txtCSVButtonClick(QObject* Sender);

protected:
    QStringList TargetTables() const override;
    void ImportSource(TImportRun& run) override;
};
