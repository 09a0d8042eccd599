#include "framework/TomeDB.h"

#include "foundation/LumCommonBase.h"
#include "framework/TomeSql.h"
#include "platform/rtl/FormatSettings.h"

#include <algorithm>

namespace {

// A to Z only, as tag names are made.
QString asciiLower(const QString& text)
{
    QString lower = text;
    for (QChar& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return lower;
}

// The locale's lower case, one code unit at a time.
QString localeLower(const QString& text)
{
    QString lower = text;
    for (QChar& c : lower)
        c = c.toLower();
    return lower;
}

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
    const auto* field = dynamic_cast<const TDBField*>(&source);
    if (!field) {
        TLumListItem::Assign(source);
        return;
    }
    for (int i = 0; i < 3; ++i)
        SpareValues[i] = field->SpareValues[i];
    DefaultValue = field->DefaultValue;
    CustomCaption = field->Caption();
    Group = field->Group;
    Visible = field->Visible;
    SetFieldType(field->FieldType());
    SpareFlag9 = field->SpareFlag9;
    SetAltName(field->AltName());
}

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

void TDBField::WriteData(TWriter& writer) const
{
    writer.WriteListBegin();
    writer.WriteString(CustomCaption);
    writer.WriteBoolean(Visible);
    writer.WriteString(Group);
    writer.WriteVariant(DefaultValue);
    writer.WriteListEnd();
}

QString TDBField::Caption() const { return CustomCaption.isEmpty() ? DefaultCaption : CustomCaption; }

QString TDBField::TagName() const { return Tag.isEmpty() ? asciiLower(Name()) : Tag; }

QString TDBField::ListTagName() const { return ListTag.isEmpty() ? TagName() : ListTag; }

bool TDBField::IsNumeric() const { return fieldType_ >= dbByte && fieldType_ <= dbDouble; }

TDBTable* TDBField::FieldTable() const
{
    const auto* fields = dynamic_cast<const TDBTableFields*>(Collection());
    return fields ? &fields->Table() : nullptr;
}

DAORecordset* TDBField::GetValueRecordset() const
{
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

std::optional<QString> TDBTableFields::RoleFieldTable() const { return table_.Name(); }

TDBTable::TDBTable() : fields_(std::make_unique<TDBTableFields>(*this)) {}

TDBTable::~TDBTable() = default;

TDBField& TDBTable::FieldByKey(const Variant& key) const { return static_cast<TDBField&>(fields_->FindItem(key)); }

TDBField& TDBTable::AddField(const TDBFieldClass& fieldClass, const QString& fieldName)
{
    auto& field = static_cast<TDBField&>(fields_->AddItem(fieldClass()));
    field.SetName(fieldName);
    return field;
}

QString TDBTable::IdFieldName() const { return IdField.isEmpty() ? DefaultIdField : IdField; }

QString TDBTable::ValueFieldName() const { return ValueField.isEmpty() ? DefaultValueField : ValueField; }

QString TDBTable::IdIndexName() const { return IdIndex.isEmpty() ? DefaultIdField : IdIndex; }

QString TDBTable::ValueIndexName() const { return ValueIndex.isEmpty() ? DefaultValueField : ValueIndex; }

QString TDBTable::Caption() const { return CustomCaption.isEmpty() ? DefaultCaption : CustomCaption; }

QString TDBTable::TagName() const { return Tag.isEmpty() ? asciiLower(Name()) : Tag; }

TDBTables::TDBTables() : TLumList(TLumList::ItemClass<TDBTable>()) {}

TDBTable& TDBTables::Add() { return static_cast<TDBTable&>(TLumList::Add()); }

TDBTable& TDBTables::Items(int index) const { return static_cast<TDBTable&>(TLumList::Items(index)); }

// --- Lookup callback ------------------------------------------------------------

TSeekLookupCallback::TSeekLookupCallback(TTomeDatabase& database) : database_(database) {}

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

TTomeDatabase::TTomeDatabase(std::unique_ptr<DAODatabase> database, std::unique_ptr<DAODBEngine> engine)
    : SqlBuilder(std::make_unique<TSqlBuilder>(*this)),
      Engine(std::move(engine)),
      Database(std::move(database)),
      seekLookup_(std::make_unique<TSeekLookupCallback>(*this))
{
    LookupCallback = seekLookup_.get();
    SetCatalogueDatabase(this);
}

TTomeDatabase::~TTomeDatabase()
{
    if (CatalogueDatabase() == this)
        SetCatalogueDatabase(nullptr);
    // The tables' recordsets go before the database that made them.
    Tables.Clear();
}

TDBTable& TTomeDatabase::TableByKey(const Variant& key) const { return static_cast<TDBTable&>(Tables.FindItem(key)); }

QString TTomeDatabase::TableNameByKey(const Variant& key) { return TableByKey(key).TableName; }

QString TTomeDatabase::TableNameFromCaption(const QString& text) const
{
    const QString wanted = asciiLower(text);
    for (int i = 0; i < Tables.Count(); ++i)
        if (asciiLower(Tables.Items(i).TagName()) == wanted)
            return Tables.Items(i).Name();
    return text;
}

void TTomeDatabase::ReadBinaryField(QBuffer& stream, DAORecordset& recordset, const QString& columnName)
{
    try {
        if (!stream.isOpen())
            stream.open(QIODevice::ReadWrite);
        stream.buffer().clear();
        stream.seek(0);
        const std::unique_ptr<DAOField> field = recordset.GetFields()->GetItem(Variant(columnName));
        const std::int32_t pieces = field->FieldSize() / PieceSize + 1;
        std::int32_t offset = 0;
        for (std::int32_t piece = 1; piece <= pieces; ++piece) {
            const std::int32_t count = piece < pieces ? PieceSize : field->FieldSize() - (pieces - 1) * PieceSize;
            const Variant chunk = field->GetChunk(offset, count);
            offset += count;
            if (chunk.isNull())
                continue;
            // Never more than the engine delivered, even if it is less than asked for.
            const QByteArray bytes = chunk.toByteArray();
            stream.write(bytes.constData(), std::min<qint64>(count, bytes.size()));
        }
        stream.seek(0);
    } catch (const std::exception&) {
        // What was read before the failure stays in the stream.
    }
}

TDBFieldLookupRole* TTomeDatabase::CreateLookupRoleField(TDBFieldRoleOwner& owner, std::int32_t id)
{
    const TDBTable& roleTable = TableByKey(Variant(owner.RoleTable));
    QString valueText;
    QString guidText;
    {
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
    if (!ownTable)
        throw Exception(QString("The field %1 belongs to no table").arg(owner.Name()));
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
    field.SetPairedFlags(owner.PairedFlag1);
    field.PairedFlag2 = owner.PairedFlag2;
    field.SetLookupKind(owner.LookupKind());
    field.RoleText2 = owner.RoleText2;
    field.RoleFlag = false;

    QString tag = valueText;
    tag.remove(' ');
    tag.remove('-');
    field.Tag = localeLower(tag);
    field.ListTag = field.Tag + "list";

    RoleFieldAdded(owner, field);
    return &field;
}

TDBField* TTomeDatabase::FindRoleField(const QString& tableName, const QString& fieldName)
{
    const TDBTable& table = TableByKey(Variant(tableName));

    if (!fieldName.startsWith('_')) {
        const QString wanted = localeLower(fieldName);
        for (int i = 0; i < table.Fields().Count(); ++i) {
            TDBField& field = table.Fields().Items(i);
            const QString& name = field.Name();
            if (!name.startsWith('_'))
                continue;
            const int valueStart = name.indexOf("}_");
            const QString value = valueStart >= 0 ? name.mid(valueStart + 2) : name.mid(1);
            if (localeLower(value) == wanted)
                return &field;
        }
        return nullptr;
    }

    TDBFieldRoleOwner* owner = FindRoleOwner(tableName, fieldName);
    if (!owner)
        return nullptr;
    const int guidStart = fieldName.indexOf("_{");
    const int valueStart = fieldName.indexOf("}_");
    if (guidStart < 0 || valueStart < 0)
        return owner;
    const QString guid = valueStart > guidStart ? fieldName.mid(guidStart + 1, valueStart - guidStart) : QString();
    const QString value = localeLower(fieldName.mid(valueStart + 2));

    for (TDBFieldLookupRole* field : owner->RoleFields)
        if (field->RoleGuid == guid)
            return field;
    for (TDBFieldLookupRole* field : owner->RoleFields)
        if (localeLower(field->RoleValue) == value)
            return field;

    const TDBTable& roleTable = TableByKey(Variant(owner->RoleTable));
    const QString lastPart = fieldName.mid(fieldName.lastIndexOf('_') + 1);
    const std::int32_t id =
        LookupCallback->FindId(roleTable.Name(), roleTable.ValueFieldName(), roleTable.IdFieldName(), lastPart);
    if (id >= 0)
        return CreateLookupRoleField(*owner, id);
    return owner;
}

bool TTomeDatabase::SafeMoveFirst(DAORecordset& recordset)
{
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
    SafeMoveLast(recordset);
    SafeMoveFirst(recordset);
    return recordset.GetRecordCount();
}

bool TTomeDatabase::GotoRecord(std::int32_t id, const QString& tableName)
{
    const TDBTable& table = TableByKey(Variant(tableName));
    if (!table.Recordset)
        return false;
    table.Recordset->SetIndex(table.IdIndexName());
    table.Recordset->Seek("=", {Variant(id)});
    return !table.Recordset->GetNoMatch();
}

void TTomeDatabase::RoleFieldAdded(TDBFieldRoleOwner&, TDBFieldLookupRole&) {}

TDBFieldRoleOwner* TTomeDatabase::FindRoleOwner(const QString& tableName, const QString& roleFieldName)
{
    const TDBTable& table = TableByKey(Variant(tableName));
    const QString name = localeLower(roleFieldName);
    for (int i = 0; i < table.Fields().Count(); ++i)
        if (auto* owner = dynamic_cast<TDBFieldRoleOwner*>(&table.Fields().Items(i)))
            if (!owner->RolePrefix.isEmpty() && name.startsWith(localeLower(owner->RolePrefix)))
                return owner;
    return nullptr;
}

TTomeDatabase& TomeDatabase()
{
    auto* database = dynamic_cast<TTomeDatabase*>(CatalogueDatabase());
    if (!database)
        throw Exception("No catalogue database is open.");
    return *database;
}
