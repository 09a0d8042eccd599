/*
 * The importer's main dialog and the helpers its import forms share. A press of Import checks the
 * typed catalogue path, creates a DAO engine, opens that database and points TargetDatabase at it,
 * then shows the import form whose source code is stored with the selected list item. When the
 * form closes, the database is freed and TargetDatabase cleared, and only then is the engine
 * released. FindOrCreateLookup and LookupFieldById work on TargetDatabase, so they may only run
 * while an import form is showing. The blob, sort-key, XML and date helpers need no database of
 * their own.
 */
#include "importer/F_Main.h"

#include "importer/F_HomeBase.h"
#include "importer/F_LibraryThing.h"
#include "importer/F_BookLibrary1_3.h"
#include "importer/F_AllMyBooks.h"
#include "importer/F_BookCollector.h"
#include "importer/F_Readerware2.h"
#include "foundation/LumCommonBase.h"
#include "foundation/LumFormEnh.h"
#include "foundation/LumListBox.h"
#include "foundation/OpDAO3x.h"
#include "foundation/TomeApp.h"
#include "foundation/TomeConfig.h"
#include "platform/registry/RegistryStore.h"
#include "platform/rtl/AnsiCodec.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/HelpSystem.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalForm.h"
#include "platform/ui/OpenDialog.h"
#include "platform/xml/XmlDocument.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <exception>

// The open catalogue during an import, null otherwise; nothing that reads it checks for null.
DAODatabase* TargetDatabase = nullptr;
// Set by the constructor; the destructor clears it only while it still names the instance being
// destroyed.
TfrmMain* frmMain = nullptr;

