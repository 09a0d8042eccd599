// The catalogue-database object's services on a real catalogue: tag-name
// lookup, reading long binary and memo columns in pieces, role fields, safe
// moves, record counts and GotoRecord.
#include "support/CatalogueFile.h"
#include "framework/TomeDB.h"

#include <QTemporaryDir>


#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Each role row gets one of these GUIDs as its FIELD_GUID. Role field names are built as prefix +
// GUID + "_" + value, so the same text shows up again in the expected names, for example
// "_AUTHOR_" + GuidCoAuthor + "_Co-Author".
const QString GuidAuthor = "{11111111-1111-1111-1111-111111111111}";
const QString GuidCoAuthor = "{22222222-2222-2222-2222-222222222222}";
const QString GuidEditor = "{33333333-3333-3333-3333-333333333333}";
const QString GuidBlank = "{44444444-4444-4444-4444-444444444444}";
const QString GuidBar = "{55555555-5555-5555-5555-555555555555}";

// Records the role fields made and the lookups asked.
class RecordingDatabase : public TTomeDatabase {
public:
    using TTomeDatabase::TTomeDatabase;
    // Gets one entry per RoleFieldAdded call: the owner's name, a space, then the new field's
    // name. The tests compare it after CreateLookupRoleField.
    std::vector<QString> added;

protected:
    // CreateLookupRoleField calls this hook once for each field it makes. Calls that return
    // nullptr add nothing, and the test after them confirms that.
    void RoleFieldAdded(TDBFieldRoleOwner& owner, TDBFieldLookupRole& field) override
    {
        added.push_back(owner.Name() + " " + field.Name());
    }
};

// Wraps the database's own lookup callback. It logs each request and then passes it on unchanged,
// so results stay the same. The wrapped callback is held by reference and must outlive this
// object.
class RecordingLookup : public TLookupCallback {
public:
    explicit RecordingLookup(TLookupCallback& inner) : inner_(inner) {}
    std::int32_t FindId(const QString& table, const QString& valueName, const QString& idName,
                        const QString& value) override
    {
        // Logs the request as "table|valueName|idName|value", which gives tests one string to
        // compare per lookup.
        asked.push_back(table + "|" + valueName + "|" + idName + "|" + value);
        return inner_.FindId(table, valueName, idName, value);
    }
    std::vector<QString> asked;

private:
    TLookupCallback& inner_;
};

