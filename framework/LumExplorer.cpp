/*
 * Reads explorer links into template settings, search conditions and a record id, keeps a history
 * of shown pages, and prepares and shows catalogue pages in an HTML view. TParseSRC::Parse clears
 * its members and loads the link's template into the global template header. It then splits the
 * query part at "@" and sends each parameter through ReadParameter and ReadCondition. With execute
 * it also resolves the page's record or recordset through ContinueRecordset, FindSearchedRecord or
 * GotoRecord. TLumExplorer::RenderPage runs ProcessPage, moves chart images between the database's
 * PageImages and the current history entry, and writes the page to a temporary file that the view
 * loads. InitLumExplorerUnit must run before any parsing or rendering, because header() raises
 * while TemplateHeader is null.
 */
#include "framework/LumExplorer.h"

#include "foundation/LumCommonBase.h"
#include "foundation/OpDAO3x.h"
#include "foundation/TomeUtils.h"
#include "framework/LumXSLParser.h"
#include "framework/PageScan.h"
#include "framework/TomeDB.h"
#include "framework/TomeHelpers.h"
#include "framework/TomeSql.h"
#include "platform/htmlview/HTMLViewer.h"
#include "platform/rtl/FormatSettings.h"

#include <QFile>
#include <QLineEdit>
#include <QVBoxLayout>

TExplorerHomePage* ExplorerHomePage = nullptr;
TRecordsetList* RecordsetList = nullptr;
// Shared by every parser and explorer through header(); it is null before InitLumExplorerUnit and
// after FinalizeLumExplorerUnit.
TLumXSLParser* TemplateHeader = nullptr;