namespace {

// The catalogue program's settings key and the value naming its data folder.
const QString VolarixConfigKey = QStringLiteral("Software\\Lum\\Volarix\\Config");
const QString DataFolderValue = QStringLiteral("DataFolder");

// DAO's table-type recordset, the only kind on which the SetIndex and Seek calls below work.
constexpr int dbOpenTable = 1;
constexpr int HelpContextMain = 100;

// Text is what the list shows; SourceCode is stored as the item's object and is the value
// ShowImportForm switches on.
struct TImportSource {
    const char* Text;
    int SourceCode;
};

// In the order FormCreate adds them; the sorted list shows them alphabetically.
constexpr TImportSource ImportSources[] = {
    {"Readerware v2", scReaderware2},   {"Book Library v1", scBookLibrary}, {"Book Collector v8", scBookCollector},
    {"LibraryThing.com", scLibraryThing}, {"HomeBase v2.3", scHomeBase},     {"All My Books v2", scAllMyBooks},
};

// what() is read as UTF-8.
QString messageOf(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// Letter case changed one code unit at a time, so the text keeps its length.
QString upperCase(const QString& text)
{
    // QString::toUpper may change a string's length, for example for a German sharp s;
    // MakeSortTitle compares a prefix by its size, so it needs the length kept.
    QString result = text;
    for (QChar& c : result)
        c = c.toUpper();
    return result;
}

// "John Smith" gives "Smith, John": the text after the last blank, ", ", the
// text before it. A name with a comma, or without a blank, stays as it is.
QString NameSortKey(const QString& name)
{
    // Example: "Mary Ann Smith" has its last blank at index 8, which gives "Smith" + ", " + "Mary
    // Ann".
    if (name.contains(u','))
        return name;
    const qsizetype blank = name.lastIndexOf(u' ');
    if (blank < 0)
        return name;
    return name.mid(blank + 1) + QStringLiteral(", ") + name.left(blank);
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top)
{
    auto* label = new QLabel(text, parent);
    // Plain text, so characters in the caption are never read as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QPushButton* MakeButton(QWidget* parent, const QString& caption, int left, int top)
{
    auto* button = new QPushButton(caption, parent);
    // Every button of this dialog is 75 by 25.
    button->setGeometry(left, top, 75, 25);
    // As on the forms this program came from, Enter presses no button by itself.
    button->setAutoDefault(false);
    return button;
}

// Reads exactly count bytes or raises, as a stream's ReadBuffer does; a cover
// or thumbnail of one chunk shares the memory stream's bytes.
QByteArray ReadExactly(QIODevice& stream, qint64 count)
{
    const QByteArray bytes = ReadShared(stream, count);
    if (bytes.size() != count)
        throw std::runtime_error("Stream read error");
    return bytes;
}

}  // namespace

TfrmMain::TfrmMain(QWidget* parent)
    : TForm(parent)
{
    frmMain = this;
    CreateComponents();
    AfterConstruction();
}

TfrmMain::~TfrmMain()
{
    // App is freed here, before frmMain is cleared.
    FormDestroy(this);
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::CreateComponents()
{
    SetName(QStringLiteral("frmMain"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    setWindowTitle(QStringLiteral("Volarix Importer v8.11"));
    setFont(TahomaFont(8));
    // The same size that LumFormEnh's limits below pin as both minimum and maximum.
    resize(420, 395);

    Label1 = MakeLabel(this, QStringLiteral("Instructions"), 8, 8);
    QFont headingFont = Label1->font();
    headingFont.setBold(true);
    headingFont.setUnderline(true);
    Label1->setFont(headingFont);
    // Sized again because bold, underlined text is wider than the first measurement.
    Label1->adjustSize();
    Label2 = MakeLabel(this, QStringLiteral("1. Specify the Volarix database to import to."), 8, 36);
    Label3 = MakeLabel(this, QStringLiteral("Note: To create a new database, choose File->New Database in Volarix."), 22, 55);
    Label4 = MakeLabel(this, QStringLiteral("2. Select the application to import from."), 8, 74);
    Label5 = MakeLabel(this, QStringLiteral("3. Click the Import button, and follow the instructions."), 8, 93);

    Shape1 = new QFrame(this);
    Shape1->setFrameShape(QFrame::HLine);
    Shape1->setFrameShadow(QFrame::Plain);
    Shape1->setLineWidth(1);
    Shape1->setGeometry(8, 120, 401, 1);

    lblVolarixDb = MakeLabel(this, QStringLiteral("Volarix database"), 8, 132);
    txtDB = new TRzButtonEdit(this);
    txtDB->setGeometry(8, 148, 402, 21);
    txtDB->SetButtonWidth(15);
    txtDB->OnButtonClick = [this](QObject* sender) { txtDBButtonClick(sender); };

    Label7 = MakeLabel(this, QStringLiteral("Import from"), 8, 175);
    lstApp = new TLumListBox(this);
    lstApp->setGeometry(8, 191, 402, 164);
    // Sorted, so list positions follow the text and not the order of ImportSources.
    lstApp->SetSorted(true);
    lstApp->SetDelimChar(u'\t');
    lstApp->SetItemHeightExtra(6);
    lstApp->SetAutoScale(true);
    lstApp->SetTextHeight(13);
    lstApp->SetAlwaysHighlightSelection(false);
    lstApp->OnDblClick = [this](QObject* sender) { lstAppDblClick(sender); };

    btnImport = MakeButton(this, QStringLiteral("&Import..."), 173, 361);
    // Each handler receives its own button as Sender.
    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(btnImport); });
    btnClose = MakeButton(this, QStringLiteral("&Close"), 254, 361);
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(btnClose); });
    btnHelp = MakeButton(this, QStringLiteral("&Help"), 335, 361);
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(btnHelp); });

    setTabOrder(txtDB, lstApp);
    setTabOrder(lstApp, btnImport);
    setTabOrder(btnImport, btnClose);
    setTabOrder(btnClose, btnHelp);

    dlgOpen = std::make_unique<TOpenDialog>(this);
    // Filter, extension and title of the catalogue browse in txtDBButtonClick.
    dlgOpen->DefaultExt = QStringLiteral("mdb");
    dlgOpen->Filter = QStringLiteral("Volarix Databases|*.mdb");
    dlgOpen->Title = QStringLiteral("Volarix Database");

    OnCreate = [this](QObject* sender) { FormCreate(sender); };
    OnShow = [this](QObject* sender) { FormShow(sender); };

    LumFormEnh = new TLumFormEnh(this);
    LumFormEnh->SetTextHeight(13);
    LumFormEnh->SavePosition = false;
    LumFormEnh->SaveSize = false;
    // A dialog keeps its size; the window manager honours only size limits.
    LumFormEnh->MinSizeX = LumFormEnh->MaxSizeX = 420;
    LumFormEnh->MinSizeY = LumFormEnh->MaxSizeY = 395;

    // Loaded runs only after every property above has been set.
    lstApp->Loaded();
    LumFormEnh->Loaded();
}

