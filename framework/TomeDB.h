// The catalogue database as the framework sees it: descriptors of its tables
// and columns, and the catalogue-database object that holds the open
// database, the descriptors and the SQL builder.
//
// A field descriptor (TDBField) sits in the fields list of its table
// descriptor (TDBTable), and the tables sit in the Tables list of the
// catalogue-database object (TTomeDatabase). All three lists find their items
// by index, Name or alternative name; a table's fields list also answers a
// role-field name (a field made on demand for one row of a role table such as
// AuthorRole). Lists own their items; a field owns its links.
//
// The catalogue-database object installs itself as the framework's one
// catalogue database while it lives (CatalogueDatabase(), TomeDatabase()).
// How a program fills the descriptor lists from the database is not this
// unit's business: the caller fills them.
#pragma once

#include "foundation/OpDAO3x.h"
#include "framework/CatalogueDatabase.h"
#include "framework/Filer.h"
#include "framework/LumList.h"

#include <QBuffer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDBTable;
class TTomeDatabase;
class TSqlBuilder;
class TQueryHelper;
class THtmlHelper;
class TSearchHelper;
class TSearchCriteria;

// DAO field-type numbers as the descriptors carry them.
enum : std::int32_t {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
};

// One link of a field to another table.
class TDBFieldLink : public TLumListItem {
public:
    QString ClassName() const override { return "TDBFieldLink"; }

    QString LinkText1;      // kept for the code that fills the descriptors
    QString LinkTable;      // the linked table: a key of the Tables list
    QString LinkText3;      // kept, not read here
    QString LinkText4;      // kept, not read here
    QString LinkCondition;  // a condition the SQL builder adds to searches
};

class TDBFieldLinks : public TLumList {
public:
    TDBFieldLinks();
    QString ClassName() const override { return "TDBFieldLinks"; }

    TDBFieldLink& Add();
    TDBFieldLink& Items(int index) const;
    // By 0-based index, Name or alternative name; ELumListError for a missed
    // name, EListError for an index outside the list.
    TDBFieldLink& LinkByKey(const Variant& key) const;
};

// The descriptor of one column of a catalogue table.
class TDBField : public TLumListItem {
public:
    TDBField();
    ~TDBField() override;
    QString ClassName() const override { return "TDBField"; }

    // From another field: the spare values, DefaultValue, CustomCaption (as
    // the source's Caption), Group, Visible, FieldType, the last spare flag
    // and AltName. Name, DefaultCaption, LookupKind, LookupTable, the tags
    // and the links stay as they are. Other sources go to TLumListItem.
    void Assign(const TPersistent& source) override;

    // The stored settings: one list of CustomCaption (string), Visible
    // (Boolean), Group (string) and DefaultValue (variant). Reading raises
    // EReadError when the stream holds anything else; what was read before
    // the error stays read. A Single or Double field's default read as text
    // gets the locale's decimal separator in place of its first character
    // that is not a digit (after an optional leading sign).
    virtual void ReadData(TReader& reader);
    virtual void WriteData(TWriter& writer) const;

    // CustomCaption, else DefaultCaption.
    QString Caption() const;
    // Tag, else Name with A to Z in lower case.
    QString TagName() const;
    // ListTag, else TagName.
    QString ListTagName() const;
    // Byte through Double.
    bool IsNumeric() const;
    // The table whose fields list holds the field; nullptr outside one.
    TDBTable* FieldTable() const;
    // The recordset of the table that holds the field's values: for lookup
    // kinds 3, 8 and 9 the table of the first link, else the lookup table,
    // else the field's own table. EListError for a kind 3/8/9 field without
    // links, ELumListError for a table the catalogue does not hold.
    DAORecordset* GetValueRecordset() const;

    std::int32_t FieldType() const { return fieldType_; }
    void SetFieldType(std::int32_t value) { fieldType_ = value; }
    // 0 plain column; 1 and 2 a value kept in a lookup table (2: "-1" means
    // none in searches); 3, 8 and 9 values in the table of the first link.
    std::uint8_t LookupKind() const { return lookupKind_; }
    void SetLookupKind(std::uint8_t value) { lookupKind_ = value; }
    void SetPairedFlags(bool value);
    TDBFieldLinks& Links() const { return *links_; }

