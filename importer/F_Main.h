// The main form: the user names the target catalogue database and the
// program to import from, and Import opens the database exclusively and
// shows that source's import form. The form also holds the helpers every
// import form shares (lookup rows, sort keys, long binary columns, XML path
// values, stored date texts); they work on TargetDatabase or on a recordset
// the caller hands in, and keep no state between calls.
//
// TargetDatabase refers to the open target database only while an import
// form is showing; the engine that opened it (DBEngine) lives for the same
// press of Import. Both are freed on every way out of btnImportClick.
#pragma once

#include "platform/ui/Form.h"

#include <QString>

#include <memory>

class DAODatabase;
class DAODBEngine;
class DAORecordset;
class QBuffer;
class QFrame;
class QIODevice;
class QLabel;
class QPushButton;
class TLumFormEnh;
class TLumListBox;
class TOpenDialog;
class TRzButtonEdit;
class TTomeApp;
class XmlNode;

// The open target database of the running import; null outside an import.
extern DAODatabase* TargetDatabase;

// Source codes of the list entries; each selects one import form.
constexpr int scReaderware2 = 2;
constexpr int scBookLibrary = 3;
constexpr int scLibraryThing = 5;
constexpr int scBookCollector = 6;
constexpr int scHomeBase = 7;
constexpr int scAllMyBooks = 8;

// Every long binary column is moved in pieces of this many bytes.
constexpr int BlobChunkSize = 262144;

class TfrmMain : public TForm {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QFrame* Shape1;
    QLabel* lblVolarixDb;
    TRzButtonEdit* txtDB;
    QLabel* Label7;
    TLumListBox* lstApp;
    QPushButton* btnImport;
    QPushButton* btnClose;
    QPushButton* btnHelp;
    TLumFormEnh* LumFormEnh;
    std::unique_ptr<TOpenDialog> dlgOpen;

    // The framework's application object, for the form's whole life.
    std::unique_ptr<TTomeApp> App;
    // The engine of the current press of Import; null outside it.
    std::unique_ptr<DAODBEngine> DBEngine;

    void FormCreate(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void FormShow(QObject* Sender);
    void btnCloseClick(QObject* Sender);
    void btnHelpClick(QObject* Sender);
    void btnImportClick(QObject* Sender);
    void lstAppDblClick(QObject* Sender);
    void txtDBButtonClick(QObject* Sender);

    // The catalogue program's data folder, ending with a separator: the
    // program's folder, the stored DataFolder setting, the shared documents'
    // "Volarix" folder, whichever first holds a "Reports" folder; else the
    // user's documents' "Volarix" folder.
    QString GetDataFolder();

    // The import form of a source code, created, shown modally and freed;
    // a code without a form does nothing.
    void ShowImportForm(int SourceCode);
    void ShowReaderware2Form();
    void ShowBookLibrary1_3Form();
    void ShowLibraryThingForm();
    void ShowBookCollectorForm();
    void ShowHomeBaseForm();
    void ShowAllMyBooksForm();

    // --- Shared import helpers ------------------------------------------------

    // The ID of the row of lookup table TableName whose KeyField equals Value
    // (the index named KeyField decides, without regard to case), the row
    // added when missing; -1 for a value that is empty after trimming.
    // Value is written untrimmed, cut to 150 characters in Person and 50
    // elsewhere. A new row gets a braced GUID in the role tables, nothing
    // more in TblCurrency, else SortBy: SortKey when given, else the name
    // sort key (Person, Borrower, Owner) or MakeSortTitle of the value.
    static int FindOrCreateLookup(const QString& TableName, const QString& KeyField, const QString& Value,
                                  const QString& SortKey);
    // A leading "The ", "A ", "Den " or "Det " (any case) moved to the end
    // after ", ", in the spelling it had; the title unchanged otherwise.
    static QString MakeSortTitle(const QString& Title);
    // Writes the whole stream into the long binary field of the row being
    // added or edited (the caller updates it): Null first, then pieces of
    // BlobChunkSize bytes, the last one possibly empty.
    static void SaveStreamToBlob(QIODevice& Stream, DAORecordset& Recordset, const QString& FieldName);
    // The text's Windows-1252 bytes through SaveStreamToBlob.
    static void SaveTextToBlob(const QString& Text, DAORecordset& Recordset, const QString& FieldName);
    // The field's bytes into Stream (emptied first), positioned at 0. Never
    // raises: on a failure Stream holds what was read so far.
    static void LoadBlobToStream(QBuffer& Stream, DAORecordset& Recordset, const QString& FieldName);
    // The text of FieldName of the row of TableName whose index IndexName
    // finds ID; '' for ID -1, no such row or a Null value.
    static QString LookupFieldById(int ID, const QString& TableName, const QString& IndexName,
                                   const QString& FieldName);
    // The text of the element a path "a/b/c" leads to, each step the first
    // element of that name anywhere below the previous one; '' when a step
    // finds none.
    static QString GetXmlPathValue(const XmlNode& Node, const QString& Path);
    // Year, month and day joined into stored date text: a 2-digit year gets
    // "20" before it, a 1-digit month or day a "0"; at most 8 characters.
    static QString BuildDateString(const QString& Year, const QString& Month, const QString& Day);

private:
    void CreateComponents();
    void ShowAndFree(std::unique_ptr<QDialog> form);
};

// The one main form; null before it is made and after it is freed.
extern TfrmMain* frmMain;
