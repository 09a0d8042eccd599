/*
 * Imports a Book Collector XML export into the catalogue. ImportSource loads the document and, for
 * each book element, starts a book in the run and writes every kBookColumns entry through
 * WriteBookColumn, where the entry's TRule picks how the value is read and converted; it then
 * updates the book. The genre links and the reading history are added during that column walk.
 * After the book row is saved, child rows are hung on it in a fixed order: covers, keywords,
 * authors, credits, links, then sections and one media row. All child rows go through AddRow, and
 * MakeLastModifiedCurrent is used where a new row's generated key must be read back.
 */
#include "importer/F_BookCollector.h"

#include "foundation/LumCommonBase.h"
#include "foundation/OpDAO3x.h"
#include "importer/BookCollectorExport.h"
#include "importer/F_Main.h"
#include "importer/ImportRun.h"
#include "platform/ui/ButtonEdit.h"

#include <QDateTime>

namespace {

// The form's layout and texts for TImportForm; the constructor takes the source edit and label
// built from them as txtXML and lblXML.
TImportFormShape BookCollectorShape()
{
    TImportFormShape shape;
    shape.Name = QStringLiteral("frmBookCollector");
    shape.Caption = QStringLiteral("Book Collector");
    shape.ProgressPrefix = QStringLiteral("Book Collector v8 (");
    shape.HelpContext = 1500;
    shape.ClientSize = QSize(418, 210);
    shape.Steps = {
        QStringLiteral("1. Export the data to an XML file (click Help button for more information)."),
        QStringLiteral("2. Click the Open button and select this XML file."),
        QStringLiteral("3. Click the Start button."),
    };
    shape.RuleTop = 102;
    shape.SourceLabelName = QStringLiteral("lblXML");
    shape.SourceLabelText = QStringLiteral("XML data file");
    shape.SourceLabelTop = 120;
    shape.SourceEditName = QStringLiteral("txtXML");
    shape.SourceEditTop = 139;
    shape.ButtonsTop = 176;
    shape.StartLeft = 172;
    shape.CancelLeft = 253;
    shape.HelpLeft = 334;
    shape.DefaultExt = QStringLiteral("xml");
    shape.Filter = QStringLiteral("XML File|*.xml");
    shape.Title = QStringLiteral("XML Data File");
    return shape;
}

// Where a single value is read from the book element.
enum class TFrom {
    Path,       // TfrmMain::GetXmlPathValue: each step at any depth
    Child,      // the direct child's text
    Container,  // the first element of the name at any depth (read by its rule)
};

// How a value becomes what its column receives.
enum class TRule {
    Cut,            // the first Width characters
    Utf8Cut,        // the first Width bytes of the UTF-8 form
    Uncut,          // unchanged; a value too long for its column fails the import
    SortTitle,      // from the titlesort, titlethe and title below Source
    Lookup,         // the ID of the value in LookupTable (-1 for an empty one)
    LookupNotZero,  // the same, but nothing for exactly "0"
    Memo,           // HTML to plain text, long binary and plain twin; nothing when empty
    Rating,         // half the rating out of 10 in PersonalRating; nothing when empty
    WholeNumber,    // 0 when the text is not a whole number
    Tenths,         // the whole number divided by 10, the remainder dropped
    Price,          // LenientStrToFloat with the locale's separator
    CoverPrice,     // the amount, and the currency in TblCurrency; nothing when empty
    Date,           // the date element Source: year, month and day
    Genres,         // GenreLink rows of the container Source; the first sets the column
    Reading,        // the date element Source: LastRead, ReadCount 1, a ReadHistory row
    ReadTimes,      // the read count; nothing when empty
    Flag,           // True when the container Source's "boolvalue" is "1"; else nothing
};

// Book sends a value to run.Book(); Twin sends it to the run's BookCustom table. WriteBookColumn
// makes that choice.
enum class TTarget { Book, Twin };

// One entry of the column table. Source is a slash path, a child name or a container name,
// depending on From and Rule. Width is read only by Cut and Utf8Cut, and LookupTable only by
// Lookup and LookupNotZero.
struct TBookColumn {
    TFrom From;
    const char* Source;
    TTarget Table;
    const char* Column;
    TRule Rule;
    int Width = 0;
    const char* LookupTable = nullptr;
};

// Short names that keep the Table field of each kBookColumns row narrow.
constexpr TTarget B = TTarget::Book;
constexpr TTarget C = TTarget::Twin;

// The values of a book element, in the order they are written.
const TBookColumn kBookColumns[] = {
    {TFrom::Path, "mainsection/title", B, "Title", TRule::Cut, 253},
    {TFrom::Path, "mainsection", B, "TitleSort", TRule::SortTitle},
    {TFrom::Path, "mainsection/subtitle", B, "Subtitle", TRule::Cut, 255},
    {TFrom::Child, "index", B, "ReferenceNo", TRule::Utf8Cut, 25},
    {TFrom::Child, "isbn", B, "ISBN", TRule::Uncut},
    {TFrom::Path, "collectionstatus", B, "StatusID", TRule::Lookup, 0, "Status"},
    {TFrom::Path, "mainsection/plot", B, "Synopsis", TRule::Memo},
    {TFrom::Path, "mainsection/notes", B, "Notes", TRule::Memo},
    {TFrom::Path, "mainsection/myrating", B, "PersonalRatingID", TRule::Rating},
    {TFrom::Path, "mainsection/pagecount", B, "Pages", TRule::WholeNumber},
    {TFrom::Path, "mainsection/usertext1", C, "Custom01", TRule::Uncut},
    {TFrom::Path, "mainsection/usertext2", C, "Custom02", TRule::Uncut},
    {TFrom::Path, "mainsection/userlookup1/displayname", C, "Custom05ID", TRule::Lookup, 0, "BookCustom05"},
    {TFrom::Path, "mainsection/userlookup2/displayname", C, "Custom06ID", TRule::Lookup, 0, "BookCustom06"},
    {TFrom::Path, "mainsection/series/displayname", B, "SeriesID", TRule::Lookup, 0, "Series"},
    {TFrom::Path, "mainsection/original/origtitle", B, "OriginalTitle", TRule::Uncut},
    {TFrom::Path, "mainsection/original/origsubtitle", B, "OriginalSubtitle", TRule::Uncut},
    {TFrom::Path, "mainsection/original/origpublisher/displayname", B, "OriginalPublisherID", TRule::Lookup, 0,
     "Publisher"},
    {TFrom::Path, "mainsection/original/origcountry/displayname", B, "OriginalCountryID", TRule::Lookup, 0,
     "Country"},
    {TFrom::Path, "mainsection/original/origlanguage/displayname", B, "OriginalLanguageID", TRule::Lookup, 0,
     "Language"},
    {TFrom::Path, "mainsection/original/origpublicationdate", B, "OriginalCopyright", TRule::Date},
    {TFrom::Path, "format/displayname", B, "BindingID", TRule::Lookup, 0, "Binding"},
    {TFrom::Path, "publisher/displayname", B, "PublisherID", TRule::Lookup, 0, "Publisher"},
    {TFrom::Path, "printedby/displayname", B, "PrintedByID", TRule::Lookup, 0, "PrintedBy"},
    {TFrom::Path, "country/displayname", B, "CountryID", TRule::Lookup, 0, "Country"},
    {TFrom::Path, "language/displayname", B, "LanguageID", TRule::Lookup, 0, "Language"},
    {TFrom::Path, "store/displayname", B, "AcquiredFromID", TRule::Lookup, 0, "AcquiredFrom"},
    {TFrom::Child, "purchaseprice", B, "Price", TRule::Price},
    {TFrom::Child, "currentprice", B, "Value", TRule::Price},
    {TFrom::Child, "coverprice", B, "CoverPrice", TRule::CoverPrice},
    {TFrom::Path, "purchasedate", B, "DateAcquired", TRule::Date},
    {TFrom::Path, "condition/displayname", B, "ConditionID", TRule::Lookup, 0, "Condition"},
    {TFrom::Path, "owner/displayname", B, "OwnerID", TRule::Lookup, 0, "Owner"},
    {TFrom::Child, "issuenr", B, "ReleaseNo", TRule::WholeNumber},
    {TFrom::Path, "publicationdate", B, "PublishDate", TRule::Date},
    {TFrom::Path, "location/displayname", B, "LocationID", TRule::Lookup, 0, "Location"},
    {TFrom::Container, "genres", B, "PrimaryGenreID", TRule::Genres},
    {TFrom::Child, "lccn", B, "LCCN", TRule::Utf8Cut, 25},
    {TFrom::Child, "dewey", B, "Dewey", TRule::Utf8Cut, 25},
    {TFrom::Child, "dedication", C, "Custom03", TRule::Uncut},
    {TFrom::Path, "edition/displayname", B, "EditionID", TRule::Lookup, 0, "Edition"},
    {TFrom::Child, "printing", B, "PrintingID", TRule::LookupNotZero, 0, "Printing"},
    {TFrom::Path, "papertype/displayname", C, "Custom07ID", TRule::Lookup, 0, "BookCustom07"},
    {TFrom::Child, "width", B, "Dim_Width", TRule::Tenths},
    {TFrom::Child, "height", B, "Dim_Height", TRule::Tenths},
    {TFrom::Path, "readingdate", B, "LastRead", TRule::Reading},
    {TFrom::Child, "readtimes", B, "ReadCount", TRule::ReadTimes},
    {TFrom::Path, "volume/displayname", C, "Custom08ID", TRule::Lookup, 0, "BookCustom08"},
    {TFrom::Container, "rare", C, "Custom11", TRule::Flag},
    {TFrom::Container, "firstedition", C, "Custom12", TRule::Flag},
};

QString PathValue(const XmlNode& node, const QString& path)
{
    return TfrmMain::GetXmlPathValue(node, path);
}

// Child reads the direct child's text; Path and Container both go through the path lookup, though
// the Container rules (Genres, Flag) never call this.
QString Value(const XmlNode& book, const TBookColumn& c)
{
    return c.From == TFrom::Child ? book.ReadString(QLatin1String(c.Source))
                                  : PathValue(book, QLatin1String(c.Source));
}

// The row a child row hangs on: the book (BookID) or a section (ContentsID).
struct TOwner {
    // The name of the key column set on each child row, and its value.
    const char* KeyColumn;
    int ID;
};

// AddNew, the owner's key, the columns in order, Update.
void AddRow(DAORecordset& table, const TOwner& owner, std::initializer_list<std::pair<const char*, Variant>> columns)
{
    // The owner key is written before the listed columns, which are then written in list order. An
    // empty list, as used for ContentsCustom, writes a row holding only the key.
    table.AddNew();
    table.SetCollect(owner.KeyColumn, owner.ID);
    for (const auto& [column, value] : columns)
        table.SetCollect(column, value);
    table.Update();
}

void MakeLastModifiedCurrent(DAORecordset& table)
{
    // After AddNew and Update, DAO leaves the current record where it was before AddNew. Moving to
    // the LastModified bookmark makes the new row current, so its generated key can be read or the
    // row edited.
    table.SetBookmark(table.GetLastModified());
}

TOwner BookOwner(const TImportRun& run)
{
    // The key of the book the run is currently writing; every book-level child row is keyed by it.
    return {"BookID", run.BookID()};
}

// A GenreLink row for every named genre; the first genre element, when it
// has a name, is the book's primary genre.
void AddGenres(TImportRun& run, const XmlNode& book, const TBookColumn& c)
{
    DAORecordset& links = run.Table(QStringLiteral("GenreLink"));
    const std::vector<XmlNode> genres = BookCollectorElementList(book, QLatin1String(c.Source), QStringLiteral("genre"));
    // i counts every genre element, including unnamed ones that are skipped. For ["", "Fantasy"]
    // one link is added and PrimaryGenreID is not set; for ["SF", "Fantasy"] two links are added
    // and the primary genre is SF's ID.
    for (std::size_t i = 0; i < genres.size(); ++i) {
        const QString name = PathValue(genres[i], QStringLiteral("displayname"));
        if (name.isEmpty())
            continue;
        AddRow(links, BookOwner(run), {{"GenreID", run.Lookup(QStringLiteral("Genre"), name)}});
        // Makes the new GenreLink row current, so GetCollect below reads the GenreID just stored.
        MakeLastModifiedCurrent(links);
        if (i == 0)
            run.Book().SetCollect(c.Column, links.GetCollect("GenreID"));
    }
}

// Writes to the book row while it is still being filled (between StartBook and UpdateBook), so no
// Edit is needed. An empty date adds no history row and leaves LastRead and ReadCount untouched.
void AddReading(TImportRun& run, const XmlNode& book, const TBookColumn& c)
{
    const QString date = BookCollectorDate(book, QLatin1String(c.Source));
    if (date.isEmpty())
        return;
    run.Book().SetCollect(c.Column, date);
    run.Book().SetCollect("ReadCount", 1);
    AddRow(run.Table(QStringLiteral("ReadHistory")), BookOwner(run), {{"Date", date}});
}

void WriteBookColumn(TImportRun& run, THtmlTextView& richView, const XmlNode& book, const TBookColumn& c)
{
    // Each column is written to one of two rows: Book or the BookCustom twin.
    DAORecordset& table = c.Table == TTarget::Book ? run.Book() : run.Table(QStringLiteral("BookCustom"));
    switch (c.Rule) {
    case TRule::Cut:
        table.SetCollect(c.Column, LeftText(Value(book, c), c.Width));
        break;
    case TRule::Utf8Cut:
        // Cuts by byte count, so text with multi-byte characters keeps fewer than Width
        // characters.
        table.SetCollect(c.Column, Utf8Prefix(Value(book, c), c.Width));
        break;
    case TRule::Uncut:
        table.SetCollect(c.Column, Value(book, c));
        break;
    case TRule::SortTitle: {
        // Source here is the section element; its titlesort, titlethe and title children are each
        // read by path.
        const QString section = QLatin1String(c.Source);
        table.SetCollect(c.Column, BookCollectorSortTitle(PathValue(book, section + QStringLiteral("/titlesort")),
                                                          PathValue(book, section + QStringLiteral("/titlethe")),
                                                          PathValue(book, section + QStringLiteral("/title"))));
        break;
    }
    case TRule::Lookup:
        // An empty value is still looked up, so the column is written for every book.
        table.SetCollect(c.Column, run.Lookup(QLatin1String(c.LookupTable), Value(book, c)));
        break;
    case TRule::LookupNotZero:
        // Only the exact text "0" is skipped; that column is then left as StartBook left it, while
        // an empty text is still looked up.
        if (const QString value = Value(book, c); value != QLatin1String("0"))
            table.SetCollect(c.Column, run.Lookup(QLatin1String(c.LookupTable), value));
        break;
    case TRule::Memo:
        // An empty value leaves the column untouched; a non-empty one is converted from HTML by
        // the hidden view before SetMemo gets it.
        if (const QString html = Value(book, c); !html.isEmpty())
            run.SetMemo(table, QLatin1String(c.Column), richView.PlainText(html));
        break;
    case TRule::Rating:
        if (const QString rating = Value(book, c); !rating.isEmpty())
            table.SetCollect(c.Column, run.Lookup(QStringLiteral("PersonalRating"), BookCollectorRating(rating)));
        break;
    case TRule::WholeNumber:
        table.SetCollect(c.Column, WholeNumberOrZero(Value(book, c)));
        break;
    case TRule::Tenths:
        // Integer division drops the remainder: "57" gives 5, "9" gives 0, and a non-number gives
        // 0.
        table.SetCollect(c.Column, WholeNumberOrZero(Value(book, c)) / 10);
        break;
    case TRule::Price:
        table.SetCollect(c.Column, LenientStrToFloat(Value(book, c), QString()));
        break;
    case TRule::CoverPrice:
        // The amount is written whenever the text is non-empty. The currency column is set only
        // when the parse found a currency, through FindOrCreateLookup on TblCurrency rather than
        // run.Lookup.
        if (const QString text = Value(book, c); !text.isEmpty()) {
            const TBookCollectorCoverPrice price = BookCollectorCoverPrice(text);
            table.SetCollect(c.Column, price.Amount);
            if (!price.Currency.isEmpty())
                table.SetCollect("CoverPrice_CurrencyID",
                                 TfrmMain::FindOrCreateLookup(QStringLiteral("TblCurrency"), QStringLiteral("Currency"),
                                                              price.Currency, QString()));
        }
        break;
    case TRule::Date:
        // Written even when BookCollectorDate returns an empty text.
        table.SetCollect(c.Column, BookCollectorDate(book, QLatin1String(c.Source)));
        break;
    case TRule::Genres:
        AddGenres(run, book, c);
        break;
    case TRule::Reading:
        AddReading(run, book, c);
        break;
    // This entry comes after Reading in the table, so a non-empty readtimes overwrites the
    // ReadCount of 1 that a read date set; an empty one keeps it.
    case TRule::ReadTimes:
        if (const QString times = Value(book, c); !times.isEmpty())
            table.SetCollect(c.Column, WholeNumberOrZero(times));
        break;
    case TRule::Flag:
        // Only true is ever written. A missing element or any other attribute value leaves the
        // column as it was.
        if (book.FindNode(QLatin1String(c.Source)).AttributeByName(QStringLiteral("boolvalue")) == QLatin1String("1"))
            table.SetCollect(c.Column, true);
        break;
    }
}

// --- The rows hung on the book ---------------------------------------------------

void AddCover(TImportRun& run, const QString& path, TCoverSide side)
{
    // A path that LocateSourceFile cannot resolve adds nothing. The front cover is picture 1 and
    // gets a thumbnail; the back cover is picture 2 without one. Picture errors are ignored in
    // both cases.
    if (run.LocateSourceFile(path).isEmpty())
        return;
    const bool front = side == TCoverSide::Front;
    run.AddPicture(path, BookCollectorCoverCode(path, side), front ? 1 : 2, TImportRun::PictureErrors::Ignore,
                   front ? TImportRun::PictureThumbnail::Make : TImportRun::PictureThumbnail::None);
}

void AddKeywords(TImportRun& run, const XmlNode& book)
{
    // One keyword link per subject element, named by its displayname child.
    for (const XmlNode& subject : BookCollectorElementList(book, QStringLiteral("subjects"), QStringLiteral("subject")))
        run.AddKeywordLink(subject.ReadString(QStringLiteral("displayname")));
}

// The Person row of an author's or credit's person; an empty sort name lets
// the lookup make one from the name.
int PersonLookup(const XmlNode& node)
{
    // Both the name and the sort name are read below the credit's or author's person element.
    return TfrmMain::FindOrCreateLookup(QStringLiteral("Person"), QStringLiteral("Name"),
                                        PathValue(node, QStringLiteral("person/displayname")),
                                        PathValue(node, QStringLiteral("person/sortname")));
}

// A link row per author of the parent (a book or a section); the result is
// the authors' sort names run together, the parent's author sort key.
QString AddAuthors(TImportRun& run, const XmlNode& parent, const QString& linkTable, const TOwner& owner)
{
    // Sort names are joined with no separator, so "Smith, J." then "Doe, A." gives "Smith, J.Doe,
    // A.". Callers cut the result to 100 characters and write it only when non-empty.
    DAORecordset& links = run.Table(linkTable);
    QString sortKey;
    for (const XmlNode& author : BookCollectorElementList(parent, QStringLiteral("authors"), QStringLiteral("author"))) {
        AddRow(links, owner, {{"PersonID", PersonLookup(author)}});
        sortKey += PathValue(author, QStringLiteral("person/sortname"));
    }
    return sortKey;
}

void AddCredits(TImportRun& run, const XmlNode& parent, const QString& linkTable, const TOwner& owner)
{
    DAORecordset& links = run.Table(linkTable);
    // The role is the direct child "role" text, looked up in CreditRole, alongside the person's
    // ID.
    for (const XmlNode& credit : BookCollectorElementList(parent, QStringLiteral("credits"), QStringLiteral("credit")))
        AddRow(links, owner,
               {{"PersonID", PersonLookup(credit)},
                {"RoleID", run.Lookup(QStringLiteral("CreditRole"), credit.ReadString(QStringLiteral("role")))}});
}

void AddLinks(TImportRun& run, const XmlNode& book)
{
    DAORecordset& files = run.Table(QStringLiteral("FileLinks"));
    DAORecordset& web = run.Table(QStringLiteral("WebLinks"));
    // IsFileLinkAddress decides whether each address goes to FileLinks or WebLinks. The address
    // and description are each cut to 255 characters in both cases.
    for (const XmlNode& link : book.FindNodes(QStringLiteral("link"))) {
        const QString address = link.ReadString(QStringLiteral("url"));
        const QString title = LeftText(link.ReadString(QStringLiteral("description")), 255);
        if (IsFileLinkAddress(address))
            AddRow(files, BookOwner(run), {{"Filename", LeftText(address, 255)}, {"Title", title}});
        else
            AddRow(web, BookOwner(run), {{"URL", LeftText(address, 255)}, {"Title", title}});
    }
}

// The sections, each a Contents row with its ContentsCustom twin, its own
// authors and credits. The result is the number of sections.
int AddSections(TImportRun& run, const XmlNode& book)
{
    DAORecordset& contents = run.Table(QStringLiteral("Contents"));
    DAORecordset& custom = run.Table(QStringLiteral("ContentsCustom"));
    const std::vector<XmlNode> sections =
        BookCollectorElementList(book, QStringLiteral("sections"), QStringLiteral("section"));
    int index = 0;
    for (const XmlNode& section : sections) {
        // Index runs 1, 2, 3…, so after the loop it equals the number of sections.
        AddRow(contents, BookOwner(run), {{"Index", ++index}});
        // Makes the new Contents row current, so its generated ContentsID can be read as the owner
        // key for the twin, author and credit rows.
        MakeLastModifiedCurrent(contents);
        const TOwner owner{"ContentsID", contents.GetCollect("ContentsID").toInt()};
        AddRow(custom, owner, {});
        // Both recordsets now sit on this section's new rows, which the Edit calls below depend
        // on.
        MakeLastModifiedCurrent(custom);

        contents.Edit();
        custom.Edit();
        contents.SetCollect("LastModified", Variant::fromDateTime(QDateTime::currentDateTime()));
        const QString title = section.ReadString(QStringLiteral("title"));
        // Title and TitleSort come from the same text, cut to 253 and 255 characters.
        contents.SetCollect("Title", LeftText(title, 253));
        contents.SetCollect("TitleSort", LeftText(title, 255));
        contents.SetCollect("Subtitle", LeftText(section.ReadString(QStringLiteral("subtitle")), 255));
        contents.SetCollect("PageStart", LeftText(section.ReadString(QStringLiteral("startpage")), 15));
        // Custom04ID is looked up from userlookup1's displayname, and Custom05ID from the
        // usertext2 text.
        custom.SetCollect("Custom04ID", run.Lookup(QStringLiteral("ContentsCustom04"),
                                                   PathValue(section, QStringLiteral("userlookup1/displayname"))));
        custom.SetCollect("Custom05ID",
                          run.Lookup(QStringLiteral("ContentsCustom05"), PathValue(section, QStringLiteral("usertext2"))));
        contents.Update();
        custom.Update();

        // The author links go to another table, so contents is still on this section's row when
        // AuthorSort is edited in.
        if (const QString sortKey = AddAuthors(run, section, QStringLiteral("AuthorContentsLink"), owner);
            !sortKey.isEmpty()) {
            contents.Edit();
            contents.SetCollect("AuthorSort", LeftText(sortKey, 100));
            contents.Update();
        }
        AddCredits(run, section, QStringLiteral("CreditContentsLink"), owner);
    }
    return index;
}

// A book with sections is one medium holding them.
void AddMedia(TImportRun& run, int sections)
{
    // With no sections, the book gets no media count and no Media row.
    if (sections == 0)
        return;
    DAORecordset& book = run.Book();
    // The book row was already updated by the import loop, so it is edited again here. The Media
    // row takes its Title from the book row after that update.
    book.Edit();
    book.SetCollect("MediaCount", 1);
    book.SetCollect("NumberOfSections", sections);
    book.Update();
    AddRow(run.Table(QStringLiteral("Media")), BookOwner(run), {{"Title", book.GetCollect("Title")}});
}

}  // namespace

