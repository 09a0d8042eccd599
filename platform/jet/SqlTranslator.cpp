/*
 * Translates one Jet-dialect SQL statement into SQLite text and lists the names it mentions.
 * tokenize turns the text into tokens and always ends the list with an End token. Translator then
 * walks those tokens by index: run picks select, update, insert or del from the first word, and
 * each of these appends output through put into out_. markFromDuplicates flags tokens in skip_
 * that emitRange later leaves out. end_ is the exclusive bound that every token test respects, and
 * it is narrowed for the length of a subquery. A TOP n on the outer SELECT becomes a LIMIT
 * appended last, and every failure leaves through syntax or unsupported, which do not return.
 */
#include "platform/jet/SqlTranslator.h"

#include "platform/jet/JetInternal.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

namespace jet::detail {

namespace {

// One lexical token. pos is the 0-based character offset where the token starts, and the End token
// carries empty text with pos set to the statement length.
struct Tok {
    enum Kind { Ident, QIdent, Str, Num, Date, Op, End } kind = End;
    QString text;
    int pos = 0;
};

// Declared noreturn, so callers such as tokenize go on using an index as valid right after the
// check that calls this. number defaults to errSyntaxInQuery.
[[noreturn]] void syntax(const QString& what, const QString& sql, int number = errSyntaxInQuery)
{
    raise(number, QStringLiteral("Syntax error in query: %1. The statement was: %2").arg(what, sql));
}

// Raises with errSyntaxInQuery, but with a message that names a construct the translator
// recognises and refuses, rather than malformed text.
[[noreturn]] void unsupported(const QString& what, const QString& sql)
{
    raise(errSyntaxInQuery, QStringLiteral("The engine's SQL translator does not know %1. The statement was: %2")
                                .arg(what, sql));
}

// Scans left to right and picks the token kind from the first non-space character. An End token is
// always appended, so the token list is never empty and run can read front() even for an empty
// statement.
std::vector<Tok> tokenize(const QString& s)
{
    std::vector<Tok> out;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Tok t;
        t.pos = i;
        // A letter or '_' starts a word that runs over letters, digits and '_', so "Qty_2" is one
        // Ident.
        if (c.isLetter() || c == '_') {
            int j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == '_')) ++j;
            t.kind = Tok::Ident;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == '[' || c == '`') {
            const QChar close = c == '[' ? QChar(']') : QChar('`');
            const int j = int(s.indexOf(close, i + 1));
            if (j < 0) syntax(QStringLiteral("a name in brackets is not closed at position %1").arg(i + 1), s);
            t.kind = Tok::QIdent;
            t.text = s.mid(i + 1, j - i - 1);
            i = j + 1;
        } else if (c == '\'' || c == '"') {
            QString v;
            int j = i + 1;
            for (;;) {
                if (j >= n) syntax(QStringLiteral("a text literal is not closed at position %1").arg(i + 1), s);
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        v += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                v += s[j++];
            }
            t.kind = Tok::Str;
            t.text = v;
            i = j + 1;
        } else if (c.isDigit() || (c == '.' && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && (s[j].isDigit() || s[j] == '.')) ++j;
            if (j < n && (s[j] == 'e' || s[j] == 'E')) {
                int k = j + 1;
                if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
                if (k < n && s[k].isDigit()) {
                    j = k;
                    while (j < n && s[j].isDigit()) ++j;
                }
            }
            t.kind = Tok::Num;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == '#') {
            const int j = int(s.indexOf('#', i + 1));
            if (j < 0) syntax(QStringLiteral("a date literal is not closed at position %1").arg(i + 1), s);
            t.kind = Tok::Date;
            t.text = s.mid(i + 1, j - i - 1).trimmed();
            i = j + 1;
        } else {
            // Two-character operators are tried first so that "<=" is not split into "<" and "=".
            // "!=" is tokenized only so that emitRange can reject it with a pointed message.
            static const char* two[] = {"<=", ">=", "<>", "!="};
            t.kind = Tok::Op;
            bool found = false;
            for (const char* op : two)
                if (s.mid(i, 2) == QLatin1String(op)) {
                    t.text = QLatin1String(op);
                    i += 2;
                    found = true;
                    break;
                }
            if (!found) {
                // Any character outside this set raises an error that gives its 1-based position.
                if (!QStringLiteral("(),.*+-/=<>&;!\\^?").contains(c))
                    syntax(QStringLiteral("the character '%1' at position %2 is not understood").arg(c).arg(i + 1), s);
                t.text = c;
                ++i;
            }
        }
        out.push_back(t);
    }
    Tok end;
    end.pos = n;
    out.push_back(end);
    return out;
}

