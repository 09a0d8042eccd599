// Table-type recordsets: indexes, Seek, NoMatch, order, AddNew/Edit/Update,
// bookmarks, pending edits, Jet's checks, chunks and transactions.
#include "JetTestSupport.h"

#include <QRandomGenerator>

using namespace jettest;

namespace {
// Passed wherever a call's optional argument is left out, and as the trailing Seek keys beyond
// those being matched.
const Variant Missing = jet::missingParam();

// Renders a whole table as text, one line per row with comma-joined cells, so tables can be
// compared as plain strings. A null cell prints as <null>, a byte array as hex, and any other
// value as its type name, a colon and its text. A value that comes back with another Variant type
// therefore changes the dump even when its text is the same.
QString dumpTable(jet::Database& db, const QString& table)
{
    // The table name is wrapped in brackets inside the SQL. The recordset is read from its opening
    // position, with no MoveFirst, so an empty table yields an empty string.
    auto q = db.OpenRecordset("SELECT * FROM [" + table + "]", Variant(4), Missing);
    QStringList rows;
    auto fields = q->GetFields();
    while (!q->GetEOF()) {
        QStringList cells;
        // Cells are read by ordinal, 0 up to the field count, so they come out in column order.
        for (int c = 0; c < fields->Count(); ++c) {
            const Variant v = q->GetCollect(Variant(c));
            cells << (v.isNull() ? QStringLiteral("<null>")
                      : v.isByteArray() ? QString(v.toByteArray().toHex())
                                        : Variant::typeName(v.type()) + ":" + v.toString());
        }
        rows << cells.join(",");
        q->MoveNext();
    }
    return rows.join("\n");
}

// Joins each table's name and dump, in TableNames order, into one string that captures the state
// of the whole database.
QString dumpAll(jet::Database& db)
{
    QString all;
    for (const auto& t : db.TableNames()) all += t + "\n" + dumpTable(db, t) + "\n";
    return all;
}
}  // namespace

// One SetIndex probe. When ok is false, SetIndex must fail with errIndexNotFound.
struct IndexCase {
    const char* table;
    const char* index;
    bool ok;
};

// Index names match without regard to case ("publisher"/"PUBLISHER"). They are looked up only
// among the indexes of the given table: "Title" on Publisher, "Publisher" on Books and a
// table-qualified name are all refused.
TEST_F(JetTest, SetIndexTakesTheIndexNameWithinItsTable)
{
    const IndexCase cases[] = {
        {"Publisher", "Publisher", true},  {"Publisher", "PrimaryKey", true}, {"publisher", "PUBLISHER", true},
        {"Publisher", "PublisherID", true}, {"Wide", "PrimaryKey", true},     {"Wide", "Pair", true},
        {"Books", "PublisherTitle", true}, {"Kinds", "Whole", true},          {"Publisher", "Title", false},
        {"Books", "Publisher", false},     {"Publisher", "Publisher.Publisher", false},
        {"Authors", "PrimaryKey", true},   {"AuthorsLink", "PrimaryKey", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.index);
        auto rs = table(c.table);
        if (c.ok) {
            rs->SetIndex(c.index);
            // The name is compared in lower case because the name given and the name GetIndex
            // reports may differ in case.
            EXPECT_EQ(rs->GetIndex().toLower(), QString(c.index).toLower());
        } else {
            // The description must name both the index and the table. It must also equal the
            // engine's errors text, so both report the same message.
            const QString d = expectJetError(jet::errIndexNotFound, [&] { rs->SetIndex(c.index); });
            EXPECT_TRUE(d.contains(c.index)) << d.toStdString();
            EXPECT_TRUE(d.contains(c.table, Qt::CaseInsensitive)) << d.toStdString();
            EXPECT_EQ(errorsText(*engine), d);
        }
    }
}