// RichView is parented to the form; the button handler is connected before AfterConstruction, the
// last step.
TfrmBookCollector::TfrmBookCollector(QWidget* owner)
    : TImportForm(BookCollectorShape(), owner), txtXML(SourceEdit()), lblXML(SourceLabel),
      RichView(new THtmlTextView(this))
{
    txtXML->OnButtonClick = [this](QObject* sender) { txtXMLButtonClick(sender); };
    AfterConstruction();
}

void TfrmBookCollector::txtXMLButtonClick(QObject*)
{
    // Browsing starts in the user's documents folder.
    BrowseForSource(MyDocumentsFolder());
}

QStringList TfrmBookCollector::TargetTables() const
{
    // Every table name this file opens through run.Table or writes via the book appears in this
    // list.
    return {"Book",           "Contents",           "BookImage",      "Media",
            "BookCustom",     "ContentsCustom",     "WebLinks",       "FileLinks",
            "AuthorBookLink", "AuthorContentsLink", "CreditBookLink", "CreditContentsLink",
            "KeywordBookLink", "ReadHistory",       "GenreLink"};
}

void TfrmBookCollector::ImportSource(TImportRun& run)
{
    // The path is taken as typed, and each book element returned by BookCollectorBooks is imported
    // in document order.
    const QString path = txtXML->Text();
    XmlDocument document;
    document.LoadFromFile(path);
    for (const XmlNode& book : BookCollectorBooks(document)) {
        run.StartBook();
        for (const TBookColumn& column : kBookColumns)
            WriteBookColumn(run, *RichView, book, column);
        // The book row is saved before any child row is added. AuthorSort, which is known only
        // after the authors are added, is therefore passed to SetBookAfterwards.
        run.UpdateBook();

        AddCover(run, book.ReadString(QStringLiteral("coverfront")), TCoverSide::Front);
        AddCover(run, book.ReadString(QStringLiteral("coverback")), TCoverSide::Back);
        AddKeywords(run, book);
        if (const QString sortKey = AddAuthors(run, book, QStringLiteral("AuthorBookLink"), BookOwner(run));
            !sortKey.isEmpty())
            run.SetBookAfterwards(QStringLiteral("AuthorSort"), LeftText(sortKey, 100));
        AddCredits(run, book, QStringLiteral("CreditBookLink"), BookOwner(run));
        AddLinks(run, book);
        // AddSections runs first, because its section count decides whether AddMedia adds
        // anything.
        AddMedia(run, AddSections(run, book));
    }
}
