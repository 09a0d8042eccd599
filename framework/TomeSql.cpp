#include "framework/TomeSql.h"

#include "foundation/LumCommonBase.h"
#include "framework/RuntimeClasses.h"
#include "framework/TomeDB.h"
#include "platform/rtl/FormatSettings.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>

namespace {

bool isTextLike(std::int32_t fieldType) { return fieldType == dbDate || fieldType == dbText || fieldType == dbMemo; }

bool isLookupSourceKind(std::uint8_t kind) { return kind == 3 || kind == 8 || kind == 9; }

void addOnce(QString& list, const QString& text)
{
    if (!list.contains(text))
        list += text;
}

QString withoutSuffix(const QString& text, const QString& suffix)
{
    return text.endsWith(suffix) ? text.left(text.size() - suffix.size()) : text;
}

// A text literal. The engine reads a statement up to its first NUL, so a
// value holding one would end the statement inside the literal: refused.
QString quoted(const QString& text)
{
    if (text.contains(QChar(0)))
        throw Exception(QStringLiteral("A search value cannot hold a NUL character."));
    return '"' + DoubleQuotes(text) + '"';
}

// The text by which the join list shows that a table is joined.
QString joinedStep(const QString& table) { return " JOIN " + table + " ON "; }

// The alias under which a lookup field joins its lookup table when another
// column of the statement has joined that table under its own name.
QString lookupAlias(const TDBField& field) { return field.FieldTable()->TableName + "_" + field.Name(); }

// The join expressions of a join list, each without its ", ". A ", " inside
// parentheses (the select list of a joined statement) separates none.
QStringList joinExpressions(const QString& list)
{
    QStringList expressions;
    const QString text = withoutSuffix(list, ", ");
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'(')
            ++depth;
        else if (text[i] == u')')
            --depth;
        else if (depth == 0 && text[i] == u',' && i + 1 < text.size() && text[i + 1] == u' ') {
            if (i > start)
                expressions << text.mid(start, i - start);
            start = i + 2;
        }
    }
    if (start < text.size())
        expressions << text.mid(start);
    return expressions;
}

// A column of a table by its exact name (as the engine compares names,
// without case), or nullptr.
const TDBField* columnOf(const TDBTable& table, const QString& name)
{
    for (int i = 0; i < table.Fields().Count(); ++i)
        if (table.Fields().Items(i).Name().compare(name, Qt::CaseInsensitive) == 0)
            return &table.Fields().Items(i);
    return nullptr;
}

// Whether a join expression holds a table: as its first table or as one it joins.
bool holdsTable(const QString& expression, const QString& table)
{
    qsizetype first = 0;
    while (first < expression.size() && expression[first] == u'(')
        ++first;
    return QStringView(expression).mid(first).startsWith(table + " ") || expression.contains(joinedStep(table));
}

// The Boolean a search value stands for: a Boolean, a number other than 0,
// or one of the texts True, Yes, 1 and -1 (without case).
bool searchBoolean(const Variant& value)
{
    if (value.type() == varBoolean)
        return value.toBool();
    if (value.isNumeric())
        return value.toDouble() != 0.0;
    const QString text = VariantToText(value).trimmed().toLower();
    return text == "true" || text == "yes" || text == "1" || text == "-1";
}