// Fourteen rows are built so that row r has its first r keys equal to 1 and the rest equal to 2.
// For example, row 3 has K1 to K3 set to 1 and K4 to K13 set to 2. Row 0 is all 2s and row 13 is
// all 1s.
TEST_F(JetTest, SeekFindsRowsByOneToThirteenKeys)
{
    // Rows that share longer and longer key prefixes; Val names the row.
    for (int row = 0; row < 14; ++row) {
        auto rs = table("Wide");
        rs->AddNew();
        for (int k = 1; k <= 13; ++k) {
            const int v = k <= row ? 1 : 2;  // row r: first r keys 1, the rest 2
            // K12 is a text key, so "élan" stands in for 1 and "Émile" for 2.
            if (k == 12) rs->SetCollect(Variant("K12"), Variant(v == 1 ? QStringLiteral("élan") : QStringLiteral("Émile")));
            else rs->SetCollect(Variant(QStringLiteral("K%1").arg(k)), Variant(v));
        }
        rs->SetCollect(Variant("Val"), Variant(QStringLiteral("row%1").arg(row)));
        rs->Update();
    }
    auto rs = table("Wide");
    rs->SetIndex("PrimaryKey");
    // For each m, the first m keys are set to 1 and the rest are left Missing, so Seek matches on
    // a prefix of m keys only.
    for (int m = 1; m <= 13; ++m) {
        SCOPED_TRACE(m);
        std::array<Variant, 13> k;
        for (int i = 0; i < 13; ++i) {
            if (i >= m) k[std::size_t(i)] = Missing;
            else if (i == 11) k[std::size_t(i)] = Variant("ÉLAN");  // case ignored across Unicode
            else k[std::size_t(i)] = Variant(1);
        }
        rs->Seek("=", k);
        ASSERT_FALSE(rs->GetNoMatch());
        // The first row in index order with m leading keys 1 is row 13 (all keys 1 sort first)...
        // ...every row r >= m matches; in key order the row with the most 1s comes first.
        EXPECT_EQ(rs->GetCollect(Variant("Val")).toString(), "row13");
        // A key that matches nothing at the m-th place gives NoMatch.
        k[std::size_t(m - 1)] = m - 1 == 11 ? Variant("nobody") : Variant(3);
        rs->Seek("=", k);
        EXPECT_TRUE(rs->GetNoMatch());
        // After a failed Seek there is no current record, so reading a field fails instead of
        // returning the row from before.
        expectJetError(jet::errNoCurrentRecord, [&] { rs->GetCollect(Variant("Val")); });
    }
    // Exactly one row has all thirteen keys 2 (row 0).
    std::array<Variant, 13> all2;
    // Position 11 takes the lower-case "émile", so the all-2 key also checks that case is ignored
    // in the text key.
    for (int i = 0; i < 13; ++i) all2[std::size_t(i)] = i == 11 ? Variant("émile") : Variant(2);
    rs->Seek("=", all2);
    ASSERT_FALSE(rs->GetNoMatch());
    EXPECT_EQ(rs->GetCollect(Variant("Val")).toString(), "row0");
    // More keys than the index has fields.
    auto pair = table("Wide");
    // The Pair index refuses three keys, and its error description names the index.
    pair->SetIndex("Pair");
    const QString d = expectJetError(jet::errInvalidArgument, [&] { pair->Seek("=", keys({1, "Émile", 1})); });
    EXPECT_TRUE(d.contains("Pair")) << d.toStdString();
    pair->Seek("=", keys({2, "ÉMILE"}));
    EXPECT_FALSE(pair->GetNoMatch());
    EXPECT_EQ(pair->GetCollect(Variant("Val")).toString(), "row0");
}

// One stored Publisher value and a value sought for it. found states whether Seek on the Publisher
// index must find a row.
struct CaseCase {
    const char* stored;
    const char* sought;
    bool found;
};

TEST_F(JetTest, SeekIgnoresCaseAcrossUnicodeButNotAccents)
{
    const CaseCase cases[] = {
        {"Émile Zola", "ÉMILE ZOLA", true},   {"Émile Zola", "émile zola", true}, {"Émile Zola", "Emile Zola", false},
        {"Ärger & Co", "äRGER & cO", true},    {"Οδυσσέας", "ΟΔΥΣΣΈΑΣ", true},     {"Zoë", "ZOË", true},
        {"Penguin", "penguin", true},          {"Penguin", "Penguins", false},    {"Pelican ", "Pelican", false},
        {"Łódź Press", "ŁÓDŹ PRESS", true},    {"Çà et là", "ÇÀ ET LÀ", true},
    };
    // Every stored value is added before any Seek, so each Seek has to pick its row out of all
    // eleven. "Émile Zola" is stored three times and "Penguin" twice. The check on a found row
    // holds whichever duplicate Seek lands on.
    for (const auto& c : cases) add("Publisher", {{"Publisher", Variant(c.stored)}});
    auto rs = table("Publisher");
    rs->SetIndex("Publisher");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sought);
        rs->Seek("=", keys({Variant(c.sought)}));
        // Case differences match, but a dropped accent ("Emile"), a trailing space ("Pelican ") or
        // an extra letter ("Penguins") does not.
        EXPECT_EQ(!rs->GetNoMatch(), c.found);
        if (c.found) {
            // The found text equals the sought text only after case folding, because Seek returns
            // the stored spelling.
            EXPECT_EQ(rs->GetCollect(Variant("Publisher")).toString().toCaseFolded(), QString(c.sought).toCaseFolded());
        }
    }
}