// Uppercase reserved words: emitRange passes them through, and isName never treats a bare one as a
// name. LEFT and RIGHT are in this set, so they act as functions only when a '(' follows.
const QSet<QString>& keywords()
{
    static const QSet<QString> k = {"SELECT", "DISTINCT", "ALL", "FROM", "WHERE", "AND", "OR", "NOT", "AS",
                                    "ON", "JOIN", "INNER", "LEFT", "RIGHT", "OUTER", "GROUP", "BY", "ORDER",
                                    "ASC", "DESC", "HAVING", "IS", "NULL", "LIKE", "IN", "BETWEEN", "UNION",
                                    "EXISTS", "UPDATE", "SET", "DELETE", "INSERT", "INTO", "VALUES", "TRUE",
                                    "FALSE", "MOD", "ANY", "SOME"};
    return k;
}

// Words that make emitRange raise unsupported when they appear where a keyword or name would be
// emitted. TOP and DISTINCTROW are handled earlier in the SELECT paths, so they land here only in
// any other position.
const QSet<QString>& refused()
{
    static const QSet<QString> k = {"TRANSFORM", "PIVOT", "PARAMETERS", "XOR", "EQV", "IMP", "OWNERACCESS",
                                    "WITH", "PERCENT", "CASE", "WHEN", "THEN", "ELSE", "END", "TOP",
                                    "DISTINCTROW", "FULL", "CROSS", "NATURAL", "USING", "LIMIT", "OFFSET",
                                    "ESCAPE", "GLOB", "REGEXP", "COLLATE"};
    return k;
}

// Maps uppercase Jet function names to the name written out, and it is used only when the word is
// followed by '('. CINT and CLNG share JET_CLNG, while LEFT and RIGHT are also reached through the
// special case in emitRange.
const QHash<QString, QString>& functions()
{
    static const QHash<QString, QString> f = {
        {"COUNT", "count"},     {"SUM", "sum"},           {"AVG", "avg"},          {"MIN", "min"},
        {"MAX", "max"},         {"ABS", "abs"},           {"IIF", "iif"},          {"LEN", "JET_LEN"},
        {"LEFT", "JET_LEFT"},   {"RIGHT", "JET_RIGHT"},   {"MID", "JET_MID"},      {"UCASE", "JET_UCASE"},
        {"LCASE", "JET_LCASE"}, {"TRIM", "trim"},         {"LTRIM", "ltrim"},      {"RTRIM", "rtrim"},
        {"NZ", "JET_NZ"},       {"INSTR", "JET_INSTR"},   {"VAL", "JET_VAL"},      {"CSTR", "JET_CSTR"},
        {"CLNG", "JET_CLNG"},   {"CINT", "JET_CLNG"},     {"CDBL", "JET_CDBL"},    {"YEAR", "JET_YEAR"},
        {"MONTH", "JET_MONTH"}, {"DAY", "JET_DAY"},       {"NOW", "JET_NOW"},      {"DATE", "JET_DATE"},
        {"ISNULL", "JET_ISNULL"}, {"FORMAT", "JET_FORMAT"},
    };
    return f;
}

// Tries the date-with-time formats first, then date-only formats at midnight, then a bare H:mm:ss
// time placed on the day 1899-12-30. The first format that parses wins, so "a/b/yyyy" reads a as
// the month before any day-first format is tried.
QString dateLiteral(const QString& text, const QString& sql)
{
    static const char* dateTimeFormats[] = {"M/d/yyyy H:mm:ss", "M/d/yyyy h:mm:ss AP", "M/d/yyyy H:mm",
                                            "M/d/yyyy h:mm AP", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss",
                                            "yyyy-MM-dd H:mm:ss", "yyyy-MM-dd HH:mm", "yyyy/MM/dd HH:mm:ss"};
    static const char* dateFormats[] = {"M/d/yyyy", "yyyy-MM-dd", "yyyy/MM/dd", "M-d-yyyy", "d MMM yyyy", "MMMM d, yyyy"};
    QDateTime dt;
    for (const char* f : dateTimeFormats) {
        dt = QDateTime::fromString(text, QLatin1String(f));
        if (dt.isValid()) break;
    }
    if (!dt.isValid())
        for (const char* f : dateFormats) {
            const QDate d = QDate::fromString(text, QLatin1String(f));
            if (d.isValid()) {
                dt = QDateTime(d, QTime(0, 0));
                break;
            }
        }
    if (!dt.isValid()) {
        const QTime t = QTime::fromString(text, "H:mm:ss");
        if (t.isValid()) dt = QDateTime(QDate(1899, 12, 30), t);
    }
    if (!dt.isValid()) syntax(QStringLiteral("the date literal #%1# is not a date").arg(text), sql);
    // Rebuilding the value with Qt::UTC keeps the parsed fields as written, with no local-zone
    // shift, before it is turned into the storage string and single-quoted.
    return '\'' + dateToStorage(dateTimeToOleDate(QDateTime(dt.date(), dt.time(), Qt::UTC))) + '\'';
}