// Each test gets a new catalogue file in a temporary folder, opened through the default engine. It
// holds five AuthorRole rows, one of them with an empty value, and three books. The fixture also
// describes the Book, AuthorRole and Publisher tables and adds a role owner field on Book.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resets the engine's testing state here and again in TearDown, so that any state it
        // holds, such as the chunk observer set in the binary test, does not carry over to the
        // next test.
        OpDAO3xTesting::reset();
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("MyBooks.mdb");
        ASSERT_NO_THROW(MakeCatalogueFile(path));
        auto engine = CreateDefaultDAOEngine();
        auto database = engine->OpenDatabase(path, Variant(true), Variant(false), MissingParam);
        // The database object now owns both the opened database and the engine. While it lives, it
        // is also the framework's catalogue, as the first test checks.
        db = std::make_unique<RecordingDatabase>(std::move(database), std::move(engine));

        exec("INSERT INTO AuthorRole (AuthorRole, FIELD_GUID) VALUES ('Author', '" + GuidAuthor + "')");
        exec("INSERT INTO AuthorRole (AuthorRole, FIELD_GUID) VALUES ('Co-Author', '" + GuidCoAuthor + "')");
        exec("INSERT INTO AuthorRole (AuthorRole, FIELD_GUID) VALUES ('Editor', '" + GuidEditor + "')");
        // A row with an empty role value. CreateLookupRoleField is expected to return nullptr for
        // it.
        exec("INSERT INTO AuthorRole (AuthorRole, FIELD_GUID) VALUES ('', '" + GuidBlank + "')");
        // This row is the target of the test where only the text after the last underscore is
        // looked up ("Foo_Bar" becomes "Bar").
        exec("INSERT INTO AuthorRole (AuthorRole, FIELD_GUID) VALUES ('Bar', '" + GuidBar + "')");
        for (const char* title : {"One", "Two", "Three"})
            exec(QString("INSERT INTO Book (Title) VALUES ('%1')").arg(title));

        book = &db->Tables.Add();
        book->SetName("Book");
        book->TableName = "Book";
        book->DefaultIdField = "BookID";
        book->DefaultValueField = "Title";
        roles = &db->Tables.Add();
        roles->SetName("AuthorRole");
        roles->TableName = "AuthorRole";
        roles->DefaultIdField = "AuthorRoleID";
        roles->DefaultValueField = "AuthorRole";
        TDBTable& publisher = db->Tables.Add();
        publisher.SetName("Publisher");
        publisher.TableName = "Publisher";
        // Publisher has the tag "house", so caption lookup matches "House" and no longer matches
        // the table's own name.
        publisher.Tag = "house";

        book->AddField<TDBField>("Title");
        // Role fields made from this owner take the prefix "_AUTHOR_" and read rows from
        // AuthorRole. They copy Group, field type, lookup kind, both role texts, the number and
        // the two paired flags. RoleFlag is not copied: the test expects it to be false even
        // though the owner's is true.
        owner = &book->AddField<TDBFieldRoleOwner>("Authors");
        owner->RolePrefix = "_AUTHOR_";
        owner->RoleTable = "AuthorRole";
        owner->Group = "People";
        owner->SetFieldType(dbText);
        owner->SetLookupKind(3);
        owner->RoleText = "role text";
        owner->RoleText2 = "role text 2";
        owner->RoleNumber = 4;
        owner->PairedFlag1 = true;
        owner->PairedFlag2 = false;
        owner->RoleFlag = true;
    }

    void TearDown() override
    {
        db.reset();
        OpDAO3xTesting::reset();
    }

    void exec(const QString& sql) { db->Database->Execute(sql, MissingParam); }

    // Returns the AuthorRoleID of the row that has exactly this value. It reads the current record
    // directly, so the row must exist.
    int roleId(const QString& value)
    {
        auto rs = db->Database->OpenRecordset("SELECT AuthorRoleID FROM AuthorRole WHERE AuthorRole = \"" + value + "\"",
                                              Variant(4), MissingParam);
        return rs->GetCollect(Variant("AuthorRoleID")).toInt();
    }

    std::unique_ptr<DAORecordset> snapshot(const QString& sql)
    {
        return db->Database->OpenRecordset(sql, Variant(4), MissingParam);
    }

    // Holds the catalogue file for as long as the fixture lives. The table and field pointers
    // below point into db and are only valid until db is reset.
    QTemporaryDir dir;
    std::unique_ptr<RecordingDatabase> db;
    TDBTable* book = nullptr;
    TDBTable* roles = nullptr;
    TDBFieldRoleOwner* owner = nullptr;
};

}  // namespace

TEST_F(ServicesTest, TheObjectIsTheFrameworksCatalogueWhileItLives)
{
    // While the object lives, both global accessors return it. TableNameByKey matches the table
    // key regardless of case.
    EXPECT_EQ(CatalogueDatabase(), db.get());
    EXPECT_EQ(&TomeDatabase(), db.get());
    EXPECT_EQ(db->TableNameByKey(Variant("authorrole")), "AuthorRole");
    // Destroying the object removes it as the catalogue. After that the pointer form returns null
    // and the reference form throws.
    db.reset();
    EXPECT_EQ(CatalogueDatabase(), nullptr);
    EXPECT_THROW(TomeDatabase(), Exception);
}

TEST_F(ServicesTest, TableNameFromCaptionMatchesTagNames)
{
    // A caption is matched case-insensitively against a table's tag, or against its name when the
    // table has no tag. A caption that matches nothing comes back unchanged, as with "Nothing".
    EXPECT_EQ(db->TableNameFromCaption("BOOK"), "Book");
    EXPECT_EQ(db->TableNameFromCaption("book"), "Book");
    EXPECT_EQ(db->TableNameFromCaption("House"), "Publisher");
    EXPECT_EQ(db->TableNameFromCaption("Publisher"), "Publisher");  // its tag is house: no match
    EXPECT_EQ(db->TableNameFromCaption("Nothing"), "Nothing");
}

