#include "importer/F_BookLibrary1_3.h"

#include "foundation/LumCheckBox.h"
#include "foundation/LumCommonBase.h"
#include "foundation/OpDAO3x.h"
#include "importer/F_Main.h"
#include "importer/ImportRun.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ButtonEdit.h"

#include <QPushButton>

namespace {

TImportFormShape BookLibraryShape()
{
    TImportFormShape shape;
    shape.Name = QStringLiteral("frmBookLibrary1_3");
    shape.Caption = QStringLiteral("Book Library v1");
    shape.ProgressPrefix = QStringLiteral("Book Library v1 (");
    shape.HelpContext = 1200;
    shape.ClientSize = QSize(415, 214);
    shape.Steps = {
        QStringLiteral("1. Click the Option button and select the Book Library database file."),
        QStringLiteral("2. Click the Start button."),
    };
    shape.RuleTop = 84;
    shape.SourceLabelName = QStringLiteral("lblCSV");
    shape.SourceLabelText = QStringLiteral("Book Library database");
    shape.SourceLabelTop = 102;
    shape.SourceEditName = QStringLiteral("txtDB");
    shape.SourceEditTop = 121;
    shape.ButtonsTop = 181;
    shape.StartLeft = 172;
    shape.CancelLeft = 253;
    shape.HelpLeft = 334;
    shape.DefaultExt = QStringLiteral("bkd");
    shape.Filter = QStringLiteral("Databases|*.bkd|All Files|*.*");
    shape.Title = QStringLiteral("Book Library Database File");
    return shape;
}

// Table-type recordsets (dbOpenTable).
const Variant kOpenTable = Variant(1);

// How a source column becomes the value of its target column. "The text" of
// a column is its value through VariantToText ('' for Null); "present" means
// that text is not empty, tested before any trimming.
enum class TRule {
    Cut,          // the first Width characters of the text
    Lookup,       // the ID of the text in LookupTable (key column of the same name)
    WholeNumber,  // the whole number the text holds; 0 when it holds none
    Unchanged,    // the value as read; one the column cannot take fails the import
    Category,     // when present: a genre link and the primary genre, or CategoryID
    SubCategory,  // when present: a genre link, or SubCategoryID
    Memo,         // when present: the long text and its plain twin
};

// Whether the column belongs to the book's BookCustom twin.
constexpr bool kTwin = true;

struct TBookColumn {
    const char* Source;
    const char* Target;
    TRule Rule;
    int Width = 0;
    const char* LookupTable = nullptr;
    bool Twin = false;
};

// The columns of a source row, in the order they are written. The source's
// PublishDate is the book's copyright date; its Year is the publication date.
const TBookColumn kBookColumns[] = {
    {"Title", "Title", TRule::Cut, 150},
    {"TitleSort", "TitleSort", TRule::Cut, 152},
    {"Subtitle", "Subtitle", TRule::Cut, 255},
    {"Type", "TypeID", TRule::Lookup, 0, "BookType"},
    {"ISBN", "ISBN", TRule::Cut, 25},
    {"LCCN", "LCCN", TRule::Cut, 25},
    {"Category", "CategoryID", TRule::Category, 0, "Category"},
    {"SubCategory", "SubCategoryID", TRule::SubCategory, 0, "SubCategory"},
    {"Publisher", "PublisherID", TRule::Lookup, 0, "Publisher"},
    {"Edition", "EditionID", TRule::Lookup, 0, "Edition"},
    {"Printing", "PrintingID", TRule::Lookup, 0, "Printing"},
    {"PrintedBy", "PrintedByID", TRule::Lookup, 0, "PrintedBy"},
    {"Country", "CountryID", TRule::Lookup, 0, "Country"},
    {"Language", "LanguageID", TRule::Lookup, 0, "Language"},
    {"Pages", "Pages", TRule::WholeNumber},
    {"Binding", "BindingID", TRule::Lookup, 0, "Binding"},
    {"PublishDate", "CopyrightDate", TRule::Unchanged},
    {"Year", "PublishDate", TRule::Unchanged},
    {"OriginalTitle", "OriginalTitle", TRule::Cut, 150},
    {"OriginalPublisher", "OriginalPublisherID", TRule::Lookup, 0, "Publisher"},
    {"OriginalDate", "OriginalCopyright", TRule::Unchanged},
    {"OriginalCountry", "OriginalCountryID", TRule::Lookup, 0, "Country"},
    {"OriginalLanguage", "OriginalLanguageID", TRule::Lookup, 0, "Language"},
    {"ReferenceNo", "ReferenceNo", TRule::Cut, 25},
    {"Location", "LocationID", TRule::Lookup, 0, "Location"},
    {"Owner", "OwnerID", TRule::Lookup, 0, "Owner"},
    {"Status", "StatusID", TRule::Lookup, 0, "Status"},
    {"DatePurchased", "DateAcquired", TRule::Unchanged},
    {"AcquiredFrom", "AcquiredFromID", TRule::Lookup, 0, "AcquiredFrom"},
    {"Price", "Price", TRule::Unchanged},
    {"Value", "Value", TRule::Unchanged},
    {"Rating", "PersonalRatingID", TRule::Lookup, 0, "PersonalRating"},
    {"Overview", "Synopsis", TRule::Memo},
    {"Review", "Reviews", TRule::Memo},
    {"Comment", "Notes", TRule::Memo},
    {"Custom01", "Custom01", TRule::Cut, 150, nullptr, kTwin},
    {"Custom02", "Custom02", TRule::Cut, 150, nullptr, kTwin},
    {"Custom03", "Custom03", TRule::Cut, 150, nullptr, kTwin},
    {"Custom04", "Custom04", TRule::Cut, 150, nullptr, kTwin},
    {"Custom05", "Custom05ID", TRule::Lookup, 0, "BookCustom05", kTwin},
    {"Custom06", "Custom06ID", TRule::Lookup, 0, "BookCustom06", kTwin},
    {"Custom07", "Custom07ID", TRule::Lookup, 0, "BookCustom07", kTwin},
    {"Custom08", "Custom08ID", TRule::Lookup, 0, "BookCustom08", kTwin},
    {"AuthorSort", "AuthorSort", TRule::Unchanged},
};

// A source column holding one person, and the link row it becomes when
// present: the person, and the role when the column names one.
struct TPersonColumn {
    const char* Source;
    const char* LinkTable;
    const char* RoleTable = nullptr;
    const char* Role = nullptr;
};

const TPersonColumn kPersonColumns[] = {
    {"Author", "AuthorBookLink"},
    {"Editor", "AuthorBookLink", "AuthorRole", "Editor"},
    {"Contributor", "AuthorBookLink", "AuthorRole", "Contributor"},
    {"Ghostwriter", "AuthorBookLink", "AuthorRole", "Ghostwriter"},
    {"Translator", "CreditBookLink", "CreditRole", "Translator"},
};

QString TextOf(DAORecordset& source, const char* column)
{
    return VariantToText(source.GetCollect(column));
}

void WriteBookColumn(TImportRun& run, const TBookColumn& c, DAORecordset& source, bool useGenre)
{
    DAORecordset& target = c.Twin ? run.Table(QStringLiteral("BookCustom")) : run.Book();
    if (c.Rule == TRule::Unchanged) {
        target.SetCollect(c.Target, source.GetCollect(c.Source));
        return;
    }
    const QString text = TextOf(source, c.Source);
    switch (c.Rule) {
    case TRule::Cut:
        target.SetCollect(c.Target, LeftText(text, c.Width));
        break;
    case TRule::Lookup:
        target.SetCollect(c.Target, run.Lookup(QLatin1String(c.LookupTable), text));
        break;
    case TRule::WholeNumber:
        target.SetCollect(c.Target, WholeNumberOrZero(text));
        break;
    case TRule::Category:
    case TRule::SubCategory:
        if (text.isEmpty())
            break;
        if (useGenre) {
            const int genre = run.Lookup(QStringLiteral("Genre"), text);
            run.AddLinkRow(QStringLiteral("GenreLink"), {{"GenreID", genre}});
            if (c.Rule == TRule::Category)
                target.SetCollect("PrimaryGenreID", genre);
        } else {
            target.SetCollect(c.Target, run.Lookup(QLatin1String(c.LookupTable), text));
        }
        break;
    case TRule::Memo:
        if (!text.isEmpty())
            run.SetMemo(target, QLatin1String(c.Target), text);
        break;
    case TRule::Unchanged:
        break;
    }
}

void AddPerson(TImportRun& run, const TPersonColumn& c, DAORecordset& source)
{
    const QString name = TextOf(source, c.Source);
    if (name.isEmpty())
        return;
    const int person = TfrmMain::FindOrCreateLookup(QStringLiteral("Person"), QStringLiteral("Name"), name, QString());
    if (!c.RoleTable) {
        run.AddLinkRow(QLatin1String(c.LinkTable), {{"PersonID", person}});
        return;
    }
    const int role = run.Lookup(QLatin1String(c.RoleTable), QLatin1String(c.Role));
    run.AddLinkRow(QLatin1String(c.LinkTable), {{"PersonID", person}, {"RoleID", role}});
}

// Bitmaps and JPEG pictures are stored in the catalogue; every other kind
// (GIF and PNG too) is kept as a reference to its file. A path that names no
// file adds nothing; a file that cannot be read or decoded keeps its row
// without the data, and the import goes on without a message.
void AddPicture(TImportRun& run, const QString& path)
{
    if (run.LocateSourceFile(path).isEmpty())
        return;
    const int code = PictureCode(path, {{".bmp", 0}, {".jpg", 2}, {".jpeg", 2}});
    run.AddPicture(path, code, 1, TImportRun::PictureErrors::Ignore);
}

// One keyword per field of the comma-separated text (GetField's rule: a
// quoted field may hold a comma). An empty field adds nothing; a present one
// is looked up trimmed, so "a, b" links the same keyword "b" as "b,a" does
// (one of blanks only links -1). The text is read once, however many
// keywords it holds.
void AddKeywords(TImportRun& run, const QString& keywords)
{
    for (const QString& keyword : GetFields(keywords, QStringLiteral(","))) {
        if (keyword.isEmpty())
            continue;
        run.AddKeywordLink(Trim(keyword));
    }
}

// The reading record: the date text as the source holds it, read once.
void AddReading(TImportRun& run, const QString& readWhen)
{
    if (readWhen.isEmpty())
        return;
    DAORecordset& book = run.Book();
    book.Edit();
    book.SetCollect("LastRead", readWhen);
    book.SetCollect("ReadCount", 1);
    book.Update();
    run.AddLinkRow(QStringLiteral("ReadHistory"), {{"Date", readWhen}});
}

}  // namespace

