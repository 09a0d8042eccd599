/*
 * Holds the catalogue's schema (tables, their fields, field links and lookup role fields) and the
 * catalogue-database object that opens recordsets on it and expands the special commands of
 * explorer pages. Constructing that object makes it the current catalogue database, which
 * TomeDatabase() returns and which a field's value lookups reach. Its one SQL builder is shared by
 * the page passes, and the count, sum and validation passes reset it before building each WHERE
 * text. Each pass works on the page's lines as one text: count, sum and chart commands are
 * replaced by their results, and links marked for validation are dropped when their search finds
 * too few records. Role fields are made on demand from the role table's rows and kept in their
 * owner's list.
 */
#include "framework/TomeDB.h"

#include "foundation/LumCommonBase.h"
#include "foundation/TomeApp.h"
#include "framework/ChartSize.h"
#include "framework/LumExplorer.h"
#include "framework/LumXSLParser.h"
#include "framework/PageScan.h"
#include "framework/StatisticsBase.h"
#include "framework/TomeHelpers.h"
#include "framework/TomeSql.h"
#include "platform/rtl/FormatSettings.h"

#include <QLayout>

#include <cmath>

#include <algorithm>

namespace {

// The locale's lower case, one code unit at a time.
QString localeLower(const QString& text)
{
    // Lowercases each UTF-16 code unit on its own, so the result keeps the text's length. Names,
    // tags and values below are compared without case through it.
    QString lower = text;
    for (QChar& c : lower)
        c = c.toLower();
    return lower;
}

// The bytes asked for per GetChunk call by ReadBinaryField: 0x40000 is 262144.
const std::int32_t PieceSize = 0x40000;

}  // namespace

// --- Links --------------------------------------------------------------------

TDBFieldLinks::TDBFieldLinks() : TLumList(TLumList::ItemClass<TDBFieldLink>()) {}

TDBFieldLink& TDBFieldLinks::Add() { return static_cast<TDBFieldLink&>(TLumList::Add()); }

TDBFieldLink& TDBFieldLinks::Items(int index) const { return static_cast<TDBFieldLink&>(TLumList::Items(index)); }

TDBFieldLink& TDBFieldLinks::LinkByKey(const Variant& key) const { return static_cast<TDBFieldLink&>(FindItem(key)); }

// --- Fields -------------------------------------------------------------------

TDBField::TDBField() : links_(std::make_unique<TDBFieldLinks>()) {}

TDBField::~TDBField() = default;

void TDBField::Assign(const TPersistent& source)
{
    // Only another field's members are copied here; any other source goes to the list item's
    // Assign.
    const auto* field = dynamic_cast<const TDBField*>(&source);
    if (!field) {
        TLumListItem::Assign(source);
        return;
    }
    for (int i = 0; i < 3; ++i)
        SpareValues[i] = field->SpareValues[i];
    DefaultValue = field->DefaultValue;
    // The source's shown caption (its custom one, or else its default) becomes the copy's custom
    // caption, so the copy shows that text even where its own default caption differs.
    CustomCaption = field->Caption();
    Group = field->Group;
    Visible = field->Visible;
    // The type goes through its setter, not the member, as does the alternative name below.
    SetFieldType(field->FieldType());
    SpareFlag9 = field->SpareFlag9;
    SetAltName(field->AltName());
}

