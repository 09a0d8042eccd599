// The text of Jet SQL statements over the catalogue, collected piecewise: a
// select list, a table list, a join list, a where text and an order list.
// Callers Reset the builder for a main table, add fields, sort orders and
// search criteria, read the pieces back and join them themselves:
//
//   "SELECT " + GetSelect() + " FROM " + GetFrom() + GetJoins()
//   + (" WHERE " + GetWhere() when not empty)
//   + (" ORDER BY " + GetOrderBy() when not empty)
//
// Each piece of the lists is followed by ", "; a piece is added only when the
// list does not already contain its text, so a join or a table stands once.
// A table named both in the table list and in a join is one table to the
// engine (Jet's reading of such a FROM). Joins that start from a table an
// earlier join holds nest into that join's expression ("(A LEFT JOIN B ON
// ...) LEFT JOIN C ON ..."), so that no table stands in two join expressions.
//
// Texts typed by a user reach the SQL only as quoted literals (text-like
// fields and the looked-up values of lookup fields) or as numbers (numeric
// fields). A numeric field's value that is no number raises EConvertError, as
// the runtime's conversion does: a float of NaN or an infinity ("'NAN' is not
// a valid floating point value") and, for a number column, text ("'abc' is not
// a valid floating point value"); the empty text stays a quoted literal.
#pragma once

#include "framework/TomeSearch.h"
#include "framework/TomeSort.h"

#include <QString>

#include <cstdint>
#include <memory>

class TTomeDatabase;
class TDBField;
class TDBTable;

// What FormatCondition gives a condition: the value text V, the field
// expression F, the upper bound V2 of the between operators, and whether V
// and V2 are already literals (text-like fields are quoted otherwise).
struct TSqlCondition {
    QString Value;
    QString Field;
    QString Value2;
    bool Quoted = false;
};

class TSqlBuilder {
public:
    explicit TSqlBuilder(TTomeDatabase& database);
    virtual ~TSqlBuilder();
    TSqlBuilder(const TSqlBuilder&) = delete;
    TSqlBuilder& operator=(const TSqlBuilder&) = delete;

    // A new builder of this class on the same database.
    virtual std::unique_ptr<TSqlBuilder> NewBuilder() const;

    QString MainTable;
    std::uint8_t JoinType = 0;  // 0 LEFT, 1 INNER, 2 RIGHT: record/companion and borrower joins
    QString RandomValue;        // the value ResolveRandomCondition chose last
    bool SelectFlag = false;
    QString SelectList;
    QString TableList;
    QString JoinList;
    QString OrderList;
    QString WhereText;  // without the word WHERE

    // Starts a statement about mainTable (a key of the catalogue's Tables):
    // clears every list and puts the main table into the table list.
    virtual void Reset(const QString& mainTable);
    void SetSelectFlag(bool value);
    // Adds a field's select expression and the joins it needs. With flag, a
    // lookup field selects its looked-up value. ELumListError for a table or
    // field the catalogue does not hold.
    void AddField(const QString& tableName, const QString& fieldName, bool flag);
    // Adds a field to be summed once for each row of the main table and
    // returns its expression. A field of the main table, or of a table joined
    // to it row for row (the record table and its companion, a loan's book
    // and borrower), or of a table whose rows belong to no book, is added as
    // AddField adds it. A field of another table whose rows belong to books
    // (it has the record table's key column, and the main table is the
    // record table or has that column too) is the sum of that table's rows
    // of the main row's book, joined on the book. ELumListError for a table
    // or field the catalogue does not hold.
    QString AddSummedField(const QString& tableName, const QString& fieldName);
    // Adds the order expressions of a sort order (and the joins they need); a
    // lookup field sorts by its looked-up value. A sort field without a table
    // name belongs to the main table.
    void AddSortOrder(const TSortOrder& order);
    // Appends the criteria's condition to WhereText, all of it inside one pair
    // of parentheses; nothing for nullptr or an empty list. With resolveRandom
    // the first Random condition is resolved first (the criteria change).
    // EConvertError for a numeric field's float value of NaN or an infinity,
    // and for a number column's value that is text but no number.
    void BuildSqlWhere(TSearchCriteria* criteria, bool resolveRandom);
    // Turns the first Random condition into "Is equal to" a value drawn from
    // the catalogue; without a value a text or date field's condition becomes
    // "Is not equal to" the empty text. Engine errors pass through.
    void ResolveRandomCondition(TSearchCriteria& criteria);

    QString GetSelect() const;
    // The table list without its final ", " when there are no joins; with
    // joins, unchanged, so that the join list can follow it.
    QString GetFrom() const;
    QString GetJoins() const;
    QString GetWhere() const;
    QString GetOrderBy() const;
    // The key column of the main table's rows, T.TID with T its TableName:
    // grouped by it, a statement whose joins repeat a row (one per linked
    // value that matches) holds each row once.
    QString GetRowKey() const;

protected:
    // The select expression of a field; with flag a lookup field's value
    // column in its lookup table, else the column in its own table (which
    // then joins the table list).
    virtual QString FieldExpression(const QString& tableName, const QString& fieldName, bool flag);
    // V, F, V2 and Quoted of a condition. F is the value column of the
    // table holding a lookup field's values, else the field's own column.
    // For Boolean and long binary fields
    // F is the whole condition; for "Is empty" and "Is not empty" on other
    // fields the condition is written into WhereText here.
    virtual TSqlCondition FormatCondition(const TSearchItem& item);
    // The joins a field of lookup kind 3, 8 or 9 needs: from its own table
    // through its links, last to first, to the table of its first link.
    virtual void AddLookupSource(const QString& tableName, const QString& fieldName, bool flag);
    virtual QString FinishWhere(const QString& where) const;
    // A position drawn uniformly from 0..count-1.
    virtual int RandomPosition(int count);

    TTomeDatabase& Database() const { return database_; }

private:
    TDBField& FindField(const QString& tableName, const QString& fieldName) const;
    void AddRecordJoin();
    void AddCompanionJoin();
    void AddTwinJoin(const QString& from, const QString& to);
    void AddJoin(const QString& left, const QString& word, const QString& right, const QString& condition);
    void AddLoanJoins();
    void AddLookupJoin(const TDBField& field);
    // A lookup field's value column, under the name its lookup table stands in
    // the statement: the table's own, or the alias of a second lookup into it.
    QString LookupValueColumn(const TDBField& field) const;
    QString JoinWord() const;
    void AppendCondition(TSearchItem& item, bool& outerOpen, bool needAnd);

    TTomeDatabase& database_;
};