EConvertError notAFloat(const QString& text)
{
    return EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

// A value compared with a numeric field as SQL: a number with "." as its
// decimal separator. NaN and the infinities have no SQL literal:
// EConvertError, as for any float that is not a valid number. Text that is no
// number is refused the same way against a number column (quoted, it would
// sort after every number, so "<" would match every row); against another
// column, a lookup's value column, it is compared as a text literal. The empty
// text, the value of a condition that has none, stays a text literal.
QString numericLiteral(const Variant& value, bool numberColumn)
{
    switch (value.type()) {
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger:
    case varLongWord:
    case varInt64:
        return QString::number(value.toInt64());
    case varSingle:
    case varDouble:
    case varCurrency:
        if (!std::isfinite(value.toDouble()))
            throw notAFloat(VariantToText(value));
        return QString::number(value.toDouble(), 'g', 15);
    case varBoolean:
        return value.toBool() ? "True" : "False";
    default:
        break;
    }
    QString text = VariantToText(value).trimmed();
    const QChar separator = formatSettings().decimalSeparator;
    if (separator != '.')
        text.replace(separator, '.');
    static const QRegularExpression number(R"(^[+-]?\d+(\.\d+)?$)");
    // Other forms a float conversion reads ("1e3", ".5", "5.") are written
    // out as the number they stand for.
    static const QRegularExpression otherNumber(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)");
    // \d accepts every Unicode digit; the engine reads ASCII ones.
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() > 127)
            ascii = false;
    if (ascii && number.match(text).hasMatch())
        return text;
    if (ascii && otherNumber.match(text).hasMatch()) {
        const double parsed = text.toDouble();
        if (!std::isfinite(parsed))
            throw notAFloat(VariantToText(value));
        return QString::number(parsed, 'g', 15);
    }
    if (numberColumn && !text.isEmpty())
        throw notAFloat(VariantToText(value));
    return quoted(VariantToText(value));
}

}  // namespace

TSqlBuilder::TSqlBuilder(TTomeDatabase& database) : database_(database) {}

TSqlBuilder::~TSqlBuilder() = default;

std::unique_ptr<TSqlBuilder> TSqlBuilder::NewBuilder() const { return std::make_unique<TSqlBuilder>(database_); }

void TSqlBuilder::Reset(const QString& mainTable)
{
    MainTable = mainTable;
    SelectList.clear();
    TableList.clear();
    JoinList.clear();
    WhereText.clear();
    OrderList.clear();
    // Without it a statement whose fields need no join would have no FROM.
    TableList = database_.TableByKey(Variant(mainTable)).TableName + ", ";
}

void TSqlBuilder::SetSelectFlag(bool value)
{
    if (value != SelectFlag)
        SelectFlag = value;
}

TDBField& TSqlBuilder::FindField(const QString& tableName, const QString& fieldName) const
{
    return database_.TableByKey(Variant(tableName)).FieldByKey(Variant(fieldName));
}

QString TSqlBuilder::JoinWord() const
{
    switch (JoinType) {
    case 0:
        return " LEFT JOIN ";
    case 1:
        return " INNER JOIN ";
    default:
        return " RIGHT JOIN ";
    }
}

void TSqlBuilder::AddCompanionJoin()
{
    AddTwinJoin(database_.RecordTableName, database_.CompanionTableName);
}

void TSqlBuilder::AddRecordJoin()
{
    AddTwinJoin(database_.CompanionTableName, database_.RecordTableName);
}

// The record table and its companion share the record table's ID column: when
// the statement is over one of them (from), the other (to) is joined on it,
// once, whatever join word an earlier call used.
void TSqlBuilder::AddTwinJoin(const QString& from, const QString& to)
{
    const QString& r = database_.RecordTableName;
    if (MainTable != from)
        return;
    addOnce(TableList, to + ", ");
    AddJoin(from, JoinWord(), to, from + "." + r + "ID = " + to + "." + r + "ID");
}

// One join step, once: a table joined already is not joined again. A step from
// a table that a join expression of the list already holds extends that
// expression in the nested form Jet requires, "(expression)" + word + right +
// " ON " + condition, since Jet refuses a FROM that names a table in two join
// expressions. Any other step starts an expression of its own, left + word +
// right + " ON " + condition.
void TSqlBuilder::AddJoin(const QString& left, const QString& word, const QString& right, const QString& condition)
{
    if (JoinList.contains(joinedStep(right)))
        return;
    const QString step = word + right + " ON " + condition;
    QStringList expressions = joinExpressions(JoinList);
    for (QString& expression : expressions)
        if (holdsTable(expression, left)) {
            expression = "(" + expression + ")" + step;
            JoinList = expressions.join(", ") + ", ";
            return;
        }
    JoinList += left + step + ", ";
}