// --- Events ------------------------------------------------------------------

void TfrmMain::FormCreate(QObject* /*Sender*/)
{
    // The config hangs on App, which FormDestroy frees.
    App = std::make_unique<TTomeApp>();
    App->CreateConfig<TTomeConfig>();
    for (const TImportSource& source : ImportSources)
        lstApp->AddItem(QString::fromUtf8(source.Text), source.SourceCode);
    // Because the list is sorted, index 0 is the alphabetically first source, not the first entry
    // of ImportSources.
    lstApp->SetItemIndex(0);
}

void TfrmMain::FormDestroy(QObject* /*Sender*/)
{
    App.reset();
}

void TfrmMain::FormShow(QObject* /*Sender*/)
{
    const QString program = QCoreApplication::applicationFilePath();
    const QString folder = QFileInfo(program).absolutePath() + u'/';
    // For a program at folder/X.exe the help file becomes folder/X.chm.
    SetApplicationHelpFile(folder + FileNameWithoutExt(program) + QStringLiteral(".chm"));
}

void TfrmMain::btnCloseClick(QObject* /*Sender*/)
{
    Close();
}

void TfrmMain::btnHelpClick(QObject* /*Sender*/)
{
    ApplicationHelpContext(HelpContextMain);
}

void TfrmMain::txtDBButtonClick(QObject* /*Sender*/)
{
    // Only the first browse starts in the data folder; later ones where the dialog was left.
    if (dlgOpen->InitialDir.isEmpty())
        dlgOpen->InitialDir = GetDataFolder() + QStringLiteral("Database");
    // When the dialog is cancelled, txtDB keeps its text.
    if (dlgOpen->Execute())
        txtDB->SetText(dlgOpen->FileName);
}

void TfrmMain::lstAppDblClick(QObject* /*Sender*/)
{
    // A double-click does the same as pressing Import.
    btnImportClick(this);
}

void TfrmMain::btnImportClick(QObject* /*Sender*/)
{
    // The blank and missing-file checks come before any engine is created, so a bad path costs no
    // engine.
    const QString path = Trim(txtDB->Text());
    if (path.isEmpty()) {
        ApplicationMessageBox(QStringLiteral("Please specify the Volarix database you want to add data to!"),
                              QStringLiteral("Volarix database"), MB_OK | MB_ICONERROR);
        txtDB->setFocus();
        return;
    }
    if (!QFileInfo(path).isFile()) {
        ApplicationMessageBox(QStringLiteral("Unable to locate \"%1\"!").arg(path), QStringLiteral("Volarix database"),
                              MB_OK | MB_ICONERROR);
        txtDB->setFocus();
        return;
    }

    DBEngine = CreateDefaultDAOEngine();
    // The engine goes at the end of this press, whatever happens.
    struct EngineRelease {
        TfrmMain* form;
        ~EngineRelease() { form->DBEngine.reset(); }
    } engineRelease{this};

    std::unique_ptr<DAODatabase> database;
    try {
        // Under DAO's argument order, true asks for exclusive use and false asks for read-write
        // access.
        database = DBEngine->OpenDatabase(path, Variant(true), Variant(false), MissingParam);
    } catch (const std::exception& error) {
        // The engine's reason goes under the failed call, before the advice:
        // the call alone does not say whether the file is held, empty, not a
        // catalogue or write-protected.
        ApplicationMessageBox(messageOf(error) + EngineReasonLines(error, DBEngine.get(), QStringLiteral("\r\n"))
                                  + QStringLiteral("\r\n\r\nMake sure Volarix is not running!"),
                              QStringLiteral("Open Database"), MB_OK | MB_ICONERROR);
        // The engine is still released by engineRelease on this return.
        return;
    }

    // Freeing the database ends the exclusive use; TargetDatabase then refers to nothing.
    auto releaseDatabase = [&database] {
        TargetDatabase = nullptr;
        database.reset();
    };
    // Set only once the open has succeeded.
    TargetDatabase = database.get();
    try {
        // The inner handler frees the database on any exception before it is rethrown. Only
        // EDAOError is caught and reported here; any other exception leaves this handler with the
        // database and the engine already released.
        try {
            const int row = lstApp->ItemIndex();
            // With no item selected, the database is opened and freed without any form being
            // shown.
            if (row >= 0)
                ShowImportForm(lstApp->ItemObject(row).toInt());
        } catch (...) {
            releaseDatabase();
            throw;
        }
        releaseDatabase();
    } catch (const EDAOError& error) {
        ApplicationMessageBox(
            QStringLiteral("Unable to open database. Make sure the database is not open in Volarix!\r\r")
                + error.message(),
            QStringLiteral("Open Volarix Database"), MB_OK | MB_ICONERROR);
    }
}

