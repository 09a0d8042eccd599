#include "importer/F_LibraryThing.h"

#include "foundation/LumCheckBox.h"
#include "foundation/LumCommonBase.h"
#include "foundation/OpDAO3x.h"
#include "importer/F_Main.h"
#include "importer/ImportRun.h"
#include "importer/LibraryThingExport.h"
#include "importer/TextExport.h"
#include "platform/ui/ButtonEdit.h"

#include <QPushButton>

namespace {

TImportFormShape LibraryThingShape()
{
    TImportFormShape shape;
    shape.Name = QStringLiteral("frmLibraryThing");
    shape.Caption = QStringLiteral("LibraryThing.com");
    shape.ProgressPrefix = QStringLiteral("LibraryThing.com (");
    shape.HelpContext = 1400;
    shape.ClientSize = QSize(418, 211);
    shape.Steps = {
        QStringLiteral("1. Export the data to a CSV file (click Help button for more information)."),
        QStringLiteral("2. Click the Open button and select this CSV file."),
        QStringLiteral("3. Click the Start button."),
    };
    shape.RuleTop = 98;
    shape.SourceLabelName = QStringLiteral("lblCSV");
    shape.SourceLabelText = QStringLiteral("CSV data file");
    shape.SourceLabelTop = 107;
    shape.SourceEditName = QStringLiteral("txtCSV");
    shape.SourceEditTop = 123;
    shape.ButtonsTop = 178;
    shape.StartLeft = 172;
    shape.CancelLeft = 253;
    shape.HelpLeft = 334;
    shape.DefaultExt = QStringLiteral("csv");
    shape.Filter = QStringLiteral("CSV File|*.csv");
    shape.Title = QStringLiteral("CSV Data File");
    return shape;
}

// How a field becomes the value of its Book column.
enum class TRule {
    Isbn,         // brackets removed, the first 15 characters; written also when empty
    Title,        // the text before a colon, the first Width characters
    TitleSort,    // MakeSortTitle of the title, the first Width characters
    Subtitle,     // the text after a colon, the first Width characters
    PublishDate,  // the year; not written when the field does not begin with one
    Cut,          // the first Width characters
    Notes,        // with the second part of the notes; the long text and its plain twin when not empty
    Rating,       // the ID of the value in PersonalRating; not written for "0"
    Review,       // the long text and its plain twin; not written when empty
    Registered,   // "2009-03-07"; not written when it yields no date
};

struct TBookColumn {
    int Field;
    const char* Column;
    TRule Rule;
    int Width = 0;
};

// The fields of a record, in the order they are written.
const TBookColumn kBookColumns[] = {
    {7, "ISBN", TRule::Isbn},
    {1, "Title", TRule::Title, 150},
    {1, "TitleSort", TRule::TitleSort, 152},
    {1, "Subtitle", TRule::Subtitle, 150},
    {4, "PublishDate", TRule::PublishDate},
    {5, "LCCN", TRule::Cut, 15},
    {6, "Dewey", TRule::Cut, 15},
    {8, "Notes", TRule::Notes},
    {10, "PersonalRatingID", TRule::Rating},
    {11, "Reviews", TRule::Review},
    {12, "Registered", TRule::Registered},
};

constexpr int kAuthorsField = 3;
constexpr int kIsbnField = 7;
constexpr int kMoreNotesField = 9;
constexpr int kKeywordsField = 14;

void WriteBookColumn(TImportRun& run, const TBookColumn& c, const TLibraryThingLine& record)
{
    DAORecordset& book = run.Book();
    const QString text = record.Field(c.Field);
    switch (c.Rule) {
    case TRule::Isbn:
        book.SetCollect(c.Column, LibraryThingIsbn(text));
        break;
    case TRule::Title:
        book.SetCollect(c.Column, LeftText(LibraryThingTitle(text).Title, c.Width));
        break;
    case TRule::TitleSort:
        book.SetCollect(c.Column, LeftText(TfrmMain::MakeSortTitle(LibraryThingTitle(text).Title), c.Width));
        break;
    case TRule::Subtitle:
        book.SetCollect(c.Column, LeftText(LibraryThingTitle(text).Subtitle, c.Width));
        break;
    case TRule::PublishDate:
        if (const auto year = PublicationYear(text))
            book.SetCollect(c.Column, *year);
        break;
    case TRule::Cut:
        book.SetCollect(c.Column, LeftText(text, c.Width));
        break;
    case TRule::Notes:
        if (const QString notes = LibraryThingNotes(text, record.Field(kMoreNotesField)); !notes.isEmpty())
            run.SetMemo(book, QLatin1String(c.Column), notes);
        break;
    case TRule::Rating:
        if (text != QLatin1String("0"))
            book.SetCollect(c.Column, run.Lookup(QStringLiteral("PersonalRating"), text));
        break;
    case TRule::Review:
        if (const QString review = LibraryThingReview(text); !review.isEmpty())
            run.SetMemo(book, QLatin1String(c.Column), review);
        break;
    case TRule::Registered:
        if (const auto date = LibraryThingRegistered(text))
            book.SetCollect(c.Column, *date);
        break;
    }
}

void AddAuthors(TImportRun& run, const QString& field)
{
    const TLibraryThingAuthors authors = LibraryThingAuthors(field);
    for (const TLibraryThingAuthor& person : authors.Persons)
        run.AddLinkRow(QStringLiteral("AuthorBookLink"),
                       {{"PersonID", TfrmMain::FindOrCreateLookup(QStringLiteral("Person"), QStringLiteral("Name"),
                                                                 person.Name, person.SortKey)}});
    if (!authors.AuthorSort.isEmpty())
        run.SetBookAfterwards(QStringLiteral("AuthorSort"), LeftText(authors.AuthorSort, 100));
}

void AddKeywords(TImportRun& run, const QString& field)
{
    for (const QString& keyword : LibraryThingKeywords(field))
        run.AddKeywordLink(keyword);
}

// Whether a book of the catalogue (or of this run) has the ISBN. Book's
// current index is ISBN.
bool CatalogueHolds(DAORecordset& book, const QString& isbn)
{
    book.Seek(QStringLiteral("="), {Variant(isbn)});
    return !book.GetNoMatch();
}

}  // namespace