void TSqlBuilder::AddLoanJoins()
{
    const QString& r = database_.RecordTableName;
    addOnce(TableList, r + ", ");
    if (!JoinList.contains("Loan LEFT JOIN " + r + " ON "))
        JoinList += "Loan LEFT JOIN " + r + " ON Loan." + r + "ID = " + r + "." + r + "ID, ";
    const QString borrowerJoin = JoinType == 0 ? "LEFT JOIN " : JoinType == 1 ? "INNER JOIN " : "RIGHT JOIN ";
    addOnce(TableList, "Borrower, ");
    if (!JoinList.contains("Loan " + borrowerJoin + " Borrower ON "))
        JoinList += "Loan " + borrowerJoin + " Borrower ON Loan.BorrowerID = Borrower.BorrowerID, ";
}

// A lookup field's column holds the ID of its row in the lookup table, so the
// join is on that column, whatever its name. The first column that reaches a
// lookup table joins it under the table's own name; another column into the
// same table joins it again under an alias of its own.
void TSqlBuilder::AddLookupJoin(const TDBField& field)
{
    const TDBTable& lookup = database_.TableByKey(Variant(field.LookupTable));
    const QString l = lookup.TableName;
    const QString o = field.FieldTable()->TableName;
    const QString k = lookup.IdFieldName();
    const QString column = o + "." + field.Name();
    addOnce(TableList, l + ", ");
    if (!JoinList.contains(joinedStep(l)) || JoinList.contains(joinedStep(l) + column + " = ")) {
        AddJoin(o, " LEFT JOIN ", l, column + " = " + l + "." + k);
    } else {
        const QString alias = lookupAlias(field);
        AddJoin(o, " LEFT JOIN ", l + " AS " + alias, column + " = " + alias + "." + k);
    }
    addOnce(TableList, o + ", ");
}

QString TSqlBuilder::LookupValueColumn(const TDBField& field) const
{
    const TDBTable& lookup = database_.TableByKey(Variant(field.LookupTable));
    const QString alias = lookupAlias(field);
    const bool aliased = JoinList.contains(joinedStep(lookup.TableName + " AS " + alias));
    return (aliased ? alias : lookup.TableName) + "." + lookup.ValueFieldName();
}

void TSqlBuilder::AddField(const QString& tableName, const QString& fieldName, bool flag)
{
    const TDBField& field = FindField(tableName, fieldName);
    if (tableName == database_.RecordTableName)
        AddRecordJoin();
    else if (tableName == database_.CompanionTableName)
        AddCompanionJoin();
    if (MainTable == "Loan")
        AddLoanJoins();
    if (!field.LookupTable.isEmpty())
        AddLookupJoin(field);
    SelectList += FieldExpression(tableName, fieldName, flag) + ", ";
}

QString TSqlBuilder::AddSummedField(const QString& tableName, const QString& fieldName)
{
    const TDBField& field = FindField(tableName, fieldName);
    const TDBTable& own = *field.FieldTable();
    const TDBTable& main = database_.TableByKey(Variant(MainTable));
    const QString& r = database_.RecordTableName;
    const QString& c = database_.CompanionTableName;
    const bool rowForRow = own.Name() == MainTable || (MainTable == r && own.Name() == c)
                           || (MainTable == c && own.Name() == r)
                           || (MainTable == "Loan" && (own.Name() == r || own.Name() == "Borrower"));
    const QString bookKey = r + "ID";
    const TDBField* ownKey = columnOf(own, bookKey);
    const TDBField* mainKey = MainTable == r ? nullptr : columnOf(main, bookKey);
    if (rowForRow || (own.Name() != r && !ownKey) || (MainTable != r && !mainKey)) {
        const qsizetype added = SelectList.size();
        AddField(tableName, fieldName, false);
        return withoutSuffix(SelectList.mid(added), ", ");
    }

    // The rows of the field's table summed per book, joined to the main
    // table's rows on their book: one row for each book, whatever else the
    // statement joins. The names are the catalogue's own.
    const QString s = own.TableName;
    const QString ownBook = s + "." + (ownKey ? ownKey->Name() : bookKey);
    const QString mainBook = main.TableName + "." + (mainKey ? mainKey->Name() : bookKey);
    const QString perBook = s + "PerBook";
    const QString sums = "(SELECT " + ownBook + " AS BookKey, SUM(" + s + "." + field.Name() + ") AS " + field.Name()
                         + " FROM " + s + " GROUP BY " + ownBook + ") AS " + perBook;
    AddJoin(main.TableName, " LEFT JOIN ", sums, mainBook + " = " + perBook + ".BookKey");
    const QString expression = perBook + "." + field.Name();
    SelectList += expression + ", ";
    return expression;
}