    // The members below are the descriptor's settings, in the order the
    // descriptor declares them. The Spare ones are carried for the code that
    // fills the descriptors; nothing here gives them a meaning.
    bool SpareFlag1 = false;
    bool SpareFlag2 = true;
    Variant SpareValues[3];
    bool SpareFlag3 = false;
    Variant DefaultValue;
    QString SpareText1;
    QString RoleText;  // a role field takes its owner's
    QString DefaultCaption;
    QString CustomCaption;

private:
    std::int32_t fieldType_ = 0;

public:
    QString Group;  // the group the field pickers list the field under
    bool SpareFlag4 = false;
    bool SpareFlag5 = false;
    bool Visible = true;  // offered by the field pickers
    bool PairedFlag1 = false;
    bool PairedFlag2 = false;
    QString SpareText2;
    bool RecordTableOnly = false;

private:
    std::uint8_t lookupKind_ = 0;

public:
    // False: every typed value counts as new without asking the catalogue.
    bool CheckNewValues = true;
    QString SpareText3;
    // The column holds its value in its own type: searches compare with "=".
    bool NativeValue = false;
    // Lookup kind 2: a search for "-1" compares the value, not emptiness.
    bool MinusOneIsValue = false;
    bool RoleFlag = false;
    QString SpareText4;
    QString LookupTable;  // the lookup table holding the values; empty for a plain column
    bool SpareFlag6 = true;
    bool SpareFlag7 = false;
    QString SpareText5;
    QString Tag;
    QString SpareText6;
    QString ListTag;
    std::uint32_t HiddenIn = 0;  // bit n: not offered in picker context n
    std::int16_t RoleNumber = 0;
    QString SpareText7;

private:
    std::unique_ptr<TDBFieldLinks> links_;

public:
    QString RoleText2;
    bool SpareFlag8 = true;
    bool SpareFlag9 = false;  // copied by Assign
};

// A field made for one row of a role table.
class TDBFieldLookupRole : public TDBField {
public:
    QString ClassName() const override { return "TDBFieldLookupRole"; }

    // From a role field RoleGuid and RoleValue; then, from any source, as TDBField.
    void Assign(const TPersistent& source) override;

    QString RoleGuid;   // the row's FIELD_GUID, braces included
    QString RoleValue;  // the row's value text
    std::int32_t RoleId = 0;
    TDBField* OwnerField = nullptr;  // not owned
};

// The lookup field whose role fields stand for the rows of a role table.
// Its role fields are named RolePrefix + the row's GUID + "_" + its value.
class TDBFieldRoleOwner : public TDBField {
public:
    QString ClassName() const override { return "TDBFieldRoleOwner"; }

    QString RolePrefix;  // begins and ends with "_"
    QString RoleTable;   // a key of the Tables list
    std::vector<TDBFieldLookupRole*> RoleFields;  // made so far; owned by the table's fields list
};

// A numeric column shown with a fixed number of decimals.
class TDBFieldNumeric : public TDBField {
public:
    QString ClassName() const override { return "TDBFieldNumeric"; }

    std::int32_t Decimals = 0;
};

using TDBFieldClass = std::function<std::unique_ptr<TDBField>()>;

template <class T>
TDBFieldClass DBFieldClassOf()
{
    return [] { return std::make_unique<T>(); };
}

// The fields list of a table: a key that names no field may name a role field.
class TDBTableFields : public TLumList {
public:
    explicit TDBTableFields(TDBTable& table);
    QString ClassName() const override { return "TDBTableFields"; }

    TDBField& Add();
    TDBField& Items(int index) const;
    TDBTable& Table() const { return table_; }

protected:
    std::optional<QString> RoleFieldTable() const override;

private:
    TDBTable& table_;
};

// The descriptor of one catalogue table.
class TDBTable : public TLumListItem {
public:
    TDBTable();
    ~TDBTable() override;
    QString ClassName() const override { return "TDBTable"; }

