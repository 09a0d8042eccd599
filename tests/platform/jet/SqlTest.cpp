// Snapshot and dynaset recordsets over Jet SQL, Execute, and the translator.
#include "JetTestSupport.h"

#include "platform/jet/JetInternal.h"
#include "platform/jet/SqlTranslator.h"

using namespace jettest;

namespace {
const Variant Missing = jet::missingParam();

// Lists one field's values over all rows as text, with "<null>" for nulls; an empty recordset
// returns an empty list before MoveFirst, which raises errNoCurrentRecord when there are no rows,
// and the rewind means rows already passed are included and the recordset ends at EOF.
QStringList column(jet::Recordset& rs, const Variant& field)
{
    QStringList out;
    if (rs.GetEOF()) return out;
    rs.MoveFirst();
    while (!rs.GetEOF()) {
        const Variant v = rs.GetCollect(field);
        out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        rs.MoveNext();
    }
    return out;
}

// Adds a fixed set of rows to JetTest's fresh catalogue before each test.
class JetSqlTest : public JetTest {
protected:
    void SetUp() override
    {
        JetTest::SetUp();
        // Two UTC times two weeks apart in different months, so queries can tell them apart by
        // exact time, by date and by yyyymm.
        const QDateTime t1(QDate(2001, 1, 15), QTime(13, 45), Qt::UTC), t2(QDate(2001, 2, 1), QTime(0, 0), Qt::UTC);
        // On the fresh file these publishers get PublisherID 1, 2 and 3 in the order added, the
        // numbers the Books rows below refer to.
        add("Publisher", {{"Publisher", Variant("Émile Zola")}, {"SortBy", Variant("Zola, Émile")}});
        add("Publisher", {{"Publisher", Variant("Faber")}});
        add("Publisher", {{"Publisher", Variant("faber & faber")}});
        add("Books", {{"Title", Variant("Nana")}, {"PublisherID", Variant(1)}, {"Pages", Variant(400)},
                      {"Price", Variant(10.5)}, {"Added", Variant::fromDateTime(t1)}});
        add("Books", {{"Title", Variant("Germinal")}, {"PublisherID", Variant(1)}, {"Pages", Variant(600)},
                      {"Price", Variant(12.0)}, {"Added", Variant::fromDateTime(t2)}});
        add("Books", {{"Title", Variant("Ulysses")}, {"PublisherID", Variant(2)}, {"Pages", Variant(730)},
                      {"Price", Variant(20.0)}});
        // Book 4 sets only Title and PublisherID, so its Pages, Price and Added are null and it
        // drops out of every filter on them.
        add("Books", {{"Title", Variant("1999")}, {"PublisherID", Variant(3)}});
        add("Authors", {{"Name", Variant("Zola")}});
        add("Authors", {{"Name", Variant("Joyce")}});
        add("Authors", {{"Name", Variant("Unlinked")}});
        // Books 1 and 2 link to Zola and book 3 to Joyce; Unlinked has no link.
        add("AuthorsLink", {{"BookID", Variant(1)}, {"AuthorID", Variant(1)}});
        add("AuthorsLink", {{"BookID", Variant(2)}, {"AuthorID", Variant(1)}});
        add("AuthorsLink", {{"BookID", Variant(3)}, {"AuthorID", Variant(2)}});
        // Book 1 has two images: ImageID 1, not the cover, and ImageID 2, the cover holding the
        // five bytes "front".
        add("Images", {{"BookID", Variant(1)}, {"Cover", Variant(false)}, {"image", Variant(QByteArray("back"))}});
        add("Images", {{"BookID", Variant(1)}, {"Cover", Variant(true)}, {"image", Variant(QByteArray("front"))}});
    }
};

}  // namespace

// A Jet SQL statement, the field to read and that field's expected values in row order.
struct QueryCase {
    const char* sql;
    const char* field;
    QStringList values;
};