void TSqlBuilder::AddSortOrder(const TSortOrder& order)
{
    for (int i = 0; i < order.Fields().Count(); ++i) {
        const TSortField& sortField = order.Fields().Items(i);
        const QString tableName = sortField.TableName.isEmpty() ? MainTable : sortField.TableName;
        const TDBField& field = FindField(tableName, sortField.FieldName);
        const QString ownTable = field.FieldTable()->TableName;
        if (ownTable == database_.RecordTableName)
            AddRecordJoin();
        else if (ownTable == database_.CompanionTableName)
            AddCompanionJoin();
        if (!field.LookupTable.isEmpty())
            AddLookupJoin(field);
        addOnce(OrderList,
                FieldExpression(tableName, sortField.FieldName, true) + (sortField.Descending ? " DESC" : "") + ", ");
    }
}

QString TSqlBuilder::FieldExpression(const QString& tableName, const QString& fieldName, bool flag)
{
    const TDBField& field = FindField(tableName, fieldName);
    if (flag && !field.LookupTable.isEmpty())
        return LookupValueColumn(field);
    const QString own = field.FieldTable()->TableName;
    addOnce(TableList, own + ", ");
    return own + "." + field.Name();
}

TSqlCondition TSqlBuilder::FormatCondition(const TSearchItem& item)
{
    const TDBField& field = FindField(item.TableName(), item.FieldName());
    const std::int32_t type = field.FieldType();

    // The column the condition tests: the value column of the table that
    // holds the values (so that a lookup field without a row reads Null),
    // else the field's own column.
    QString column;
    bool numberColumn = false;
    if (isLookupSourceKind(field.LookupKind())) {
        const TDBTable& values = database_.TableByKey(Variant(field.Links().Items(0).LinkTable));
        column = values.TableName + "." + values.ValueFieldName();
    } else if (!field.LookupTable.isEmpty()) {
        column = LookupValueColumn(field);
    } else {
        column = field.FieldTable()->TableName + "." + field.Name();
        numberColumn = field.IsNumeric();
    }

    TSqlCondition condition;
    if (type == dbBoolean || type == dbLongBinary) {
        switch (item.Operator()) {
        case soEmpty:
            condition.Field = column + " IS NULL";
            break;
        case soNotEmpty:
            condition.Field = column + " IS NOT NULL";
            break;
        default: {
            bool wanted = searchBoolean(item.Value1());
            if (item.Operator() == soNotEqual)
                wanted = !wanted;
            if (type == dbBoolean)
                condition.Field = column + "=" + (wanted ? "True" : "False");
            else
                condition.Field = column + (wanted ? " IS NOT NULL" : " IS NULL");
        }
        }
        return condition;
    }

    condition.Field = column;
    if (item.Operator() == soEmpty || item.Operator() == soNotEmpty) {
        const bool empty = item.Operator() == soEmpty;
        if (isTextLike(type))
            WhereText += empty ? "(" + column + " IS NULL OR " + column + "=\"\")"
                               : "(" + column + " IS NOT NULL AND NOT " + column + "=\"\")";
        else
            WhereText += column + (empty ? " IS NULL" : " IS NOT NULL");
        return condition;
    }
    if (isTextLike(type)) {
        condition.Value = VariantToText(item.Value1());
        condition.Value2 = VariantToText(item.Value2());
    } else {
        const bool between = item.Operator() == soBetween || item.Operator() == soNotBetween;
        condition.Value = numericLiteral(item.Value1(), numberColumn);
        condition.Value2 = numericLiteral(item.Value2(), numberColumn && between);
    }
    return condition;
}

