// Field, link and table descriptors: accessors, Assign, the stored form of a
// field and its byte layout, lookups through the lists.
#include "framework/TomeDB.h"
#include "platform/rtl/FormatSettings.h"

#include <QBuffer>


#include <gtest/gtest.h>

namespace {

// Spaces between the hex digits are skipped, so the tables can be laid out in groups.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// Writes the field's stored form into a memory buffer and returns the bytes.
QByteArray written(const TDBField& field)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TWriter writer(buffer);
    field.WriteData(writer);
    return buffer.data();
}

// Reads stored bytes into an existing field. A read error reaches the caller, and what was read
// before it stays in the field.
void readInto(TDBField& field, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer);
    field.ReadData(reader);
}

class DescriptorTest : public ::testing::Test {
protected:
    // Restores the defaults after each test, since useSeparator changes the global settings.
    void TearDown() override { setFormatSettings(FormatSettings()); }

    // The thousands separator is always the other of '.' and ',', so the two never coincide.
    static void useSeparator(QChar separator)
    {
        FormatSettings settings;
        settings.decimalSeparator = separator;
        settings.thousandSeparator = separator == ',' ? '.' : ',';
        setFormatSettings(settings);
    }
};

}  // namespace

TEST_F(DescriptorTest, NewFieldHoldsItsStartingValues)
{
    TDBField field;
    EXPECT_TRUE(field.Visible);
    EXPECT_TRUE(field.CheckNewValues);
    EXPECT_FALSE(field.NativeValue);
    EXPECT_FALSE(field.MinusOneIsValue);
    EXPECT_EQ(field.LookupKind(), 0);
    EXPECT_EQ(field.FieldType(), 0);
    EXPECT_EQ(field.Links().Count(), 0);
    EXPECT_TRUE(field.DefaultValue.isEmpty());
    EXPECT_TRUE(field.SpareFlag2 && field.SpareFlag6 && field.SpareFlag8);
    EXPECT_FALSE(field.PairedFlag1 || field.PairedFlag2);
    // SetPairedFlags sets both paired flags together.
    field.SetPairedFlags(true);
    EXPECT_TRUE(field.PairedFlag1 && field.PairedFlag2);
}

TEST_F(DescriptorTest, CaptionsAndTagNamesFallBack)
{
    struct Case {
        const char* name;
        const char* tag;
        const char* listTag;
        const char* tagName;
        const char* listTagName;
    };
    // TagName falls back to the lowered name, and ListTagName falls back to TagName. A ListTag of
    // its own is used only by ListTagName.
    const Case cases[] = {
        {"PublisherID", "", "", "publisherid", "publisherid"},
        {"PublisherID", "pub", "", "pub", "pub"},
        {"PublisherID", "", "publishers", "publisherid", "publishers"},
        {"ÉditionID", "", "", "Éditionid", "Éditionid"},  // only A to Z are lowered
        {"X", " ", "", " ", " "},                        // blanks are not empty
    };
    for (const Case& c : cases) {
        TDBField field;
        field.SetName(QString::fromUtf8(c.name));
        field.Tag = QString::fromUtf8(c.tag);
        field.ListTag = QString::fromUtf8(c.listTag);
        EXPECT_EQ(field.TagName(), QString::fromUtf8(c.tagName)) << c.name << "/" << c.tag;
        EXPECT_EQ(field.ListTagName(), QString::fromUtf8(c.listTagName)) << c.name << "/" << c.listTag;
    }

    TDBField field;
    field.DefaultCaption = "Publisher";
    // Caption is CustomCaption when that is set, DefaultCaption otherwise.
    EXPECT_EQ(field.Caption(), "Publisher");
    field.CustomCaption = "Issued by";
    EXPECT_EQ(field.Caption(), "Issued by");
}

TEST_F(DescriptorTest, NumericTypesAreByteThroughDouble)
{
    for (int type = 0; type <= 12; ++type) {
        TDBField field;
        field.SetFieldType(type);
        // Of the types 0 to 12, only 2 to 7 count as numeric.
        EXPECT_EQ(field.IsNumeric(), type >= 2 && type <= 7) << type;
    }
}

