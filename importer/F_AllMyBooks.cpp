#include "importer/F_AllMyBooks.h"

#include "foundation/LumCommonBase.h"
#include "foundation/LumImage.h"
#include "foundation/OpDAO3x.h"
#include "importer/AllMyBooksDatabase.h"
#include "importer/F_Main.h"
#include "importer/ImportRun.h"
#include "platform/shell/ShellFolders.h"
#include "platform/ui/ButtonEdit.h"

#include <stdexcept>

namespace {

TImportFormShape AllMyBooksShape()
{
    TImportFormShape shape;
    shape.Name = QStringLiteral("frmAllMyBooks");
    shape.Caption = QStringLiteral("All My Books");
    shape.ProgressPrefix = QStringLiteral("All My Books (");
    shape.HelpContext = 1700;
    shape.ClientSize = QSize(418, 196);
    shape.Steps = {
        QStringLiteral("1. Click the Option button and select the All My Books database file."),
        QStringLiteral("2. Click the Start button."),
    };
    shape.RuleTop = 84;
    shape.SourceLabelName = QStringLiteral("lblCSV");
    shape.SourceLabelText = QStringLiteral("All My Books database");
    shape.SourceLabelTop = 102;
    shape.SourceEditName = QStringLiteral("txtDB");
    shape.SourceEditTop = 121;
    shape.ButtonsTop = 163;
    shape.StartLeft = 173;
    shape.CancelLeft = 254;
    shape.HelpLeft = 335;
    shape.DefaultExt = QStringLiteral("amb");
    shape.Filter = QStringLiteral("Databases|*.amb|All Files|*.*");
    shape.Title = QStringLiteral("All My Books Database File");
    return shape;
}

// How a column of a Books row becomes the value of its Book column. "The
// text" of a value is VariantToText: the empty text for Null.
enum class TRule {
    Copy,        // unchanged and uncut: the engine converts it, a value too long fails the import
    Registered,  // the date as "yyyymmdd"; not written when Null
    Lookup,      // the ID of the text in LookupTable
    Isbn,        // the ISBN rule, then the first 25 characters
    Memo,        // the long text and its plain twin; not written when empty
    Keyed,       // the name the value finds in the Keyed table, looked up; not written when none
    TitleSort,   // the Title just written, read back: its first 152 characters
    Rating,      // the rating rule, then looked up
};

struct TBookColumn {
    const char* Source;  // the column of Books; null for TitleSort
    const char* Column;
    TRule Rule;
    const char* LookupTable = nullptr;
    TAllMyBooksKeyed Keyed = TAllMyBooksKeyed::Location;
};

// The columns of a Books row, in the order they are written. Modified comes
// first and takes the place of the time of the import.
const TBookColumn kBookColumns[] = {
    {"Modified", "LastModified", TRule::Copy},
    {"adddate", "Registered", TRule::Registered},
    {"Serie", "SeriesID", TRule::Lookup, "Series"},
    {"ISBN", "ISBN", TRule::Isbn},
    {"comments", "Notes", TRule::Memo},
    {"synopsis", "Synopsis", TRule::Memo},
    {"Pages", "Pages", TRule::Copy},
    {"locationid", "LocationID", TRule::Keyed, "Location", TAllMyBooksKeyed::Location},
    {"BindID", "BindingID", TRule::Keyed, "Binding", TAllMyBooksKeyed::Bindings},
    {"title", "Title", TRule::Copy},
    {nullptr, "TitleSort", TRule::TitleSort},
    {"originaltitle", "OriginalTitle", TRule::Copy},
    {"rating", "PersonalRatingID", TRule::Rating, "PersonalRating"},
    {"publisher", "PublisherID", TRule::Lookup, "Publisher"},
    {"language", "LanguageID", TRule::Lookup, "Language"},
    {"year", "PublishDate", TRule::Copy},
    {"price", "Price", TRule::Copy},
    {"loc", "LCCN", TRule::Copy},
    {"dewey", "Dewey", TRule::Copy},
};

constexpr int kTitleSortWidth = 152;

void WriteBookColumn(TImportRun& run, const TAllMyBooksDatabase& source, const TBookColumn& c)
{
    DAORecordset& book = run.Book();
    const Variant value = c.Source ? source.Books().GetCollect(c.Source) : Variant();
    switch (c.Rule) {
    case TRule::Copy:
        book.SetCollect(c.Column, value);
        break;
    case TRule::Registered:
        if (const auto date = AllMyBooksRegistered(value))
            book.SetCollect(c.Column, *date);
        break;
    case TRule::Lookup:
        book.SetCollect(c.Column, run.Lookup(QLatin1String(c.LookupTable), VariantToText(value)));
        break;
    case TRule::Isbn:
        book.SetCollect(c.Column, AllMyBooksIsbn(VariantToText(value)));
        break;
    case TRule::Memo:
        if (const QString text = VariantToText(value); !text.isEmpty())
            run.SetMemo(book, QLatin1String(c.Column), text);
        break;
    case TRule::Keyed:
        if (const auto name = source.KeyedName(c.Keyed, value))
            book.SetCollect(c.Column, run.Lookup(QLatin1String(c.LookupTable), *name));
        break;
    case TRule::TitleSort:
        book.SetCollect(c.Column, LeftText(VariantToText(book.GetCollect("Title")), kTitleSortWidth));
        break;
    case TRule::Rating:
        book.SetCollect(c.Column, run.Lookup(QLatin1String(c.LookupTable), AllMyBooksRating(VariantToText(value))));
        break;
    }
}

int PersonID(const QString& name)
{
    return TfrmMain::FindOrCreateLookup(QStringLiteral("Person"), QStringLiteral("Name"), name, QString());
}

// AuthorSort is the sort key of the first author whose Person row has one.
void AddAuthors(TImportRun& run, const TAllMyBooksDatabase& source, int sourceBookId)
{
    QString authorSort;
    for (const QString& name : source.LinkedNames(TAllMyBooksLink::Authors, sourceBookId)) {
        const int person = PersonID(name);
        run.AddLinkRow(QStringLiteral("AuthorBookLink"), {{"PersonID", person}});
        if (authorSort.isEmpty())
            authorSort = TfrmMain::LookupFieldById(person, QStringLiteral("Person"), QStringLiteral("PersonID"),
                                                   QStringLiteral("SortBy"));
    }
    run.SetBookAfterwards(QStringLiteral("AuthorSort"), authorSort);
}

void AddEditors(TImportRun& run, const TAllMyBooksDatabase& source, int sourceBookId)
{
    for (const QString& name : source.LinkedNames(TAllMyBooksLink::Editors, sourceBookId))
        run.AddLinkRow(QStringLiteral("AuthorBookLink"),
                       {{"PersonID", PersonID(name)}, {"RoleID", run.Lookup(QStringLiteral("AuthorRole"), "Editor")}});
}

void AddTranslators(TImportRun& run, const TAllMyBooksDatabase& source, int sourceBookId)
{
    for (const QString& name : source.LinkedNames(TAllMyBooksLink::Translators, sourceBookId))
        run.AddLinkRow(QStringLiteral("CreditBookLink"),
                       {{"PersonID", PersonID(name)}, {"RoleID", run.Lookup(QStringLiteral("CreditRole"), "Translator")}});
}

// PrimaryGenreID is the first subject's genre that is one (−1 when none is).
void AddSubjects(TImportRun& run, const TAllMyBooksDatabase& source, int sourceBookId)
{
    int primaryGenre = -1;
    for (const QString& name : source.LinkedNames(TAllMyBooksLink::Subjects, sourceBookId)) {
        const int genre = run.Lookup(QStringLiteral("Genre"), name);
        run.AddLinkRow(QStringLiteral("GenreLink"), {{"GenreID", genre}});
        if (primaryGenre == -1)
            primaryGenre = genre;
    }
    run.SetBookAfterwards(QStringLiteral("PrimaryGenreID"), primaryGenre);
}

void AddWebLink(TImportRun& run, const TAllMyBooksDatabase& source)
{
    if (const QString url = VariantToText(source.Books().GetCollect("url")); !url.isEmpty())
        run.AddLinkRow(QStringLiteral("WebLinks"), {{"URL", url}});
}

// The cover is taken for a JPEG picture whatever it holds. One that cannot be
// read, or made into a thumbnail, is left out without a message: the book is
// imported without a picture.
void AddCover(TImportRun& run, const TAllMyBooksDatabase& source, int sourceBookId)
{
    try {
        if (const auto picture = source.CoverPicture(sourceBookId))
            run.AddStoredPicture(*picture, imtJPEG, 1);
    } catch (const std::exception&) {
    }
}

DAODBEngine& ImportEngine()
{
    if (!frmMain || !frmMain->DBEngine)
        throw std::logic_error("No database engine is open.");
    return *frmMain->DBEngine;
}

}  // namespace

