// TfrmHomeBase: the import of a HomeBase 2.3 tagged text export (source code 7).
//
// The run is the common one (TImportForm) with HomeBase's own book start: a
// "BOOK" line counts a book and adds its Book row, with the reference number
// written before the first Update, and its BookCustom twin; no LastModified
// is written. Every later tag line then works on that book by itself: a
// Book column is written in its own Edit and Update, a child row is added
// for it. What is HomeBase's own is the table of which tag goes where; the
// source format and the rules for single values are in HomeBaseExport.
#pragma once

#include "importer/ImportForm.h"

class TRzButtonEdit;

class TfrmHomeBase : public TImportForm {
    Q_OBJECT
public:
    explicit TfrmHomeBase(QWidget* owner);

    TRzButtonEdit* txtTextFile;
    QLabel* lblXML;

    void txtTextFileButtonClick(QObject* Sender);

protected:
    QStringList TargetTables() const override;
    void ImportSource(TImportRun& run) override;
};