namespace {

// A list of pointers kept by the unit for the product; nothing here uses it.
QList<void*>* UnitPointerList = nullptr;

// The locale's lower case, one code unit at a time, so positions stay.
QString lower(const QString& text)
{
    QString result = text;
    // Parse and FilterLinks look up positions in the lowered text and then cut the original text
    // at them, which works only because both strings have the same length.
    for (QChar& c : result)
        c = c.toLower();
    return result;
}

// Removes every locale thousand separator, so with "," as the separator "1,234" becomes "1234"
// before StrToIntDef reads it.
QString withoutThousandSeparators(const QString& text)
{
    QString result = text;
    result.remove(formatSettings().thousandSeparator);
    return result;
}

// Raises instead of returning null, so callers can work with a reference.
TQueryHelper& queryHelper(TTomeDatabase& database)
{
    if (!database.QueryHelper())
        throw Exception(QStringLiteral("The catalogue has no query helper."));
    return *database.QueryHelper();
}

// Uses the HTML helper's settings when the database has a helper, otherwise a default
// TExplorerSettings.
QString templateFolder(TTomeDatabase& database)
{
    if (database.HtmlHelper())
        return database.HtmlHelper()->Settings.GetTemplateFolder();
    return TExplorerSettings().GetTemplateFolder();
}

// Every use of the template header goes through here, so a parse before unit start-up raises a
// clear error instead of dereferencing null.
TLumXSLParser& header()
{
    if (!TemplateHeader)
        throw Exception(QStringLiteral("The explorer unit has not been started."));
    return *TemplateHeader;
}

// Without an application every value counts as new. The lookup table is the LinkTable of the
// field's last link, or LookupTable when the field has no links; for example, a field with two
// links uses Links().Items(1).LinkTable.
bool isNewLookupValue(const TDBField& field, const QString& value)
{
    if (!TomeApplication)
        return true;
    TLookupFieldInfo info;
    info.CheckNewValues = field.CheckNewValues;
    info.LookupKind = field.LookupKind();
    info.LinkTable = field.Links().Count() > 0 ? field.Links().Items(field.Links().Count() - 1).LinkTable
                                               : field.LookupTable;
    return TomeApplication->IsNewLookupValue(info, value);
}

// The hourglass while it lives.
class WaitCursor {
public:
    // BeginWait and EndWait are paired by scope, so an exception thrown while the cursor is shown
    // still ends the wait.
    WaitCursor()
    {
        if (TomeApplication)
            TomeApplication->BeginWait();
    }
    ~WaitCursor()
    {
        if (TomeApplication)
            TomeApplication->EndWait();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A fresh buffer with the source's bytes, opened for reading and writing. Because of this,
// PageImages and a history entry never hold the same buffer object.
std::unique_ptr<QBuffer> copyStream(const QBuffer& source)
{
    auto copy = std::make_unique<QBuffer>();
    copy->setData(source.data());
    copy->open(QIODevice::ReadWrite);
    return copy;
}

}  // namespace

// --- Parameter values, tables of contents, recordsets ------------------------

void TXSLParamValue::Assign(const TPersistent& source)
{
    // Copies only from another TXSLParamValue; any other source goes to the base class.
    if (const auto* value = dynamic_cast<const TXSLParamValue*>(&source)) {
        Name = value->Name;
        Value = value->Value;
        return;
    }
    TCollectionItem::Assign(source);
}

TXSLParamValues::TXSLParamValues() : TCollection(ItemClassOf<TXSLParamValue>()) {}

void TXSLParamValues::Assign(const TPersistent* source)
{
    if (source)
        TCollection::Assign(*source);
}

TXSLParamValue& TXSLParamValues::Add(const QString& name, const QString& value)
{
    // The downcast holds because the constructor gives the collection TXSLParamValue as its item
    // class.
    auto& item = static_cast<TXSLParamValue&>(TCollection::Add());
    item.Name = name;
    item.Value = value;
    return item;
}

TXSLParamValue& TXSLParamValues::Items(int index) const { return static_cast<TXSLParamValue&>(GetItem(index)); }

void TTocListItem::Assign(const TPersistent& source)
{
    if (const auto* item = dynamic_cast<const TTocListItem*>(&source)) {
        Number = item->Number;
        Text = item->Text;
        return;
    }
    TCollectionItem::Assign(source);
}

TTocList::TTocList() : TCollection(ItemClassOf<TTocListItem>()) {}

TTocListItem& TTocList::Add() { return static_cast<TTocListItem&>(TCollection::Add()); }

TTocListItem& TTocList::Items(int index) const { return static_cast<TTocListItem&>(GetItem(index)); }

// Every new recordset gets its own Id, which history entries store as RecordsetId and FindById
// looks up.
TRecordsetListItem::TRecordsetListItem() : Id(NewGUIDString()) {}

TRecordsetList::TRecordsetList() : TCollection(ItemClassOf<TRecordsetListItem>()) {}

TRecordsetListItem& TRecordsetList::Add() { return static_cast<TRecordsetListItem&>(TCollection::Add()); }

TRecordsetListItem& TRecordsetList::Items(int index) const
{
    return static_cast<TRecordsetListItem&>(GetItem(index));
}

TRecordsetListItem* TRecordsetList::FindById(const QString& id) const
{
    for (int i = Count() - 1; i >= 0; --i)
        if (Items(i).Id == id)
            return &Items(i);
    return nullptr;
}

// --- The link parser ----------------------------------------------------------

TParseSRC::TParseSRC(TLumExplorer* explorer) : Explorer(explorer) {}

void TParseSRC::Clear()
{
    TemplateFile.clear();
    Criteria.Clear();
    MarkedRecords = false;
    MaxRecords = 0;
    // -1 means no page and no record. Parse and FindSearchedRecord test RecordId against -1 later.
    PageNumber = -1;
    RandomOrder = false;
    RecordId = -1;
    Shuffle = false;
    Order.Fields().Clear();
    SqlDistinct.clear();
    TemplateType = 1;
    Validate = false;
    MinCount = 0;
    ValidateFlags = 0;
    FileNameId.clear();
    XmlTemplateName.clear();
    XmlTitle.clear();
    XslParams.Clear();
}

QString TParseSRC::FindOperator(const QString& parameter)
{
    // Longer operators come first, so "Year>=1900" yields ">=" even though "=" also occurs in it,
    // and "!==" is not taken for "==" or "!=".
    static const char* const operators[] = {"!==", "==", "!=", "<=", ">=", "*=", "=", "<", ">"};
    for (const char* op : operators)
        if (parameter.contains(QLatin1String(op)))
            return QString::fromLatin1(op);
    return QString();
}

void TParseSRC::Parse(const QString& link, const QString& currentTemplate, bool execute, bool /*reserved*/,
                      const QString& templateFolder, const QString& defaultTable)
{
    Clear();
    TTomeDatabase& database = TomeDatabase();
    TQueryHelper& helper = queryHelper(database);
    TLumXSLParser& templateHeader = header();
    // The helper shares the global template header and starts with no page; a "pg" parameter sets
    // its page later.
    helper.TemplateHeader = &templateHeader;
    helper.PageNumber = -1;
    const QString folder = templateFolder.isEmpty() ? ::templateFolder(database) : templateFolder;
    helper.SetActive(true);

    QString text = link;
    // 17 is the length of the tested suffix. Lowering the text first makes the match
    // case-insensitive.
    if (lower(text).endsWith(QLatin1String("\" target=\"_blank\"")))
        text = text.left(text.size() - 17).trimmed();

    TExplorerHistoryEntry* entry = Explorer ? Explorer->History.CurrentEntry() : nullptr;
    if (!text.contains(u'?') && lower(text).contains(QLatin1String(".xsl"))) {
        // A plain template link: the page of the current record in another template.
        if (entry)
            RecordId = entry->RecordId;
        TemplateFile = ExpandBasePath(text, 0, folder, false);
        templateHeader.LoadTemplate(TemplateFile);
        TemplateType = templateHeader.TemplateType;
    } else {
        TemplateFile = currentTemplate;
        // For "Books.xsl?Title==war", at is 5, so the template path is "Books.xsl" (at + 4
        // characters) and the parameter text is "Title==war" (from at + 5).
        const qsizetype at = lower(text).indexOf(QLatin1String(".xsl?"));
        if (at >= 0) {
            const QString templatePath = text.left(at + 4);
            // A link such as ".xsl?id=3", whose template name is empty, keeps the current
            // template.
            if (!FileNameWithoutExt(templatePath).isEmpty())
                TemplateFile = ExpandBasePath(templatePath, 0, folder, false);
            text = text.mid(at + 5);
        }
        if (!TemplateFile.isEmpty()) {
            templateHeader.LoadTemplate(TemplateFile);
            TemplateType = templateHeader.TemplateType;
        } else {
            // Without any template the page is treated as a record page.
            TemplateType = 1;
        }
        for (const QString& parameter : LinkParameters(text))
            ReadParameter(parameter, defaultTable, execute);
    }

    // A list page whose link has no orderby takes the template's OrderBy.
    if (TemplateType == 2 && Order.Fields().Count() == 0 && !templateHeader.OrderBy.isEmpty())
        helper.ParseOrderByList(Order, templateHeader.OrderBy);
    // A record page whose link names no record stays on the current entry's record.
    if (RecordId == -1 && TemplateType == 1 && entry)
        RecordId = entry->RecordId;

    // Without execute only the members are filled: no database navigation happens, and
    // ReadCondition skips unknown fields silently.
    if (!execute)
        return;
    // A list link without conditions, opened from a list page, continues that page's recordset; a
    // record link with conditions looks up the first matching record instead.
    if (entry && Criteria.Count() == 0 && entry->TemplateType == 2 && TemplateType == 2) {
        ContinueRecordset();
    } else if (TemplateType == 1 && Criteria.Count() > 0) {
        FindSearchedRecord();
    } else if (TemplateType == 2) {
        for (int i = 0; i < XslParams.Count(); ++i) {
            TXSLParamValue& param = XslParams.Items(i);
            if (lower(param.Name) != QLatin1String("doctitle"))
                continue;
            // Only the "doctitle" parameter gets criteria placeholders replaced. A temporary
            // THtmlHelper does the replacement when the database has none.
            if (database.HtmlHelper())
                param.Value = database.HtmlHelper()->ReplaceCriteriaPlaceholders(param.Value, Criteria);
            else
                param.Value = THtmlHelper(database).ReplaceCriteriaPlaceholders(param.Value, Criteria);
        }
    }
    // Moves the database to the record; a failed move, including RecordId -1, raises.
    if (TemplateType == 1 && !database.GotoRecord(RecordId, templateHeader.TableName))
        throw Exception(QStringLiteral("Record does not exist."));
}

QStringList TParseSRC::LinkParameters(const QString& text)
{
    // One "@" that ends the text parts off an empty parameter of its own.
    return GetFieldsPerDelimiter(text, QStringLiteral("@"), true);
}

void TParseSRC::ReadParameter(const QString& parameter, const QString& defaultTable, bool execute)
{
    QString op = FindOperator(parameter);
    QString key;
    QString value;
    bool negate = false;
    if (op.isEmpty()) {
        key = parameter;
    } else {
        // The split is at the first occurrence of the operator. The key is trimmed but the value
        // is kept as written; for example, "!Year>=1900" gives key "Year", negate and value
        // "1900".
        const qsizetype at = parameter.indexOf(op);
        key = parameter.left(at).trimmed();
        value = parameter.mid(at + op.size());
        if (key.startsWith(u'!')) {
            key = key.mid(1);
            negate = true;
        }
    }

    const QString name = lower(key);
    // An empty parameter, such as the one a trailing "@" produces, also lands here and sets
    // RecordId back to -1. Likewise "id=abc" gives -1.
    if (name.isEmpty() || name == QLatin1String("id")) {
        RecordId = StrToIntDef(withoutThousandSeparators(value), -1);
    } else if (name == QLatin1String("pg")) {
        PageNumber = StrToIntDef(value, -1);
        // The page number also goes to the query helper, which Parse reset to -1.
        queryHelper(TomeDatabase()).PageNumber = PageNumber;
    } else if (name == QLatin1String("or")) {
        Criteria.Add().SetKind(skOr);
    } else if (name == QLatin1String("(")) {
        Criteria.Add().SetKind(skOpenGroup);
    } else if (name == QLatin1String(")")) {
        Criteria.Add().SetKind(skCloseGroup);
    } else if (name.left(3) == QLatin1String("max")) {
        MaxRecords = StrToIntDef(value, 0);
    } else if (name == QLatin1String("shuffle")) {
        Shuffle = true;
    } else if (name == QLatin1String("random")) {
        RandomOrder = true;
    } else if (name.left(9) == QLatin1String("xslparam:")) {
        // The name keeps the link's case: "XslParam:DocTitle=X" adds the name "DocTitle".
        XslParams.Add(key.mid(9), value);
    } else if (name == QLatin1String("orderby")) {
        queryHelper(TomeDatabase()).ParseOrderByList(Order, value);
    } else if (name == QLatin1String("sqldistinct")) {
        SqlDistinct = value;
    } else if (name == QLatin1String("xmltitle")) {
        XmlTitle = value;
    } else if (name == QLatin1String("xmltemplatename")) {
        XmlTemplateName = value;
    } else if (name == QLatin1String("filenameid")) {
        FileNameId = MakeValidFileName(value);
    } else if (name == QLatin1String("validate")) {
        // The value is read as comma-separated fields: "yes,3,1" sets Validate, a MinCount of 3
        // and ValidateFlags 1, while "no" clears Validate and leaves both numbers 0.
        const QString fields = value + QLatin1Char(',');
        Validate = lower(GetField(fields, 1, QStringLiteral(","))) != QLatin1String("no");
        MinCount = StrToIntDef(GetField(fields, 2, QStringLiteral(",")), 0);
        ValidateFlags = StrToIntDef(GetField(fields, 3, QStringLiteral(",")), 0);
    } else {
        // Every key not recognised above is taken as a field name.
        ReadCondition(key, op, negate, value, defaultTable, execute);
    }
}

void TParseSRC::ReadCondition(const QString& key, const QString& op, bool negate, QString value,
                              const QString& defaultTable, bool execute)
{
    TTomeDatabase& database = TomeDatabase();
    TLumXSLParser& templateHeader = header();
    QString tableName;
    QString fieldName;
    // Split at the first dot, so "Books.Title" names the table Books and the field Title.
    const qsizetype dot = key.indexOf(u'.');
    if (dot >= 0) {
        tableName = key.left(dot);
        fieldName = key.mid(dot + 1);
    } else {
        tableName = defaultTable.isEmpty() ? templateHeader.TableName : defaultTable;
        fieldName = key;
    }
    // In a link without a template, the first condition's table becomes the header's table; later
    // conditions without a table then default to it.
    if (TemplateFile.isEmpty() && templateHeader.TableName.isEmpty())
        templateHeader.SetTableName(tableName);

    TDBField* field = queryHelper(database).FindFieldByName(tableName, fieldName, true, true);
    // An unknown field raises only with execute; otherwise the parameter is dropped.
    if (!field) {
        if (execute)
            throw Exception(QStringLiteral("Unknown table/field: %1.%2").arg(tableName, fieldName));
        return;
    }
    // The search helper may rewrite the value before it is stored.
    if (database.SearchHelper)
        database.SearchHelper->AdjustLinkValue(*field, value);
    const std::int32_t type = field->FieldType();
    // For numeric fields, "1,500" becomes "1500" when "," is the separator.
    if (type == dbInteger || type == dbLong || type == dbSingle || type == dbDouble)
        value = withoutThousandSeparators(value);

    QString comparison = op;
    TDBTable* table = field->FieldTable();
    // On a record page, an all-digit condition on the table's id field also sets RecordId; the
    // condition is still added below.
    if (TemplateType == 1 && table && field->Name() == table->IdFieldName() && IsAllDigits(value)) {
        RecordId = StrToIntDef(value, -1);
    } else if (type == dbText && comparison == QLatin1String("==")
               && (value.startsWith(u'*') || value.endsWith(u'*'))) {
        comparison = QStringLiteral("=");
    }

    // A "!" before the key adds an skOr item ahead of the condition; the operator itself stays as
    // parsed.
    if (negate)
        Criteria.Add().SetKind(skOr);
    TSearchItem& item = Criteria.Add();
    item.SetTableName(table ? table->Name() : tableName);
    item.SetFieldName(field->Name());
    item.SetValue1(Variant(value));
    if (comparison == QLatin1String("=")) {
        item.SetOperator(soEqual);
        // Wildcards are normalized only when the value counts as a new lookup value, and always
        // when there is no application.
        if (isNewLookupValue(*field, value))
            item.NormalizeWildcards();
    } else if (comparison == QLatin1String("==")) {
        item.SetOperator(soContains);
    } else if (comparison == QLatin1String("!==")) {
        item.SetOperator(soNotContains);
    } else if (comparison == QLatin1String("!=")) {
        item.SetOperator(soNotEqual);
    } else if (comparison == QLatin1String("<")) {
        item.SetOperator(soLess);
    } else if (comparison == QLatin1String("<=")) {
        item.SetOperator(soLessOrEqual);
    } else if (comparison == QLatin1String(">")) {
        item.SetOperator(soGreater);
    } else if (comparison == QLatin1String(">=")) {
        item.SetOperator(soGreaterOrEqual);
    } else if (comparison == QLatin1String("*=")) {
        item.SetOperator(soBeginsWith);
    } else {
        item.SetOperator(soEqual);
    }
}

void TParseSRC::ContinueRecordset()
{
    TTomeDatabase& database = TomeDatabase();
    // Parse calls this only when a current entry exists, which also means Explorer is set.
    TExplorerHistoryEntry& entry = *Explorer->History.CurrentEntry();
    TRecordsetListItem* recordset = RecordsetList ? RecordsetList->FindById(entry.RecordsetId) : nullptr;
    if (!recordset)
        throw Exception(QStringLiteral("Invalid recordset."));
    TDBTable& table = database.TableByKey(Variant(entry.TableName));
    MarkedRecords = recordset->MarkedRecords;
    Criteria.Assign(recordset->Criteria);
    XmlTitle = recordset->Title;
    // Parameter values given in the link take precedence over those saved with the history entry.
    if (XslParams.Count() == 0)
        XslParams.Assign(entry.XslParams);
    if (!MarkedRecords)
        return;

    // The recordset's records become the marked records of the table again.
    const WaitCursor wait;
    // Every MarkedQS flag in the table is cleared first, and the flag is then set only on the
    // recordset's records that can still be reached; ids whose records are gone are skipped.
    database.Database->Execute("UPDATE " + table.TableName + " SET MarkedQS = 0 WHERE MarkedQS = 1", Variant(128));
    for (int i = 0; i < recordset->RecordIds.Count(); ++i) {
        if (!database.GotoRecord(recordset->RecordIds.Get(i), table.Name()))
            continue;
        table.Recordset->Edit();
        table.Recordset->SetCollect(Variant(QStringLiteral("MarkedQS")), Variant(1));
        table.Recordset->Update();
    }
}

void TParseSRC::FindSearchedRecord()
{
    TTomeDatabase& database = TomeDatabase();
    // For example, with main "Books" the statement begins "SELECT Books.BooksID AS ID FROM".
    const QString main = database.TableNameFromCaption(header().TableName);
    TSqlBuilder& builder = *database.SqlBuilder;
    builder.Reset(main);
    builder.BuildSqlWhere(&Criteria, true);
    QString sql = "SELECT " + main + "." + main + "ID AS ID FROM " + builder.GetFrom() + builder.GetJoins();
    if (!builder.GetWhere().isEmpty())
        sql += " WHERE " + builder.GetWhere();
    if (!builder.GetOrderBy().isEmpty())
        sql += " ORDER BY " + builder.GetOrderBy();
    const std::unique_ptr<DAORecordset> recordset = database.Database->OpenRecordset(sql, Variant(2), MissingParam);
    // Only the first row is read, so the builder's ORDER BY decides which match is shown.
    if (!recordset->GetEOF())
        RecordId = recordset->GetCollect(Variant(QStringLiteral("ID"))).toInt();
    // With no rows, a RecordId already set by an id condition is kept; the method raises only when
    // no id was read at all.
    if (RecordId == -1)
        throw Exception(QStringLiteral("Record does not exist."));
}

// --- Page history ---------------------------------------------------------------

TExplorerHistoryEntry::~TExplorerHistoryEntry()
{
    for (const QString& file : Files)
        QFile::remove(file);
}

void TExplorerHistoryEntry::SetTitle(const QString& value)
{
    if (value != title_)
        title_ = value;
}

TExplorerHistory::TExplorerHistory() : TCollection(ItemClassOf<TExplorerHistoryEntry>()) {}

TExplorerHistoryEntry& TExplorerHistory::Add() { return static_cast<TExplorerHistoryEntry&>(TCollection::Add()); }

TExplorerHistoryEntry& TExplorerHistory::Items(int index) const
{
    return static_cast<TExplorerHistoryEntry&>(GetItem(index));
}

TExplorerHistoryEntry* TExplorerHistory::CurrentEntry() const
{
    // Both the initial -1 and an index left beyond the end after entries were deleted give
    // nullptr.
    return current_ >= 0 && current_ < Count() ? &Items(current_) : nullptr;
}

void TExplorerHistory::SetCurrent(std::int32_t value)
{
    // No range check is done here; CurrentEntry handles an index out of range.
    if (value != current_)
        current_ = value;
}

// --- The explorer -----------------------------------------------------------------

TLumExplorer::TLumExplorer(QWidget* parent)
    : QWidget(parent), View(new THTMLViewer(this)), PageCollection(ItemClassOf<TCollectionItem>())
{
    // Zero margins let the view fill the whole widget.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(View);
    // Chart pictures of the page are referred to as "*IMAGELIST:<index>".
    View->OnImageRequest = [](const QString& source) {
        static const QLatin1String prefix("*IMAGELIST:");
        auto* database = dynamic_cast<TTomeDatabase*>(CatalogueDatabase());
        if (!database || !source.startsWith(prefix, Qt::CaseInsensitive))
            return QByteArray();
        bool ok = false;
        // "*imagelist:3" gives index 3, since the prefix is matched without regard to case. A
        // non-number or an index outside PageImages gives empty bytes.
        const int index = source.mid(prefix.size()).toInt(&ok);
        if (!ok || index < 0 || index >= int(database->PageImages.size()))
            return QByteArray();
        return database->PageImages[index]->data();
    };
}

TLumExplorer::~TLumExplorer() = default;

void TLumExplorer::GoToHistory(int n)
{
    // An index outside the history is ignored.
    if (n < 0 || n >= History.Count())
        return;
    const WaitCursor wait;
    // The entry becomes current before rendering, so RenderPage refills this entry's ChartImages
    // and the rich-text step records files into it.
    History.SetCurrent(n);
    TExplorerHistoryEntry& entry = History.Items(n);
    RenderPage(entry.Lines, nullptr, &entry.ChartImages);
    // Saved form values are applied after the page has loaded.
    if (entry.FormData)
        View->SetFormData(*entry.FormData);
    if (OnNavigate)
        OnNavigate(this, entry.Title());
}

void TLumExplorer::RenderPage(QStringList& lines, TExplorerHistoryEntry* newEntry,
                              const std::vector<std::unique_ptr<QBuffer>>* images)
{
    try {
        Busy = false;
        // The handler receives the template header's PreviewPanePos.
        if (OnBeforeRender)
            OnBeforeRender(this, header().PreviewPanePos);
        ProcessPage(lines);
        if (newEntry) {
            // The title and lines are stored after ProcessPage, so the history keeps the processed
            // page.
            newEntry->SetTitle(PageTitle(lines));
            newEntry->Lines = lines;
            EntryFlag = newEntry->EntryFlag;
        }

        TTomeDatabase& database = TomeDatabase();
        if (images) {
            // Copied first: images may be the current entry's own list, which
            // is filled again from PageImages below.
            std::vector<std::unique_ptr<QBuffer>> copies;
            for (const auto& image : *images)
                copies.push_back(copyStream(*image));
            for (auto& copy : copies)
                database.PageImages.push_back(std::move(copy));
        }
        if (TExplorerHistoryEntry* current = History.CurrentEntry()) {
            current->ChartImages.clear();
            for (const auto& image : database.PageImages)
                current->ChartImages.push_back(copyStream(*image));
        }

        // The template folder is set as the view's server root.
        View->SetServerRoot(templateFolder(database));
        const QString fileName = MakeTempFileName(QStringLiteral("html"));
        try {
            QFile file(fileName);
            // NewOnly makes the open fail if the file already exists.
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
            const QByteArray bytes = PageText(lines).toUtf8();
            if (file.write(bytes) != bytes.size())
                throw Exception(QStringLiteral("Cannot write file \"%1\".").arg(fileName));
            file.close();
            // The temporary file exists only while the view loads it, both on success and on
            // failure.
            View->LoadFromFile(fileName);
        } catch (...) {
            QFile::remove(fileName);
            throw;
        }
        QFile::remove(fileName);

        // This runs before FocusEditField, so a FOCUS edit box takes the focus after the view has.
        if (Mode == 2 && View->CanFocus())
            View->setFocus();
        FocusEditField();
        // PageCollection is cleared only after a successful render.
        PageCollection.Clear();
    } catch (...) {
        // A new entry is removed only while it still belongs to History; the last entry then
        // becomes current, whichever entry was current before.
        if (newEntry && newEntry->Collection() == &History)
            History.Delete(newEntry->Index());
        History.SetCurrent(History.Count() - 1);
        throw;
    }
}

void TLumExplorer::ProcessPage(QStringList& lines)
{
    TTomeDatabase& database = TomeDatabase();
    // Filter codes: 4 without an application or without link access, 0 when LinkFilterFlag is set,
    // 2 in guest mode, and no filtering otherwise.
    if (!TomeApplication || !TomeApplication->QueryLinkAccess())
        FilterLinks(lines, 4);
    else if (TomeApplication->LinkFilterFlag)
        FilterLinks(lines, 0);
    else if (database.GuestMode)
        FilterLinks(lines, 2);

    if (!header().MemoPlainText && database.HtmlHelper()) {
        TExplorerHistoryEntry* entry = History.CurrentEntry();
        const QString text = PageText(lines);
        const QString expanded =
            database.HtmlHelper()->ExpandRichTextPlaceholders(text, false, entry ? &entry->Files : nullptr);
        // Lines are rebuilt only when the text changed, so an unchanged page keeps its original
        // line breaks.
        if (expanded != text)
            SetPageText(lines, expanded);
    }
    // The steps run in a fixed order: link validation sees the expanded rich text, and the count,
    // sum and chart commands run last.
    if (header().ValidateLinks)
        database.ValidatePageLinks(lines);
    database.ExpandCountCommands(lines);
    database.ExpandSumCommands(lines);
    database.ExpandChartCommands(lines);
}

void TLumExplorer::FilterLinks(QStringList& lines, int code)
{
    TTomeDatabase& database = TomeDatabase();
    const QString text = PageText(lines);
    TPageLinkScan scan(text);
    const QString& low = scan.Lower();
    const qsizetype linkEndSize = TPageLinkScan::LinkEnd.size();
    while (scan.NextLink()) {
        const qsizetype start = scan.Position();
        const qsizetype end = scan.FindTagEnd();
        const qsizetype close = scan.FindLinkEnd(start);
        // The opening text runs to the tag end. A tag that does not end
        // before the link's "</a>" is judged by the text up to that "</a>",
        // so that no text is judged for more than one link.
        qsizetype openingEnd = end >= 0 ? end : low.size();
        if (close >= 0 && close < openingEnd)
            openingEnd = close;
        const bool restricted = database.IsLinkRestricted(low.mid(start, openingEnd - start), code);
        // A link with no "</a>" keeps the rest of the text whether restricted or not, and the scan
        // goes on past it.
        if (close < 0) {
            scan.Keep(text.size());
            continue;
        }
        // An unrestricted link is kept through its "</a>".
        if (!restricted) {
            scan.Keep(close + linkEndSize);
            continue;
        }
        if (QStringView(low).mid(start, close - start).contains(QLatin1String("<img src")) || end < 0 || end > close) {
            // A picture link goes with its picture; a link whose opening tag
            // does not end before its "</a>" cannot be unwrapped and goes too.
            scan.Drop(close + linkEndSize);
            continue;
        }
        // A text link is unwrapped: its text stays.
        scan.Drop(end + TPageLinkScan::TagEnd.size());
        scan.Keep(close);
        scan.Drop(close + linkEndSize);
    }
    // As in ProcessPage, lines are rebuilt only when something changed.
    if (scan.Result() != text)
        SetPageText(lines, scan.Result());
}

QString TLumExplorer::PageTitle(const QStringList& lines)
{
    // The parser member is reused for every title lookup; only the first TITLE element counts.
    titleParser_.Parse(PageText(lines));
    TTagNodeList titles;
    titleParser_.Root()->FindTags(QStringLiteral("TITLE"), &titles);
    if (titles.Count() == 0)
        return QString();
    return HtmlReferencesToText(titles.Items(0)->GetText());
}

void TLumExplorer::FocusEditField()
{
    try {
        // Focus goes only to a QLineEdit that is visible and enabled. Selecting its whole text
        // lets typing replace it.
        auto* edit = qobject_cast<QLineEdit*>(View->FindFormControl(QStringLiteral("FOCUS")));
        if (edit && edit->isVisible() && edit->isEnabled()) {
            edit->setFocus();
            edit->setSelection(0, int(edit->text().size()));
        }
    } catch (...) {
        // The page opens without a focused field.
    }
}

// --- Page text -------------------------------------------------------------------

QString PageText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        // Every line ends with CR LF, the last one included: ["a","b"] becomes "a\r\nb\r\n".
        text += QLatin1String("\r\n");
    }
    return text;
}