TfrmAllMyBooks::TfrmAllMyBooks(QWidget* owner)
    : TImportForm(AllMyBooksShape(), owner), txtDB(SourceEdit()), lblCSV(SourceLabel)
{
    txtDB->OnButtonClick = [this](QObject* sender) { txtDBButtonClick(sender); };
    AfterConstruction();
}

void TfrmAllMyBooks::txtDBButtonClick(QObject*)
{
    const QString programFolder = ShellFolder(CSIDL_COMMON_APPDATA) + QStringLiteral("AllMyBooks");
    BrowseForSource(DirectoryExistsSafe(programFolder) ? programFolder : MyDocumentsFolder());
}

QStringList TfrmAllMyBooks::TargetTables() const
{
    return {"Book", "BookCustom", "AuthorBookLink", "BookImage", "GenreLink", "WebLinks", "CreditBookLink"};
}

void TfrmAllMyBooks::ImportSource(TImportRun& run)
{
    // Held exclusively until the last book is written, and closed before the commit.
    TAllMyBooksDatabase source(ImportEngine(), txtDB->Text());
    DAORecordset& books = source.Books();
    for (; !books.GetEOF(); books.MoveNext()) {
        run.StartBook();
        for (const TBookColumn& column : kBookColumns)
            WriteBookColumn(run, source, column);
        run.UpdateBook();
        const int sourceBookId = books.GetCollect("BookID").toInt();
        AddAuthors(run, source, sourceBookId);
        AddEditors(run, source, sourceBookId);
        AddTranslators(run, source, sourceBookId);
        AddSubjects(run, source, sourceBookId);
        AddWebLink(run, source);
        AddCover(run, source, sourceBookId);
    }
}