TEST_F(DescriptorTest, AssignCopiesSettingsButNotIdentity)
{
    TDBField source;
    source.SetName("Source");
    source.SetAltName("Src|S");
    source.DefaultCaption = "Default caption";
    source.Group = "Publishing";
    source.Visible = false;
    source.SetFieldType(dbDouble);
    source.SetLookupKind(2);
    source.LookupTable = "Publisher";
    source.Tag = "src";
    source.DefaultValue = Variant(2.5);
    source.SpareValues[1] = Variant("spare");
    source.SpareFlag9 = true;
    source.Links().Add().LinkTable = "Publisher";

    TDBField target;
    target.SetName("Target");
    target.DefaultCaption = "Own caption";
    // Assign keeps the target's Name and DefaultCaption, writes the source's Caption into
    // CustomCaption and copies the settings checked below. The lookup kind and table, Tag and
    // links are not copied.
    target.Assign(source);
    EXPECT_EQ(target.Name(), "Target");
    EXPECT_EQ(target.DefaultCaption, "Own caption");
    EXPECT_EQ(target.CustomCaption, "Default caption");  // the source's Caption
    EXPECT_EQ(target.AltName(), "Src|S");
    EXPECT_EQ(target.Group, "Publishing");
    EXPECT_FALSE(target.Visible);
    EXPECT_EQ(target.FieldType(), dbDouble);
    EXPECT_EQ(target.DefaultValue, Variant(2.5));
    EXPECT_EQ(target.SpareValues[1], Variant("spare"));
    EXPECT_TRUE(target.SpareFlag9);
    EXPECT_EQ(target.LookupKind(), 0);
    EXPECT_TRUE(target.LookupTable.isEmpty());
    EXPECT_TRUE(target.Tag.isEmpty());
    EXPECT_EQ(target.Links().Count(), 0);

    // A plain list item gives only its Name, as any list item does.
    TLumListItem plain;
    plain.SetName("Plain");
    target.Assign(plain);
    EXPECT_EQ(target.Name(), "Plain");
    EXPECT_EQ(target.Group, "Publishing");
}

TEST_F(DescriptorTest, RoleFieldAssignCopiesGuidAndValueOnly)
{
    TDBField owner;
    TDBFieldLookupRole source;
    source.RoleGuid = "{1}";
    source.RoleValue = "Editor";
    source.RoleId = 7;
    source.OwnerField = &owner;
    source.CustomCaption = "Ed.";

    TDBFieldLookupRole target;
    // RoleGuid, RoleValue and the field settings are copied; RoleId and OwnerField are not.
    target.Assign(source);
    EXPECT_EQ(target.RoleGuid, "{1}");
    EXPECT_EQ(target.RoleValue, "Editor");
    EXPECT_EQ(target.RoleId, 0);
    EXPECT_EQ(target.OwnerField, nullptr);
    EXPECT_EQ(target.CustomCaption, "Ed.");

    TDBField plainSource;
    plainSource.Group = "G";
    target.Assign(plainSource);  // a plain field: the field part only
    EXPECT_EQ(target.RoleValue, "Editor");
    EXPECT_EQ(target.Group, "G");
}

TEST_F(DescriptorTest, StoredFormHasTheListLayout)
{
    // Both sides are compared as spaced hex so a mismatch prints readable bytes.
    TDBField field;
    field.CustomCaption = "Pub";
    field.Visible = true;
    field.DefaultValue = Variant("3.5");
    // list, UTF-8 "Pub", True, empty wide string, wide "3.5", end of list
    EXPECT_EQ(written(field).toHex(' '), hex("01"
                                             "14 03000000 507562"
                                             "09"
                                             "12 00000000"
                                             "12 03000000 3300 2e00 3500"
                                             "00")
                                             .toHex(' '));

    field.CustomCaption = "Éé";  // UTF-8 is not shorter: stored as UTF-16
    field.Visible = false;
    field.Group = "G";
    field.DefaultValue = Variant(2.5);
    EXPECT_EQ(written(field).toHex(' '), hex("01"
                                             "12 02000000 c900 e900"
                                             "08"
                                             "14 01000000 47"
                                             "05 00000000000000a0 0040"
                                             "00")
                                             .toHex(' '));
}

TEST_F(DescriptorTest, StoredFormRoundTripsEveryKindOfDefault)
{
    // Each kind of default is written, then read back into a fresh field.
    const Variant defaults[] = {
        Variant(),
        Variant::null(),
        Variant(true),
        Variant(false),
        Variant(-1),
        Variant(300),
        Variant(70000),
        Variant::fromInt64(std::int64_t(1) << 40),
        Variant(-1234.5678),
        Variant::fromSingle(1.5f),
        Variant::fromCurrencyScaled(123456789),
        Variant::fromDate(45000.25),
        Variant(QString()),
        Variant(QString::fromUtf8("Zoë 😀 \"q\"")),
    };
    for (const Variant& value : defaults) {
        TDBField field;
        field.CustomCaption = "Caption";
        field.Visible = false;
        field.Group = "Group";
        field.DefaultValue = value;
        const QByteArray bytes = written(field);

        TDBField copy;
        // dbText keeps the separator handling, which applies only to floating-point fields, from
        // rewriting string defaults.
        copy.SetFieldType(dbText);
        readInto(copy, bytes);
        EXPECT_EQ(copy.CustomCaption, "Caption");
        EXPECT_FALSE(copy.Visible);
        EXPECT_EQ(copy.Group, "Group");
        // Integers come back in the smallest kind that holds them, as the stored form keeps them.
        if (value.type() == varInteger)
            EXPECT_EQ(copy.DefaultValue.toInt64(), value.toInt64());
        else
            EXPECT_EQ(copy.DefaultValue, value) << Variant::typeName(value.type()).toStdString();
    }
}