void TSqlBuilder::AddLookupSource(const QString& tableName, const QString& fieldName, bool)
{
    const TDBField& field = FindField(tableName, fieldName);
    const TDBTable& own = *field.FieldTable();
    const TDBFieldLinks& links = field.Links();
    if (links.Count() == 0)
        return;
    QString previous = own.TableName;
    for (int i = links.Count() - 1; i >= 0; --i) {
        const TDBTable& next = database_.TableByKey(Variant(links.Items(i).LinkTable));
        // The first step joins on the own table's ID, each later one on the ID of the table it reaches.
        const QString key = i == links.Count() - 1 ? own.IdFieldName() : next.IdFieldName();
        addOnce(TableList, next.TableName + ", ");
        AddJoin(previous, " LEFT JOIN ", next.TableName,
                previous + "." + key + " = " + next.TableName + "." + key);
        previous = next.TableName;
    }
}

QString TSqlBuilder::FinishWhere(const QString& where) const { return where; }

int TSqlBuilder::RandomPosition(int count) { return static_cast<int>(QRandomGenerator::global()->bounded(count)); }

void TSqlBuilder::BuildSqlWhere(TSearchCriteria* criteria, bool resolveRandom)
{
    if (!criteria || criteria->Count() == 0)
        return;
    if (resolveRandom)
        ResolveRandomCondition(*criteria);

    bool needAnd = !WhereText.isEmpty() && !WhereText.endsWith(" AND ");
    bool canOr = false;
    int openGroups = 0;
    bool outerOpen = false;
    // An OR is written when something follows it to join: a condition or a
    // group. One that the criteria end on joins nothing and is dropped; one
    // that a group's end follows joins what comes after the group.
    bool pendingOr = false;
    // A group is written with its first condition: one that closes empty
    // writes nothing, and what follows it joins what came before it.
    int pendingGroups = 0;
    bool needAndBefore = false;
    bool canOrBefore = false;
    bool pendingOrBefore = false;
    auto writeBefore = [&](bool writeAnd) {
        if (pendingOr)
            WhereText += " OR ";
        else if (writeAnd && !WhereText.isEmpty())
            WhereText += " AND ";
        pendingOr = false;
    };

    for (int i = 0; i < criteria->Count(); ++i) {
        TSearchItem& item = criteria->Items(i);
        switch (item.Kind()) {
        case skOpenGroup:
            if (pendingGroups == 0) {
                needAndBefore = needAnd;
                canOrBefore = canOr;
                pendingOrBefore = pendingOr;
            }
            ++pendingGroups;
            needAnd = false;
            canOr = false;
            break;
        case skCloseGroup:
            if (pendingGroups > 0) {
                if (--pendingGroups == 0) {
                    needAnd = needAndBefore;
                    canOr = canOrBefore;
                    pendingOr = pendingOrBefore;
                }
            } else if (openGroups > 0) {
                WhereText += ")";
                --openGroups;
            }
            break;
        case skOr:
            if (canOr) {
                pendingOr = !WhereText.isEmpty();
                canOr = false;
                needAnd = false;
            }
            break;
        default:
            if (item.Operator() == soRandom)
                break;
            if (pendingGroups > 0) {
                writeBefore(needAndBefore);
                WhereText += QString(pendingGroups, u'(');
                openGroups += pendingGroups;
                pendingGroups = 0;
                needAnd = false;
            } else {
                writeBefore(false);
            }
            AppendCondition(item, outerOpen, needAnd);
            needAnd = true;
            canOr = true;
            break;
        }
    }
    for (; openGroups > 0; --openGroups)
        WhereText += ")";
    if (outerOpen)
        WhereText += ")";
}