QString TfrmMain::GetDataFolder()
{
    // A folder counts as the data folder only if it holds a Reports subfolder.
    auto counts = [](const QString& candidate) { return DirectoryExistsSafe(candidate + QStringLiteral("Reports")); };

    QString candidate = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath() + u'/';
    if (!counts(candidate)) {
        QString stored;
        try {
            // Tried only when the program's own folder does not count. The stored value replaces
            // the candidate as it is.
            stored = RegistryStore::currentUser().readString(VolarixConfigKey, DataFolderValue);
        } catch (const ERegistryException&) {
            // A value of another kind counts as none.
        }
        if (!stored.isEmpty())
            candidate = stored;
    }
    if (!counts(candidate))
        candidate = CommonDocumentsFolder(QStringLiteral("Volarix"));
    // If the last candidate does not count either, it is still returned.
    if (!counts(candidate))
        candidate = MyDocumentsFolder(QStringLiteral("Volarix"));
    return candidate;
}

// --- Import forms ------------------------------------------------------------

void TfrmMain::ShowImportForm(int SourceCode)
{
    switch (SourceCode) {
    case scReaderware2: ShowReaderware2Form(); break;
    case scBookLibrary: ShowBookLibrary1_3Form(); break;
    case scLibraryThing: ShowLibraryThingForm(); break;
    case scBookCollector: ShowBookCollectorForm(); break;
    case scHomeBase: ShowHomeBaseForm(); break;
    case scAllMyBooks: ShowAllMyBooksForm(); break;
    // An unknown code shows nothing.
    default: break;
    }
}

void TfrmMain::ShowAndFree(std::unique_ptr<QDialog> form)
{
    // The form is modal and owned by the unique_ptr, so it is destroyed when ShowModal returns.
    ShowModal(*form);
}

void TfrmMain::ShowReaderware2Form()
{
    ShowAndFree(std::make_unique<TfrmReaderware2>(nullptr));
}

void TfrmMain::ShowBookLibrary1_3Form()
{
    ShowAndFree(std::make_unique<TfrmBookLibrary1_3>(nullptr));
}

void TfrmMain::ShowLibraryThingForm()
{
    ShowAndFree(std::make_unique<TfrmLibraryThing>(nullptr));
}

void TfrmMain::ShowBookCollectorForm()
{
    ShowAndFree(std::make_unique<TfrmBookCollector>(nullptr));
}

void TfrmMain::ShowHomeBaseForm()
{
    ShowAndFree(std::make_unique<TfrmHomeBase>(nullptr));
}

void TfrmMain::ShowAllMyBooksForm()
{
    ShowAndFree(std::make_unique<TfrmAllMyBooks>(nullptr));
}

