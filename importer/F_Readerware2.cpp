#include "importer/F_Readerware2.h"

#include "foundation/LumCommonBase.h"
#include "foundation/OpDAO3x.h"
#include "importer/F_Main.h"
#include "importer/ImportRun.h"
#include "importer/ReaderwareExport.h"
#include "importer/ReaderwarePersons.h"
#include "platform/ui/ButtonEdit.h"

namespace {

TImportFormShape ReaderwareShape()
{
    TImportFormShape shape;
    shape.Name = QStringLiteral("frmReaderware2");
    shape.Caption = QStringLiteral("Readerware v2");
    shape.ProgressPrefix = QStringLiteral("Readerware v2 (");
    shape.HelpContext = 1100;
    shape.ClientSize = QSize(419, 211);
    shape.Steps = {
        QStringLiteral("1. Export the data to a CSV file (click Help button for more information)."),
        QStringLiteral("2. Click the Open button and select this CSV file."),
        QStringLiteral("3. Click the Start button."),
    };
    shape.RuleTop = 102;
    shape.SourceLabelName = QStringLiteral("lblCSV");
    shape.SourceLabelText = QStringLiteral("CSV data file");
    shape.SourceLabelTop = 120;
    shape.SourceEditName = QStringLiteral("txtCSV");
    shape.SourceEditTop = 139;
    shape.ButtonsTop = 176;
    shape.StartLeft = 172;
    shape.CancelLeft = 253;
    shape.HelpLeft = 334;
    shape.DefaultExt = QStringLiteral("csv");
    shape.Filter = QStringLiteral("CSV File|*.csv;*.tab|All Files|*.*");
    shape.Title = QStringLiteral("CSV Data File");
    return shape;
}

// How a field becomes the value of its Book column.
enum class TRule {
    Cut,          // the first Width characters
    Uncut,        // unchanged; a value too long for its column fails the import
    SortTitle,    // MakeSortTitle of the whole field, then the first Width characters
    Lookup,       // the ID of the value in the lookup table
    GenreLink,    // a GenreLink row when the field is not empty
    PublishDate,  // "March 5, 2001"; not written when it yields no date
    Value,        // a price, read under every locale
    Notes,        // the long text and its plain twin; not written when empty
    Registered,   // "2001-03-05"; not written when it yields no date
    WholeNumber,  // 0 when the field is not a whole number
};

struct TBookColumn {
    int Field;
    const char* Column;
    TRule Rule;
    int Width = 0;
    const char* LookupTable = nullptr;
};

// The fields of a book line, in the order they are written.
const TBookColumn kBookColumns[] = {
    {1, "Title", TRule::Cut, 150},
    {1, "TitleSort", TRule::SortTitle, 152},
    {3, "ISBN", TRule::Uncut},
    {4, "PublisherID", TRule::Lookup, 0, "Publisher"},
    {5, "BindingID", TRule::Lookup, 0, "Binding"},
    {8, "PublishDate", TRule::PublishDate},
    {10, "PersonalRatingID", TRule::Lookup, 0, "PersonalRating"},
    {11, "ConditionID", TRule::Lookup, 0, "Condition"},
    {12, "GenreLink", TRule::GenreLink},
    {13, "Value", TRule::Value},
    {18, "Notes", TRule::Notes},
    {19, "Registered", TRule::Registered},
    {20, "AcquiredFromID", TRule::Lookup, 0, "AcquiredFrom"},
    {24, "LCCN", TRule::Uncut},
    {25, "Dewey", TRule::Uncut},
    {29, "LocationID", TRule::Lookup, 0, "Location"},
    {30, "SeriesID", TRule::Lookup, 0, "Series"},
    {31, "Pages", TRule::WholeNumber},
};

constexpr int kAuthorsField = 2;
constexpr int kKeywordsField = 35;
constexpr int kCoverField = 52;

void WriteBookColumn(TImportRun& run, const TBookColumn& c, const QString& text)
{
    DAORecordset& book = run.Book();
    switch (c.Rule) {
    case TRule::Cut:
        book.SetCollect(c.Column, LeftText(text, c.Width));
        break;
    case TRule::Uncut:
        book.SetCollect(c.Column, text);
        break;
    case TRule::SortTitle:
        book.SetCollect(c.Column, LeftText(TfrmMain::MakeSortTitle(text), c.Width));
        break;
    case TRule::Lookup:
        book.SetCollect(c.Column, run.Lookup(QLatin1String(c.LookupTable), text));
        break;
    case TRule::GenreLink:
        if (!text.isEmpty())
            run.AddLinkRow(QStringLiteral("GenreLink"), {{"GenreID", run.Lookup(QStringLiteral("Genre"), text)}});
        break;
    case TRule::PublishDate:
        if (const auto date = ReaderwarePublishDate(text))
            book.SetCollect(c.Column, *date);
        break;
    case TRule::Value:
        book.SetCollect(c.Column, ReaderwareValue(text));
        break;
    case TRule::Notes:
        if (const QString notes = ReaderwareNotes(text); !notes.isEmpty())
            run.SetMemo(book, QLatin1String(c.Column), notes);
        break;
    case TRule::Registered:
        if (const auto date = ReaderwareRegistered(text))
            book.SetCollect(c.Column, *date);
        break;
    case TRule::WholeNumber:
        book.SetCollect(c.Column, WholeNumberOrZero(text));
        break;
    }
}

void AddAuthors(TImportRun& run, const QString& field, const QString& delimiter)
{
    const TReaderwareAuthors authors = ReaderwareAuthors(field, delimiter);
    for (const TReaderwareAuthor& person : authors.Persons)
        run.AddLinkRow(QStringLiteral("AuthorBookLink"),
                       {{"PersonID", TfrmMain::FindOrCreateLookup(QStringLiteral("Person"), QStringLiteral("Name"),
                                                                 person.Name, person.SortKey)}});
    if (!authors.AuthorSort.isEmpty())
        run.SetBookAfterwards(QStringLiteral("AuthorSort"), LeftText(authors.AuthorSort, 100));
}

void AddCover(TImportRun& run, const QString& path)
{
    if (path.isEmpty())
        return;
    const int code = PictureCode(path, {{".bmp", 0}, {".jpg", 2}, {".jpeg", 2}});
    run.AddPicture(path, code, 1, TImportRun::PictureErrors::Report);
}

void AddKeywords(TImportRun& run, const QString& field, const QString& delimiter)
{
    for (const QString& keyword : ReaderwareKeywords(field, delimiter))
        run.AddKeywordLink(keyword);
}

}  // namespace

