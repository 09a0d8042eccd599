#include "importer/F_HomeBase.h"

#include "foundation/LumCommonBase.h"
#include "foundation/OpDAO3x.h"
#include "importer/F_Main.h"
#include "importer/HomeBaseExport.h"
#include "importer/ImportRun.h"
#include "importer/TextExport.h"
#include "platform/ui/ButtonEdit.h"

namespace {

TImportFormShape HomeBaseShape()
{
    TImportFormShape shape;
    shape.Name = QStringLiteral("frmHomeBase");
    shape.Caption = QStringLiteral("HomeBase v2.3");
    shape.ProgressPrefix = QStringLiteral("HomeBase v2.3 (");
    shape.HelpContext = 1600;
    shape.ClientSize = QSize(415, 208);
    shape.Steps = {
        QStringLiteral("1. Export the data to a HomeBase text file (click Help button for more information)."),
        QStringLiteral("2. Click the Open button and select this file."),
        QStringLiteral("3. Click the Start button."),
    };
    shape.RuleTop = 102;
    shape.SourceLabelName = QStringLiteral("lblXML");
    shape.SourceLabelText = QStringLiteral("HomeBase text file");
    shape.SourceLabelTop = 123;
    shape.SourceEditName = QStringLiteral("txtTextFile");
    shape.SourceEditTop = 139;
    shape.ButtonsTop = 176;
    shape.StartLeft = 172;
    shape.CancelLeft = 253;
    shape.HelpLeft = 334;
    shape.DefaultExt = QStringLiteral("txt");
    shape.Filter = QStringLiteral("HomeBase Text File|*.txt");
    shape.Title = QStringLiteral("HomeBase Text File");
    return shape;
}

const QString kBookTag = QStringLiteral("BOOK");

// How the value of a tag line reaches the current book.
enum class TRule {
    Cut,          // Book column := the first Width characters
    Title,        // Title := the first Width characters, TitleSort := their sort title
    Lookup,       // Book column := the ID of the value in the lookup table
    Price,        // Book column := the value read with "." as the decimal separator
    Year,         // Book column := the year the value begins with; nothing without one
    Memo,         // the long text and its plain twin, also when empty
    Authors,      // AuthorBookLink rows, then AuthorSort
    Keywords,     // KeywordBookLink rows; Book is not touched
    Illustrator,  // one CreditBookLink row; Book is not touched
};

struct TTagTarget {
    const char* Tag;
    const char* Column;  // the Book column written; for the rules that only add rows, their table
    TRule Rule;
    int Width = 0;
    const char* LookupTable = nullptr;
};

// The tags a book's lines may carry; any other tag is ignored.
const TTagTarget kTagTargets[] = {
    {"ANAM", "AuthorSort", TRule::Authors},
    {"TNAM", "Title", TRule::Title, 253},
    {"PBLS", "PublisherID", TRule::Lookup, 0, "Publisher"},
    {"PRIC", "SellingPrice", TRule::Price},
    {"PPRC", "Price", TRule::Price},
    {"ISBN", "ISBN", TRule::Cut, 25},
    {"EDNT", "EditionID", TRule::Lookup, 0, "Edition"},
    {"BNDC", "BindingID", TRule::Lookup, 0, "Binding"},
    {"PBPL", "PublicationPlaceID", TRule::Lookup, 0, "PublicationPlace"},
    {"PBYR", "PublishDate", TRule::Year},
    {"BTYP", "TypeID", TRule::Lookup, 0, "BookType"},
    {"STAT", "StatusID", TRule::Lookup, 0, "Status"},
    {"LOCA", "LocationID", TRule::Lookup, 0, "Location"},
    {"DESC", "Synopsis", TRule::Memo},
    {"PDSC", "Notes", TRule::Memo},
    {"SUB1", "KeywordBookLink", TRule::Keywords},
    {"BOOC", "ConditionID", TRule::Lookup, 0, "Condition"},
    {"JCKC", "DustjacketConditionID", TRule::Lookup, 0, "DustjacketCondition"},
    {"INAM", "CreditBookLink", TRule::Illustrator},
};

const TTagTarget* FindTagTarget(const QString& tag)
{
    for (const TTagTarget& target : kTagTargets)
        if (tag == QLatin1String(target.Tag))
            return &target;
    return nullptr;
}

bool IsKnownTag(const QString& tag)
{
    return tag == kBookTag || FindTagTarget(tag) != nullptr;
}

constexpr int kReferenceNoWidth = 25;
constexpr int kAuthorSortWidth = 100;

// A "BOOK" line: the book counted, its Book row added with the reference
// number and its twin; both rows are left updated, not in edit mode.
void StartBook(TImportRun& run, const QString& value)
{
    run.CountRecord();
    run.AddBookRow({{"ReferenceNo", LeftText(value, kReferenceNoWidth)}});
    run.AddTwinRow();
}

int FindOrCreatePerson(const QString& name)
{
    return TfrmMain::FindOrCreateLookup(QStringLiteral("Person"), QStringLiteral("Name"), name, QString());
}

// One link row per author; AuthorSort becomes the persons' sort keys joined
// with nothing between (an empty name links -1, whose sort key is '').
void AddAuthors(TImportRun& run, const QString& value, const QString& authorSortColumn)
{
    QString authorSort;
    for (const QString& name : HomeBaseAuthors(value)) {
        const int personId = FindOrCreatePerson(name);
        run.AddLinkRow(QStringLiteral("AuthorBookLink"), {{"PersonID", personId}});
        authorSort += TfrmMain::LookupFieldById(personId, QStringLiteral("Person"), QStringLiteral("PersonID"),
                                                QStringLiteral("SortBy"));
    }
    if (!authorSort.isEmpty())
        run.SetBookAfterwards(authorSortColumn, LeftText(authorSort, kAuthorSortWidth));
}

void WriteTag(TImportRun& run, const TTagTarget& target, const QString& value)
{
    DAORecordset& book = run.Book();
    const QString column = QLatin1String(target.Column);
    switch (target.Rule) {
    case TRule::Cut:
        run.SetBookAfterwards(column, LeftText(value, target.Width));
        break;
    case TRule::Title: {
        const QString title = LeftText(value, target.Width);
        book.Edit();
        book.SetCollect(column, title);
        book.SetCollect(QStringLiteral("TitleSort"), TfrmMain::MakeSortTitle(title));
        book.Update();
        break;
    }
    case TRule::Lookup:
        run.SetBookAfterwards(column, run.Lookup(QLatin1String(target.LookupTable), value));
        break;
    case TRule::Price:
        run.SetBookAfterwards(column, HomeBasePrice(value));
        break;
    case TRule::Year:
        if (const auto year = PublicationYear(value))
            run.SetBookAfterwards(column, *year);
        break;
    case TRule::Memo:
        book.Edit();
        run.SetMemo(book, column, value);
        book.Update();
        break;
    case TRule::Authors:
        AddAuthors(run, value, column);
        break;
    case TRule::Keywords:
        for (const QString& keyword : HomeBaseKeywords(value))
            run.AddKeywordLink(keyword);
        break;
    case TRule::Illustrator:
        run.AddLinkRow(column, {{"PersonID", FindOrCreatePerson(value)},
                                {"RoleID", TfrmMain::FindOrCreateLookup(QStringLiteral("CreditRole"),
                                                                        QStringLiteral("CreditRole"),
                                                                        QStringLiteral("Illustrator"), QString())}});
        break;
    }
}

}  // namespace