// The Publisher index sorts without regard to case, and unaccented names come before accented ones
// ("Zebra" before "ábaco"). PrimaryKey order and no index at all both give insertion order here.
TEST_F(JetTest, RowsComeInTheCurrentIndexOrder)
{
    const char* names[] = {"banana", "Apple", "cherry", "apricot", "Émile", "Zebra", "ábaco"};
    for (const char* n : names) add("Publisher", {{"Publisher", Variant(n)}});
    // Each walk opens a fresh recordset and calls MoveFirst, so the order seen depends only on the
    // index chosen.
    auto walk = [&](const QString& index) {
        auto rs = table("Publisher");
        rs->SetIndex(index);
        QStringList seen;
        rs->MoveFirst();
        while (!rs->GetEOF()) {
            seen << rs->GetCollect(Variant("Publisher")).toString();
            rs->MoveNext();
        }
        return seen;
    };
    EXPECT_EQ(walk("Publisher"),
              QStringList({"Apple", "apricot", "banana", "cherry", "Zebra", "ábaco", "Émile"}));
    EXPECT_EQ(walk("PrimaryKey"), QStringList({"banana", "Apple", "cherry", "apricot", "Émile", "Zebra", "ábaco"}));
    EXPECT_EQ(walk(""), QStringList({"banana", "Apple", "cherry", "apricot", "Émile", "Zebra", "ábaco"}));

    auto rs = table("Publisher");
    rs->SetIndex("Publisher");
    // A freshly opened recordset already sits on the first row in index order, and the count
    // covers all seven rows.
    EXPECT_EQ(rs->GetRecordCount(), 7);
    EXPECT_EQ(rs->GetCollect(Variant("Publisher")).toString(), "Apple");  // at open: the first row
    rs->MoveLast();
    EXPECT_EQ(rs->GetCollect(Variant("Publisher")).toString(), "Émile");
    // Absolute positions start at 0: the last of seven rows is 6. Position 2 is the third row in
    // index order (Apple, apricot, banana).
    EXPECT_EQ(rs->GetAbsolutePosition(), 6);
    rs->SetAbsolutePosition(2);
    EXPECT_EQ(rs->GetCollect(Variant("Publisher")).toString(), "banana");
    rs->Seek("=", keys({"CHERRY"}));
    // Seek sets the position that later moves start from, so MoveNext from "cherry" reaches
    // "Zebra".
    rs->MoveNext();  // from a sought row, on in index order
    EXPECT_EQ(rs->GetCollect(Variant("Publisher")).toString(), "Zebra");
    // Position 7 is one past the last valid position, which is 6.
    expectJetError(jet::errInvalidArgument, [&] { rs->SetAbsolutePosition(7); });
    rs->MoveLast();
    // Stepping past the last row sets EOF. A further MoveNext, or any field read there, fails with
    // errNoCurrentRecord.
    rs->MoveNext();
    EXPECT_TRUE(rs->GetEOF());
    expectJetError(jet::errNoCurrentRecord, [&] { rs->MoveNext(); });
    expectJetError(jet::errNoCurrentRecord, [&] { rs->GetCollect(Variant("Publisher")); });

    auto empty = table("Authors");
    // An empty table opens with both EOF and BOF set.
    EXPECT_TRUE(empty->GetEOF());
    EXPECT_TRUE(empty->GetBOF());
    EXPECT_EQ(empty->GetRecordCount(), 0);
    expectJetError(jet::errNoCurrentRecord, [&] { empty->GetCollect(Variant("Name")); });
}

// Publisher starts empty, so the AutoNumber values start at 1. Update does not move to the new
// row, so each loop takes GetLastModified as a bookmark before reading the new PublisherID.
TEST_F(JetTest, AddNewFillsTheAutoNumberAndTheBookmarkMakesTheNewRowCurrent)
{
    auto rs = table("Publisher");
    rs->SetIndex("Publisher");
    int ids[3];
    const char* names[] = {"Gollancz", "Faber", "Hachette"};
    for (int i = 0; i < 3; ++i) {
        // Each name is sought first and must be absent before AddNew, which is the
        // lookup-then-insert pattern.
        rs->Seek("=", keys({names[i]}));
        ASSERT_TRUE(rs->GetNoMatch());
        rs->AddNew();
        rs->SetCollect(Variant("Publisher"), Variant(names[i]));
        rs->SetCollect(Variant("SortBy"), Variant(names[i]));
        rs->Update();
        rs->SetBookmark(rs->GetLastModified());
        ids[i] = rs->GetCollect(Variant("PublisherID")).toInt();
        EXPECT_EQ(rs->GetCollect(Variant("PublisherID")).type(), varInteger);
        EXPECT_EQ(rs->GetCollect(Variant("Publisher")).toString(), names[i]);
    }
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], 3);
    // After AddNew + Update without the bookmark the current row is the one before AddNew.
    rs->Seek("=", keys({"faber"}));
    // "faber" finds Faber, and Orion then receives PublisherID 4. Faber stays current after the
    // Update.
    rs->AddNew();
    rs->SetCollect(Variant("Publisher"), Variant("Orion"));
    rs->Update();
    EXPECT_EQ(rs->GetCollect(Variant("Publisher")).toString(), "Faber");
    // Numbers are never reused, not even after the highest row is deleted.
    db->Execute("DELETE FROM Publisher WHERE PublisherID >= 3", Variant(128));
    // The third argument names the column whose value add reports for the new row, here the
    // AutoNumber.
    EXPECT_EQ(add("Publisher", {{"Publisher", Variant("Tor")}}, "PublisherID"), 5);
    // Edit + Update keeps the edited row current and LastModified points at it.
    rs->Seek("=", keys({"GOLLANCZ"}));
    // "GOLLANCZ" finds Gollancz by the case-insensitive index. After Edit and Update the edited
    // row stays current, so its new SortBy can be read straight away.
    rs->Edit();
    rs->SetCollect(Variant("SortBy"), Variant("Gollancz, Victor"));
    rs->Update();
    EXPECT_EQ(rs->GetCollect(Variant("SortBy")).toString(), "Gollancz, Victor");
    rs->MoveLast();
    // After MoveLast, the LastModified bookmark leads back to the row edited last, Gollancz with
    // ID 1, not to the highest ID.
    rs->SetBookmark(rs->GetLastModified());
    EXPECT_EQ(rs->GetCollect(Variant("PublisherID")).toInt(), 1);
    // A bookmark of another table, or of no shape, is refused.
    auto books = table("Books");
    // A Publisher bookmark is refused by a Books recordset, and bytes that are no bookmark at all
    // are refused too.
    expectJetError(jet::errBookmarkInvalid, [&] { books->SetBookmark(rs->GetLastModified()); });
    expectJetError(jet::errBookmarkInvalid, [&] { rs->SetBookmark(QByteArray("xyz")); });
    auto fresh = table("Publisher");
    // A recordset that has not added or edited anything has no LastModified and reports
    // errNoCurrentRecord.
    expectJetError(jet::errNoCurrentRecord, [&] { fresh->GetLastModified(); });
}

