// TfrmBookLibrary1_3: the import of a Book Library 1.x database (source code 3).
//
// The source is the program's own Access database file (".bkd"), opened with
// the main form's engine for exclusive use while the import runs and closed
// before the commit. Every row of its table Book is one catalogue book; most
// of its columns bear the catalogue's own names, so the import is mostly the
// table of which source column goes to which catalogue column. Categories
// become genres when chkUseGenre is checked, else categories and
// subcategories.
//
// The run is the common one (TImportForm).
#pragma once

#include "importer/ImportForm.h"

class TLumCheckBox;
class TRzButtonEdit;

class TfrmBookLibrary1_3 : public TImportForm {
    Q_OBJECT
public:
    explicit TfrmBookLibrary1_3(QWidget* owner);

    TRzButtonEdit* txtDB;
    QLabel* lblCSV;
    TLumCheckBox* chkUseGenre;

    void txtDBButtonClick(QObject* Sender);

protected:
    QStringList TargetTables() const override;
    void ImportSource(TImportRun& run) override;
};