TfrmHomeBase::TfrmHomeBase(QWidget* owner)
    : TImportForm(HomeBaseShape(), owner), txtTextFile(SourceEdit()), lblXML(SourceLabel)
{
    txtTextFile->OnButtonClick = [this](QObject* sender) { txtTextFileButtonClick(sender); };
    AfterConstruction();
}

void TfrmHomeBase::txtTextFileButtonClick(QObject*)
{
    BrowseForSource(MyDocumentsFolder());
}

QStringList TfrmHomeBase::TargetTables() const
{
    return {"Book", "BookCustom", "AuthorBookLink", "KeywordBookLink", "CreditBookLink"};
}

void TfrmHomeBase::ImportSource(TImportRun& run)
{
    const QStringList lines = ReadHomeBaseExport(txtTextFile->Text(), IsKnownTag);
    bool inBook = false;
    for (const QString& line : lines) {
        const QString tag = HomeBaseTag(line);
        if (tag == kBookTag) {
            StartBook(run, HomeBaseValue(line));
            inBook = true;
        } else if (const TTagTarget* target = FindTagTarget(tag)) {
            // Lines before the first book belong to no book of this import;
            // the Book recordset's current row then is one the catalogue held
            // before, which the import must not change.
            if (inBook)
                WriteTag(run, *target, HomeBaseValue(line));
        }
    }
}