TEST_F(DescriptorTest, StoredFormReadsEveryStringType)
{
    // vaString "ab" (ANSI), vaLString "é" (ANSI 0xE9), vaUTF8String, vaWString
    const QByteArray bytes = hex("01"
                                 "06 02 6162"
                                 "09"
                                 "0c 01000000 e9"
                                 "14 02000000 c3a9"
                                 "00");
    TDBField field;
    readInto(field, bytes);
    EXPECT_EQ(field.CustomCaption, "ab");
    EXPECT_EQ(field.Group, QString::fromUtf8("é"));
    EXPECT_EQ(field.DefaultValue, Variant(QString::fromUtf8("é")));
}

TEST_F(DescriptorTest, DamagedStoredFormRaisesAndKeepsWhatWasRead)
{
    struct Case {
        const char* bytes;
        const char* message;
        const char* caption;  // CustomCaption after the failure
    };
    // A failure raises EReadError with one of two messages. CustomCaption shows how far the read
    // got: "old" when it failed before the caption was read, "A" when it failed after.
    const Case cases[] = {
        {"14 01000000 41 09 12 00000000 12 00000000 00", "Invalid property value", "old"},  // no list start
        {"01 14 01000000 41 14 00000000", "Invalid property value", "A"},                    // text for Visible
        {"01 14 01000000 41 09 12 00000000 12 00000000 01", "Invalid property value", "A"},  // no end of list
        {"01 14 01000000 41 09 12 00000000 0b", "Stream read error", "A"},                  // a set for the variant
        {"01 14 05000000 41", "Stream read error", "old"},                                  // cut short
        {"01 14 ffffff7f 41", "Stream read error", "old"},                                  // absurd length
        {"", "Stream read error", "old"},
    };
    for (const Case& c : cases) {
        TDBField field;
        field.CustomCaption = "old";
        try {
            readInto(field, hex(c.bytes));
            // ADD_FAILURE rather than FAIL, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.bytes;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.message(), c.message) << c.bytes;
        }
        EXPECT_EQ(field.CustomCaption, c.caption) << c.bytes;
    }
}

TEST_F(DescriptorTest, FloatingPointDefaultTakesTheLocaleSeparator)
{
    struct Case {
        int type;
        Variant stored;
        QChar separator;
        Variant expected;
    };
    // Strings are written with '.' and read with the separator given. Only dbDouble and dbSingle
    // rewrite them, turning the first '.' or ',' into the current separator. A number default
    // becomes text, while an integer stays as read.
    const Case cases[] = {
        {dbDouble, Variant("3.5"), ',', Variant("3,5")},
        {dbDouble, Variant("3.5"), '.', Variant("3.5")},
        {dbSingle, Variant("3,5"), '.', Variant("3.5")},
        {dbDouble, Variant("12"), ',', Variant("12")},
        {dbDouble, Variant("1.234.5"), ',', Variant("1,234.5")},  // only the first
        {dbDouble, Variant("-3.5"), ',', Variant("-3,5")},        // the sign stays
        {dbDouble, Variant(""), ',', Variant("")},
        {dbDouble, Variant::null(), ',', Variant::null()},  // no text: left as read
        {dbDouble, Variant(), ',', Variant()},
        {dbDouble, Variant(12), ',', Variant::fromShortInt(12)},  // all digits: left as read
        {dbDouble, Variant(2.5), ',', Variant("2,5")},        // a number becomes text
        {dbText, Variant("3.5"), ',', Variant("3.5")},
        {dbLong, Variant("3.5"), ',', Variant("3.5")},
    };
    for (const Case& c : cases) {
        // Each source is written with '.' so the stored bytes do not depend on the previous case's
        // separator.
        useSeparator('.');
        TDBField source;
        source.DefaultValue = c.stored;
        const QByteArray bytes = written(source);

        useSeparator(c.separator);
        TDBField field;
        field.SetFieldType(c.type);
        readInto(field, bytes);
        EXPECT_EQ(field.DefaultValue, c.expected)
            << c.type << " " << Variant::typeName(c.stored.type()).toStdString() << " sep "
            << QString(c.separator).toStdString();
    }
}

