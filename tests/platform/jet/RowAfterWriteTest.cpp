// The row a recordset shows right after it wrote it (AddNew + Update, then
// SetBookmark(LastModified); Edit + Update) is exactly the row a fresh
// recordset reads from the file: every column, its kind, its size, null or
// empty, whatever the column's type, default, or what else wrote meanwhile.
#include "JetTestSupport.h"

#include <QDateTime>

using namespace jettest;

namespace {

// The missingParam value passed for every optional argument in this file.
const Variant Missing = jet::missingParam();

// Every column of the current row as a caller can see it.
QString describeRow(jet::Recordset& rs)
{
    // Builds one "Name=Type:value" cell per column in field order, so two rows describe the same
    // only when every column matches in name, Variant type and value.
    QStringList cells;
    auto fields = rs.GetFields();
    for (int c = 0; c < fields->Count(); ++c) {
        auto field = fields->Item(Variant(c));
        const Variant v = rs.GetCollect(Variant(c));
        QString cell = field->Name() + "=" + Variant::typeName(v.type()) + ":";
        // Null, a null byte array and a null string each get their own marker, so a column read
        // back as null cannot pass for an empty value, nor an empty value for null.
        if (v.isNull()) cell += "<null>";
        else if (v.isByteArray()) cell += v.toByteArray().isNull() ? "<null bytes>" : QString(v.toByteArray().toHex());
        else if (v.isText()) cell += v.toString().isNull() ? "<null text>" : "'" + v.toString() + "'";
        else cell += v.toString();
        // For fields of type 11 or 12 the reported FieldSize is appended, so a size that disagrees
        // with the stored bytes also shows as a difference.
        if (field->Type() == 11 || field->Type() == 12) cell += QStringLiteral(" (%1 bytes)").arg(field->FieldSize());
        cells << cell;
    }
    return cells.join(", ");
}

// One column to set and the value to put in it; the value's Variant type is part of what is
// checked.
struct Column {
    const char* name;
    Variant value;
};

// A labelled row to write: the columns set before Update, every other column left to its default.
struct RowCase {
    const char* label;
    std::vector<Column> columns;
};

// A UTC time with a non-zero millisecond part, so the round trip must keep the milliseconds.
const QDateTime kWhen(QDate(2001, 2, 3), QTime(4, 5, 6, 7), Qt::UTC);

// Each case writes one new Kinds row; "defaults only" sets nothing, so Flag and Required come from
// their DDL defaults, 0 and 'x', while the others give values whose stored form could differ from
// the edit buffer, such as whole numbers in real columns or text that looks numeric.
std::vector<RowCase> kindsCases()
{
    return {
        {"defaults only", {}},
        {"every kind",
         {{"Flag", Variant(true)}, {"Small", Variant(200)}, {"Short", Variant(-5)}, {"Whole", Variant(70000)},
          {"Money", Variant(12.3456)}, {"Single", Variant(0.1)}, {"Real", Variant(2.5)},
          {"Stamp", Variant::fromDateTime(kWhen)}, {"Name", Variant("n")}, {"Notes", Variant("12 apples")},
          {"Picture", Variant(QByteArray("\x01\x02", 2))}, {"LongText", Variant("1e3")}, {"Required", Variant("y")}}},
        {"whole numbers in real columns",
         {{"Money", Variant(12.0)}, {"Single", Variant(3)}, {"Real", Variant(4)}, {"Flag", Variant(false)}}},
        {"numeric-looking memo text",
         {{"Notes", Variant("0123")}, {"LongText", Variant("42")}, {"Name", Variant("17")}}},
        {"text SQLite might read as a number", {{"Notes", Variant("1e")}, {"LongText", Variant(" 7 ")}}},
        {"empty texts and bytes",
         {{"Name", Variant("")}, {"Notes", Variant("")}, {"LongText", Variant("")}, {"Picture", Variant(QByteArray(""))}}},
        {"negative zero and large reals",
         {{"Real", Variant(-0.0)}, {"Money", Variant(-0.0)}, {"Single", Variant(1e30)}}},
        {"non-ASCII text", {{"Name", Variant("Łódź")}, {"Notes", Variant("Zoë & Émile")}, {"Stamp", Variant("2020-05-06")}}},
    };
}

}  // namespace