TEST_F(ServicesTest, BinaryColumnsAreReadInPiecesOf256KiB)
{
    // Each case has a column size and the (offset, count) requests expected from ReadBinaryField.
    // For example, 600000 bytes become 262144 + 262144 + 75712. An exact multiple of 262144 ends
    // with one empty request at the end, and a 0-byte column still makes one empty request.
    struct Case {
        int size;
        std::vector<std::pair<int, int>> pieces;
    };
    const std::vector<Case> cases = {
        {600000, {{0, 262144}, {262144, 262144}, {524288, 75712}}},
        {262144, {{0, 262144}, {262144, 0}}},
        {0, {{0, 0}}},
        {10, {{0, 10}}},
    };
    for (const Case& c : cases) {
        QByteArray bytes(c.size, '\0');
        for (int i = 0; i < c.size; ++i)
            bytes[i] = char(i * 7 + i / 251);
        // Each case adds a new Book record. Moving the bookmark to the last modified record puts
        // the recordset on that record for the reads below.
        auto table = db->Database->OpenRecordset("Book", Variant(1), MissingParam);
        table->AddNew();
        table->SetCollect(Variant("Title"), Variant("Blob"));
        table->GetFields()->GetItem(Variant("Notes"))->AppendChunk(Variant(bytes));
        // The memo column gets the same number of characters, so the two reads should ask for the
        // same pieces.
        table->GetFields()->GetItem(Variant("Notes_PlainText"))->AppendChunk(Variant(QString(c.size, 'm')));
        table->Update();
        table->SetBookmark(table->GetLastModified());

        std::vector<std::pair<int, int>> asked;
        // Logs every chunk request the engine receives. It is cleared again at the end of each
        // pass.
        OpDAO3xTesting::setChunkObserver([&](std::int32_t offset, std::int32_t count) { asked.emplace_back(offset, count); });
        // The stream starts with other content and sits at position 3. The checks below show that
        // the read replaces everything and leaves the position at 0.
        QBuffer stream;
        stream.setData("old content");
        stream.open(QIODevice::ReadWrite);
        stream.seek(3);
        db->ReadBinaryField(stream, *table, "Notes");
        EXPECT_EQ(asked, c.pieces) << c.size;
        EXPECT_EQ(stream.data(), bytes) << c.size;
        EXPECT_EQ(stream.pos(), 0) << c.size;

        asked.clear();
        db->ReadBinaryField(stream, *table, "Notes_PlainText");  // a memo column reads the same way
        EXPECT_EQ(asked, c.pieces) << c.size;
        EXPECT_EQ(stream.data(), QByteArray(c.size, 'm')) << c.size;
        OpDAO3xTesting::setChunkObserver(nullptr);
    }
}

TEST_F(ServicesTest, ReadingABinaryColumnNeverRaises)
{
    auto table = db->Database->OpenRecordset("Book", Variant(1), MissingParam);
    table->MoveFirst();
    QBuffer stream;
    stream.setData("old");
    stream.open(QIODevice::ReadWrite);
    // None of these three calls throws, and each leaves the stream empty. The first call also
    // removes the "old" content that was there before.
    EXPECT_NO_THROW(db->ReadBinaryField(stream, *table, "NoSuchColumn"));
    EXPECT_TRUE(stream.data().isEmpty());
    EXPECT_NO_THROW(db->ReadBinaryField(stream, *table, "Title"));  // not a long binary or memo column
    EXPECT_TRUE(stream.data().isEmpty());
    db->ReadBinaryField(stream, *table, "Notes");  // Null: nothing
    EXPECT_TRUE(stream.data().isEmpty());
}

TEST_F(ServicesTest, CreateLookupRoleFieldMakesTheFieldForARoleRow)
{
    TDBFieldLookupRole* field = db->CreateLookupRoleField(*owner, roleId("Co-Author"));
    ASSERT_NE(field, nullptr);
    // The name is built from the row's GUID and value. Tag is the value in lower case with the
    // hyphen removed ("Co-Author" becomes "coauthor"), and ListTag adds "list" to it.
    EXPECT_EQ(field->Name(), "_AUTHOR_" + GuidCoAuthor + "_Co-Author");
    EXPECT_EQ(field->FieldTable(), book);
    EXPECT_EQ(field->OwnerField, owner);
    EXPECT_EQ(field->DefaultCaption, "Co-Author");
    EXPECT_EQ(field->Group, "People");
    EXPECT_EQ(field->RoleId, roleId("Co-Author"));
    EXPECT_EQ(field->RoleGuid, GuidCoAuthor);
    EXPECT_EQ(field->RoleValue, "Co-Author");
    EXPECT_EQ(field->RoleText, "role text");
    EXPECT_EQ(field->RoleText2, "role text 2");
    EXPECT_EQ(field->RoleNumber, 4);
    EXPECT_EQ(field->FieldType(), dbText);
    EXPECT_EQ(field->LookupKind(), 3);
    EXPECT_TRUE(field->PairedFlag1);
    EXPECT_FALSE(field->PairedFlag2);
    EXPECT_FALSE(field->RoleFlag);
    EXPECT_EQ(field->Tag, "coauthor");
    EXPECT_EQ(field->ListTag, "coauthorlist");
    // The new field is added to the owner's RoleFields and reported once through RoleFieldAdded.
    EXPECT_EQ(owner->RoleFields, std::vector<TDBFieldLookupRole*>{field});
    EXPECT_EQ(db->added, std::vector<QString>{"Authors " + field->Name()});

    const int before = book->Fields().Count();
    // A missing row and a row with an empty value both return nullptr without adding a field to
    // Book or to RoleFields.
    EXPECT_EQ(db->CreateLookupRoleField(*owner, 999), nullptr);               // no such row
    EXPECT_EQ(db->CreateLookupRoleField(*owner, roleId("")), nullptr);        // an empty value
    EXPECT_EQ(book->Fields().Count(), before);
    EXPECT_EQ(owner->RoleFields.size(), 1u);

    owner->RoleTable = "Missing";
    // When the owner's role table is not a known table, the call raises ELumListError.
    EXPECT_THROW(db->CreateLookupRoleField(*owner, 1), ELumListError);
}