TfrmBookLibrary1_3::TfrmBookLibrary1_3(QWidget* owner)
    : TImportForm(BookLibraryShape(), owner), txtDB(SourceEdit()), lblCSV(SourceLabel)
{
    chkUseGenre = new TLumCheckBox(QStringLiteral("Transfer categories to Genre field"), this);
    chkUseGenre->setObjectName(QStringLiteral("chkUseGenre"));
    chkUseGenre->setGeometry(8, 148, 185, 17);
    chkUseGenre->setChecked(true);

    setTabOrder(txtDB, btnStart);
    setTabOrder(btnStart, btnCancel);
    setTabOrder(btnCancel, btnHelp);
    setTabOrder(btnHelp, chkUseGenre);

    txtDB->OnButtonClick = [this](QObject* sender) { txtDBButtonClick(sender); };
    AfterConstruction();
}

void TfrmBookLibrary1_3::txtDBButtonClick(QObject*)
{
    BrowseForSource(MyDocumentsFolder());
}

QStringList TfrmBookLibrary1_3::TargetTables() const
{
    return {"Book",     "BookCustom", "AuthorBookLink", "BookImage", "KeywordBookLink",
            "CreditBookLink", "WebLinks", "ReadHistory", "GenreLink"};
}

void TfrmBookLibrary1_3::ImportSource(TImportRun& run)
{
    // Exclusive use for the whole import, asking for read and write as the
    // program's own files are opened; the path is taken as typed.
    const std::unique_ptr<DAODatabase> database =
        frmMain->DBEngine->OpenDatabase(txtDB->Text(), Variant(true), Variant(false), MissingParam);
    // Freed before the database, on every way out.
    const std::unique_ptr<DAORecordset> books = database->OpenRecordset(QStringLiteral("Book"), kOpenTable, MissingParam);
    for (; !books->GetEOF(); books->MoveNext()) {
        run.StartBook();
        for (const TBookColumn& column : kBookColumns)
            WriteBookColumn(run, column, *books, chkUseGenre->isChecked());
        run.UpdateBook();

        for (const TPersonColumn& column : kPersonColumns)
            AddPerson(run, column, *books);
        AddPicture(run, TextOf(*books, "Picture"));
        AddKeywords(run, TextOf(*books, "Keywords"));
        if (const QString url = TextOf(*books, "URL"); !url.isEmpty())
            run.AddLinkRow(QStringLiteral("WebLinks"), {{"URL", url}});
        AddReading(run, TextOf(*books, "ReadWhen"));
    }
}