TEST_F(JetTest, GetCollectReadsPendingValuesAndDefaults)
{
    // Edit mode is 2 during AddNew and 0 once Update has run. Before Update the AutoNumber reads
    // as null, and the defaults show through: Flag false, Required "x", Name null.
    auto rs = table("Kinds");
    rs->AddNew();
    EXPECT_EQ(rs->GetEditMode(), 2);
    EXPECT_TRUE(rs->GetCollect(Variant("KindsID")).isNull());
    EXPECT_EQ(rs->GetCollect(Variant("Flag")), Variant(false));
    EXPECT_EQ(rs->GetCollect(Variant("Required")).toString(), "x");
    EXPECT_TRUE(rs->GetCollect(Variant("Name")).isNull());
    rs->SetCollect(Variant("Name"), Variant("first"));
    // SetCollect converts to the column's type at once: text "42" reads back as the integer 42,
    // and -1 reads back as true in the Flag column.
    rs->SetCollect(Variant("Whole"), Variant("42"));
    rs->SetCollect(Variant("Flag"), Variant(-1));
    EXPECT_EQ(rs->GetCollect(Variant("Name")).toString(), "first");
    EXPECT_EQ(rs->GetCollect(Variant("Whole")), Variant(42));
    EXPECT_EQ(rs->GetCollect(Variant("Flag")), Variant(true));
    rs->Update();
    EXPECT_EQ(rs->GetEditMode(), 0);
    // Update does not move to the added row, so the bookmark is needed before Edit can work on it.
    rs->SetBookmark(rs->GetLastModified());
    rs->Edit();
    EXPECT_EQ(rs->GetCollect(Variant("Name")).toString(), "first");
    rs->SetCollect(Variant("Name"), Variant("second"));
    EXPECT_EQ(rs->GetCollect(Variant("Name")).toString(), "second");
    // CancelUpdate drops the pending "second", and the stored "first" shows again.
    rs->CancelUpdate();
    EXPECT_EQ(rs->GetCollect(Variant("Name")).toString(), "first");
    rs->Edit();
    // Setting null is a real pending value, kept through Update, not a request to fall back to a
    // default.
    rs->SetCollect(Variant("Name"), Variant::null());
    EXPECT_TRUE(rs->GetCollect(Variant("Name")).isNull());
    rs->Update();
    EXPECT_TRUE(rs->GetCollect(Variant("Name")).isNull());
}

TEST_F(JetTest, SeveralRecordsetsOfOneDatabaseHoldPendingEditsAtOnce)
{
    // Four recordsets on one database each hold an edit at once. Two of them are on Publisher: one
    // adds a row and one edits Faber.
    const int faber = add("Publisher", {{"Publisher", Variant("Faber")}}, "PublisherID");
    auto pubNew = table("Publisher");
    auto pubOld = table("Publisher");
    auto books = table("Books");
    auto kinds = table("Kinds");
    pubNew->AddNew();
    pubNew->SetCollect(Variant("Publisher"), Variant("Orion"));
    pubOld->SetIndex("PrimaryKey");
    pubOld->Seek("=", keys({faber}));
    pubOld->Edit();
    pubOld->SetCollect(Variant("SortBy"), Variant("Faber & Faber"));
    books->AddNew();
    books->SetCollect(Variant("Title"), Variant("Ulysses"));
    kinds->AddNew();
    kinds->GetFields()->Item(Variant("Picture"))->AppendChunk(Variant(QByteArray("abc")));
    EXPECT_EQ(pubNew->GetCollect(Variant("Publisher")).toString(), "Orion");
    EXPECT_EQ(pubOld->GetCollect(Variant("SortBy")).toString(), "Faber & Faber");
    EXPECT_EQ(books->GetCollect(Variant("Title")).toString(), "Ulysses");
    // The Updates run in a different order from the edits. Each one commits only its own pending
    // row.
    books->Update();
    kinds->Update();
    pubOld->Update();
    pubNew->Update();
    // The Books row is linked to Faber afterwards through a second Edit, reached by its bookmark.
    books->SetBookmark(books->GetLastModified());
    books->Edit();
    books->SetCollect(Variant("PublisherID"), Variant(faber));
    books->Update();
    // Orion gets ID 2 although its AddNew started first, because Faber already held 1. Orion's
    // SortBy was never set and dumps as <null>.
    EXPECT_EQ(dumpTable(*db, "Publisher"),
              "Integer:1,OleStr:Faber,OleStr:Faber & Faber\nInteger:2,OleStr:Orion,<null>");
    EXPECT_EQ(dumpTable(*db, "Books"), "Integer:1,OleStr:Ulysses,Integer:1,<null>,<null>,<null>");
}

// One SetCollect check. A number of 0 means the value is accepted and the row is updated. Any
// other number is the expected error code, and descriptionHas lists text the error description
// must contain.
struct CheckCase {
    const char* table;
    const char* column;
    Variant value;
    int number;  // 0: accepted
    QStringList descriptionHas;
};