// --- Shared import helpers ---------------------------------------------------

int TfrmMain::FindOrCreateLookup(const QString& TableName, const QString& KeyField, const QString& Value,
                                 const QString& SortKey)
{
    // A blank or all-space value creates no row and gives -1, which LookupFieldById maps to empty
    // text.
    if (Trim(Value).isEmpty())
        return -1;
    const bool person = TableName == QLatin1String("Person");
    // Person names are cut to 150 characters and their sort keys to 152; every other table uses 50
    // and 52. Only the cut key is stored and looked up, so two values that agree in their first 50
    // characters share one row.
    const QString key = LeftText(Value, person ? 150 : 50);
    const int sortWidth = person ? 152 : 52;

    const std::unique_ptr<DAORecordset> table = TargetDatabase->OpenRecordset(TableName, dbOpenTable, MissingParam);
    // The index is expected to carry the key field's name.
    table->SetIndex(KeyField);
    table->Seek(QStringLiteral("="), {Variant(key)});
    if (table->GetNoMatch()) {
        table->AddNew();
        table->SetCollect(KeyField, key);
        // On a new row, exactly one branch applies: role tables get a fresh GUID and no SortBy;
        // TblCurrency gets neither; a given SortKey wins over the derived keys; names of persons,
        // borrowers and owners are turned by NameSortKey; anything else is turned by
        // MakeSortTitle. Example: ("Person", "Name", "John Smith", "") stores SortBy "Smith,
        // John".
        if (TableName == QLatin1String("CreditRole") || TableName == QLatin1String("AuthorRole")) {
            table->SetCollect(QStringLiteral("FIELD_GUID"), NewGUIDString());
        } else if (TableName == QLatin1String("TblCurrency")) {
            // Currencies carry neither a sort key nor a GUID.
        } else if (!SortKey.isEmpty()) {
            table->SetCollect(QStringLiteral("SortBy"), LeftText(SortKey, sortWidth));
        } else if (person || TableName == QLatin1String("Borrower") || TableName == QLatin1String("Owner")) {
            table->SetCollect(QStringLiteral("SortBy"), LeftText(NameSortKey(key), sortWidth));
        } else {
            table->SetCollect(QStringLiteral("SortBy"), LeftText(MakeSortTitle(key), sortWidth));
        }
        table->Update();
        // After a DAO Update the new row is not current; the bookmark of the last modified row
        // makes it current so that its ID can be read.
        table->SetBookmark(table->GetLastModified());
    }
    // The ID column is the table name plus "ID", for example PersonID.
    return table->GetCollect(TableName + QStringLiteral("ID")).toInt();
}

QString TfrmMain::MakeSortTitle(const QString& Title)
{
    try {
        for (const QString& article :
             {QStringLiteral("The"), QStringLiteral("A"), QStringLiteral("Den"), QStringLiteral("Det")}) {
            // The blank belongs to the prefix, so "Another" does not match "A ". The articles are
            // tried in the order listed, and the first match wins.
            const QString prefix = upperCase(article) + u' ';
            // Example: "The Hobbit" matches "THE ", which gives "Hobbit, The". The article is
            // copied from the title, so "THE HOBBIT" gives "HOBBIT, THE".
            if (upperCase(LeftText(Title, prefix.size())) == prefix)
                return TextFrom(Title, prefix.size() + 1) + QStringLiteral(", ") + LeftText(Title, article.size());
        }
    } catch (...) {
        // A title that cannot be sorted is its own sort key.
    }
    return Title;
}

