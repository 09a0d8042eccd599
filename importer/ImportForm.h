// The form every import form is: the numbered instructions, a rule, the
// source file's edit with its browse button, Start, Help and Cancel; and the
// import run behind Start, the same for every source:
//
//   begin a transaction; hourglass; open the target tables (TImportRun);
//   ImportSource reads the source and writes every record; commit; the
//   success message under the current caption; the form closes.
//   On any error: recordsets freed and cursor back first, then rollback and
//   "An error occurred" + the message (that of the error, also when the
//   rollback fails after it); the form stays open, and Start runs the whole
//   import again in a new transaction.
//
// A source's form passes its shape and supplies two things: the target tables
// it writes and ImportSource, the mapping of its records.
#pragma once

#include "platform/ui/Form.h"
#include "platform/ui/OpenDialog.h"

#include <QSize>
#include <QString>
#include <QStringList>

class QFrame;
class QLabel;
class QPushButton;
class TImportRun;
class TLumFormEnh;
class TRzButtonEdit;

// What differs between the import forms' layouts and settings.
struct TImportFormShape {
    QString Name;            // the form's name, "frmReaderware2"
    QString Caption;
    QString ProgressPrefix;  // "Readerware v2 ("
    int HelpContext = 0;
    QSize ClientSize;
    QStringList Steps;       // Label2, Label4 and, when there is a third, Label5
    int RuleTop = 0;         // Shape1
    QString SourceLabelName, SourceLabelText;
    int SourceLabelTop = 0;
    QString SourceEditName;
    int SourceEditTop = 0;
    int ButtonsTop = 0;
    int StartLeft = 0, CancelLeft = 0, HelpLeft = 0;
    QString DefaultExt, Filter, Title;  // the open dialog
};

class TImportForm : public TForm {
    Q_OBJECT
public:
    ~TImportForm() override;

    const TImportFormShape& Shape() const { return FShape; }
    // The source edit (txtCSV, txtDB, txtXML, txtTextFile on the forms).
    TRzButtonEdit* SourceEdit() const { return FSourceEdit; }

    // Start: runs the whole import.
    void btnStartClick(QObject* Sender);
    // Help: the help file at the form's context.
    void btnHelpClick(QObject* Sender);
    // Cancel: closes the form; nothing is written.
    void btnCancelClick(QObject* Sender);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;  // null on two-step forms
    QFrame* Shape1 = nullptr;
    QLabel* SourceLabel = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnCancel = nullptr;
    TLumFormEnh* LumFormEnh1 = nullptr;
    TOpenDialog dlgOpen;

protected:
    TImportForm(const TImportFormShape& shape, QWidget* owner);

    // The browse handler of the source edit: the dialog starts in the folder
    // of the edit's text, else in emptyFolder; its file name is cleared; a
    // confirmed choice becomes the edit's text.
    void BrowseForSource(const QString& emptyFolder);

    // The tables the source writes, in the order they are opened (Book first).
    virtual QStringList TargetTables() const = 0;
    // Reads the source named by the edit and writes every record through the
    // run; frees what it opened, on every way out.
    virtual void ImportSource(TImportRun& run) = 0;

private:
    TImportFormShape FShape;
    TRzButtonEdit* FSourceEdit = nullptr;
};