TfrmReaderware2::TfrmReaderware2(QWidget* owner)
    : TImportForm(ReaderwareShape(), owner), txtCSV(SourceEdit()), lblCSV(SourceLabel)
{
    txtCSV->OnButtonClick = [this](QObject* sender) { txtCSVButtonClick(sender); };
    AfterConstruction();
}

void TfrmReaderware2::txtCSVButtonClick(QObject*)
{
    BrowseForSource(MyDocumentsFolder());
}

QStringList TfrmReaderware2::TargetTables() const
{
    return {"Book", "BookCustom", "AuthorBookLink", "BookImage", "KeywordBookLink", "GenreLink"};
}

void TfrmReaderware2::ImportSource(TImportRun& run)
{
    TReaderwareExport source = ReadReaderwareExport(txtCSV->Text());
    const QString& delimiter = source.Delimiter;
    // Lines[0] is the header; a line's count is its number below it. An
    // empty line holds no book: it is counted but adds nothing.
    for (qsizetype i = 1; i < source.Lines.size(); ++i) {
        const QString& line = source.Lines[i];
        if (line.isEmpty()) {
            run.CountRecord();
            continue;
        }
        const TReaderwareLine fields(line, delimiter);
        auto field = [&](int number) { return fields.Field(number); };
        run.StartBook();
        for (const TBookColumn& column : kBookColumns)
            WriteBookColumn(run, column, field(column.Field));
        run.UpdateBook();
        AddAuthors(run, field(kAuthorsField), delimiter);
        AddCover(run, field(kCoverField));
        AddKeywords(run, field(kKeywordsField), delimiter);
    }
}
