// TfrmLibraryThing: the import of a LibraryThing export (source code 5).
//
// The run is the common one (TImportForm) with three departures: no
// BookCustom row; a record whose ISBN the catalogue already holds is skipped
// while chkExclude is checked (books added earlier in the same run count as
// held); and the caption counts only the books added. What is LibraryThing's
// own is the table of which field of a record goes to which column of Book,
// and the child rows: the authors, AuthorSort and the keywords. The source
// format and the rules for single fields are in LibraryThingExport.
#pragma once

#include "importer/ImportForm.h"

class TLumCheckBox;
class TRzButtonEdit;

class TfrmLibraryThing : public TImportForm {
    Q_OBJECT
public:
    explicit TfrmLibraryThing(QWidget* owner);

    TRzButtonEdit* txtCSV;
    QLabel* lblCSV;
    TLumCheckBox* chkExclude;

    void txtCSVButtonClick(QObject* Sender);

protected:
    QStringList TargetTables() const override;
    void ImportSource(TImportRun& run) override;
};