    QString IdField;     // own name of the ID column; empty: DefaultIdField
    QString ValueField;  // own name of the value column; empty: DefaultValueField
    QString IdIndex;     // own name of the ID index; empty: DefaultIdField
    QString ValueIndex;  // own name of the value index; empty: DefaultValueField
    QString TableName;   // the table's name in the database
    QString DefaultCaption;
    QString CustomCaption;
    QString Tag;
    QString DefaultIdField;
    TDBTableFields& Fields() const { return *fields_; }
    QString DefaultValueField;
    std::unique_ptr<DAORecordset> Recordset;  // kept open on the table

    TDBField& FieldByKey(const Variant& key) const;
    // A new field of the class at the end of Fields, named fieldName.
    TDBField& AddField(const TDBFieldClass& fieldClass, const QString& fieldName);
    template <class T>
    T& AddField(const QString& fieldName)
    {
        return static_cast<T&>(AddField(DBFieldClassOf<T>(), fieldName));
    }

    QString IdFieldName() const;
    QString ValueFieldName() const;
    QString IdIndexName() const;
    QString ValueIndexName() const;
    QString Caption() const;
    // Tag, else Name with A to Z in lower case.
    QString TagName() const;

private:
    std::unique_ptr<TDBTableFields> fields_;
};

class TDBTables : public TLumList {
public:
    TDBTables();
    QString ClassName() const override { return "TDBTables"; }

    TDBTable& Add();
    TDBTable& Items(int index) const;
};

// Answers the ID of a lookup row for a value.
class TLookupCallback {
public:
    virtual ~TLookupCallback() = default;
    // The ID of the row of table (a key of Tables) whose value column - found
    // through the index named valueName - holds value; -1 when none does.
    virtual std::int32_t FindId(const QString& table, const QString& valueName, const QString& idName,
                                const QString& value) = 0;
};

// The plain callback: seeks the value in a table-type recordset of the table.
class TSeekLookupCallback : public TLookupCallback {
public:
    explicit TSeekLookupCallback(TTomeDatabase& database);
    std::int32_t FindId(const QString& table, const QString& valueName, const QString& idName,
                        const QString& value) override;

private:
    TTomeDatabase& database_;
};

// Rewrites the value of an explorer link's condition for its field (a
// product's own rules for its fields' values).
class TSearchHelper {
public:
    virtual ~TSearchHelper() = default;
    virtual void AdjustLinkValue(TDBField& field, QString& value) = 0;
};

class TTomeDatabase : public TObject, public TCatalogueDatabaseServices {
public:
    // Holds the open database (and the engine that opened it, when given) and
    // installs itself as the framework's catalogue database and as the
    // application object's (TomeDatabaseServices: engine messages, caption,
    // lookup values). The caller fills Tables, RecordTableName,
    // CompanionTableName and DatabaseFileName.
    explicit TTomeDatabase(std::unique_ptr<DAODatabase> database, std::unique_ptr<DAODBEngine> engine = nullptr);
    ~TTomeDatabase() override;
    QString ClassName() const override { return "TTomeDatabase"; }

    TLookupCallback* LookupCallback = nullptr;  // the seek callback until replaced; not owned
    TSearchHelper* SearchHelper = nullptr;      // may stay nullptr; not owned
    std::unique_ptr<TSqlBuilder> SqlBuilder;
    bool CaptionWithoutFile = false;
    std::vector<std::unique_ptr<QBuffer>> PageImages;
    std::unique_ptr<DAODBEngine> Engine;
    QString RecordTableName;     // the table of the catalogue's records
    QString CompanionTableName;  // one row per record under the same key
    bool GuestMode = false;
    std::unique_ptr<DAODatabase> Database;
    QString DatabaseFileName;
    TDBTables Tables;

    TQueryHelper* QueryHelper() const { return queryHelper_; }
    void SetQueryHelper(TQueryHelper* helper) { queryHelper_ = helper; }
    THtmlHelper* HtmlHelper() const { return htmlHelper_; }
    void SetHtmlHelper(THtmlHelper* helper) { htmlHelper_ = helper; }

