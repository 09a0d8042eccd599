// The schema of a database as Jet sees it, read back from the DDL once per open.
//
// Conventions of a catalogue's DDL (plain SQLite, so the sqlite3 tool can make one):
// - AutoNumber: `INTEGER PRIMARY KEY AUTOINCREMENT`; that column is the table's "PrimaryKey".
// - Any other primary key: a `PRIMARY KEY (a, b, ...)` table constraint, index "PrimaryKey".
// - Column types BIT, BYTE, SHORT, LONG, CURRENCY, SINGLE, DOUBLE, DATETIME, TEXT(n),
//   MEMO, LONGBINARY; text and memo columns `COLLATE NOCASE`.
// - Every other index: `CREATE [UNIQUE] INDEX "<Table>.<IndexName>" ON <Table> (<cols>)`,
//   shown to DAO as index <IndexName> of <Table>.
#include "platform/jet/JetInternal.h"

#include <QRegularExpression>

namespace jet::detail {

// Gives the DDL spelling of a Jet type, following the header's conventions; only TEXT uses the
// width, so Text with width 50 gives "TEXT(50)". An enum value not listed falls through to "?".
QString jetTypeName(JetType type, int width)
{
    switch (type) {
    case JetType::Boolean: return "BIT";
    case JetType::Byte: return "BYTE";
    case JetType::Integer: return "SHORT";
    case JetType::Long: return "LONG";
    case JetType::Currency: return "CURRENCY";
    case JetType::Single: return "SINGLE";
    case JetType::Double: return "DOUBLE";
    case JetType::Date: return "DATETIME";
    case JetType::Text: return QStringLiteral("TEXT(%1)").arg(width);
    case JetType::LongBinary: return "LONGBINARY";
    case JetType::Memo: return "MEMO";
    }
    return "?";
}

// Turns a declared column type into a Jet type and width, and returns false for a name it does not
// know. If the pattern does not match, width is left untouched; if the name is unknown, width is
// already reset to 0 and type is unchanged.
bool parseDeclaredType(const QString& declared, JetType& type, int& width)
{
    // A base name made of letters, underscores and spaces, taken lazily so trailing blanks are not
    // part of it, then an optional "(n)" or "(n, m)". The second number is dropped, so
    // "DECIMAL(10, 2)" gives base DECIMAL and n 10.
    static const QRegularExpression re(R"(^\s*([A-Za-z_ ]+?)\s*(?:\(\s*(\d+)\s*(?:,\s*\d+\s*)?\))?\s*$)");
    const auto m = re.match(declared);
    if (!m.hasMatch()) return false;
    const QString base = m.captured(1).toUpper();
    const int n = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    // Width starts at 0 so that only the text branch below reports a width.
    width = 0;
    if (base == "BIT" || base == "YESNO" || base == "LOGICAL" || base == "BOOLEAN") type = JetType::Boolean;
    else if (base == "BYTE" || base == "TINYINT") type = JetType::Byte;
    else if (base == "SHORT" || base == "SMALLINT") type = JetType::Integer;
    else if (base == "LONG" || base == "INTEGER" || base == "INT" || base == "COUNTER" || base == "AUTOINCREMENT")
        type = JetType::Long;
    else if (base == "CURRENCY" || base == "MONEY") type = JetType::Currency;
    else if (base == "SINGLE" || base == "REAL") type = JetType::Single;
    else if (base == "DOUBLE" || base == "FLOAT" || base == "NUMERIC" || base == "DECIMAL") type = JetType::Double;
    else if (base == "DATETIME" || base == "DATE" || base == "TIME" || base == "TIMESTAMP") type = JetType::Date;
    else if (base == "TEXT" || base == "CHAR" || base == "VARCHAR" || base == "NVARCHAR" || base == "STRING") {
        // A text-like name with a size becomes Text of that width: "CHAR(10)" gives Text 10.
        if (n > 0) {
            type = JetType::Text;
            width = n;
        } else {
            // With no size, or a size of 0, a bare TEXT is unbounded and becomes Memo, while CHAR,
            // VARCHAR and the others default to Text 255.
            type = base == "TEXT" ? JetType::Memo : JetType::Text;
            width = base == "TEXT" ? 0 : 255;
        }
    } else if (base == "MEMO" || base == "LONGTEXT" || base == "LONGCHAR" || base == "NOTE" || base == "CLOB")
        type = JetType::Memo;
    else if (base == "LONGBINARY" || base == "BLOB" || base == "IMAGE" || base == "OLEOBJECT" || base == "GENERAL"
             || base == "BINARY" || base == "VARBINARY")
        type = JetType::LongBinary;
    else
        return false;
    return true;
}

// Picks a SQLite-style affinity by substring tests, and their order decides the result: "BIGINT"
// gives Integer, "DOUBLE" gives Real, and "DATETIME", "CURRENCY", "MEMO" and "LONGBINARY" all end
// up Numeric.
Affinity affinityOf(const QString& declared)
{
    const QString up = declared.toUpper();
    if (up.contains("INT")) return Affinity::Integer;
    if (up.contains("CHAR") || up.contains("CLOB") || up.contains("TEXT")) return Affinity::Text;
    // An empty or all-blank declared type counts as Blob.
    if (up.contains("BLOB") || up.trimmed().isEmpty()) return Affinity::Blob;
    if (up.contains("REAL") || up.contains("FLOA") || up.contains("DOUB")) return Affinity::Real;
    return Affinity::Numeric;
}

// Wraps a name in double quotes and doubles any quote inside it, so a"b becomes "a""b".
QString quoteIdent(const QString& name)
{
    QString q = name;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

// Names as callers write them are usually spelt as the DDL spells them: an exact
// comparison first (no allocation), the case fold only when that fails.
const ColumnDef* TableDef::findColumn(const QString& name) const
{
    for (const auto& c : columns)
        if (c.name.size() == name.size() && c.name == name) return &c;
    // The fallback map holds positions in columns, so the result points into that vector.
    auto it = columnByKey.constFind(nameKey(name));
    return it == columnByKey.constEnd() ? nullptr : &columns[std::size_t(*it)];
}

int TableDef::findIndex(const QString& name) const
{
    // Returns the position in indexes, or -1 below when neither the exact nor the folded name is
    // found.
    for (std::size_t i = 0; i < indexes.size(); ++i)
        if (indexes[i].name.size() == name.size() && indexes[i].name == name) return int(i);
    auto it = indexByKey.constFind(nameKey(name));
    return it == indexByKey.constEnd() ? -1 : *it;
}

// The returned table is owned by tables through its unique_ptr; the pointer is not const even
// though the method is.
TableDef* Schema::find(const QString& name) const
{
    for (const auto& t : tables)
        if (t->name.size() == name.size() && t->name == name) return t.get();
    auto it = byKey.constFind(nameKey(name));
    return it == byKey.constEnd() ? nullptr : *it;
}

namespace {

QString columnText(sqlite3_stmt* st, int col)
{
    // A NULL value gives a null QString. The length comes from sqlite3_column_bytes, so the text
    // is not cut at an embedded NUL.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, col)) : QString();
}

Stmt prep(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* st = nullptr;
    // A length of -1 reads up to the terminator; the temporary UTF-8 buffer lives until the end of
    // this statement, which is long enough for prepare.
    const int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    // Any failure to prepare is reported as a corrupt schema, with SQLite's own message.
    if (rc != SQLITE_OK)
        raise(errCorrupt, QStringLiteral("The database's schema cannot be read (%1).")
                              .arg(QString::fromUtf8(sqlite3_errmsg(db))));
    return Stmt(st);
}

// Whether an INSERT that leaves the column out stores the value AddNew starts with: no
// default, NULL, an integer or a plain quoted text (not into a long binary, whose AddNew
// value is the text's bytes). Expressions and anything else SQLite evaluates itself: no.
bool freshAsStored(const ColumnDef& c)
{
    const QString d = defaultLiteral(c);
    // No default, or a NULL default, matches only when the AddNew value is null too.
    if (d.isEmpty() || d.compare("NULL", Qt::CaseInsensitive) == 0) return c.fresh.kind == SqlValue::Null;
    // The quoted text must hold no lone quote once doubled quotes are removed: 'it''s' passes, but
    // 'a' || 'b' fails because its inside, a' || 'b, still has quotes.
    if (d.size() >= 2 && d.startsWith('\'') && d.endsWith('\''))
        return c.type != JetType::LongBinary && c.fresh.kind == SqlValue::Text
               && !d.mid(1, d.size() - 2).replace("''", "").contains('\'');
    // At most 18 digits keeps the value inside a 64-bit integer; "-42" passes, "1.5" does not.
    static const QRegularExpression integer(R"(^[+-]?[0-9]{1,18}$)");
    return integer.match(d).hasMatch() && c.fresh.kind == SqlValue::Int;
}

// Nothing in the database can change a row on its way in: no trigger at all, no generated
// column (hidden), no REPLACE conflict clause and no STRICT typing in the table's statement.
bool storedAsWritten(sqlite3* db, const QString& name, bool hiddenColumns)
{
    if (hiddenColumns) return false;
    {
        // A trigger anywhere in the database, on any table, is enough to rule this out.
        Stmt st = prep(db, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger'");
        // A failed step is treated the same as finding a trigger.
        if (sqlite3_step(st.get()) != SQLITE_ROW || sqlite3_column_int(st.get(), 0) != 0) return false;
    }
    Stmt st = prep(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1");
    const QByteArray n = name.toUtf8();
    // SQLITE_STATIC is enough here because n outlives every step of st.
    sqlite3_bind_text(st.get(), 1, n.constData(), int(n.size()), SQLITE_STATIC);
    if (sqlite3_step(st.get()) != SQLITE_ROW) return false;
    const QString sql = columnText(st.get(), 0).toUpper();
    // This is a substring test on the whole upper-cased statement, so a column name or default
    // containing REPLACE also gives false.
    return !sql.isEmpty() && !sql.contains("REPLACE") && !sql.contains("STRICT");
}

}  // namespace

TableDef* Schema::readTable(sqlite3* db, const QString& name)
{
    auto t = std::make_unique<TableDef>();
    t->id = int(tables.size());
    t->name = name;
    const QByteArray tname = name.toUtf8();

    // Columns.
    std::vector<int> pkOrder;
    bool hiddenColumns = false;
    {
        // In table_xinfo, column 1 is the name, 2 the declared type, 3 notnull, 4 the default, 5
        // the key position and 6 the hidden flag.
        Stmt st = prep(db, QStringLiteral("PRAGMA table_xinfo(%1)").arg(quoteIdent(name)));
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            if (sqlite3_column_int(st.get(), 6) != 0) {  // hidden
                hiddenColumns = true;
                continue;
            }
            ColumnDef c;
            c.index = int(t->columns.size());
            c.name = columnText(st.get(), 1);
            const QString declared = columnText(st.get(), 2);
            c.notNull = sqlite3_column_int(st.get(), 3) != 0;
            c.defaultSql = columnText(st.get(), 4);
            // pk is the column's 1-based place in the primary key. With PRIMARY KEY (b, a), where
            // a is column 0 and b is column 1, pkOrder becomes {1, 0}.
            const int pk = sqlite3_column_int(st.get(), 5);
            if (pk > 0) {
                if (int(pkOrder.size()) < pk) pkOrder.resize(std::size_t(pk), -1);
                pkOrder[std::size_t(pk - 1)] = c.index;
            }
            // An unknown or unparsable type is kept as Memo.
            if (!parseDeclaredType(declared, c.type, c.width)) c.type = JetType::Memo;
            c.affinity = affinityOf(declared);
            const char* collation = nullptr;
            int autoinc = 0;
            const QByteArray cname = c.name.toUtf8();
            // If the metadata call fails, nocase and autoNumber keep their ColumnDef defaults.
            if (sqlite3_table_column_metadata(db, "main", tname.constData(), cname.constData(), nullptr, &collation,
                                              nullptr, nullptr, &autoinc)
                == SQLITE_OK) {
                c.nocase = collation && QByteArray(collation).compare("NOCASE", Qt::CaseInsensitive) == 0;
                c.autoNumber = autoinc != 0;
            }
            // Only a first key column declared exactly INTEGER is a candidate; the check below
            // confirms it only when the key has a single column.
            if (pk == 1 && declared.trimmed().compare("INTEGER", Qt::CaseInsensitive) == 0) c.rowidAlias = true;
            t->columns.push_back(c);
        }
    }
    if (t->columns.empty()) return nullptr;
    // With no key, or a key of several columns, no column can alias the rowid.
    if (pkOrder.size() != 1) {
        for (auto& c : t->columns) c.rowidAlias = false;
    } else if (t->columns[std::size_t(pkOrder[0])].rowidAlias) {
        ColumnDef& c = t->columns[std::size_t(pkOrder[0])];
        c.type = JetType::Long;
        IndexDef pk;
        pk.name = "PrimaryKey";
        pk.columns = {c.index};
        pk.unique = pk.primary = true;
        t->indexes.push_back(pk);
    }
    for (auto& c : t->columns) {
        t->columnByKey.insert(nameKey(c.name), c.index);
        // AutoNumber columns start as null in AddNew; any other column takes its default value.
        c.fresh = c.autoNumber ? SqlValue::null() : defaultValue(c);
        // This must follow the line above, because freshAsStored compares against c.fresh.
        c.freshAsStored = freshAsStored(c);
    }
    // It runs after the column loop because only that loop knows whether hidden columns exist.
    t->storedAsWritten = storedAsWritten(db, name, hiddenColumns);

    // Indexes.
    {
        Stmt st = prep(db, QStringLiteral("PRAGMA index_list(%1)").arg(quoteIdent(name)));
        std::vector<IndexDef> found;
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            IndexDef ix;
            ix.sqlName = columnText(st.get(), 1);
            ix.unique = sqlite3_column_int(st.get(), 2) != 0;
            const QString origin = columnText(st.get(), 3);
            if (sqlite3_column_int(st.get(), 4) != 0) continue;  // partial indexes are not Jet's
            // The index behind a PRIMARY KEY constraint is shown as "PrimaryKey". An index named
            // "<Table>.<Index>" loses the prefix, matched without case, so "Orders.ByDate" on
            // Orders becomes "ByDate"; any other name is kept whole.
            if (origin == "pk") {
                ix.name = "PrimaryKey";
                ix.primary = true;
            } else if (ix.sqlName.startsWith(name + '.', Qt::CaseInsensitive)) {
                ix.name = ix.sqlName.mid(name.size() + 1);
            } else {
                ix.name = ix.sqlName;
            }
            found.push_back(ix);
        }
        // Each listed index gets its own index_info statement once the listing loop has finished.
        for (auto& ix : found) {
            Stmt info = prep(db, QStringLiteral("PRAGMA index_info(%1)").arg(quoteIdent(ix.sqlName)));
            bool expression = false;
            while (sqlite3_step(info.get()) == SQLITE_ROW) {
                const int cid = sqlite3_column_int(info.get(), 1);
                // A negative cid means the entry is not a plain table column, and the whole index
                // is dropped. A name not found maps to column -1.
                if (cid < 0) expression = true;
                else ix.columns.push_back(t->columnByKey.value(nameKey(columnText(info.get(), 2)), -1));
            }
            if (expression || ix.columns.empty()) continue;
            t->indexes.push_back(ix);
        }
    }
    // The name map is built only after every push, so its positions count the made-up PrimaryKey
    // as index 0.
    for (int i = 0; i < int(t->indexes.size()); ++i) t->indexByKey.insert(nameKey(t->indexes[std::size_t(i)].name), i);

    // The raw pointer is taken before the move; it stays valid because tables owns the object
    // through its unique_ptr.
    TableDef* raw = t.get();
    byKey.insert(nameKey(name), raw);
    tables.push_back(std::move(t));
    return raw;
}

// Collects every table name first, skipping names beginning with "sqlite_", and only then reads
// each table. An error while stepping the listing raises errCorrupt.
void Schema::read(sqlite3* db)
{
    QStringList names;
    {
        Stmt st = prep(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND substr(name, 1, 7) <> 'sqlite_'");
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) names << columnText(st.get(), 0);
        if (rc != SQLITE_DONE)
            raise(errCorrupt, QStringLiteral("The database's schema cannot be read (%1).")
                                  .arg(QString::fromUtf8(sqlite3_errmsg(db))));
    }
    // The result of readTable is ignored, so a table with no visible columns is simply absent from
    // the schema.
    for (const auto& n : names) readTable(db, n);
}

}  // namespace jet::detail