TEST_F(ServicesTest, FindRoleFieldByPlainValueFindsOnlyMadeFields)
{
    // A plain value finds only role fields that already exist; it never creates one. Table and
    // value are both matched regardless of case. An unknown table raises ELumListError.
    EXPECT_EQ(db->FindRoleField("Book", "editor"), nullptr);
    TDBFieldLookupRole* editor = db->CreateLookupRoleField(*owner, roleId("Editor"));
    EXPECT_EQ(db->FindRoleField("Book", "editor"), editor);
    EXPECT_EQ(db->FindRoleField("book", "EDITOR"), editor);
    EXPECT_EQ(db->FindRoleField("Book", "Author"), nullptr);
    EXPECT_THROW(db->FindRoleField("Nothing", "editor"), ELumListError);

    // The fields list asks for role fields after its names.
    EXPECT_EQ(&book->FieldByKey(Variant("Editor")), editor);
}

TEST_F(ServicesTest, FindRoleFieldByFullName)
{
    TDBFieldLookupRole* editor = db->CreateLookupRoleField(*owner, roleId("Editor"));

    // The GUID decides, whatever the value part says.
    EXPECT_EQ(db->FindRoleField("Book", "_AUTHOR_" + GuidEditor + "_Renamed"), editor);
    // Else the value, without case.
    EXPECT_EQ(db->FindRoleField("Book", "_AUTHOR_{00000000-0000-0000-0000-000000000000}_eDiToR"), editor);
    // A name without a GUID part names the owner.
    EXPECT_EQ(db->FindRoleField("Book", "_AUTHOR_Editor"), owner);
    // The bare prefix also resolves to the owner.
    EXPECT_EQ(db->FindRoleField("Book", "_AUTHOR_"), owner);
    // No owner for the prefix.
    EXPECT_EQ(db->FindRoleField("Book", "_CREDIT_" + GuidEditor + "_Editor"), nullptr);

    // A row not made yet is looked up by its value and made once.
    const int fields = book->Fields().Count();
    // The Author row has no field yet, so this call looks it up and creates it. The second call
    // returns the same pointer, and the field count has gone up by exactly one.
    TDBField* author = db->FindRoleField("Book", "_AUTHOR_" + GuidAuthor + "_Author");
    ASSERT_NE(author, nullptr);
    EXPECT_EQ(author->Name(), "_AUTHOR_" + GuidAuthor + "_Author");
    EXPECT_EQ(book->Fields().Count(), fields + 1);
    EXPECT_EQ(db->FindRoleField("Book", "_AUTHOR_" + GuidAuthor + "_Author"), author);
    EXPECT_EQ(book->Fields().Count(), fields + 1);
    // FieldByKey matches the full role field name regardless of case.
    EXPECT_EQ(&book->FieldByKey(Variant("_author_" + GuidAuthor + "_author")), author);

    // A value unknown to the role table gives the owner.
    EXPECT_EQ(db->FindRoleField("Book", "_AUTHOR_{99999999-9999-9999-9999-999999999999}_Translator"), owner);

    owner->RoleTable = "Missing";
    // A lookup that has to reach the role table fails with ELumListError once that table is
    // unknown.
    EXPECT_THROW(db->FindRoleField("Book", "_AUTHOR_{99999999-9999-9999-9999-999999999999}_X"), ELumListError);
}