TEST_F(JetSqlTest, SelectsInJetsDialectGiveTheirRows)
{
    // Each expected list is the full result; e.g. SUM(Pages) for PublisherID 1 is 400 + 600 =
    // 1000, and InStr gives 7, the place counted from 1 of 'ZOLA' in "Émile Zola", matched
    // whatever the case.
    const QueryCase cases[] = {
        {"SELECT Title FROM Books WHERE Pages > 500 ORDER BY Title", "Title", {"Germinal", "Ulysses"}},
        {"SELECT [Books].[Title] FROM [Books] WHERE [Books]![Pages] = 400", "Title", {"Nana"}},
        {"SELECT Title FROM Books WHERE Added = #1/15/2001 13:45:00#", "Title", {"Nana"}},
        {"SELECT Title FROM Books WHERE Added >= #2001-02-01#", "Title", {"Germinal"}},
        {"SELECT Title FROM Books WHERE Added < #2/1/2001# ORDER BY Title", "Title", {"Nana"}},
        {"SELECT Publisher FROM Publisher WHERE Publisher = \"ÉMILE ZOLA\"", "Publisher", {"Émile Zola"}},
        {"SELECT Publisher FROM Publisher WHERE Publisher LIKE 'FAB*' ORDER BY PublisherID", "Publisher", {"Faber", "faber & faber"}},
        {"SELECT Publisher FROM Publisher WHERE Publisher LIKE '*&*'", "Publisher", {"faber & faber"}},
        {"SELECT Publisher FROM Publisher WHERE Publisher LIKE '?mile*'", "Publisher", {"Émile Zola"}},
        {"SELECT Publisher FROM Publisher WHERE Publisher LIKE '[a-f]*' ORDER BY PublisherID", "Publisher", {"Faber", "faber & faber"}},
        {"SELECT Publisher FROM Publisher WHERE Publisher LIKE '[!f]*'", "Publisher", {"Émile Zola"}},
        {"SELECT Title FROM Books WHERE Title LIKE '####'", "Title", {"1999"}},
        {"SELECT Title & ' (' & Pages & ')' AS T FROM Books WHERE PublisherID = 2", "T", {"Ulysses (730)"}},
        {"SELECT IIf(Pages > 500, 'long', 'short') AS L FROM Books WHERE Pages IS NOT NULL ORDER BY BookID", "L", {"short", "long", "long"}},
        {"SELECT IIF(LEN(Title) = 4, Title + \"0101\", Title) AS D FROM Books WHERE BookID = 4", "D", {"19990101"}},
        {"SELECT DISTINCTROW Title FROM Books WHERE PublisherID = 1 ORDER BY Title", "Title", {"Germinal", "Nana"}},
        {"SELECT TOP 2 Title FROM Books ORDER BY Pages DESC", "Title", {"Ulysses", "Germinal"}},
        {"SELECT DISTINCT PublisherID FROM Books ORDER BY PublisherID", "PublisherID", {"1", "2", "3"}},
        {"SELECT COUNT(*) AS N FROM Books", "N", {"4"}},
        {"SELECT SUM(Pages) AS S FROM Books WHERE PublisherID = 1", "S", {"1000"}},
        {"SELECT Publisher.Publisher, COUNT(*) AS N FROM Publisher INNER JOIN Books ON Publisher.PublisherID = Books.PublisherID "
         "GROUP BY Publisher.Publisher ORDER BY COUNT(*) DESC, Publisher.Publisher", "N", {"2", "1", "1"}},
        {"SELECT Books.Title FROM (Books INNER JOIN AuthorsLink ON Books.BookID = AuthorsLink.BookID) INNER JOIN Authors "
         "ON AuthorsLink.AuthorID = Authors.AuthorID WHERE Authors.Name = 'ZOLA' ORDER BY Books.Title", "Title", {"Germinal", "Nana"}},
        {"SELECT B.Title FROM ((Books AS B INNER JOIN AuthorsLink AS L ON B.BookID = L.BookID) INNER JOIN Authors AS A "
         "ON L.AuthorID = A.AuthorID) INNER JOIN Publisher AS P ON B.PublisherID = P.PublisherID WHERE P.Publisher = 'faber'",
         "Title", {"Ulysses"}},
        // The All My Books link query: a table in the comma list and again in the join is one table.
        {"SELECT Authors.* FROM Authors, AuthorsLink, Authors LEFT JOIN AuthorsLink ON Authors.AuthorID = "
         "AuthorsLink.AuthorID WHERE AuthorsLink.BookID = 1", "Name", {"Zola"}},
        {"SELECT Authors.* FROM Authors, AuthorsLink, Authors LEFT JOIN AuthorsLink ON Authors.AuthorID = "
         "AuthorsLink.AuthorID WHERE AuthorsLink.BookID = 3", "Name", {"Joyce"}},
        {"SELECT Authors.* FROM Authors, AuthorsLink, Authors LEFT JOIN AuthorsLink ON Authors.AuthorID = "
         "AuthorsLink.AuthorID WHERE AuthorsLink.BookID = 9", "Name", {}},
        {"SELECT * FROM Images WHERE BookID = 1 AND Cover = TRUE", "ImageID", {"2"}},
        {"SELECT * FROM Images WHERE BookID = 1 AND Cover = False", "ImageID", {"1"}},
        {"SELECT UCase(Publisher) AS U FROM Publisher WHERE PublisherID = 1", "U", {"ÉMILE ZOLA"}},
        {"SELECT Mid(Publisher, 7, 4) AS M, InStr(Publisher, 'ZOLA') AS I FROM Publisher WHERE PublisherID = 1", "M", {"Zola"}},
        {"SELECT InStr(Publisher, 'ZOLA') AS I FROM Publisher WHERE PublisherID = 1", "I", {"7"}},
        {"SELECT Nz(SortBy, 'none') AS S FROM Publisher ORDER BY PublisherID", "S", {"Zola, Émile", "none", "none"}},
        {"SELECT LEFT(FORMAT(Added, \"yyyymmdd\"), 6) AS FieldValue, COUNT(*) AS CalcValue FROM Books WHERE (Added IS NOT NULL) "
         "GROUP BY LEFT(FORMAT(Added, \"yyyymmdd\"), 6) ORDER BY LEFT(FORMAT(Added, \"yyyymmdd\"), 6)", "FieldValue", {"200101", "200102"}},
        {"SELECT DISTINCT TOP 1 Year(Added) AS Y FROM Books WHERE (LEN(TRIM(Title)) > 0) AND Added IS NOT NULL", "Y", {"2001"}},
        {"SELECT Pages Mod 7 AS R FROM Books WHERE BookID = 1", "R", {"1"}},
        {"SELECT Title FROM Books WHERE PublisherID IN (SELECT PublisherID FROM Publisher WHERE Publisher LIKE 'É*') ORDER BY Title;",
         "Title", {"Germinal", "Nana"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // Every statement runs as a snapshot (4) and as a dynaset (2), and both must give the same
        // rows.
        for (int type : {4, 2}) {
            auto rs = query(c.sql, type);
            // Type() must report the kind that was asked for.
            EXPECT_EQ(rs->Type(), type);
            EXPECT_EQ(column(*rs, Variant(c.field)), c.values);
        }
    }
}

TEST_F(JetSqlTest, WalkingAndCountingASnapshot)
{
    // Ordered by BookID the rows are Nana, Germinal, Ulysses and 1999.
    auto rs = query("SELECT Title, Pages, Price, Added FROM Books ORDER BY BookID");
    EXPECT_FALSE(rs->GetEOF());
    EXPECT_EQ(rs->GetRecordCount(), 1);  // rows accessed so far, as DAO counts a snapshot
    EXPECT_EQ(rs->GetAbsolutePosition(), 0);
    // After MoveLast every row has been reached, so the count becomes all 4.
    rs->MoveLast();
    EXPECT_EQ(rs->GetRecordCount(), 4);
    EXPECT_EQ(rs->GetCollect(Variant("Title")).toString(), "1999");
    EXPECT_TRUE(rs->GetCollect(Variant("Pages")).isNull());
    // AbsolutePosition counts from 0, so 1 is the second row, Germinal.
    rs->SetAbsolutePosition(1);
    EXPECT_EQ(rs->GetCollect(Variant("Title")).toString(), "Germinal");
    // Field index 1 is Pages, the second column of the SELECT list.
    EXPECT_EQ(rs->GetCollect(Variant(1)), Variant(600));
    EXPECT_EQ(rs->GetCollect(Variant("Price")), Variant(12.0));
    EXPECT_EQ(rs->GetCollect(Variant("Added")).type(), varDate);
    const QByteArray mark = rs->GetBookmark();
    rs->MoveFirst();
    rs->SetBookmark(mark);
    EXPECT_EQ(rs->GetCollect(Variant("Title")).toString(), "Germinal");
    // With 4 rows the valid positions are 0 to 3, so 4 is rejected.
    expectJetError(jet::errInvalidArgument, [&] { rs->SetAbsolutePosition(4); });
    rs->MoveLast();
    rs->MoveNext();
    EXPECT_TRUE(rs->GetEOF());
    // Past the last row EOF is set and the position reads -1.
    EXPECT_EQ(rs->GetAbsolutePosition(), -1);
    expectJetError(jet::errNoCurrentRecord, [&] { rs->GetCollect(Variant("Title")); });
    expectJetError(jet::errNoCurrentRecord, [&] { rs->MoveNext(); });
    expectJetError(jet::errItemNotFound, [&] { rs->GetCollect(Variant("Nothing")); });
    // A snapshot takes no writes and no index, so AddNew, Edit and SetIndex are all refused.
    expectJetError(jet::errNotSupported, [&] { rs->AddNew(); });
    expectJetError(jet::errNotSupported, [&] { rs->Edit(); });
    expectJetError(jet::errNotSupported, [&] { rs->SetIndex("Title"); });

    auto none = query("SELECT * FROM Books WHERE Pages > 10000");
    EXPECT_TRUE(none->GetEOF());
    EXPECT_TRUE(none->GetBOF());
    // An empty snapshot is at BOF and EOF at once and counts 0 rows.
    EXPECT_EQ(none->GetRecordCount(), 0);
    expectJetError(jet::errNoCurrentRecord, [&] { none->MoveFirst(); });
    expectJetError(jet::errNoCurrentRecord, [&] { none->MoveLast(); });

    // The picture step reads the cover's bytes through the field's chunks.
    auto img = query("SELECT * FROM Images WHERE BookID = 1 AND Cover = TRUE");
    ASSERT_GT(img->GetRecordCount(), 0);
    auto f = img->GetFields()->Item(Variant("image"));
    // FieldSize is the byte length of "front".
    EXPECT_EQ(f->FieldSize(), 5);
    // A chunk length larger than the field gives back only the field's 5 bytes.
    EXPECT_EQ(f->GetChunk(0, 262144).toByteArray(), QByteArray("front"));
    // A join's "*" names its columns with their tables where they meet.
    auto both = query("SELECT * FROM Books INNER JOIN Publisher ON Books.PublisherID = Publisher.PublisherID WHERE BookID = 3");
    // Both tables have a PublisherID, so that column is named with its table, while Publisher
    // exists in one table only and keeps its bare name.
    EXPECT_EQ(both->GetCollect(Variant("Books.PublisherID")), Variant(2));
    EXPECT_EQ(both->GetCollect(Variant("Publisher")).toString(), "Faber");
    // A table name alone opens as a snapshot of the whole table.
    auto whole = db->OpenRecordset("Authors", Variant(4), Missing);
    // The rows come back in the order they were added.
    EXPECT_EQ(column(*whole, Variant("Name")), QStringList({"Zola", "Joyce", "Unlinked"}));
}

// A statement that must fail, the error number expected and a piece its description must contain,
// compared ignoring case.
struct BadSql {
    const char* sql;
    int number;
    const char* descriptionHas;
};

TEST_F(JetSqlTest, UnknownConstructsFailClearly)
{
    // Most cases are constructs the translator rejects with errSyntaxInQuery; an unknown column
    // gives errTooFewParameters and an unknown table errTableNotFound.
    const BadSql cases[] = {
        {"TRANSFORM Count(*) SELECT Title FROM Books GROUP BY Title PIVOT Pages", jet::errSyntaxInQuery, "TRANSFORM"},
        {"PARAMETERS x Long; SELECT * FROM Books", jet::errSyntaxInQuery, "PARAMETERS"},
        {"SELECT * INTO Copy FROM Books", jet::errSyntaxInQuery, "INTO"},
        {"SELECT Frobnicate(Title) FROM Books", jet::errSyntaxInQuery, "Frobnicate"},
        {"SELECT Pages \\ 2 FROM Books", jet::errSyntaxInQuery, "integer division"},
        {"SELECT Pages ^ 2 FROM Books", jet::errSyntaxInQuery, "power"},
        {"SELECT * FROM Books WHERE Title LIKE 'a' ESCAPE '!'", jet::errSyntaxInQuery, "ESCAPE"},
        {"SELECT TOP 10 PERCENT * FROM Books", jet::errSyntaxInQuery, "PERCENT"},
        {"SELECT CASE WHEN Pages > 1 THEN 1 END FROM Books", jet::errSyntaxInQuery, "CASE"},
        {"SELECT * FROM Books WHERE Pages != 1", jet::errSyntaxInQuery, "!="},
        {"SELECT * FROM Books WHERE Pages = ?", jet::errSyntaxInQuery, "parameters"},
        {"SELECT * FROM Books WHERE Added = #not a date#", jet::errSyntaxInQuery, "not a date"},
        {"SELECT * FROM [Books WHERE 1", jet::errSyntaxInQuery, "not closed"},
        {"SELECT * FROM Books WHERE Title = 'open", jet::errSyntaxInQuery, "not closed"},
        {"SELECT * FROM Books WHERE Pages = 1 ; SELECT 1", jet::errSyntaxInQuery, "';'"},
        {"SELECT * FROM Books WHERE Title @ 1", jet::errSyntaxInQuery, "'@'"},
        {"SELECT Nonesuch FROM Books", jet::errTooFewParameters, "Nonesuch"},
        {"SELECT * FROM Nowhere", jet::errTableNotFound, "Nowhere"},
        {"SELECT * FROM Books WHERE", jet::errSyntaxInQuery, "syntax error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString d = expectJetError(c.number, [&] { query(c.sql); });
        EXPECT_TRUE(d.contains(c.descriptionHas, Qt::CaseInsensitive)) << d.toStdString();
        // The engine's Errors collection must hold exactly the exception's description, with no
        // other entries.
        EXPECT_EQ(errorsText(*engine), d);
    }
}

TEST_F(JetSqlTest, ExecuteWithFailOnErrorFailsAsAWhole)
{
    const QString before = column(*query("SELECT Publisher FROM Publisher ORDER BY PublisherID"), Variant("Publisher")).join("|");
    // "Émile Zola" (10) and "Faber" fit 50 with 40 more characters; "faber & faber" (13) does not.
    const QString d = expectJetError(jet::errFieldTooSmall, [&] {
        db->Execute("UPDATE Publisher SET Publisher = Publisher & '0123456789012345678901234567890123456789'", Variant(128));
    });
    EXPECT_TRUE(d.contains("Publisher")) << d.toStdString();
    EXPECT_TRUE(d.contains("50")) << d.toStdString();
    // The failing statement changed no row, not even the two whose new text would have fitted.
    EXPECT_EQ(column(*query("SELECT Publisher FROM Publisher ORDER BY PublisherID"), Variant("Publisher")).join("|"), before);
    // Inside a transaction, the failed statement leaves the transaction's earlier work alone.
    db->BeginTrans();
    // Within the transaction SortBy becomes 'S2' and 'S3' for PublisherID 2 and 3, and the failing
    // Execute after it must not undo that.
    db->Execute("UPDATE Publisher SET SortBy = 'S' & PublisherID WHERE PublisherID > 1", Variant(128));
    expectJetError(jet::errConversion, [&] { db->Execute("UPDATE Books SET Pages = 'many' WHERE BookID = 1", Variant(128)); });
    db->CommitTrans();
    EXPECT_EQ(column(*query("SELECT SortBy FROM Publisher ORDER BY PublisherID"), Variant("SortBy")),
              QStringList({"Zola, Émile", "S2", "S3"}));
    // The failed conversion left book 1's Pages at 400.
    EXPECT_EQ(column(*query("SELECT Pages FROM Books WHERE BookID = 1"), Variant("Pages")), QStringList({"400"}));
    // Updates that fit go through; a range check, a Boolean and a date are checked too.
    db->Execute("UPDATE Books SET Pages = Pages + 1, Title = UCase(Title) WHERE PublisherID = 1", Variant(128));
    // Only Nana had 400 pages, so only it reads 401 after the update, its title now in upper case.
    EXPECT_EQ(column(*query("SELECT Title FROM Books WHERE Pages = 401"), Variant("Title")), QStringList({"NANA"}));
    db->Execute("INSERT INTO Kinds (Small, Flag, Stamp, Name) VALUES (7, True, #3/4/2005#, \"ins\")", Variant(128));
    auto k = query("SELECT * FROM Kinds");
    // The BYTE column reads back as a byte Variant, not a plain integer.
    EXPECT_EQ(k->GetCollect(Variant("Small")), Variant::fromByte(7));
    EXPECT_EQ(k->GetCollect(Variant("Flag")), Variant(true));
    EXPECT_EQ(k->GetCollect(Variant("Stamp")).toDateTime().date(), QDate(2005, 3, 4));
    // 300, and below 7 * 100 = 700, are more than the BYTE column Small holds, so both statements
    // fail with overflow.
    expectJetError(jet::errNumericOverflow, [&] { db->Execute("INSERT INTO Kinds (Small) VALUES (300)", Variant(128)); });
    expectJetError(jet::errNumericOverflow, [&] { db->Execute("UPDATE Kinds SET Small = Small * 100", Variant(128)); });
    // Name is COLLATE NOCASE, so 'INS' deletes the row written as "ins", the only Kinds row,
    // leaving a count of 0.
    db->Execute("DELETE * FROM Kinds WHERE Name = 'INS'", Variant(128));
    EXPECT_EQ(query("SELECT COUNT(*) AS N FROM Kinds")->GetCollect(Variant("N")), Variant(0));
    // What Execute refuses.
    expectJetError(jet::errCannotExecuteSelect, [&] { db->Execute("SELECT * FROM Books", Variant(128)); });
    expectJetError(jet::errTableNotFound, [&] { db->Execute("UPDATE Nowhere SET a = 1", Variant(128)); });
    expectJetError(jet::errTooFewParameters, [&] { db->Execute("UPDATE Books SET Nonesuch = 1", Variant(128)); });
    // An UPDATE with a join and an INSERT fed by a SELECT are both refused as syntax errors.
    expectJetError(jet::errSyntaxInQuery, [&] { db->Execute("UPDATE Books INNER JOIN Publisher ON 1 = 1 SET Title = 'x'", Variant(128)); });
    expectJetError(jet::errSyntaxInQuery, [&] { db->Execute("INSERT INTO Books (Title) SELECT Name FROM Authors", Variant(128)); });
    // The check passes when either statement raises errRequired; the INSERT runs only if the
    // UPDATE returns normally.
    expectJetError(jet::errRequired, [&] { db->Execute("UPDATE Kinds SET Required = Null", Variant(128)); db->Execute("INSERT INTO Kinds (Required) VALUES (Null)", Variant(128)); });
}

// A Jet SQL statement and the exact SQLite text it must translate to.
struct TranslationCase {
    const char* jet;
    const char* sqlite;
};

TEST(JetSqlTranslator, WritesSQLitesDialect)
{
    // An empty Schema, so these translations draw on no table or column information.
    jet::detail::Schema schema;
    // Brackets become double quotes and bare names are quoted too, Jet dates become ISO text, &
    // becomes || with NOCASE, DISTINCTROW is dropped, TOP becomes LIMIT, True and False become 1
    // and 0, and a table listed with commas and again in a join is kept once.
    const TranslationCase cases[] = {
        {"SELECT [My Table].[Col A] FROM [My Table]", "SELECT \"My Table\".\"Col A\" FROM \"My Table\""},
        {"select * from T where D = #1/15/2001#", "SELECT * FROM \"T\" WHERE \"D\" = '2001-01-15T00:00:00'"},
        {"SELECT a & \"x\" FROM T", "SELECT \"a\" || 'x' COLLATE NOCASE FROM \"T\""},
        {"SELECT DISTINCTROW TOP 5 a FROM T ORDER BY a", "SELECT \"a\" FROM \"T\" ORDER BY \"a\" LIMIT 5"},
        {"SELECT a FROM T WHERE b = True AND c = False", "SELECT \"a\" FROM \"T\" WHERE \"b\" = 1 AND \"c\" = 0"},
        {"SELECT A.x FROM A, B, A LEFT JOIN B ON A.k = B.k", "SELECT \"A\".\"x\" FROM \"A\" LEFT JOIN \"B\" ON \"A\".\"k\" = \"B\".\"k\""},
        {"SELECT Count(*) FROM T", "SELECT count (*) FROM \"T\""},
        {"SELECT [Index] FROM BookImage", "SELECT \"Index\" FROM \"BookImage\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jet);
        const auto tr = jet::detail::translateJetSql(c.jet, schema);
        // Every case is a SELECT, so each translation must be classed Select.
        EXPECT_EQ(tr.kind, jet::detail::Translation::Select);
        EXPECT_EQ(tr.sql, QString(c.sqlite));
    }
}