TEST_F(JetTest, TheRowMadeCurrentAfterAWriteIsTheRowAFreshRecordsetReads)
{
    // One transaction around every case, so each row is read back while still uncommitted.
    db->BeginTrans();
    for (const RowCase& c : kindsCases()) {
        SCOPED_TRACE(c.label);
        auto rs = table("Kinds");
        rs->AddNew();
        for (const Column& col : c.columns) rs->SetCollect(Variant(col.name), col.value);
        rs->Update();
        // The same bookmark serves the writing recordset and the fresh one opened afterwards, so
        // both point at the one row.
        const QByteArray bookmark = rs->GetLastModified();
        rs->SetBookmark(bookmark);
        const QString served = describeRow(*rs);
        // A recordset opened after the write holds no edit buffer and shows only what the file
        // holds.
        auto fresh = table("Kinds");
        fresh->SetBookmark(bookmark);
        EXPECT_EQ(served.toStdString(), describeRow(*fresh).toStdString());

        // Edit + Update of the same row: the written columns again, and the others as they were.
        rs->Edit();
        for (const Column& col : c.columns)
            if (QByteArray(col.name) != "Required") rs->SetCollect(Variant(col.name), col.value);
        // Whole is set in every case, so even "defaults only" changes a column during the edit.
        rs->SetCollect(Variant("Whole"), Variant(5));
        rs->Update();
        const QString edited = describeRow(*rs);
        auto again = table("Kinds");
        again->SetBookmark(bookmark);
        EXPECT_EQ(edited.toStdString(), describeRow(*again).toStdString());
    }
    db->CommitTrans();
}

TEST_F(JetTest, TheRowAfterAWriteShowsWhatOthersWroteMeanwhile)
{
    db->BeginTrans();
    auto rs = table("Publisher");
    auto other = table("Publisher");
    // other moves by Seek on the PrimaryKey index; on this fresh file the first row added gets
    // PublisherID 1 and the second 2, the numbers its Seek keys use.
    other->SetIndex("PrimaryKey");

    // Another recordset edits the new row before it is made current.
    rs->AddNew();
    rs->SetCollect(Variant("Publisher"), Variant("Faber"));
    rs->Update();
    other->Seek("=", keys({Variant(1)}));
    other->Edit();
    other->SetCollect(Variant("SortBy"), Variant("Faber & Faber"));
    other->Update();
    // The new row is made current only after other's edit, so the SortBy shown must come from the
    // file rather than from rs's own write.
    rs->SetBookmark(rs->GetLastModified());
    EXPECT_EQ(rs->GetCollect(Variant("SortBy")).toString(), "Faber & Faber");

    // An SQL statement changes it.
    rs->AddNew();
    rs->SetCollect(Variant("Publisher"), Variant("Orion"));
    rs->Update();
    // Publisher is COLLATE NOCASE, so 'orion' matches the row written as "Orion".
    db->Execute("UPDATE Publisher SET SortBy = 'Orion Books' WHERE Publisher = 'orion'", Variant(128));
    rs->SetBookmark(rs->GetLastModified());
    EXPECT_EQ(rs->GetCollect(Variant("SortBy")).toString(), "Orion Books");

    // Edit + Update after another recordset changed a column this one did not write.
    rs->Edit();
    other->Seek("=", keys({Variant(2)}));
    other->Edit();
    other->SetCollect(Variant("SortBy"), Variant("Orion, by others"));
    other->Update();
    rs->SetCollect(Variant("Publisher"), Variant("Orion Press"));
    rs->Update();
    EXPECT_EQ(rs->GetCollect(Variant("SortBy")).toString(), "Orion, by others");
    EXPECT_EQ(rs->GetCollect(Variant("Publisher")).toString(), "Orion Press");

    // A rolled back savepoint takes the new row with it.
    db->BeginTrans();
    rs->AddNew();
    rs->SetCollect(Variant("Publisher"), Variant("Gone"));
    rs->Update();
    const QByteArray gone = rs->GetLastModified();
    db->Rollback();
    // The rolled-back row's bookmark names a row that no longer exists.
    expectJetError(jet::errRecordDeleted, [&] { rs->SetBookmark(gone); });
    db->CommitTrans();

    // Outside a transaction the row is read again, and reads the same.
    rs->AddNew();
    rs->SetCollect(Variant("Publisher"), Variant("Tor"));
    rs->Update();
    rs->SetBookmark(rs->GetLastModified());
    EXPECT_EQ(rs->GetCollect(Variant("Publisher")).toString(), "Tor");
    // Faber got 1 and Orion 2; "Gone" took 3, but the rollback undid it, so "Tor" gets 3 again.
    EXPECT_EQ(rs->GetCollect(Variant("PublisherID")), Variant(3));
}