TEST_F(JetTest, JetChecksRefuseValuesThatDoNotFitTheirColumn)
{
    // 50 characters fit the TEXT(50) column Publisher, and 51 do not.
    const QString s50(50, 'x'), s51(51, 'x');
    const CheckCase cases[] = {
        {"Publisher", "Publisher", Variant(s51), jet::errFieldTooSmall, {"Publisher", "table 'Publisher'", "51", "TEXT(50)", "width 50"}},
        {"Publisher", "Publisher", Variant(s50), 0, {}},
        {"Publisher", "SortBy", Variant(QString(53, 'y')), jet::errFieldTooSmall, {"SortBy", "Publisher", "52"}},
        {"Kinds", "Whole", Variant("abc"), jet::errConversion, {"Whole", "Kinds", "LONG", "abc"}},
        {"Kinds", "Whole", Variant("123"), 0, {}},
        {"Kinds", "Whole", Variant(3.0e9), jet::errNumericOverflow, {"Whole", "Kinds"}},
        {"Kinds", "Whole", Variant(QByteArray("ab")), jet::errConversion, {"Whole"}},
        {"Kinds", "Small", Variant(300), jet::errNumericOverflow, {"Small", "Kinds", "0 to 255", "300"}},
        {"Kinds", "Small", Variant(255), 0, {}},
        {"Kinds", "Small", Variant(-1), jet::errNumericOverflow, {"Small"}},
        {"Kinds", "Short", Variant(40000), jet::errNumericOverflow, {"Short", "-32768 to 32767"}},
        {"Kinds", "Short", Variant(-32768), 0, {}},
        {"Kinds", "Stamp", Variant("not a date"), jet::errConversion, {"Stamp", "DATETIME"}},
        {"Kinds", "Flag", Variant(QByteArray("1")), jet::errConversion, {"Flag", "BIT"}},
        {"Kinds", "Flag", Variant("maybe"), jet::errConversion, {"Flag"}},
        {"Kinds", "Money", Variant("twelve"), jet::errConversion, {"Money", "CURRENCY"}},
        {"Kinds", "Single", Variant(1e300), jet::errNumericOverflow, {"Single"}},
        {"Kinds", "KindsID", Variant(5), jet::errFieldNotUpdatable, {"KindsID", "AutoNumber"}},
        {"Kinds", "NoSuchColumn", Variant(1), jet::errItemNotFound, {"NoSuchColumn", "Kinds"}},
        {"Kinds", "Notes", Variant(QString(70000, 'n')), 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        auto rs = table(c.table);
        // Each case starts a fresh AddNew. A refused value fails in SetCollect itself, before
        // Update runs.
        rs->AddNew();
        if (c.number == 0) {
            rs->SetCollect(Variant(c.column), c.value);
            rs->Update();
            // An accepted value is also written with Update, so its row is stored.
            continue;
        }
        const QString d = expectJetError(c.number, [&] { rs->SetCollect(Variant(c.column), c.value); });
        // Each expected fragment is checked on its own, and a failure names the missing fragment.
        for (const auto& part : c.descriptionHas) EXPECT_TRUE(d.contains(part)) << d.toStdString() << " lacks " << part.toStdString();
        // The engine's errors text must hold the same description as the exception.
        EXPECT_EQ(errorsText(*engine), d);
    }
}

TEST_F(JetTest, MissingTablesIndexesAndMisusedCallsFailNamingWhatIsMissing)
{
    // Each failure names what is missing. The table name appears in quotes.
    QString d = expectJetError(jet::errTableNotFound, [&] { table("Publishers"); });
    EXPECT_TRUE(d.contains("'Publishers'"));
    auto rs = table("Publisher");
    // Seek needs a current index. Without SetIndex it fails with errNoCurrentIndex and names the
    // table.
    d = expectJetError(jet::errNoCurrentIndex, [&] { rs->Seek("=", keys({"x"})); });
    EXPECT_TRUE(d.contains("Publisher"));
    d = expectJetError(jet::errItemNotFound, [&] { rs->GetCollect(Variant("Publishr")); });
    EXPECT_TRUE(d.contains("Publishr"));
    // An ordinal outside the field range fails just like an unknown field name.
    expectJetError(jet::errItemNotFound, [&] { rs->GetCollect(Variant(17)); });
    // Writing a field or calling Update outside AddNew or Edit fails with errUpdateWithoutEdit.
    // Edit on the still-empty table fails with errNoCurrentRecord instead.
    expectJetError(jet::errUpdateWithoutEdit, [&] { rs->SetCollect(Variant("Publisher"), Variant("x")); });
    expectJetError(jet::errUpdateWithoutEdit, [&] { rs->Update(); });
    expectJetError(jet::errNoCurrentRecord, [&] { rs->Edit(); });  // empty table
    rs->SetIndex("Publisher");
    // An unknown comparison operator and an empty key list are both invalid arguments.
    expectJetError(jet::errInvalidArgument, [&] { rs->Seek("~", keys({"x"})); });
    expectJetError(jet::errInvalidArgument, [&] { rs->Seek("=", keys({})); });
    auto k = table("Kinds");
    k->SetIndex("Whole");
    // A text key that cannot be converted for the numeric Whole index gives a type mismatch rather
    // than NoMatch.
    expectJetError(jet::errTypeMismatchInCriteria, [&] { k->Seek("=", keys({"abc"})); });
    // Required (NOT NULL) and unique indexes are checked by Update.
    k->AddNew();
    k->SetCollect(Variant("Required"), Variant::null());
    // A null in a required column is accepted by SetCollect and refused only by Update. The error
    // names the column as Table.Column.
    d = expectJetError(jet::errRequired, [&] { k->Update(); });
    EXPECT_TRUE(d.contains("Kinds.Required")) << d.toStdString();
    add("Books", {{"Title", Variant("Dune")}, {"PublisherID", Variant(1)}});
    auto b = table("Books");
    b->AddNew();
    b->SetCollect(Variant("Title"), Variant("DUNE"));
    b->SetCollect(Variant("PublisherID"), Variant(1));
    // "DUNE" with the same PublisherID is refused as a duplicate of "Dune", so the uniqueness
    // check ignores case.
    d = expectJetError(jet::errDuplicateKey, [&] { b->Update(); });
    EXPECT_TRUE(d.contains("Books")) << d.toStdString();
}

TEST_F(JetTest, ValuesReadBackAsTheirJetKinds)
{
    const QDateTime when(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    // One row with a value for each kind of column.
    add("Kinds", {{"Flag", Variant(true)}, {"Small", Variant(200)}, {"Short", Variant(-5)}, {"Whole", Variant(70000)},
                  {"Money", Variant(12.3456)}, {"Single", Variant(0.1)}, {"Real", Variant(2.5)},
                  {"Stamp", Variant::fromDateTime(when)}, {"Name", Variant("n")}, {"Notes", Variant("0123")},
                  {"LongText", Variant("1e3")}});
    auto rs = table("Kinds");
    EXPECT_EQ(rs->GetCollect(Variant("Flag")).type(), varBoolean);
    // A true Flag reads back as a Boolean whose integer value is -1.
    EXPECT_EQ(rs->GetCollect(Variant("Flag")).toInt(), -1);
    EXPECT_EQ(rs->GetCollect(Variant("Small")), Variant::fromByte(200));
    EXPECT_EQ(rs->GetCollect(Variant("Short")), Variant::fromSmallint(-5));
    EXPECT_EQ(rs->GetCollect(Variant("Whole")), Variant(70000));
    // Currency keeps four decimal places: 12.3456 × 10000 is the scaled value 123456.
    EXPECT_EQ(rs->GetCollect(Variant("Money")), Variant::fromCurrencyScaled(123456));
    // A Single column stores 0.1 at float precision, so it equals the Single 0.1f, not the double
    // 0.1.
    EXPECT_EQ(rs->GetCollect(Variant("Single")), Variant::fromSingle(0.1f));
    EXPECT_EQ(rs->GetCollect(Variant("Real")), Variant(2.5));
    EXPECT_EQ(rs->GetCollect(Variant("Stamp")), Variant::fromDateTime(when));
    EXPECT_EQ(rs->GetCollect(Variant("Notes")).toString(), "0123");   // a Memo keeps numeric-looking text
    EXPECT_EQ(rs->GetCollect(Variant("LongText")).toString(), "1e3");
    // As stored: 0/1 and ISO-8601 text.
    auto q = query("SELECT Flag + 0 AS f, Stamp & '' AS s FROM Kinds");
    // Through SQL the stored forms show: the same true Flag adds up as 1, and the timestamp
    // concatenates as ISO-8601 text without a zone.
    EXPECT_EQ(q->GetCollect(Variant("f")), Variant(1));
    EXPECT_EQ(q->GetCollect(Variant("s")).toString(), "2001-02-03T04:05:06");
}

// column is the long column being written. size is the byte count. utf8Text selects lower-case
// letters only, instead of any byte value.
struct ChunkCase {
    const char* column;
    int size;
    bool utf8Text;
};

// Each ChunkCase from the instantiation below runs once as a parameter.
class JetChunkTest : public JetTest, public ::testing::WithParamInterface<ChunkCase> {};

// Random data is written in pieces of 262144 bytes. It is read back in the same pieces and must
// match byte for byte, before and after Update, and again after an appending Edit.
TEST_P(JetChunkTest, AppendChunkFieldSizeAndGetChunkRoundTripExactly)
{
    const ChunkCase c = GetParam();
    QByteArray data(c.size, '\0');
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < c.size; ++i)
        data[i] = c.utf8Text ? char('a' + rng->bounded(26)) : char(rng->bounded(256));
    const int piece = 262144;
    auto rs = table("Kinds");
    rs->AddNew();
    auto field = rs->GetFields()->Item(Variant(c.column));
    // As TfrmMain.SaveStreamToBlob writes: Null first, then size / 262144 + 1 pieces.
    rs->SetCollect(Variant(c.column), Variant::null());
    // n = size / 262144 + 1. For 600000 bytes, n = 3: two full pieces and a last piece of 600000 −
    // 524288 = 75712 bytes. For exactly 262144 bytes, or for 0 bytes, the last piece is empty, so
    // appending zero bytes must change nothing.
    const int n = c.size / piece + 1;
    for (int i = 1; i <= n; ++i) {
        const int size = i < n ? piece : c.size - (n - 1) * piece;
        field->AppendChunk(Variant(data.mid((i - 1) * piece, size)));
    }
    // FieldSize already reports the pending value before Update.
    EXPECT_EQ(field->FieldSize(), c.size);  // the pending value
    rs->Update();
    // Update leaves the recordset off the new row, so the bookmark brings it back before the
    // stored value is read.
    rs->SetBookmark(rs->GetLastModified());
    EXPECT_EQ(field->FieldSize(), c.size);
    QByteArray back;
    for (int i = 1; i <= n; ++i) {
        const int size = i < n ? piece : c.size - (n - 1) * piece;
        const Variant chunk = field->GetChunk((i - 1) * piece, size);
        // A piece that reads back as null, such as the empty last piece, adds nothing.
        if (!chunk.isNull()) back += chunk.toByteArray();
    }
    EXPECT_EQ(back.size(), data.size());
    EXPECT_TRUE(back == data);
    // A read that starts at the end of the data gives null. A read that runs past the end is cut
    // short: from size − 1, ten bytes give back only the last byte.
    EXPECT_TRUE(field->GetChunk(c.size, 10).isNull());
    if (c.size > 0) {
        EXPECT_EQ(field->GetChunk(c.size - 1, 10).toByteArray(), data.right(1));
    }
    // An edit appends to what is stored.
    rs->Edit();
    // AppendChunk during Edit adds to the stored bytes instead of replacing them, so the size
    // grows by 4.
    field->AppendChunk(Variant(QByteArray("tail")));
    rs->Update();
    EXPECT_EQ(field->FieldSize(), c.size + 4);
    EXPECT_EQ(field->GetChunk(c.size, 4).toByteArray(), QByteArray("tail"));
}

// The sizes are empty, one byte, exactly one piece and more than two pieces. Notes and LongText
// are also given arbitrary bytes, which must round-trip as well.
INSTANTIATE_TEST_SUITE_P(Sizes, JetChunkTest,
                         ::testing::Values(ChunkCase{"Picture", 0, false}, ChunkCase{"Picture", 1, false},
                                           ChunkCase{"Picture", 262144, false}, ChunkCase{"Picture", 600000, false},
                                           ChunkCase{"Notes", 0, true}, ChunkCase{"Notes", 1, true},
                                           ChunkCase{"Notes", 262144, true}, ChunkCase{"Notes", 600000, true},
                                           ChunkCase{"Notes", 600000, false}, ChunkCase{"LongText", 262144, false},
                                           ChunkCase{"LongText", 1, true}));

TEST_F(JetTest, ChunksRefuseOtherColumnsAndCallsOutsideAnEdit)
{
    // Kinds gets one row, so the recordset has a current row for Edit.
    add("Kinds", {{"Whole", Variant(1)}});
    auto rs = table("Kinds");
    auto whole = rs->GetFields()->Item(Variant("Whole"));
    auto pic = rs->GetFields()->Item(Variant("Picture"));
    // FieldSize and GetChunk refuse a column that is not a long column even outside an edit.
    // AppendChunk refuses it even inside one.
    expectJetError(jet::errInvalidFieldType, [&] { whole->FieldSize(); });
    expectJetError(jet::errInvalidFieldType, [&] { whole->GetChunk(0, 1); });
    rs->Edit();
    expectJetError(jet::errInvalidFieldType, [&] { whole->AppendChunk(Variant(QByteArray("x"))); });
    rs->CancelUpdate();
    // On a long column, AppendChunk still needs AddNew or Edit. Reading an unset Picture gives
    // size 0 and a null chunk.
    expectJetError(jet::errUpdateWithoutEdit, [&] { pic->AppendChunk(Variant(QByteArray("x"))); });
    EXPECT_EQ(pic->FieldSize(), 0);
    EXPECT_TRUE(pic->GetChunk(0, 100).isNull());
    // A negative offset is an invalid argument.
    expectJetError(jet::errInvalidArgument, [&] { pic->GetChunk(-1, 1); });
    expectJetError(jet::errItemNotFound, [&] { rs->GetFields()->Item(Variant("Nope")); });
    EXPECT_EQ(rs->GetFields()->Count(), 14);
    // GetFields returns the same collection object on every call.
    EXPECT_EQ(rs->GetFields().get(), rs->GetFields().get());
}

TEST_F(JetTest, RollbackLeavesEveryTableAsBeforeAndCommitKeepsTheRows)
{
    add("Publisher", {{"Publisher", Variant("Faber")}});
    add("Kinds", {{"Name", Variant("k")}, {"Picture", Variant(QByteArray("pic"))}});
    // The snapshot covers every table, including Picture bytes, which dump as hex.
    const QString before = dumpAll(*db);
    db->BeginTrans();
    add("Publisher", {{"Publisher", Variant("Orion")}});
    add("Books", {{"Title", Variant("Dune")}});
    {
        // Kinds has one row, and the recordset opens on it. The block ends the recordset before
        // the SQL update and the rollback.
        auto k = table("Kinds");
        k->Edit();
        k->GetFields()->Item(Variant("Picture"))->AppendChunk(Variant(QByteArray(300000, 'p')));
        k->Update();
    }
    db->Execute("UPDATE Publisher SET SortBy = 'changed'", Variant(128));
    EXPECT_NE(dumpAll(*db), before);
    // One rollback undoes added rows, the appended chunk and the SQL update together.
    db->Rollback();
    EXPECT_EQ(dumpAll(*db), before);
    // Nested transactions are savepoints: the inner rollback drops only its own rows.
    db->BeginTrans();
    // Outer is added at depth 1 and Inner at depth 2.
    add("Publisher", {{"Publisher", Variant("Outer")}});
    db->BeginTrans();
    EXPECT_EQ(db->TransactionDepth(), 2);
    add("Publisher", {{"Publisher", Variant("Inner")}});
    // Only Inner is undone, and depth drops to 1. Kept then runs at a new depth 2, and the two
    // commits close both levels.
    db->Rollback();
    db->BeginTrans();
    add("Publisher", {{"Publisher", Variant("Kept")}});
    db->CommitTrans(Variant(0));
    db->CommitTrans();
    EXPECT_EQ(db->TransactionDepth(), 0);
    const QString after = dumpTable(*db, "Publisher");
    EXPECT_TRUE(after.contains("Outer"));
    EXPECT_TRUE(after.contains("Kept"));
    EXPECT_FALSE(after.contains("Inner"));
    // With no transaction open, both CommitTrans and Rollback fail with errNotInTransaction.
    expectJetError(jet::errNotInTransaction, [&] { db->CommitTrans(); });
    expectJetError(jet::errNotInTransaction, [&] { db->Rollback(); });
    // Committed rows survive closing and opening again.
    db.reset();
    // The database is opened again from its path, so the comparison reads what was written to the
    // file.
    db = engine->OpenDatabase(path, Variant(true), Variant(false), Missing);
    EXPECT_EQ(dumpTable(*db, "Publisher"), after);
    // Freeing a database inside a transaction rolls it back.
    db->BeginTrans();
    // Lost is added and never committed. Resetting db while the transaction is open leaves the
    // table as it was before.
    add("Publisher", {{"Publisher", Variant("Lost")}});
    db.reset();
    db = engine->OpenDatabase(path, Variant(true), Variant(false), Missing);
    EXPECT_EQ(dumpTable(*db, "Publisher"), after);
}

// A full disk makes SQLite end the transaction by itself. The caller's rollback
// after that error must succeed (there is nothing left to undo) and leave the
// engine outside any transaction, so the next transaction is a real one again.
TEST_F(JetTest, RollbackAfterTheEngineRolledBackByItself)
{
    add("Publisher", {{"Publisher", Variant("Faber")}});
    const QString before = dumpAll(*db);
    // The old page limit is kept and restored after the failure. Meanwhile a one-page limit makes
    // the inserts run out of room.
    const std::int64_t pages = db->setPageLimitForTesting(1);
    db->BeginTrans();
    bool failed = false;
    try {
        // The loop is bounded at 10000 rows. If no insert ever fails, the assert below stops the
        // test.
        for (int i = 0; i < 10000; ++i)
            add("Kinds", {{"Name", Variant("k")}, {"Picture", Variant(QByteArray(4000, 'p'))}});
    } catch (const jet::JetException&) {
        failed = true;
    }
    ASSERT_TRUE(failed);
    // Rollback must succeed even though the engine has already ended the transaction, and the
    // depth must be 0 afterwards.
    db->Rollback();
    EXPECT_EQ(db->TransactionDepth(), 0);
    // The limit goes back before any more writes, so the following transaction has room.
    db->setPageLimitForTesting(pages);
    EXPECT_EQ(dumpAll(*db), before);
    expectJetError(jet::errNotInTransaction, [&] { db->Rollback(); });

    // The next transaction is a whole one: its rollback undoes it and its commit keeps it.
    db->BeginTrans();
    // BeginTrans after the failure opens depth 1, a whole transaction, not a nested level.
    EXPECT_EQ(db->TransactionDepth(), 1);
    add("Publisher", {{"Publisher", Variant("Orion")}});
    db->CommitTrans();
    EXPECT_EQ(db->TransactionDepth(), 0);
    db.reset();
    db = engine->OpenDatabase(path, Variant(true), Variant(false), Missing);
    EXPECT_TRUE(dumpTable(*db, "Publisher").contains("Orion"));
}

TEST_F(JetTest, LookupCyclesReuseTheirPreparedStatements)
{
    // Each cycle opens a new recordset, seeks the value on the Publisher index and adds the value
    // only when it is absent. It returns the PublisherID of the row it finds or adds.
    auto cycle = [&](const QString& value) {
        auto rs = table("Publisher");
        rs->SetIndex("Publisher");
        rs->Seek("=", keys({Variant(value)}));
        if (rs->GetNoMatch()) {
            rs->AddNew();
            rs->SetCollect(Variant("Publisher"), Variant(value));
            rs->SetCollect(Variant("SortBy"), Variant(value));
            rs->Update();
            rs->SetBookmark(rs->GetLastModified());
        }
        return rs->GetCollect(Variant("PublisherID")).toInt();
    };
    db->BeginTrans();
    EXPECT_EQ(cycle("p0"), 1);
    // "P0" finds "p0" because case is ignored, so no second row is added and the ID stays 1.
    EXPECT_EQ(cycle("P0"), 1);
    // The count is taken after one cycle that adds and one that only finds, so the statements for
    // both paths already exist.
    const int prepared = db->preparedStatementCount();
    // For i from 1 to 49, values p1 to p49 are added and get IDs 2 to 50. From i = 50 the values
    // repeat and are found with the same IDs, for example p0 at i = 50 gives 1.
    for (int i = 1; i < 200; ++i) EXPECT_EQ(cycle(QStringLiteral("p%1").arg(i % 50)), i % 50 + 1);
    db->CommitTrans();
    // 199 more cycles, each on a fresh recordset, and the commit leave the prepared count
    // unchanged, so the statements are kept and used again across recordsets.
    EXPECT_EQ(db->preparedStatementCount(), prepared);
}