TEST_F(DescriptorTest, ListsFindTheirItemsByIndexNameAndAltName)
{
    // A database object without an engine database; only its descriptor lists are used.
    TTomeDatabase database(nullptr);
    TDBTable& book = database.Tables.Add();
    book.SetName("Book");
    book.SetAltName("Books|Record");
    TDBTable& publisher = database.Tables.Add();
    publisher.SetName("Publisher");

    // Names match without regard to case, and each '|'-separated part of AltName matches too. An
    // integer key is a 0-based index.
    EXPECT_EQ(&database.TableByKey(Variant("book")), &book);
    EXPECT_EQ(&database.TableByKey(Variant("RECORD")), &book);
    EXPECT_EQ(&database.TableByKey(Variant(1)), &publisher);
    // An unknown name raises ELumListError, and an index past the end raises EListError.
    EXPECT_THROW(database.TableByKey(Variant("Nothing")), ELumListError);
    EXPECT_THROW(database.TableByKey(Variant(2)), EListError);

    TDBField& title = book.AddField<TDBField>("Title");
    // The role field keeps its class in the list, and each field added knows its table.
    auto& role = book.AddField<TDBFieldLookupRole>("_AUTHOR{1}_Editor");
    EXPECT_EQ(&book.FieldByKey(Variant("TITLE")), &title);
    EXPECT_EQ(&book.FieldByKey(Variant(1)), &role);
    EXPECT_EQ(title.FieldTable(), &book);
    EXPECT_EQ(role.FieldTable(), &book);
    EXPECT_EQ(book.FieldByKey(Variant(1)).ClassName(), "TDBFieldLookupRole");
    EXPECT_THROW(book.FieldByKey(Variant("Subtitle")), ELumListError);

    TDBFieldLink& link = title.Links().Add();
    link.SetName("ToPublisher");
    link.LinkTable = "Publisher";
    // Links are found by name, without regard to case, or by index, as tables are.
    EXPECT_EQ(&title.Links().LinkByKey(Variant("topublisher")), &link);
    EXPECT_EQ(&title.Links().LinkByKey(Variant(0)), &link);
    EXPECT_THROW(title.Links().LinkByKey(Variant("Other")), ELumListError);

    TDBField loose;
    EXPECT_EQ(loose.FieldTable(), nullptr);
}

TEST_F(DescriptorTest, TableNamesFallBackToTheirDefaults)
{
    TDBTable table;
    table.SetName("Publisher");
    table.DefaultIdField = "PublisherID";
    table.DefaultValueField = "Publisher";
    table.DefaultCaption = "Publishers";
    // With only the defaults set, each name falls back to its default and the index names follow
    // the field names. TagName is the lowered name.
    EXPECT_EQ(table.IdFieldName(), "PublisherID");
    EXPECT_EQ(table.IdIndexName(), "PublisherID");
    EXPECT_EQ(table.ValueFieldName(), "Publisher");
    EXPECT_EQ(table.ValueIndexName(), "Publisher");
    EXPECT_EQ(table.Caption(), "Publishers");
    EXPECT_EQ(table.TagName(), "publisher");

    // Values that are set override the defaults.
    table.IdField = "ID";
    table.IdIndex = "PrimaryKey";
    table.ValueField = "Name";
    table.ValueIndex = "ByName";
    table.CustomCaption = "Houses";
    table.Tag = "house";
    EXPECT_EQ(table.IdFieldName(), "ID");
    EXPECT_EQ(table.IdIndexName(), "PrimaryKey");
    EXPECT_EQ(table.ValueFieldName(), "Name");
    EXPECT_EQ(table.ValueIndexName(), "ByName");
    EXPECT_EQ(table.Caption(), "Houses");
    EXPECT_EQ(table.TagName(), "house");
}

TEST_F(DescriptorTest, ValueRecordsetOfAFieldWithoutItsTablesRaises)
{
    TTomeDatabase database(nullptr);
    TDBTable& book = database.Tables.Add();
    book.SetName("Book");
    TDBField& genres = book.AddField<TDBField>("Genres");
    genres.SetLookupKind(3);
    EXPECT_THROW(genres.GetValueRecordset(), EListError);  // no links
    genres.Links().Add().LinkTable = "Missing";
    EXPECT_THROW(genres.GetValueRecordset(), ELumListError);

    // A field with a LookupTable but no lookup kind set still looks that table up, and raises when
    // it is unknown.
    TDBField& publisher = book.AddField<TDBField>("PublisherID");
    publisher.LookupTable = "Missing";
    EXPECT_THROW(publisher.GetValueRecordset(), ELumListError);

    TDBField& title = book.AddField<TDBField>("Title");
    EXPECT_EQ(title.GetValueRecordset(), nullptr);  // the table has no recordset open
}