// Defaults SQLite computes, a trigger, and odd declared types: the stored row, not the edit buffer.
TEST(JetRowAfterWrite, WhatSQLiteFillsOrChangesItselfIsReadBack)
{
    // This test builds its own file with its own schema and uses no fixture.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("odd.mdb");
    // Odd's defaults are an expression, a hex literal, a quoted number and a number on a text
    // column, and Anything has a type SQLite does not know; Touched's trigger rewrites each new
    // row's Note and, when that Note is 'poke', every Odd row's Note.
    execSql(path, R"sql(
CREATE TABLE Odd (
    OddID INTEGER PRIMARY KEY AUTOINCREMENT,
    Two LONG DEFAULT (1 + 1),
    Hex LONG DEFAULT 0x10,
    Five LONG DEFAULT '5',
    Word TEXT(10) COLLATE NOCASE DEFAULT 'it''s',
    Number TEXT(10) COLLATE NOCASE DEFAULT 7,
    Anything FOO,
    Note TEXT(20) COLLATE NOCASE
);
CREATE TABLE Touched (TouchedID INTEGER PRIMARY KEY AUTOINCREMENT, Note TEXT(20) COLLATE NOCASE);
CREATE TRIGGER TouchNew AFTER INSERT ON Touched BEGIN
    UPDATE Touched SET Note = 'touched ' || new.Note WHERE TouchedID = new.TouchedID;
    UPDATE Odd SET Note = 'poked by ' || new.Note WHERE new.Note = 'poke';
END;
)sql");
    auto engine = std::make_shared<jet::DBEngine>();
    auto db = engine->OpenDatabase(path, Variant(true), Variant(false), Missing);
    db->BeginTrans();
    for (const char* tableName : {"Odd", "Touched"}) {
        // Anything is written once as "12" and once as "x"; only Odd has that column, so the two
        // Touched rows get the same values.
        for (const char* anything : {"12", "x"}) {
            SCOPED_TRACE(std::string(tableName) + " " + anything);
            auto rs = db->OpenRecordset(tableName, Variant(1), Missing);
            rs->AddNew();
            rs->SetCollect(Variant("Note"), Variant("n"));
            if (QByteArray(tableName) == "Odd") rs->SetCollect(Variant("Anything"), Variant(anything));
            rs->Update();
            rs->SetBookmark(rs->GetLastModified());
            auto fresh = db->OpenRecordset(tableName, Variant(1), Missing);
            // fresh uses rs's LastModified, which still names the row just written.
            fresh->SetBookmark(rs->GetLastModified());
            EXPECT_EQ(describeRow(*rs).toStdString(), describeRow(*fresh).toStdString());
        }
    }
    auto odd = db->OpenRecordset("Odd", Variant(1), Missing);
    odd->MoveFirst();
    // MoveFirst reaches the first Odd row added; DEFAULT (1 + 1) is stored as 2 and DEFAULT 0x10
    // as 16.
    EXPECT_EQ(odd->GetCollect(Variant("Two")), Variant(2));
    EXPECT_EQ(odd->GetCollect(Variant("Hex")), Variant(16));
    auto touched = db->OpenRecordset("Touched", Variant(1), Missing);
    touched->AddNew();
    touched->SetCollect(Variant("Note"), Variant("m"));
    touched->Update();
    touched->SetBookmark(touched->GetLastModified());
    // The trigger rewrote Note after the insert, so "m" reads back as "touched m".
    EXPECT_EQ(touched->GetCollect(Variant("Note")).toString(), "touched m");

    // A write to one table that changes another's rows: the other's rows are read again.
    odd->AddNew();
    odd->SetCollect(Variant("Note"), Variant("new"));
    odd->Update();
    odd->SetBookmark(odd->GetLastModified());
    // odd's edit is still open while touched's insert of 'poke' fires the trigger and changes the
    // Note of every Odd row.
    odd->Edit();
    odd->SetCollect(Variant("Word"), Variant("edited"));
    touched->AddNew();
    touched->SetCollect(Variant("Note"), Variant("poke"));
    touched->Update();
    // odd's Update writes only Word; its Note must then show the trigger's value, not the "new"
    // held in the edit buffer.
    odd->Update();
    EXPECT_EQ(odd->GetCollect(Variant("Note")).toString(), "poked by poke");
    EXPECT_EQ(odd->GetCollect(Variant("Word")).toString(), "edited");
    odd->AddNew();
    odd->SetCollect(Variant("Note"), Variant("newer"));
    odd->Update();
    // After odd's Update, touched's insert changes the row "newer" again, and making it current
    // must read the trigger's value.
    touched->AddNew();
    touched->SetCollect(Variant("Note"), Variant("poke"));
    touched->Update();
    odd->SetBookmark(odd->GetLastModified());
    EXPECT_EQ(odd->GetCollect(Variant("Note")).toString(), "poked by poke");
    db->CommitTrans();
}