void SetPageText(QStringList& lines, const QString& text)
{
    lines.clear();
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start < size) {
        qsizetype end = start;
        // The reverse turns "a\r\nb\r\n" into ["a","b"] because a final break adds no empty line,
        // while "a\n\nb" becomes ["a","","b"].
        while (end < size && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        lines.append(text.mid(start, end - start));
        // CR followed by LF is consumed as one break, but "\n\r" counts as two breaks.
        if (end < size && text[end] == u'\r')
            ++end;
        if (end < size && text[end] == u'\n')
            ++end;
        start = end;
    }
}

// --- The unit's globals -----------------------------------------------------------

void InitLumExplorerUnit()
{
    // The globals are created here, after which header() and ContinueRecordset can find them.
    ExplorerHomePage = new TExplorerHomePage;
    UnitPointerList = new QList<void*>;
    RecordsetList = new TRecordsetList;
    TemplateHeader = new TLumXSLParser;
}

void FinalizeLumExplorerUnit()
{
    // Each pointer is set to null after deletion, so header() raises and recordset lookups find
    // nothing after shutdown.
    delete ExplorerHomePage;
    ExplorerHomePage = nullptr;
    delete UnitPointerList;
    UnitPointerList = nullptr;
    delete RecordsetList;
    RecordsetList = nullptr;
    delete TemplateHeader;
    TemplateHeader = nullptr;
}