TfrmLibraryThing::TfrmLibraryThing(QWidget* owner)
    : TImportForm(LibraryThingShape(), owner), txtCSV(SourceEdit()), lblCSV(SourceLabel)
{
    chkExclude = new TLumCheckBox(QStringLiteral("Exclude ISBN already in db"), this);
    chkExclude->setObjectName(QStringLiteral("chkExclude"));
    chkExclude->setGeometry(8, 150, 158, 17);
    chkExclude->setChecked(true);

    // txtCSV, chkExclude, Start, Cancel, Help.
    setTabOrder(txtCSV, chkExclude);
    setTabOrder(chkExclude, btnStart);
    setTabOrder(btnStart, btnCancel);
    setTabOrder(btnCancel, btnHelp);

    txtCSV->OnButtonClick = [this](QObject* sender) { txtCSVButtonClick(sender); };
    AfterConstruction();
}

void TfrmLibraryThing::txtCSVButtonClick(QObject*)
{
    BrowseForSource(MyDocumentsFolder());
}

QStringList TfrmLibraryThing::TargetTables() const
{
    return {"Book", "AuthorBookLink", "KeywordBookLink"};
}

void TfrmLibraryThing::ImportSource(TImportRun& run)
{
    run.Book().SetIndex(QStringLiteral("ISBN"));
    const QStringList records = ReadLibraryThingExport(txtCSV->Text());
    const bool exclude = chkExclude->isChecked();
    // Line 1 is the header. The count is of the books added.
    for (qsizetype i = 1; i < records.size(); ++i) {
        if (IsBlankRecord(records[i]))
            continue;
        const TLibraryThingLine record(records[i]);
        const QString isbn = LibraryThingIsbn(record.Field(kIsbnField));
        if (exclude && !isbn.isEmpty() && CatalogueHolds(run.Book(), isbn))
            continue;
        run.StartBook();
        for (const TBookColumn& column : kBookColumns)
            WriteBookColumn(run, column, record);
        run.UpdateBook();
        AddAuthors(run, record.Field(kAuthorsField));
        AddKeywords(run, record.Field(kKeywordsField));
    }
}