TEST_F(ServicesTest, FindRoleFieldLooksUpTheTextAfterTheLastUnderscore)
{
    // Replaces the database's lookup with the logging wrapper. Any request FindRoleField makes now
    // shows up in lookup.asked.
    RecordingLookup lookup(*db->LookupCallback);
    db->LookupCallback = &lookup;
    TDBField* field = db->FindRoleField("Book", "_AUTHOR_{99999999-9999-9999-9999-999999999999}_Foo_Bar");
    // Only "Bar", the text after the last underscore, is sent to the lookup. The unknown GUID in
    // the request is not used.
    EXPECT_EQ(lookup.asked, std::vector<QString>{"AuthorRole|AuthorRole|AuthorRoleID|Bar"});
    ASSERT_NE(field, nullptr);
    // The new field is named with the GUID stored in the matched row, not the GUID given in the
    // request.
    EXPECT_EQ(field->Name(), "_AUTHOR_" + GuidBar + "_Bar");
}

TEST_F(ServicesTest, TheRoleFieldsOfAFieldsListAreMadeThroughItsLookup)
{
    // When FieldByKey gets a role name for a field that does not exist yet, it creates a
    // TDBFieldLookupRole through the lookup. Its plain value then finds the same field.
    TDBField& field = book->FieldByKey(Variant("_AUTHOR_" + GuidCoAuthor + "_Co-Author"));
    EXPECT_EQ(field.ClassName(), "TDBFieldLookupRole");
    EXPECT_EQ(field.TagName(), "coauthor");
    EXPECT_EQ(&book->FieldByKey(Variant("co-author")), &field);
}

TEST_F(ServicesTest, SafeMovesAndRecordCounts)
{
    auto empty = snapshot("SELECT * FROM Publisher");
    // On an empty snapshot, both moves return false without raising, and the count is 0.
    EXPECT_FALSE(db->SafeMoveFirst(*empty));
    EXPECT_FALSE(db->SafeMoveLast(*empty));
    EXPECT_EQ(db->GetRecordCount(*empty), 0);
    EXPECT_TRUE(empty->GetEOF());

    auto books = snapshot("SELECT Title FROM Book ORDER BY BookID");
    EXPECT_TRUE(db->SafeMoveLast(*books));
    EXPECT_EQ(books->GetCollect(Variant("Title")), Variant("Three"));
    EXPECT_TRUE(db->SafeMoveFirst(*books));
    EXPECT_EQ(books->GetCollect(Variant("Title")), Variant("One"));
    // Moves to the second record so the next check can show where counting leaves the cursor.
    books->MoveNext();
    EXPECT_EQ(db->GetRecordCount(*books), 3);
    // After counting, the cursor is on the first record, not on the second where it was before.
    EXPECT_EQ(books->GetCollect(Variant("Title")), Variant("One"));  // back at the first record
}

TEST_F(ServicesTest, GotoRecordSeeksTheTablesRecordset)
{
    // GotoRecord returns false while the table has no recordset. The table name is matched
    // regardless of case, an ID with no record returns false, and an unknown table raises
    // ELumListError.
    EXPECT_FALSE(db->GotoRecord(2, "Book"));  // no recordset open on the table
    book->Recordset = db->Database->OpenRecordset("Book", Variant(1), MissingParam);
    EXPECT_TRUE(db->GotoRecord(2, "book"));
    // Record 2 is the second book inserted in SetUp.
    EXPECT_EQ(book->Recordset->GetCollect(Variant("Title")), Variant("Two"));
    EXPECT_FALSE(db->GotoRecord(99, "Book"));
    EXPECT_THROW(db->GotoRecord(1, "Nothing"), ELumListError);
}

TEST_F(ServicesTest, ValueRecordsetFollowsTheLookupKind)
{
    book->Recordset = db->Database->OpenRecordset("Book", Variant(1), MissingParam);
    roles->Recordset = db->Database->OpenRecordset("AuthorRole", Variant(1), MissingParam);
    // A plain field takes its own table's recordset. A field with a link takes the linked table's
    // recordset, and one with a LookupTable takes that table's recordset.
    EXPECT_EQ(book->FieldByKey(Variant("Title")).GetValueRecordset(), book->Recordset.get());
    owner->Links().Add().LinkTable = "AuthorRole";
    EXPECT_EQ(owner->GetValueRecordset(), roles->Recordset.get());
    TDBField& role = book->AddField<TDBField>("RoleID");
    role.LookupTable = "AuthorRole";
    EXPECT_EQ(role.GetValueRecordset(), roles->Recordset.get());
}

TEST_F(ServicesTest, SeekCallbackFindsIdsByValue)
{
    TLookupCallback& lookup = *db->LookupCallback;
    // The value is matched regardless of case. A value with no matching row returns -1.
    EXPECT_EQ(lookup.FindId("AuthorRole", "AuthorRole", "AuthorRoleID", "editor"), roleId("Editor"));
    EXPECT_EQ(lookup.FindId("AuthorRole", "AuthorRole", "AuthorRoleID", "Nobody"), -1);
}