void TSqlBuilder::AppendCondition(TSearchItem& item, bool& outerOpen, bool needAnd)
{
    const TDBField& field = FindField(item.TableName(), item.FieldName());
    const QString& ownTable = field.FieldTable()->TableName;
    if (ownTable == database_.RecordTableName)
        AddRecordJoin();
    else if (ownTable == database_.CompanionTableName)
        AddCompanionJoin();
    if (!field.LookupTable.isEmpty())
        AddLookupJoin(field);

    if (!WhereText.isEmpty() && needAnd)
        WhereText += " AND ";
    if (!outerOpen) {
        WhereText += "(";
        outerOpen = true;
    }

    const std::int32_t type = field.FieldType();
    const std::uint8_t op = item.Operator();
    if (isLookupSourceKind(field.LookupKind()))
        AddLookupSource(field.FieldTable()->Name(), field.Name(), true);

    TSqlCondition condition = FormatCondition(item);
    QString& v = condition.Value;
    const QString& f = condition.Field;
    const bool textLike = isTextLike(type);
    const bool likeOperator = op == soContains || op == soBeginsWith || op == soEndsWith || op == soNotContains
                              || op == soNotBeginsWith || op == soNotEndsWith;

    // Wildcards of the typed value match themselves; "[" is escaped first so
    // that the brackets of those escapes stay the only ones.
    bool escaped = false;
    if (textLike && likeOperator) {
        v.replace("[", "[[]");
        v.replace("*", "[*]");
        v.replace("?", "[?]");
        v.replace("#", "[#]");
        escaped = true;
        if (op == soContains || op == soNotContains)
            v = "*" + v + "*";
        else if (op == soBeginsWith || op == soNotBeginsWith)
            v = v + "*";
        else
            v = "*" + v;
    }
    if (!condition.Quoted && textLike) {
        v = quoted(v);
        if (op == soBetween || op == soNotBetween)
            condition.Value2 = quoted(condition.Value2);
    }
    const QString& v2 = condition.Value2;
    const QString quotedEmpty = "\"\"";
    const bool linksField = field.Name().toLower() == "weblinks" || field.Name().toLower() == "filelinks";
    auto bracketRule = [&] {
        if (!escaped && v.contains('[') && !v.contains("[*]") && !v.contains("[?]") && !v.contains("[#]"))
            v.replace("[", "[[]");
    };

    if (type == dbBoolean || type == dbLongBinary) {
        WhereText += f;
    } else {
        switch (op) {
        case soEqual:
            if (field.NativeValue)
                WhereText += f + "=" + v;
            else if ((textLike && v == quotedEmpty) || (type == dbInteger && v == "0"))
                WhereText += "(" + f + " IS NULL OR " + f + "=" + v + ")";
            else if (field.LookupKind() == 2 && v == "-1" && !field.MinusOneIsValue)
                WhereText += f + " IS NULL";
            else
                WhereText += f + "=" + v;
            break;
        case soContains:
        case soBeginsWith:
        case soEndsWith:
            bracketRule();
            WhereText += f + " LIKE " + v;
            break;
        case soNotEqual:
            if (field.NativeValue)
                WhereText += " NOT " + f + "=" + v;
            else if (textLike && v == quotedEmpty)
                WhereText += "(" + f + " IS NOT NULL AND NOT " + f + "=" + v + ")";
            else if (field.LookupKind() == 2 && v == "-1" && !field.MinusOneIsValue)
                WhereText += " NOT " + f + " IS NULL";
            else if (!v.isEmpty() && linksField)
                // Kept in one pair of parentheses so that the OR binds only here.
                WhereText += "( NOT " + f + "=" + v + " OR " + f + " IS NULL)";
            else
                WhereText += " NOT " + f + "=" + v;
            break;
        case soNotContains:
        case soNotBeginsWith:
        case soNotEndsWith:
            bracketRule();
            if (!v.isEmpty() && linksField)
                WhereText += "(" + f + " NOT LIKE " + v + " OR " + f + " IS NULL)";
            else
                WhereText += f + " NOT LIKE " + v;
            break;
        case soGreater:
            WhereText += f + " > " + v;
            break;
        case soGreaterOrEqual:
            WhereText += f + " >= " + v;
            break;
        case soLess:
            WhereText += f + " < " + v;
            break;
        case soLessOrEqual:
            WhereText += f + " <= " + v;
            break;
        case soBetween:
            WhereText += f + " BETWEEN " + v + " AND " + v2;
            break;
        case soNotBetween:
            WhereText += f + " NOT BETWEEN " + v + " AND " + v2;
            break;
        default:
            break;  // Is empty / Is not empty: FormatCondition wrote them
        }
    }

    if (field.Links().Count() == 0)
        return;
    const TDBFieldLink& link = field.Links().Items(0);
    if (link.LinkCondition.isEmpty())
        return;
    QString linkCondition;
    if (field.LookupKind() == 2) {
        linkCondition = link.LinkTable + "." + link.LinkCondition;
    } else if (isLookupSourceKind(field.LookupKind())) {
        bool blankEquality = false;
        if (op == soEqual) {
            if (type == dbLongBinary)
                blankEquality = !searchBoolean(item.Value1());
            else if (type == dbInteger)
                blankEquality = VariantToText(item.Value1()) == "0";
            else
                blankEquality = VariantToText(item.Value1()).isEmpty();
        }
        if (blankEquality)
            return;
        linkCondition = link.LinkCondition;
    } else {
        return;
    }
    if (WhereText.contains(linkCondition))
        return;
    if (!WhereText.isEmpty())
        WhereText += " AND ";
    WhereText += linkCondition;
}