    TDBTable& TableByKey(const Variant& key) const;
    QString TableNameByKey(const Variant& key) override;
    // The Name of the first table whose TagName equals text (A to Z compared
    // without case); text itself when none does.
    QString TableNameFromCaption(const QString& text) const;

    // The column's value in the current record, read in pieces of 256 KiB,
    // in place of the stream's content, the stream at its start. Never
    // raises: after a failure the stream holds the pieces read before it.
    void ReadBinaryField(QBuffer& stream, DAORecordset& recordset, const QString& columnName);

    // The role field for row id of the owner's role table, added to the
    // owner's table; nullptr when the row is missing or its value empty.
    // Engine errors pass through.
    TDBFieldLookupRole* CreateLookupRoleField(TDBFieldRoleOwner& owner, std::int32_t id);
    // The role field of the table that fieldName designates - a plain role
    // value ("Editor") or a full role-field name - made when needed; the
    // owner field when the name designates no row; nullptr when no owner
    // answers. ELumListError for a table not in Tables.
    TDBField* FindRoleField(const QString& tableName, const QString& fieldName) override;

    // True after moving to the first (last) record; False for a recordset
    // without records or when anything fails.
    bool SafeMoveFirst(DAORecordset& recordset);
    bool SafeMoveLast(DAORecordset& recordset);
    // The record count after moving to the last and back to the first record.
    std::int32_t GetRecordCount(DAORecordset& recordset);

    // Puts the table's Recordset (a table-type recordset) on the record with
    // the ID; True when it exists.
    virtual bool GotoRecord(std::int32_t id, const QString& tableName);

    // The passes over an explorer page before it is shown. Each reads the
    // page's lines as one text and writes the new text back when it has
    // finished; a pass that raises leaves the lines as they were.
    //
    // Links whose tag holds "validate=" and whose search finds fewer records
    // than the link asks for are removed (a template link keeps its text).
    void ValidatePageLinks(QStringList& lines);
    // "##cmd:count:table[,search]##" becomes the number of records of the
    // table that the search finds. Exception 'Unknown table: "%s".'.
    void ExpandCountCommands(QStringList& lines);
    // "##cmd:sum:table,field[,search]##" becomes the sum of the field over
    // the records that the search finds. Exception 'Unknown field: "%s".'.
    void ExpandSumCommands(QStringList& lines);
    // "##cmd:chart:p1,...,p14##" becomes a picture of a statistics chart,
    // "<img src="*IMAGELIST:n" ...>", n its index in PageImages (emptied
    // first); a chart without values, or one that fails, is removed. A side
    // of 0 or less is the default (400 by 200), and no side exceeds 4096.
    void ExpandChartCommands(QStringList& lines);
    // Whether a link (the lower-cased text of its opening tag, without the
    // tag's end) must not be offered under the restriction code. No link is
    // restricted here; a product decides.
    virtual bool IsLinkRestricted(const QString& openingTag, int code);

protected:
    // Sees the criteria of a validated link (and the link's validate flags)
    // before their WHERE text is built; changes nothing here.
    virtual void AdjustCriteria(TSearchCriteria& criteria, std::int32_t validateFlags);
    // Called after a role field has been made.
    virtual void RoleFieldAdded(TDBFieldRoleOwner& owner, TDBFieldLookupRole& field);
    // The field of the table that owns role fields named like roleFieldName:
    // the first role owner whose RolePrefix begins the name (without case).
    virtual TDBFieldRoleOwner* FindRoleOwner(const QString& tableName, const QString& roleFieldName);

private:
    class ApplicationServices;

    std::unique_ptr<TSeekLookupCallback> seekLookup_;
    std::unique_ptr<ApplicationServices> applicationServices_;
    TQueryHelper* queryHelper_ = nullptr;
    THtmlHelper* htmlHelper_ = nullptr;
};

// The installed catalogue-database object; raises Exception when there is none.
TTomeDatabase& TomeDatabase();