// Doubles each single quote and wraps the result in single quotes, so it's becomes 'it''s'.
QString quoteText(const QString& s)
{
    QString q = s;
    q.replace('\'', "''");
    return '\'' + q + '\'';
}

// Meant for one run: out_, names_, limit_ and skip_ build up during run and are never reset.
class Translator {
public:
    Translator(const QString& sql, const Schema& schema) : sql_(sql), schema_(schema), t_(tokenize(sql))
    {
        // One flag per token, including End, so emitRange can index skip_ by token position.
        skip_.assign(t_.size(), false);
    }

    Translation run()
    {
        Translation tr;
        // An empty statement yields only the End token, which is not an Ident, so it fails here.
        if (t_.front().kind != Tok::Ident) syntax("the statement does not begin with SELECT, UPDATE, INSERT or DELETE", sql_);
        const QString head = t_.front().text.toUpper();
        // A trailing ';' is Jet's statement end.
        std::size_t end = t_.size() - 1;
        // For "SELECT 1;" the tokens are SELECT, 1, ; and End, so end goes from 3 to 2 and the ';'
        // is never emitted.
        if (end > 0 && t_[end - 1].kind == Tok::Op && t_[end - 1].text == ";") --end;
        end_ = end;
        if (head == "SELECT") {
            tr.kind = Translation::Select;
            select(0);
        } else if (head == "UPDATE") {
            tr.kind = Translation::Update;
            update();
        } else if (head == "INSERT") {
            tr.kind = Translation::Insert;
            insert();
        } else if (head == "DELETE") {
            tr.kind = Translation::Delete;
            del();
        } else if (head == "TRANSFORM" || head == "PARAMETERS") {
            unsupported(QStringLiteral("%1 statements").arg(head), sql_);
        } else {
            syntax(QStringLiteral("'%1' does not begin a statement Jet knows").arg(t_.front().text), sql_);
        }
        // Appended after everything, including ORDER BY and any UNION branch, and only the outer
        // SELECT's TOP can set limit_.
        if (limit_ >= 0) out_ += QStringLiteral(" LIMIT %1").arg(limit_);
        tr.sql = out_.trimmed();
        tr.names = names_;
        return tr;
    }

private:
    // Case-insensitive. Indexes at or past end_, including a trailing ';' and End, never match.
    bool isWord(std::size_t i, const char* w) const
    {
        return i < end_ && t_[i].kind == Tok::Ident && t_[i].text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool isOp(std::size_t i, const char* op) const { return i < end_ && t_[i].kind == Tok::Op && t_[i].text == QLatin1String(op); }
    // A bracketed name counts even if it spells a keyword, as in [Select]. A bare word counts only
    // if it is not in keywords(), so function and refused words still pass as names here.
    bool isName(std::size_t i) const
    {
        return i < end_ && (t_[i].kind == Tok::QIdent
                            || (t_[i].kind == Tok::Ident && !keywords().contains(t_[i].text.toUpper())));
    }

    // Joins pieces with one space, but adds none after '.' or '(' and none before '.', ')' or ','.
    // For example, "count", "(", "*", ")" gives "count (*)".
    void put(const QString& s)
    {
        if (!out_.isEmpty() && !out_.endsWith('.') && !out_.endsWith('(') && s != "." && s != ")" && s != ",")
            out_ += ' ';
        out_ += s;
    }

    // SELECT at i: handles DISTINCTROW, TOP n and the FROM list; returns after emitting the whole statement.
    void select(std::size_t i)
    {
        // DISTINCTROW and ALL are dropped, and DISTINCT is kept.
        put("SELECT");
        ++i;
        if (isWord(i, "DISTINCTROW")) ++i;  // Jet's unique rows of the tables: the rows of a join are those
        else if (isWord(i, "DISTINCT")) {
            put("DISTINCT");
            ++i;
        } else if (isWord(i, "ALL")) {
            ++i;
        }
        if (isWord(i, "TOP")) {
            // TOP needs a non-negative integer Num token. depthAt > 0 means the TOP sits inside
            // parentheses.
            if (i + 1 >= end_ || t_[i + 1].kind != Tok::Num) syntax("TOP must be followed by a number", sql_);
            bool ok = false;
            const int n = t_[i + 1].text.toInt(&ok);
            if (!ok || n < 0) syntax(QStringLiteral("TOP %1 is not a whole number").arg(t_[i + 1].text), sql_);
            if (isWord(i + 2, "PERCENT")) unsupported("TOP ... PERCENT", sql_);
            if (limit_ >= 0 || depthAt(i) > 0) unsupported("TOP in a subquery or a second SELECT", sql_);
            limit_ = n;
            i += 2;
        }
        // Must run before emitRange, because it only flags tokens in skip_ that emitRange then
        // omits.
        markFromDuplicates(i);
        emitRange(i, end_);
    }

    // The net count of '(' minus ')' over the tokens before upto, counted from the start of the
    // statement.
    int depthAt(std::size_t upto) const
    {
        int d = 0;
        for (std::size_t k = 0; k < upto; ++k) {
            if (isOp(k, "(")) ++d;
            if (isOp(k, ")")) --d;
        }
        return d;
    }

    // Jet reads "FROM A, B, A LEFT JOIN B ON ..." as the join alone: a table named on its own in the
    // comma list and again inside a join of the same FROM is one table.
    void markFromDuplicates(std::size_t start)
    {
        // First finds the FROM at depth 0 from start. An INTO at depth 0 before it is a make-table
        // query and is refused.
        int depth = 0;
        std::size_t from = std::string::npos;
        for (std::size_t k = start; k < end_; ++k) {
            if (isOp(k, "(")) ++depth;
            else if (isOp(k, ")")) --depth;
            else if (depth == 0 && isWord(k, "FROM")) {
                from = k;
                break;
            } else if (depth == 0 && isWord(k, "INTO")) {
                unsupported("SELECT ... INTO (make-table queries)", sql_);
            }
        }
        if (from == std::string::npos) return;
        // The FROM list's items, split at top-level commas.
        std::vector<std::pair<std::size_t, std::size_t>> items;
        std::size_t itemStart = from + 1;
        depth = 0;
        std::size_t k = from + 1;
        for (; k < end_; ++k) {
            if (isOp(k, "(")) ++depth;
            else if (isOp(k, ")")) --depth;
            else if (depth == 0 && (isWord(k, "WHERE") || isWord(k, "GROUP") || isWord(k, "ORDER") || isWord(k, "HAVING")
                                    || isWord(k, "UNION")))
                break;
            else if (depth == 0 && isOp(k, ",")) {
                items.push_back({itemStart, k});
                itemStart = k + 1;
            }
        }
        items.push_back({itemStart, k});
        // With a single item there is nothing to deduplicate.
        if (items.size() < 2) return;
        // Tables named inside joins: the first name of an item and each name after JOIN.
        QSet<QString> joined;
        // Only items that contain JOIN add to joined. Leading '(' are skipped, so "((A INNER JOIN
        // B ..." still records A.
        for (const auto& [b, e] : items) {
            bool hasJoin = false;
            for (std::size_t j = b; j < e; ++j)
                if (isWord(j, "JOIN")) hasJoin = true;
            if (!hasJoin) continue;
            std::size_t j = b;
            while (j < e && isOp(j, "(")) ++j;
            if (isName(j)) joined.insert(nameKey(t_[j].text));
            for (std::size_t x = b; x + 1 < e; ++x)
                if (isWord(x, "JOIN")) {
                    std::size_t y = x + 1;
                    while (y < e && isOp(y, "(")) ++y;
                    if (isName(y)) joined.insert(nameKey(t_[y].text));
                }
        }
        // An item is dropped only when it is a single name found in joined. For "FROM A, B, A LEFT
        // JOIN B ON ..." the items are [A], [B] and the join, so A and B go along with the comma
        // after each, leaving "FROM A LEFT JOIN B ON ...". If the dropped item is last, the comma
        // before it goes instead.
        for (std::size_t n = 0; n < items.size(); ++n) {
            const auto [b, e] = items[n];
            if (e != b + 1 || !isName(b) || !joined.contains(nameKey(t_[b].text))) continue;
            skip_[b] = true;
            // Drop the comma that joins this item to its neighbour.
            if (e < end_ && isOp(e, ",")) skip_[e] = true;
            else if (b > from + 1 && isOp(b - 1, ",")) skip_[b - 1] = true;
        }
    }

    // Every name emitted this way is recorded, whether table, column or alias.
    void name(const QString& n)
    {
        names_ << n;
        put(quoteIdent(n));
    }

    // Translates tokens b to e-1 into out_, leaving out those flagged in skip_, and recurses for
    // nested SELECTs.
    void emitRange(std::size_t b, std::size_t e)
    {
        for (std::size_t i = b; i < e; ++i) {
            if (!skip_.empty() && skip_[i]) continue;
            const Tok& t = t_[i];
            switch (t.kind) {
            case Tok::Ident: {
                const QString up = t.text.toUpper();
                const bool call = isOp(i + 1, "(");
                // The close scan stops at the first ')' at depth 0, which is the subquery's own
                // closing parenthesis, or at end_ for a SELECT after UNION. The nested range is
                // emitted recursively and the outer loop resumes at close, so "IN (SELECT y FROM
                // T)" emits its ')' from the outer level.
                if (up == "SELECT" && i > 0) {
                    // A subquery or the SELECT after UNION: TOP and DISTINCTROW are handled there too.
                    const std::size_t save = end_;
                    std::size_t close = i;
                    int depth = 0;
                    for (; close < save; ++close) {
                        if (isOp(close, "(")) ++depth;
                        if (isOp(close, ")")) {
                            if (depth == 0) break;
                            --depth;
                        }
                    }
                    put("SELECT");
                    std::size_t j = i + 1;
                    if (isWord(j, "DISTINCTROW")) ++j;
                    if (isWord(j, "TOP")) unsupported("TOP in a subquery or a second SELECT", sql_);
                    markFromDuplicatesIn(j, close);
                    emitRange(j, close);
                    i = close - 1;
                    continue;
                }
                // LEFT and RIGHT followed by '(' are the string functions. Otherwise they fall
                // through to keywords as join words.
                if ((up == "LEFT" || up == "RIGHT") && call) {
                    put(functions().value(up));
                } else if (keywords().contains(up)) {
                    // TRUE becomes 1, FALSE becomes 0 and MOD becomes '%'. INTO is accepted only
                    // when the whole statement starts with INSERT.
                    if (up == "TRUE") put("1");
                    else if (up == "FALSE") put("0");
                    else if (up == "MOD") put("%");
                    else if (up == "INTO" && !isWord(0, "INSERT")) unsupported("SELECT ... INTO (make-table queries)", sql_);
                    else put(up);
                } else if (refused().contains(up)) {
                    unsupported(QStringLiteral("'%1' here").arg(t.text), sql_);
                } else if (call) {
                    auto it = functions().constFind(up);
                    if (it == functions().constEnd())
                        raise(errSyntaxInQuery, QStringLiteral("Undefined function '%1' in expression. The statement "
                                                               "was: %2")
                                                    .arg(t.text, sql_));
                    put(*it);
                } else {
                    // Any remaining word is treated as a name and quoted.
                    name(t.text);
                }
                break;
            }
            case Tok::QIdent: name(t.text); break;
            case Tok::Str:
                // Text right after AS is an alias and becomes a quoted name. Otherwise 'abc' is
                // emitted as 'abc' COLLATE NOCASE.
                if (i > 0 && isWord(i - 1, "AS")) name(t.text);
                else put(quoteText(t.text) + " COLLATE NOCASE");
                break;
            case Tok::Num: put(t.text); break;
            case Tok::Date: put(dateLiteral(t.text, sql_)); break;
            case Tok::Op: {
                const QString& op = t.text;
                // '&' always concatenates. '+' concatenates only when the token directly before it
                // (within the range) or directly after it is a text literal, so "x + y" stays '+'
                // even between text columns.
                if (op == "&") put("||");
                else if (op == "+") {
                    const bool text = (i > b && t_[i - 1].kind == Tok::Str) || (i + 1 < e && t_[i + 1].kind == Tok::Str);
                    put(text ? "||" : "+");
                } else if (op == "!") {
                    if (!(i > b && isName(i - 1) && isName(i + 1))) syntax("'!' must stand between two names", sql_);
                    put(".");
                } else if (op == "\\") {
                    unsupported("integer division '\\'", sql_);
                } else if (op == "^") {
                    unsupported("the power operator '^'", sql_);
                } else if (op == "?") {
                    unsupported("parameters ('?')", sql_);
                } else if (op == "!=") {
                    syntax("'!=' is not Jet's operator; use '<>'", sql_);
                } else if (op == ";") {
                    syntax("';' inside the statement", sql_);
                } else {
                    put(op);
                }
                break;
            }
            case Tok::End: break;
            }
        }
    }

    // Narrows end_ to e so that the FROM search and the item split stop at the subquery's ')',
    // then restores the outer bound.
    void markFromDuplicatesIn(std::size_t b, std::size_t e)
    {
        const std::size_t save = end_;
        end_ = e;
        markFromDuplicates(b);
        end_ = save;
    }

    // Requires a name at i, records it in names_ and looks it up in the schema. An unknown table
    // raises errTableNotFound.
    const TableDef& tableAt(std::size_t i, const char* what)
    {
        if (!isName(i)) syntax(QStringLiteral("%1 needs a table name").arg(QLatin1String(what)), sql_);
        const QString n = t_[i].text;
        names_ << n;
        TableDef* t = schema_.find(n);
        if (!t)
            raise(errTableNotFound, QStringLiteral("The database engine cannot find the input table or query '%1'. "
                                                   "The statement was: %2")
                                        .arg(n, sql_));
        return *t;
    }

    // Accepts an optional T. or T! prefix that must name the same table, compared by nameKey.
    // Leaves i just past the field name, and an unknown field raises errTooFewParameters naming
    // the table and the field.
    const ColumnDef& columnAt(const TableDef& t, std::size_t& i)
    {
        // [T.]col or [T!]col
        if (isName(i) && (isOp(i + 1, ".") || isOp(i + 1, "!")) && isName(i + 2)) {
            if (nameKey(t_[i].text) != nameKey(t.name))
                syntax(QStringLiteral("'%1' is not the table being changed").arg(t_[i].text), sql_);
            i += 2;
        }
        if (!isName(i)) syntax("a field name is expected", sql_);
        const ColumnDef* c = t.findColumn(t_[i].text);
        if (!c)
            raise(errTooFewParameters, QStringLiteral("Too few parameters. Expected 1: table '%1' has no field '%2'. "
                                                      "The statement was: %3")
                                           .arg(t.name, t_[i].text, sql_));
        ++i;
        return *c;
    }

    // Up to the next top-level ',' or the end, or a closing ')' at depth 0.
    std::size_t exprEnd(std::size_t i, bool stopAtWhere) const
    {
        // A comma inside a call is at depth 1 and so does not end the value: in "SET a = f(x, y),
        // b = 1" the first value ends at the comma after ')'. UPDATE passes stopAtWhere so that
        // its last value ends before WHERE.
        int depth = 0;
        for (; i < end_; ++i) {
            if (isOp(i, "(")) ++depth;
            else if (isOp(i, ")")) {
                if (depth == 0) return i;
                --depth;
            } else if (depth == 0 && isOp(i, ",")) return i;
            else if (depth == 0 && stopAtWhere && isWord(i, "WHERE")) return i;
        }
        return i;
    }

    // An empty value range is an error. AutoNumber columns are emitted bare, while others become
    // JET_CHECK(table id, column index, expr); for example, 5 for column 2 of table 7 gives
    // "JET_CHECK(7, 2, 5)".
    void checked(const TableDef& t, const ColumnDef& c, std::size_t b, std::size_t e)
    {
        if (b >= e) syntax(QStringLiteral("a value for field '%1' is missing").arg(c.name), sql_);
        if (c.autoNumber) {
            emitRange(b, e);
            return;
        }
        put(QStringLiteral("JET_CHECK(%1, %2,").arg(t.id).arg(c.index));
        emitRange(b, e);
        put(")");
    }

    // Only the form UPDATE name SET ... is accepted, with SET at token 2, so any other shape is
    // refused as a multi-table update. The output uses the table and field names as the schema
    // spells them.
    void update()
    {
        const TableDef& t = tableAt(1, "UPDATE");
        if (!isWord(2, "SET")) unsupported("UPDATE of a join or of several tables", sql_);
        put("UPDATE");
        put(quoteIdent(t.name));
        put("SET");
        std::size_t i = 3;
        for (;;) {
            const ColumnDef& c = columnAt(t, i);
            if (!isOp(i, "=")) syntax(QStringLiteral("'=' is expected after field '%1'").arg(c.name), sql_);
            ++i;
            const std::size_t e = exprEnd(i, true);
            put(quoteIdent(c.name));
            put("=");
            checked(t, c, i, e);
            i = e;
            if (isOp(i, ",")) {
                put(",");
                ++i;
                continue;
            }
            break;
        }
        // After the assignments, only WHERE may follow, and it is emitted with emitRange.
        if (i < end_) {
            if (!isWord(i, "WHERE")) syntax("WHERE or the end is expected after SET", sql_);
            emitRange(i, end_);
        }
    }

    // Without a field list, all schema columns are used in order, AutoNumber ones included, so the
    // number of values must match t.columns.
    void insert()
    {
        if (!isWord(1, "INTO")) syntax("INSERT must be followed by INTO", sql_);
        const TableDef& t = tableAt(2, "INSERT INTO");
        std::size_t i = 3;
        std::vector<const ColumnDef*> cols;
        if (isOp(i, "(")) {
            ++i;
            for (;;) {
                cols.push_back(&columnAt(t, i));
                if (isOp(i, ",")) {
                    ++i;
                    continue;
                }
                if (!isOp(i, ")")) syntax("')' is expected after the field list", sql_);
                ++i;
                break;
            }
        } else {
            for (const auto& c : t.columns) cols.push_back(&c);
        }
        if (isWord(i, "SELECT")) unsupported("INSERT INTO ... SELECT", sql_);
        if (!isWord(i, "VALUES") || !isOp(i + 1, "(")) syntax("VALUES ( ... ) is expected", sql_);
        i += 2;
        put("INSERT INTO");
        put(quoteIdent(t.name));
        QStringList names;
        for (const auto* c : cols) names << quoteIdent(c->name);
        put("(" + names.join(", ") + ")");
        put("VALUES (");
        // Every value except the last must be followed by ','. Too few values fails here, and too
        // many fails at the ')' check after the loop.
        for (std::size_t n = 0; n < cols.size(); ++n) {
            const std::size_t e = exprEnd(i, false);
            if (n > 0) put(",");
            checked(t, *cols[n], i, e);
            i = e;
            if (n + 1 < cols.size()) {
                if (!isOp(i, ",")) syntax(QStringLiteral("%1 values are expected").arg(cols.size()), sql_);
                ++i;
            }
        }
        if (!isOp(i, ")")) syntax(QStringLiteral("%1 values are expected").arg(cols.size()), sql_);
        put(")");
        // i sits on the closing ')', so any token after it is rejected.
        if (i + 1 < end_) syntax("nothing may follow VALUES ( ... )", sql_);
    }

    // Any tokens between DELETE and FROM, such as *, T.* or T, are ignored. Only the table after
    // FROM is used, and anything after it must begin with WHERE.
    void del()
    {
        // DELETE [*|T.*|T] FROM T [WHERE ...]
        std::size_t i = 1;
        while (i < end_ && !isWord(i, "FROM")) ++i;
        if (i >= end_) syntax("DELETE needs FROM", sql_);
        const TableDef& t = tableAt(i + 1, "DELETE FROM");
        if (i + 2 < end_ && !isWord(i + 2, "WHERE")) unsupported("DELETE over a join", sql_);
        put("DELETE FROM");
        put(quoteIdent(t.name));
        emitRange(i + 2, end_);
    }

    // sql_ keeps the original text for error messages. end_ is the exclusive token bound, and
    // limit_ = -1 means there is no TOP.
    QString sql_;
    const Schema& schema_;
    std::vector<Tok> t_;
    std::vector<bool> skip_;
    std::size_t end_ = 0;
    QString out_;
    QStringList names_;
    int limit_ = -1;
};

}  // namespace

// Builds a fresh Translator for each call, so no state carries over between statements.
Translation translateJetSql(const QString& jetSql, const Schema& schema) { return Translator(jetSql, schema).run(); }

}  // namespace jet::detail