void TSqlBuilder::ResolveRandomCondition(TSearchCriteria& criteria)
{
    TSearchItem* item = nullptr;
    for (int i = 0; i < criteria.Count() && !item; ++i)
        if (criteria.Items(i).Kind() == skCondition && criteria.Items(i).Operator() == soRandom)
            item = &criteria.Items(i);
    if (!item)
        return;

    const TDBField& field = FindField(item->TableName(), item->FieldName());
    if (field.FieldType() == dbText || field.FieldType() == dbDate) {
        item->SetValue1(Variant(QString()));
        item->SetOperator(soNotEqual);
    }

    const std::unique_ptr<TSqlBuilder> values = NewBuilder();
    values->Reset(MainTable);
    values->SetSelectFlag(false);
    values->AddField(field.FieldTable()->Name(), field.Name(), false);
    values->BuildSqlWhere(&criteria, false);
    QString sql = "SELECT DISTINCT " + values->GetSelect() + " AS FieldValue " + " FROM " + values->GetFrom()
                  + values->GetJoins();
    const QString where = values->GetWhere();
    if (!where.isEmpty())
        sql += " WHERE " + where;

    const std::unique_ptr<DAORecordset> recordset = database_.Database->OpenRecordset(sql, Variant(4), MissingParam);
    const std::int32_t count = database_.GetRecordCount(*recordset);
    if (count < 1)
        return;
    recordset->SetAbsolutePosition(RandomPosition(count));
    Variant value = recordset->GetCollect(Variant(QStringLiteral("FieldValue")));
    if (field.FieldType() == dbDate)
        value = Variant(LeftText(VariantToText(value), 4));
    item->SetValue1(value);
    item->SetOperator(soEqual);
    RandomValue = VariantToText(value);
}

QString TSqlBuilder::GetSelect() const { return withoutSuffix(SelectList, ", "); }

QString TSqlBuilder::GetFrom() const
{
    if (TableList.endsWith(", ") && JoinList.isEmpty())
        return withoutSuffix(TableList, ", ");
    return TableList;
}

QString TSqlBuilder::GetJoins() const { return withoutSuffix(JoinList, ", "); }

QString TSqlBuilder::GetWhere() const { return FinishWhere(withoutSuffix(withoutSuffix(WhereText, ", "), " AND ")); }

QString TSqlBuilder::GetOrderBy() const { return withoutSuffix(OrderList, ", "); }

QString TSqlBuilder::GetRowKey() const
{
    const QString& t = database_.TableByKey(Variant(MainTable)).TableName;
    return t + "." + t + "ID";
}