// Reads the members inside one list, in the order WriteData writes them: caption, visibility,
// group, default value.
void TDBField::ReadData(TReader& reader)
{
    reader.ReadListBegin();
    CustomCaption = reader.ReadString();
    Visible = reader.ReadBoolean();
    Group = reader.ReadString();
    DefaultValue = reader.ReadVariant();

    // A floating-point default may have been stored under another locale: its
    // first character that is not a digit is taken as the decimal separator.
    if (fieldType_ == dbSingle || fieldType_ == dbDouble) {
        try {
            QString text = DefaultValue.toString();
            // A leading sign is part of the number, not its separator.
            int i = (!text.isEmpty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
            // Example: with ',' as the locale's decimal separator, a stored "-2.75" becomes
            // "-2,75". Only the first non-digit is replaced, and text that is all digits stays as
            // read.
            for (; i < text.size(); ++i) {
                if (IsAllDigits(QString(text[i])))
                    continue;
                text[i] = formatSettings().decimalSeparator;
                DefaultValue = Variant(text);
                break;
            }
        } catch (const std::exception&) {
            // The default stays as read.
        }
    }
    reader.ReadListEnd();
}

// Writes only the four members that ReadData reads back, in the same order.
void TDBField::WriteData(TWriter& writer) const
{
    writer.WriteListBegin();
    writer.WriteString(CustomCaption);
    writer.WriteBoolean(Visible);
    writer.WriteString(Group);
    writer.WriteVariant(DefaultValue);
    writer.WriteListEnd();
}

// The custom caption, or the default caption when the custom one is empty.
QString TDBField::Caption() const { return CustomCaption.isEmpty() ? DefaultCaption : CustomCaption; }

// The tag defaults to the name lowercased in ASCII; ListTagName falls back to that tag in turn.
QString TDBField::TagName() const { return Tag.isEmpty() ? AsciiLower(Name()) : Tag; }

QString TDBField::ListTagName() const { return ListTag.isEmpty() ? TagName() : ListTag; }

// Relies on the numeric field types forming one run of the type values, from dbByte to dbDouble
// inclusive.
bool TDBField::IsNumeric() const { return fieldType_ >= dbByte && fieldType_ <= dbDouble; }

TDBTable* TDBField::FieldTable() const
{
    // A field has a table only while its list is a table's field list; in any other list it has
    // none.
    const auto* fields = dynamic_cast<const TDBTableFields*>(Collection());
    return fields ? &fields->Table() : nullptr;
}

DAORecordset* TDBField::GetValueRecordset() const
{
    // For lookup kinds 3, 8 and 9 the values come from the table named by the field's first link,
    // so such a field needs at least one link. Otherwise they come from its lookup table, and
    // failing that from its own table.
    if (lookupKind_ == 3 || lookupKind_ == 8 || lookupKind_ == 9)
        return TomeDatabase().TableByKey(Variant(Links().Items(0).LinkTable)).Recordset.get();
    if (!LookupTable.isEmpty())
        return TomeDatabase().TableByKey(Variant(LookupTable)).Recordset.get();
    TDBTable* table = FieldTable();
    return table ? table->Recordset.get() : nullptr;
}

void TDBField::SetPairedFlags(bool value)
{
    PairedFlag1 = value;
    PairedFlag2 = value;
}

void TDBFieldLookupRole::Assign(const TPersistent& source)
{
    // The role members are copied only from another role field. The field's members then come from
    // TDBField::Assign, whatever the source.
    if (const auto* role = dynamic_cast<const TDBFieldLookupRole*>(&source)) {
        RoleGuid = role->RoleGuid;
        RoleValue = role->RoleValue;
    }
    TDBField::Assign(source);
}

// --- Tables -------------------------------------------------------------------

TDBTableFields::TDBTableFields(TDBTable& table) : TLumList(TLumList::ItemClass<TDBField>()), table_(table) {}

TDBField& TDBTableFields::Add() { return static_cast<TDBField&>(TLumList::Add()); }

TDBField& TDBTableFields::Items(int index) const { return static_cast<TDBField&>(TLumList::Items(index)); }

// Always the owning table's name, never an empty optional.
std::optional<QString> TDBTableFields::RoleFieldTable() const { return table_.Name(); }

// The field list holds a reference back to this table, so it is made here and lives exactly as
// long as the table.
TDBTable::TDBTable() : fields_(std::make_unique<TDBTableFields>(*this)) {}

TDBTable::~TDBTable() = default;

TDBField& TDBTable::FieldByKey(const Variant& key) const { return static_cast<TDBField&>(fields_->FindItem(key)); }

TDBField& TDBTable::AddField(const TDBFieldClass& fieldClass, const QString& fieldName)
{
    // The field comes from the given class factory, joins this table's list and is then named.
    auto& field = static_cast<TDBField&>(fields_->AddItem(fieldClass()));
    field.SetName(fieldName);
    return field;
}

// Unset id and value field names fall back to the defaults. The index names fall back to those
// same default field names.
QString TDBTable::IdFieldName() const { return IdField.isEmpty() ? DefaultIdField : IdField; }

QString TDBTable::ValueFieldName() const { return ValueField.isEmpty() ? DefaultValueField : ValueField; }

QString TDBTable::IdIndexName() const { return IdIndex.isEmpty() ? DefaultIdField : IdIndex; }

QString TDBTable::ValueIndexName() const { return ValueIndex.isEmpty() ? DefaultValueField : ValueIndex; }

QString TDBTable::Caption() const { return CustomCaption.isEmpty() ? DefaultCaption : CustomCaption; }

QString TDBTable::TagName() const { return Tag.isEmpty() ? AsciiLower(Name()) : Tag; }

TDBTables::TDBTables() : TLumList(TLumList::ItemClass<TDBTable>()) {}

TDBTable& TDBTables::Add() { return static_cast<TDBTable&>(TLumList::Add()); }

TDBTable& TDBTables::Items(int index) const { return static_cast<TDBTable&>(TLumList::Items(index)); }

// --- Lookup callback ------------------------------------------------------------

TSeekLookupCallback::TSeekLookupCallback(TTomeDatabase& database) : database_(database) {}

// Opens the table's stored name, puts the recordset on the given index and seeks the value there.
// It returns the match's id column, or -1 when no row holds the value.
std::int32_t TSeekLookupCallback::FindId(const QString& table, const QString& valueName, const QString& idName,
                                         const QString& value)
{
    auto recordset = database_.Database->OpenRecordset(database_.TableByKey(Variant(table)).TableName, Variant(1),
                                                       MissingParam);
    recordset->SetIndex(valueName);
    recordset->Seek("=", {Variant(value)});
    if (recordset->GetNoMatch())
        return -1;
    return recordset->GetCollect(Variant(idName)).toInt();
}

// --- The catalogue-database object ----------------------------------------------

// What the application object asks of the open catalogue, answered from the
// catalogue-database object's members.
class TTomeDatabase::ApplicationServices : public ITomeDatabaseServices {
public:
    explicit ApplicationServices(TTomeDatabase& database) : database_(database) {}

    DAODBEngine* Engine() override { return database_.Engine.get(); }
    bool CaptionWithoutFile() const override { return database_.CaptionWithoutFile; }
    QString DatabaseFileName() const override { return database_.DatabaseFileName; }
    bool GuestMode() const override { return database_.GuestMode; }
    int FindLookupId(const QString& tableKey, const QString& value) override
    {
        const TDBTable& table = database_.TableByKey(Variant(tableKey));
        // Seeks through the table's value index and reads its id field. Errors from the engine
        // reach the application unchanged.
        return database_.LookupCallback->FindId(table.Name(), table.ValueIndexName(), table.IdFieldName(), value);
    }

private:
    TTomeDatabase& database_;
};

// Constructing makes this object the current catalogue database and points the application's
// services at it. The lookup callback starts as the seek-based one this object owns.
TTomeDatabase::TTomeDatabase(std::unique_ptr<DAODatabase> database, std::unique_ptr<DAODBEngine> engine)
    : SqlBuilder(std::make_unique<TSqlBuilder>(*this)),
      Engine(std::move(engine)),
      Database(std::move(database)),
      seekLookup_(std::make_unique<TSeekLookupCallback>(*this)),
      applicationServices_(std::make_unique<ApplicationServices>(*this))
{
    LookupCallback = seekLookup_.get();
    SetCatalogueDatabase(this);
    TomeDatabaseServices = applicationServices_.get();
}

TTomeDatabase::~TTomeDatabase()
{
    // Each global is cleared only while it still points at this object, so a database set up since
    // then keeps its place.
    if (CatalogueDatabase() == this)
        SetCatalogueDatabase(nullptr);
    if (TomeDatabaseServices == applicationServices_.get())
        TomeDatabaseServices = nullptr;
    // The tables' recordsets go before the database that made them.
    Tables.Clear();
}

TDBTable& TTomeDatabase::TableByKey(const Variant& key) const { return static_cast<TDBTable&>(Tables.FindItem(key)); }

QString TTomeDatabase::TableNameByKey(const Variant& key) { return TableByKey(key).TableName; }

QString TTomeDatabase::TableNameFromCaption(const QString& text) const
{
    // Compares the text with each table's tag name in ASCII lower case and gives the first match's
    // name; text that matches no table is returned unchanged.
    const QString wanted = AsciiLower(text);
    for (int i = 0; i < Tables.Count(); ++i)
        if (AsciiLower(Tables.Items(i).TagName()) == wanted)
            return Tables.Items(i).Name();
    return text;
}

void TTomeDatabase::ReadBinaryField(QBuffer& stream, DAORecordset& recordset, const QString& columnName)
{
    try {
        if (!stream.isOpen())
            stream.open(QIODevice::ReadWrite);
        // The stream is emptied and rewound, so it ends up holding this column's bytes only.
        stream.buffer().clear();
        stream.seek(0);
        const std::unique_ptr<DAOField> field = recordset.GetFields()->GetItem(Variant(columnName));
        // Example: a 600000-byte field gives 600000 / 262144 + 1 = 3 pieces, read as 262144,
        // 262144 and 75712 bytes.
        const std::int32_t pieces = field->FieldSize() / PieceSize + 1;
        std::int32_t offset = 0;
        for (std::int32_t piece = 1; piece <= pieces; ++piece) {
            const std::int32_t count = piece < pieces ? PieceSize : field->FieldSize() - (pieces - 1) * PieceSize;
            const Variant chunk = field->GetChunk(offset, count);
            // The offset moves on before the null check, so a null chunk leaves a gap in the
            // reading rather than shifting the later pieces.
            offset += count;
            if (chunk.isNull())
                continue;
            // Never more than the engine delivered, even if it is less than asked for.
            const QByteArray bytes = chunk.toByteArray();
            stream.write(bytes.constData(), std::min<qint64>(count, bytes.size()));
        }
        // Rewound so the caller reads from the first byte.
        stream.seek(0);
    } catch (const std::exception&) {
        // What was read before the failure stays in the stream.
    }
}

// Makes the role field for the role table's row with this id, adds it to the owner's table and to
// the owner's RoleFields, and returns it. Returns nullptr when no row has the id or the row's
// value is empty.
TDBFieldLookupRole* TTomeDatabase::CreateLookupRoleField(TDBFieldRoleOwner& owner, std::int32_t id)
{
    const TDBTable& roleTable = TableByKey(Variant(owner.RoleTable));
    QString valueText;
    QString guidText;
    {
        // The enclosing block closes this recordset before the table's field list changes.
        const std::unique_ptr<DAORecordset> recordset =
            Database->OpenRecordset(roleTable.TableName, Variant(1), MissingParam);
        recordset->SetIndex(roleTable.IdIndexName());
        recordset->Seek("=", {Variant(id)});
        if (recordset->GetNoMatch())
            return nullptr;
        valueText = VariantToText(recordset->GetCollect(Variant(roleTable.ValueFieldName())));
        if (valueText.isEmpty())
            return nullptr;
        guidText = VariantToText(recordset->GetCollect(Variant(QStringLiteral("FIELD_GUID"))));
    }

    TDBTable* ownTable = owner.FieldTable();
    // A role owner outside any table cannot take the new field.
    if (!ownTable)
        throw Exception(QString("The field %1 belongs to no table").arg(owner.Name()));
    // Named prefix + GUID + "_" + value, the form that FindRoleField takes apart again.
    auto& field = ownTable->AddField<TDBFieldLookupRole>(owner.RolePrefix + guidText + "_" + valueText);
    owner.RoleFields.push_back(&field);

    field.OwnerField = &owner;
    field.DefaultCaption = valueText;
    field.Group = owner.Group;
    field.RoleId = id;
    field.RoleGuid = guidText;
    field.RoleValue = valueText;
    field.RoleText = owner.RoleText;
    field.SetFieldType(owner.FieldType());
    field.RoleNumber = owner.RoleNumber;
    // Both flags are first set from the owner's first flag, then the second is overwritten by the
    // owner's second. Swapping these two lines would lose the owner's second flag.
    field.SetPairedFlags(owner.PairedFlag1);
    field.PairedFlag2 = owner.PairedFlag2;
    field.SetLookupKind(owner.LookupKind());
    field.RoleText2 = owner.RoleText2;
    field.RoleFlag = false;

    // Example: the value "Co-Author Name" gives the tag "coauthorname" and the list tag
    // "coauthornamelist".
    QString tag = valueText;
    tag.remove(' ');
    tag.remove('-');
    field.Tag = localeLower(tag);
    field.ListTag = field.Tag + "list";

    // Called only once the field is filled in; it does nothing in this class.
    RoleFieldAdded(owner, field);
    return &field;
}

TDBField* TTomeDatabase::FindRoleField(const QString& tableName, const QString& fieldName)
{
    const TDBTable& table = TableByKey(Variant(tableName));

    // A name without a leading '_' is compared, without case, with the value part of each role
    // field name of the table.
    if (!fieldName.startsWith('_')) {
        const QString wanted = localeLower(fieldName);
        for (int i = 0; i < table.Fields().Count(); ++i) {
            TDBField& field = table.Fields().Items(i);
            const QString& name = field.Name();
            if (!name.startsWith('_'))
                continue;
            const int valueStart = name.indexOf("}_");
            // The value part follows "}_", or the leading '_' when there is none. Example:
            // "_Role_{AB}_Red" is found by "red".
            const QString value = valueStart >= 0 ? name.mid(valueStart + 2) : name.mid(1);
            if (localeLower(value) == wanted)
                return &field;
        }
        return nullptr;
    }

    // A name with a leading '_' needs the owner whose prefix begins it; with none, no field is
    // found.
    TDBFieldRoleOwner* owner = FindRoleOwner(tableName, fieldName);
    if (!owner)
        return nullptr;
    const int guidStart = fieldName.indexOf("_{");
    const int valueStart = fieldName.indexOf("}_");
    if (guidStart < 0 || valueStart < 0)
        return owner;
    // Example: in "_Role_{AB}_Red", "_{" is at 5 and "}_" at 9. This gives the GUID "{AB}" with
    // its braces and the value "red".
    const QString guid = valueStart > guidStart ? fieldName.mid(guidStart + 1, valueStart - guidStart) : QString();
    const QString value = localeLower(fieldName.mid(valueStart + 2));

    // A known role field is matched by GUID first, then by value without case.
    for (TDBFieldLookupRole* field : owner->RoleFields)
        if (field->RoleGuid == guid)
            return field;
    for (TDBFieldLookupRole* field : owner->RoleFields)
        if (localeLower(field->RoleValue) == value)
            return field;

    const TDBTable& roleTable = TableByKey(Variant(owner->RoleTable));
    // Otherwise the text after the last '_' is looked up in the role table's value field. A found
    // id makes a new role field; failing that, the owner stands for the name.
    const QString lastPart = fieldName.mid(fieldName.lastIndexOf('_') + 1);
    const std::int32_t id =
        LookupCallback->FindId(roleTable.Name(), roleTable.ValueFieldName(), roleTable.IdFieldName(), lastPart);
    if (id >= 0)
        return CreateLookupRoleField(*owner, id);
    return owner;
}

bool TTomeDatabase::SafeMoveFirst(DAORecordset& recordset)
{
    // Returns false for an empty recordset or an engine error, so no exception leaves this method;
    // SafeMoveLast works the same way.
    try {
        if (recordset.GetRecordCount() <= 0)
            return false;
        recordset.MoveFirst();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TTomeDatabase::SafeMoveLast(DAORecordset& recordset)
{
    try {
        if (recordset.GetRecordCount() <= 0)
            return false;
        recordset.MoveLast();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::int32_t TTomeDatabase::GetRecordCount(DAORecordset& recordset)
{
    // DAO counts only the records it has visited, so the recordset is moved to its last record
    // first. It is then moved back, so it is left on its first record.
    SafeMoveLast(recordset);
    SafeMoveFirst(recordset);
    return recordset.GetRecordCount();
}

bool TTomeDatabase::GotoRecord(std::int32_t id, const QString& tableName)
{
    const TDBTable& table = TableByKey(Variant(tableName));
    if (!table.Recordset)
        return false;
    // On success the table's recordset is left on the found record, for the caller to read.
    table.Recordset->SetIndex(table.IdIndexName());
    table.Recordset->Seek("=", {Variant(id)});
    return !table.Recordset->GetNoMatch();
}

void TTomeDatabase::RoleFieldAdded(TDBFieldRoleOwner&, TDBFieldLookupRole&) {}

TDBFieldRoleOwner* TTomeDatabase::FindRoleOwner(const QString& tableName, const QString& roleFieldName)
{
    const TDBTable& table = TableByKey(Variant(tableName));
    const QString name = localeLower(roleFieldName);
    // Gives the first field of the table that owns roles and whose non-empty prefix begins the
    // name, compared without case.
    for (int i = 0; i < table.Fields().Count(); ++i)
        if (auto* owner = dynamic_cast<TDBFieldRoleOwner*>(&table.Fields().Items(i)))
            if (!owner->RolePrefix.isEmpty() && name.startsWith(localeLower(owner->RolePrefix)))
                return owner;
    return nullptr;
}

// --- Explorer page passes ----------------------------------------------------------

namespace {

// Each command text handed to a replacer starts with its marker; the parsers below cut the marker
// off by its length.
const QString CountMarker = QStringLiteral("##cmd:count:");
const QString SumMarker = QStringLiteral("##cmd:sum:");
const QString ChartMarker = QStringLiteral("##cmd:chart:");

// "#,##0": rounded to a whole number, the locale's thousands separator.
QString formatWholeNumber(double value)
{
    // Example: 1234567.4 rounds to 1234567, and separators go in at positions 4 and then 1, giving
    // "1,234,567" where ',' is the separator. A minus sign is put back in front.
    const long long number = std::llround(value);
    QString digits = QString::number(number < 0 ? -number : number);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, formatSettings().thousandSeparator);
    return number < 0 ? u'-' + digits : digits;
}

// The frame of the command passes: every command of the marker is replaced
// by what replace makes of its text; a page with no change is not written back.
template <class Replace>
void expandCommands(QStringList& lines, const QString& marker, Replace replace)
{
    const QString text = PageText(lines);
    const QString result = ReplacePageCommands(text, marker, replace);
    if (result != text)
        SetPageText(lines, result);
}

TQueryHelper& pageQueryHelper(const TTomeDatabase& database)
{
    // A page pass without a query helper fails as a whole, rather than replacing commands with
    // nothing.
    if (!database.QueryHelper())
        throw Exception(QStringLiteral("The catalogue has no query helper."));
    return *database.QueryHelper();
}

// The rows of the builder's main table that its statement finds, each once
// whatever joins its search needs, as the table of an outer statement: the
// columns are of one row, aggregated when the joins repeat it.
QString eachRowOnce(const TSqlBuilder& builder, const QString& columns)
{
    QString sql = "(SELECT " + columns + " FROM " + builder.GetFrom() + builder.GetJoins();
    const QString where = builder.GetWhere();
    if (!where.isEmpty())
        sql += " WHERE " + where;
    // Grouping by the row key collapses the copies of a row that the joins make, so each record
    // counts once.
    return sql + " GROUP BY " + builder.GetRowKey() + ") AS TableRows";
}

int chartParameter(const QString& text, int defaultValue)
{
    // Surrounding spaces are ignored; text that is not an integer gives the default.
    return StrToIntDef(text.trimmed(), defaultValue);
}

// A chart picture's side in pixels: 0 or less gives the default, and no side
// is larger than a page can sensibly show (the picture is drawn in memory).
int chartSide(const QString& text, int defaultValue)
{
    const int side = chartParameter(text, defaultValue);
    return side <= 0 ? defaultValue : std::min(side, MaxChartSide);
}

}  // namespace

// By default no link is restricted.
bool TTomeDatabase::IsLinkRestricted(const QString& /*openingTag*/, int /*code*/) { return false; }

// By default the criteria stay as parsed.
void TTomeDatabase::AdjustCriteria(TSearchCriteria& /*criteria*/, std::int32_t /*validateFlags*/) {}

void TTomeDatabase::ExpandCountCommands(QStringList& lines)
{
    expandCommands(lines, CountMarker, [this](const QString& command) {
        // The form is "##cmd:count:<table>,<search>", lowercased as a whole. The text before the
        // first comma names the table, and all of the rest is the search.
        const QString text = HtmlReferencesToText(localeLower(command));
        const qsizetype comma = text.indexOf(u',');
        const QString tableText = comma >= 0 ? text.mid(CountMarker.size(), comma - CountMarker.size())
                                             : text.mid(CountMarker.size());
        const QString search = comma >= 0 ? text.mid(comma + 1) : QString();

        TDBTable* table = pageQueryHelper(*this).FindTableByName(tableText, true, false);
        // The exception leaves this pass, since nothing here catches it.
        if (!table)
            throw Exception(QStringLiteral("Unknown table: \"%1\".").arg(tableText));
        TParseSRC parser(nullptr);
        parser.Parse(search, QString(), false, false, QString(), table->Name());
        SqlBuilder->Reset(table->Name());
        SqlBuilder->BuildSqlWhere(&parser.Criteria, true);

        // Grouping by the row key gives one result row per matching record. Moving to the last row
        // makes the record count cover all of them.
        const QString key = SqlBuilder->GetRowKey();
        QString sql = "SELECT " + key + " FROM " + SqlBuilder->GetFrom() + SqlBuilder->GetJoins();
        if (!SqlBuilder->GetWhere().isEmpty())
            sql += " WHERE " + SqlBuilder->GetWhere();
        sql += " GROUP BY " + key;
        const std::unique_ptr<DAORecordset> records = Database->OpenRecordset(sql, Variant(4), MissingParam);
        SafeMoveLast(*records);
        return formatWholeNumber(records->GetRecordCount());
    });
}

void TTomeDatabase::ExpandSumCommands(QStringList& lines)
{
    expandCommands(lines, SumMarker, [this](const QString& command) {
        // The form is "##cmd:sum:<table>,<field>,<search>": the second comma field names the
        // field, and everything after the second comma is the search.
        const QString text = HtmlReferencesToText(localeLower(command));
        const qsizetype first = text.indexOf(u',');
        const qsizetype second = first >= 0 ? text.indexOf(u',', first + 1) : -1;
        const QString tableText =
            first >= 0 ? text.mid(SumMarker.size(), first - SumMarker.size()) : text.mid(SumMarker.size());
        const QString fieldText = GetField(text, 2, QStringLiteral(","));
        const QString search = second >= 0 ? text.mid(second + 1) : QString();

        TDBField* field = pageQueryHelper(*this).FindFieldByName(tableText, fieldText, true, true);
        if (!field || !field->FieldTable())
            throw Exception(QStringLiteral("Unknown field: \"%1\".").arg(fieldText));
        const QString tableName = field->FieldTable()->Name();
        TParseSRC parser(nullptr);
        parser.Parse(search, QString(), false, false, QString(), tableName);
        SqlBuilder->Reset(tableName);
        SqlBuilder->AddField(tableName, field->Name(), false);
        SqlBuilder->BuildSqlWhere(&parser.Criteria, true);

        // A row whose search matches several linked values is summed once.
        const QString expression = GetField(SqlBuilder->GetSelect(), 1, QStringLiteral(", "));
        // MIN picks a row's one value out of its repeats, and the outer SUM adds the rows. A
        // search with no rows gives null, which is read as 0.
        const QString sql =
            "SELECT SUM(SumValue) FROM " + eachRowOnce(*SqlBuilder, "MIN(" + expression + ") AS SumValue");
        const std::unique_ptr<DAORecordset> records = Database->OpenRecordset(sql, Variant(4), MissingParam);
        const Variant value = records->GetCollect(Variant(0));
        const double sum = value.isNullOrEmpty() ? 0 : value.toDouble();

        const auto* numeric = dynamic_cast<const TDBFieldNumeric*>(field);
        // A numeric field is formatted by the application with the field's decimals when there is
        // an application; other sums are whole numbers.
        if (numeric && TomeApplication)
            return TomeApplication->FormatNumber(true, 0, sum, numeric->Decimals);
        return formatWholeNumber(sum);
    });
}

void TTomeDatabase::ExpandChartCommands(QStringList& lines)
{
    // Emptied first, so the image indexes of this page count from 0.
    PageImages.clear();
    expandCommands(lines, ChartMarker, [this](const QString& command) -> QString {
        try {
            const QString text = HtmlReferencesToText(command);
            const qsizetype chartAt = text.indexOf(QLatin1String("chart:"), 0, Qt::CaseInsensitive);
            const qsizetype comma = text.indexOf(u',', chartAt);
            // The first parameter lies between "chart:" (6 characters) and the first comma after
            // it. The rest are comma fields 2 to 14 of the whole command.
            const QString p1 = comma >= 0 ? text.mid(chartAt + 6, comma - chartAt - 6) : text.mid(chartAt + 6);
            auto p = [&text](int index) { return GetField(text, index, QStringLiteral(",")); };

            // Width defaults to 400 and height to 200, each capped by chartSide.
            const int width = chartSide(p1, 400);
            const int height = chartSide(p(2), 200);
            const int chartType = chartParameter(p(3), 1);
            const int theme = chartParameter(p(4), 1);
            const int palette = chartParameter(p(5), 1);
            const QString tableText = p(6);
            const QString fieldText = p(7);
            const QString sumFieldText = p(8);
            int options = chartParameter(p(9), 0);
            // The option bits are 1 3D, 2 legend, 4 marks, 8 axis labels, 16 lookup values and 32
            // missing dates. -1 stands for 22, which is legend, marks and lookup values.
            if (options == -1)
                options = 22;
            int sortOrder = chartParameter(p(10), 1);
            // 1 to 4 map to ssValue to ssCalcDesc below; any other number gives 4, ssCalcDesc.
            if (sortOrder < 1 || sortOrder > 4)
                sortOrder = 4;
            int grouping = chartParameter(p(11), 1);
            // 1 to 3 map to day, month and year; any other number gives day.
            if (grouping < 1 || grouping > 3)
                grouping = 1;
            const int topCount = chartParameter(p(12), 32);
            const QString search = p(13);
            const QString title = p(14);

            // The product's statistics form when it names one, else the plain one.
            std::unique_ptr<QWidget> owner;
            TfrmStatisticsBase* form = nullptr;
            if (TomeApplication && TomeApplication->StatisticsFormClass) {
                // The owner keeps the form alive until the replacement returns. A product class
                // that is not a statistics form gives no chart.
                owner.reset(TomeApplication->StatisticsFormClass());
                form = dynamic_cast<TfrmStatisticsBase*>(owner.get());
            } else {
                auto plain = std::make_unique<TfrmStatisticsBase>();
                form = plain.get();
                owner = std::move(plain);
            }
            if (!form)
                return QString();
            form->Definition = std::make_unique<TStatisticsDefinitionItem>();
            form->Data = std::make_unique<TStatisticsData>();
            if (form->layout())
                form->layout()->removeWidget(form->teeChart);
            form->teeChart->resize(width, height);

            TQueryHelper& helper = pageQueryHelper(*this);
            TStatisticsDefinitionItem& definition = *form->Definition;
            definition.Field = helper.FindFieldByName(tableText, fieldText, true, true);
            if (!sumFieldText.isEmpty())
                definition.SumField = helper.FindFieldByName(tableText, sumFieldText, true, true);
            if (!definition.Field || !definition.Field->FieldTable())
                return QString();
            definition.ChartType = chartType;
            // The command's sort order and grouping are 1-based, the definition's 0-based.
            definition.SortOrder = std::uint8_t(sortOrder - 1);
            definition.PointsPerPage = 0;
            definition.TopCount = topCount;
            definition.DateGrouping = std::uint8_t(grouping - 1);
            definition.View3D = options & 1;
            definition.ShowLegend = options & 2;
            definition.ShowMarks = options & 4;
            definition.ShowAxisLabels = options & 8;
            definition.LookupFlag = options & 16;
            definition.AddMissingDates = options & 32;

            // The theme number is 1-based; a palette of 0 keeps the theme's own palette.
            form->teeChart->ApplyTheme(form->GetThemeClass(theme - 1));
            if (palette != 0)
                form->teeChart->ApplyPalette(palette);
            if (!title.isEmpty()) {
                form->teeChart->TitleVisible = true;
                // The title replaces the chart's first title line, or becomes it when there is
                // none.
                if (form->teeChart->TitleText.isEmpty())
                    form->teeChart->TitleText.append(title);
                else
                    form->teeChart->TitleText[0] = title;
            }

            TParseSRC parser(nullptr);
            // The search is parsed against the table of the counted field.
            parser.Parse(search, QString(), false, false, QString(), definition.Field->FieldTable()->Name());
            definition.Criteria->Assign(parser.Criteria);

            form->RunStatisticsQuery();
            // A statistic with no values leaves no picture and no tag.
            if (form->Data->Count() == 0)
                return QString();
            form->FillSeries();
            auto picture = std::make_unique<QBuffer>();
            picture->setData(form->teeChart->ExportJpeg());
            picture->open(QIODevice::ReadWrite);
            PageImages.push_back(std::move(picture));
            // The tag's "*IMAGELIST:" number is this picture's index in PageImages.
            const int index = int(PageImages.size()) - 1;
            return QStringLiteral("<img src=\"*IMAGELIST:%1\" width=\"%2\" height=\"%3\" border=\"0\"/>")
                .arg(index)
                .arg(width)
                .arg(height);
        } catch (...) {
            // A chart that cannot be drawn leaves no trace on the page.
            return QString();
        }
    });
}

void TTomeDatabase::ValidatePageLinks(QStringList& lines)
{
    // The tail of an opening tag whose link opens in a new window.
    static const QLatin1String blankTarget("\" target=\"_blank\">");

    const QString text = PageText(lines);
    TPageLinkScan scan(text);
    while (scan.NextLink()) {
        const qsizetype start = scan.Position();
        const qsizetype end = scan.FindTagEnd();
        // The opening tag; without its end, its first character only.
        const qsizetype tagEnd = end >= 0 ? end + TPageLinkScan::TagEnd.size() : start + 1;
        const QString tag = text.mid(start, tagEnd - start);
        // Tags without "validate=" pass through unchanged.
        if (!localeLower(tag).contains(QLatin1String("validate="))) {
            scan.Keep(tagEnd);
            continue;
        }

        // The target is the tag after the link's start, with the new-window tail or the tag end
        // cut off, then URL-decoded.
        QString target = tag.mid(TPageLinkScan::LinkStart.size());
        if (localeLower(target).endsWith(blankTarget))
            target.chop(blankTarget.size());
        else if (target.endsWith(TPageLinkScan::TagEnd))
            target.chop(TPageLinkScan::TagEnd.size());
        target = DecodeURLValue(target);
        bool templateLink = AsciiLower(target).contains(QLatin1String(".xsl"));
        // A plain link's search follows its first ':'. Without one, indexOf gives -1, so the whole
        // target is kept.
        if (!templateLink)
            target = target.mid(target.indexOf(u':') + 1);

        TParseSRC parser(nullptr);
        parser.Parse(target, QString(), false, false, QString(), QString());
        // Bit 2 of the validate flags treats even an ".xsl" link as a plain one.
        if (parser.ValidateFlags & 2)
            templateLink = false;
        // The link is kept when it asks for no validation, when it is a template link of another
        // template type, or when its search has no criteria.
        if (!parser.Validate || (templateLink && parser.TemplateType != 2) || parser.Criteria.Count() == 0) {
            scan.Keep(tagEnd);
            continue;
        }

        TSearchCriteria criteria;
        criteria.Assign(parser.Criteria);
        // The count runs on the table named by the template header's caption; without a header,
        // the name comes from an empty caption.
        SqlBuilder->Reset(TableNameFromCaption(TemplateHeader ? TemplateHeader->TableName : QString()));
        AdjustCriteria(criteria, parser.ValidateFlags);
        SqlBuilder->BuildSqlWhere(&criteria, true);
        std::int32_t count = 0;
        try {
            // Each matching record is counted once, whatever joins the search needs.
            const QString sql = "SELECT COUNT(*) FROM " + eachRowOnce(*SqlBuilder, SqlBuilder->GetRowKey());
            const std::unique_ptr<DAORecordset> records = Database->OpenRecordset(sql, Variant(4), MissingParam);
            const Variant value = records->GetCollect(Variant(0));
            count = value.isNullOrEmpty() ? 0 : value.toInt();
        } catch (...) {
            // A search that cannot be counted finds nothing.
            count = 0;
        }
        // A link whose search finds at least its minimum count stays.
        if (count >= parser.MinCount) {
            scan.Keep(tagEnd);
            continue;
        }

        // Too few records: the link goes; a template link leaves its text.
        scan.Drop(tagEnd);
        const qsizetype close = scan.FindLinkEnd(tagEnd);
        // Without a closing tag, the rest of the page is kept as it is.
        if (close < 0) {
            scan.Keep(text.size());
            continue;
        }
        // A template link keeps the text between its tags; a plain link loses that text along with
        // its closing tag.
        if (templateLink)
            scan.Keep(close);
        scan.Drop(close + TPageLinkScan::LinkEnd.size());
    }
    // The page is written back only when a link was dropped.
    if (scan.Result() != text)
        SetPageText(lines, scan.Result());
}

TTomeDatabase& TomeDatabase()
{
    // Fails when no catalogue database is open, or when the open one is not a TTomeDatabase.
    auto* database = dynamic_cast<TTomeDatabase*>(CatalogueDatabase());
    if (!database)
        throw Exception("No catalogue database is open.");
    return *database;
}
