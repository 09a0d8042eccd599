// TfrmBookCollector: the import of a Book Collector 8 XML export (source
// code 6).
//
// The run is the common one (TImportForm). What is Book Collector's own is
// the table of which value of a book element goes to which column of Book
// and BookCustom, the genres and the reading history written with them, and
// the rows hung on the book afterwards: covers, keywords, authors, credits,
// links, the sections with their own authors and credits, and the media row.
// How the export is read and the rules for single values are in
// BookCollectorExport.
#pragma once

#include "importer/ImportForm.h"

class QLabel;
class THtmlTextView;
class TRzButtonEdit;

class TfrmBookCollector : public TImportForm {
    Q_OBJECT
public:
    explicit TfrmBookCollector(QWidget* owner);

    TRzButtonEdit* txtXML;
    QLabel* lblXML;
    // Hidden: turns the plot and notes, HTML fragments, into plain text.
    THtmlTextView* RichView;

    void txtXMLButtonClick(QObject* Sender);

protected:
    QStringList TargetTables() const override;
    void ImportSource(TImportRun& run) override;
};