void TfrmMain::SaveStreamToBlob(QIODevice& Stream, DAORecordset& Recordset, const QString& FieldName)
{
    const qint64 size = Stream.size();
    // The last piece holds the remainder and may be empty. Size 0 gives one piece of 0 bytes, and
    // a size of exactly BlobChunkSize gives a full piece and then an empty one.
    const qint64 pieces = size / BlobChunkSize + 1;
    const std::unique_ptr<DAOField> field = Recordset.GetFields()->GetItem(FieldName);
    // The field is nulled first so the appended chunks start a fresh value. As DAO requires, the
    // recordset must already be in Edit or AddNew.
    Recordset.SetCollect(FieldName, Variant::null());
    // The write starts at the stream's beginning, wherever the caller left its position.
    if (!Stream.seek(0))
        throw std::runtime_error("Stream read error");
    for (qint64 piece = 1; piece <= pieces; ++piece) {
        const qint64 pieceSize = piece < pieces ? BlobChunkSize : size - (pieces - 1) * BlobChunkSize;
        field->AppendChunk(Variant(ReadExactly(Stream, pieceSize)));
    }
}

void TfrmMain::SaveTextToBlob(const QString& Text, DAORecordset& Recordset, const QString& FieldName)
{
    // The text is stored as its ANSI bytes, read back through an in-memory buffer.
    QByteArray bytes = toAnsi(Text);
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    SaveStreamToBlob(stream, Recordset, FieldName);
}

void TfrmMain::LoadBlobToStream(QBuffer& Stream, DAORecordset& Recordset, const QString& FieldName)
{
    // Whatever the buffer held is discarded; it is reopened read-write.
    Stream.close();
    Stream.setData(QByteArray());
    Stream.open(QIODevice::ReadWrite);
    try {
        const std::unique_ptr<DAOField> field = Recordset.GetFields()->GetItem(FieldName);
        const qint64 size = field->FieldSize();
        // Same piece arithmetic as SaveStreamToBlob; the offset into the field grows by each
        // requested size and is passed to GetChunk as a 32-bit value.
        const qint64 pieces = size / BlobChunkSize + 1;
        qint64 offset = 0;
        for (qint64 piece = 1; piece <= pieces; ++piece) {
            const qint64 pieceSize = piece < pieces ? BlobChunkSize : size - (pieces - 1) * BlobChunkSize;
            const Variant chunk = field->GetChunk(static_cast<std::int32_t>(offset), static_cast<std::int32_t>(pieceSize));
            offset += pieceSize;
            // Only the bytes that came back: a short chunk is never padded with what lies beyond it.
            if (!chunk.isNullOrEmpty())
                Stream.write(chunk.toByteArray().left(pieceSize));
        }
    } catch (...) {
        // The stream keeps what was read so far.
    }
    // The stream is left at position 0, ready to read.
    Stream.seek(0);
}

QString TfrmMain::LookupFieldById(int ID, const QString& TableName, const QString& IndexName, const QString& FieldName)
{
    // -1 is the ID FindOrCreateLookup returns for a blank value; it gives empty text without
    // opening the table, as does an ID with no row.
    if (ID == -1)
        return {};
    const std::unique_ptr<DAORecordset> table = TargetDatabase->OpenRecordset(TableName, dbOpenTable, MissingParam);
    table->SetIndex(IndexName);
    table->Seek(QStringLiteral("="), {Variant(ID)});
    if (table->GetNoMatch())
        return {};
    return VariantToText(table->GetCollect(FieldName));
}

QString TfrmMain::GetXmlPathValue(const XmlNode& Node, const QString& Path)
{
    // Example: "a/b/c" has two slashes and so takes three steps, each searching under the node
    // found before. A missing step gives empty text.
    const int steps = CountOccurrences(QStringLiteral("/"), Path) + 1;
    XmlNode node = Node;
    for (int step = 1; step <= steps; ++step) {
        node = node.FindNode(GetField(Path, step, QStringLiteral("/")));
        if (!node)
            return {};
    }
    return node.Value();
}

QString TfrmMain::BuildDateString(const QString& Year, const QString& Month, const QString& Day)
{
    // Example: ("07", "3", "9") gives "20070309". Every two-digit year is read as 20xx, and a
    // result longer than 8 characters is cut to 8.
    const QString year = Year.size() == 2 ? QStringLiteral("20") + Year : Year;
    const QString month = Month.size() == 1 ? QStringLiteral("0") + Month : Month;
    const QString day = Day.size() == 1 ? QStringLiteral("0") + Day : Day;
    return LeftText(year + month + day, 8);
}
