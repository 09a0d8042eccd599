// Reading an Access file: libmdb finds the pages, we check what it is about to
// trust and decode the values ourselves.
//
// Invariants:
// - The file is opened read-only (libmdb without MDB_WRITABLE); nothing here
//   writes to it.
// - Before libmdb reads a table definition, its page chain, its counts and its
//   usage-map pointers are checked against the file (checkDefinition), so the
//   loops and copies libmdb makes from them stay inside the file.
// - While a row is current, mdb->pg_buf holds its data page; values are read
//   from that page only within the row's bounds. Long values (Memo, OLE) are
//   followed page by page through mdb->alt_pg_buf, each row pointer checked,
//   each chain bounded by the number of pages, and all long values of a table
//   together by the size of the file: a damaged file that points many values
//   at the same pages cannot make us allocate more than the file holds.
// - The catalogue is read with the same row reader from MSysObjects, so the
//   object properties (which libmdb's catalogue reader would parse) are never
//   touched.
#include "platform/jet/AccessFile.h"

#include "platform/jet/AccessValues.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <mdbtools.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

using AccessValues::get16;
using AccessValues::get32;

// The message is held as UTF-8 in std::runtime_error; message() converts it back.
AccessFileError::AccessFileError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QString AccessFileError::message() const
{
    return QString::fromStdString(what());
}

namespace {

// A row-table entry's offset lies in its low 13 bits (0 to 8191); the bits above are masked off
// wherever an offset is read.
constexpr unsigned rowOffsetMask = 0x1fff;
// checkDefinition refuses a definition that announces more columns than this, before libmdb reads
// any of them.
constexpr unsigned maxColumns = 256;         // Jet allows 255
constexpr unsigned maxIndexes = 256;         // Jet allows 32, relationships included
constexpr int longValueHeader = 12;          // length and kind, row pointer, reserved
// The top two bits of a long value's first header word choose where its bytes lie, and the
// remaining bits give its length. For example, 0x80000005 is five bytes inline.
constexpr std::uint32_t longValueInline = 0x80000000u;
constexpr std::uint32_t longValueOneRow = 0x40000000u;
constexpr std::uint32_t longValueKindMask = 0xC0000000u;
// readCatalog leaves out catalogue rows whose Flags value has any of these bits set.
constexpr std::uint32_t systemObjectFlags = 0x80000002u;

// A SQL identifier with inner quotes doubled: a"b gives "a""b".
QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// One value of a row, as it will be bound.
struct Cell {
    // Each kind maps to exactly one sqlite3_bind call in copyTable; Null is the default, so a
    // default Cell binds NULL.
    enum Kind { Null, Integer, Real, Text16, Text8, Blob };
    Kind kind = Null;
    qint64 integer = 0;
    double real = 0;
    QString text;       // Text16
    QByteArray bytes;   // Text8 (UTF-8) or Blob

    static Cell ofInteger(qint64 v) { Cell c; c.kind = Integer; c.integer = v; return c; }
    static Cell ofReal(double v) { Cell c; c.kind = Real; c.real = v; return c; }
    static Cell ofText(const QString& v) { Cell c; c.kind = Text16; c.text = v; return c; }
    static Cell ofUtf8(const QByteArray& v) { Cell c; c.kind = Text8; c.bytes = v; return c; }
    static Cell ofBlob(const QByteArray& v) { Cell c; c.kind = Blob; c.bytes = v; return c; }

    // Text8 and Blob bytes are decoded as UTF-8; Null, Integer and Real give an empty string.
    QString toText() const { return kind == Text16 ? text : QString::fromUtf8(bytes); }
};

struct IndexDef {
    QString name;
    bool primary = false;
    bool unique = false;
    // Positions count from 0, whereas libmdb numbers key columns from 1.
    std::vector<std::pair<int, bool>> keys;   // column position, descending
};

// The open file as the table reader needs it.
struct Source {
    QString path;
    MdbHandle* mdb = nullptr;
    qint64 fileSize = 0;
    // Whole pages only: fileSize / pageSize, so a cut-off last page is never read.
    unsigned long pageCount = 0;

    bool jet3() const { return mdb->f->jet_version == MDB_VER_JET3; }
    int pageSize() const { return int(mdb->fmt->pg_size); }

    // Names the table, and the column too when both are known. A column without a table is not
    // named. It always throws.
    [[noreturn]] void fail(const QString& table, const QString& column, const QString& detail) const
    {
        QString where;
        if (!table.isEmpty() && !column.isEmpty())
            where = QStringLiteral(" (table \"%1\", column \"%2\")").arg(table, column);
        else if (!table.isEmpty())
            where = QStringLiteral(" (table \"%1\")").arg(table);
        throw AccessFileError(
            QStringLiteral("Cannot read the Access database file \"%1\"%2: %3.").arg(path, where, detail));
    }

    // Reads `page` into mdb->alt_pg_buf (decrypted where the file is).
    const unsigned char* readPage(unsigned long page, const QString& table) const
    {
        // Page 0 is refused as well; longValue and checkDefinition use 0 to end a chain. The
        // returned pointer is mdb->alt_pg_buf, so it is valid only until the next readPage or
        // readRow.
        if (page == 0 || page >= pageCount)
            fail(table, {}, QStringLiteral("page %1 lies outside the file").arg(page));
        if (mdb_read_alt_pg(mdb, page) != mdb->fmt->pg_size)
            fail(table, {}, QStringLiteral("page %1 cannot be read").arg(page));
        return mdb->alt_pg_buf;
    }

    // The bytes of row `pageRow` (page << 8 | row) of a data page, checked.
    std::pair<const unsigned char*, std::size_t> readRow(std::uint32_t pageRow, const QString& table,
                                                         const QString& column) const
    {
        // The row table follows the row count, entry k at rowCountAt + 2 + 2k. Row k ends where
        // entry k - 1 begins, and row 0 at the page's end. For example, with 4096-byte pages and
        // entries 4000 and 3900, row 0 is bytes 4000 to 4096 and row 1 is 3900 to 4000.
        const unsigned char* page = readPage(pageRow >> 8, table);
        const unsigned row = pageRow & 0xff;
        const unsigned rowCountAt = mdb->fmt->row_count_offset;
        const unsigned rows = get16(page + rowCountAt);
        // The first byte after the row table; no row may start inside the table itself.
        const unsigned tableEnd = rowCountAt + 2 + 2 * rows;
        if (row >= rows || tableEnd > unsigned(pageSize()))
            fail(table, column, QStringLiteral("row %1 of page %2 does not exist").arg(row).arg(pageRow >> 8));
        const unsigned start = get16(page + rowCountAt + 2 + 2 * row) & rowOffsetMask;
        const unsigned end = row == 0 ? unsigned(pageSize()) : get16(page + rowCountAt + 2 * row) & rowOffsetMask;
        if (start < tableEnd || start > end || end > unsigned(pageSize()))
            fail(table, column, QStringLiteral("row %1 of page %2 lies outside its page").arg(row).arg(pageRow >> 8));
        return {page + start, end - start};
    }
};

// One table of the file, read row by row through libmdb.
class JetTable {
public:
    // The definition is checked before mdb_read_table reads it. Column counts must agree with the
    // column list and be non-zero, and fields_ gets one MdbField per column for mdb_crack_row to
    // fill.
    JetTable(const Source& source, const QString& name, unsigned long definitionPage)
        : source_(source), name_(name)
    {
        checkDefinition(definitionPage);
        entry_.mdb = source.mdb;
        entry_.object_type = MDB_TABLE;
        entry_.table_pg = definitionPage;
        // At most MDB_MAX_OBJ_NAME bytes are copied; entry_ starts zeroed, so the bytes after the
        // name are NUL.
        const QByteArray utf8 = name.toUtf8().left(MDB_MAX_OBJ_NAME);
        std::memcpy(entry_.object_name, utf8.constData(), std::size_t(utf8.size()));
        def_ = mdb_read_table(&entry_);
        if (!def_)
            fail(QStringLiteral("its definition cannot be read"));
        if (!mdb_read_columns(def_) || def_->columns->len != def_->num_cols || def_->num_cols == 0)
            fail(QStringLiteral("its columns cannot be read"));
        fields_.resize(def_->num_cols);
    }

    ~JetTable()
    {
        if (def_)
            mdb_free_tabledef(def_);
    }

    JetTable(const JetTable&) = delete;
    JetTable& operator=(const JetTable&) = delete;

    int columnCount() const { return int(def_->num_cols); }
    MdbColumn* column(int i) const { return static_cast<MdbColumn*>(g_ptr_array_index(def_->columns, guint(i))); }
    QString columnName(int i) const { return QString::fromUtf8(column(i)->name); }

    // An exact, case-sensitive match; the first of that name, or -1.
    int findColumn(const QString& name) const
    {
        for (int i = 0; i < columnCount(); ++i)
            if (columnName(i) == name)
                return i;
        return -1;
    }

    // The declared indexes that libmdb reads completely; foreign-key entries
    // (relationships, not indexes one can open) are left out.
    std::vector<IndexDef> indexes()
    {
        std::vector<IndexDef> result;
        mdb_read_indices(def_);   // its result says nothing; the list does
        if (!def_->indices || def_->indices->len != def_->num_idxs)
            fail(QStringLiteral("its indexes cannot be read"));
        for (guint i = 0; i < def_->indices->len; ++i) {
            const auto* index = static_cast<const MdbIndex*>(g_ptr_array_index(def_->indices, i));
            if (index->index_type == 2 || index->num_keys == 0 || index->num_keys > MDB_MAX_IDX_COLS)
                continue;
            IndexDef def;
            def.name = QString::fromUtf8(index->name);
            def.primary = index->index_type == 1;
            def.unique = def.primary || (index->flags & MDB_IDX_UNIQUE);
            for (unsigned k = 0; k < index->num_keys; ++k) {
                const int position = index->key_col_num[k] - 1;
                if (position < 0 || position >= columnCount()) {
                    def.keys.clear();
                    break;
                }
                def.keys.emplace_back(position, index->key_col_order[k] == MDB_DESC);
            }
            if (!def.keys.empty() && !def.name.isEmpty())
                result.push_back(def);
        }
        return result;
    }

    // Makes the next row current; false after the last.
    bool next()
    {
        // The table is rewound on the first call only; each later call fetches the row after the
        // current one.
        if (!started_) {
            mdb_rewind_table(def_);
            started_ = true;
        }
        if (!mdb_fetch_row(def_))
            return false;
        MdbHandle* mdb = source_.mdb;
        int start = 0;
        std::size_t length = 0;
        // cur_row counts from 1 once a row is fetched, so 0 is refused. The page's own offset and
        // length are checked again, since rowStart_ and rowEnd_ bound every value that value()
        // reads.
        if (def_->cur_row == 0 || mdb_find_row(mdb, int(def_->cur_row) - 1, &start, &length) != 0)
            fail(QStringLiteral("a row lies outside its page"));
        rowStart_ = int(unsigned(start) & rowOffsetMask);
        rowEnd_ = rowStart_ + int(length);
        if (length > std::size_t(source_.pageSize()) || rowEnd_ > source_.pageSize())
            fail(QStringLiteral("a row lies outside its page"));
        if (mdb_crack_row(def_, rowStart_, length, fields_.data()) < 0)
            fail(QStringLiteral("a row cannot be decoded"));
        return true;
    }

    // Column `i` of the current row.
    Cell value(int i)
    {
        const MdbColumn* col = column(i);
        const MdbField& field = fields_[std::size_t(i)];
        if (col->col_type == MDB_BOOL)
            return Cell::ofInteger(field.is_null ? 0 : 1);   // the null mask holds the value
        if (field.is_null)
            return {};
        if (field.siz < 0 || (field.siz > 0 && (field.start < rowStart_ || field.start + field.siz > rowEnd_)))
            fail(i, QStringLiteral("a value lies outside its row"));
        // A zero-length value points at the start of pg_buf but is never read: each `need` fails
        // first, text and longValue return early on length 0, and the default case copies no
        // bytes. A zero-length Text or Memo therefore gives an empty string, not Null.
        const unsigned char* bytes = source_.mdb->pg_buf + (field.siz > 0 ? field.start : 0);
        const int size = field.siz;
        const auto need = [&](int n) {
            if (size < n)
                fail(i, QStringLiteral("a value is shorter than its type"));
        };
        switch (col->col_type) {
        case MDB_BYTE:
            need(1);
            return Cell::ofInteger(bytes[0]);
        case MDB_INT:
            need(2);
            return Cell::ofInteger(std::int16_t(get16(bytes)));
        case MDB_LONGINT:
            need(4);
            return Cell::ofInteger(std::int32_t(get32(bytes)));
        case MDB_MONEY:
            need(8);
            return Cell::ofReal(double(AccessValues::currencyScaled(bytes)) / 10000.0);
        case MDB_FLOAT: {
            need(4);
            const std::uint32_t bits = get32(bytes);
            float v;
            std::memcpy(&v, &bits, sizeof v);
            return Cell::ofReal(v);
        }
        case MDB_DOUBLE:
            need(8);
            return Cell::ofReal(storedDouble(bytes));
        case MDB_DATETIME: {
            need(8);
            // dateText gives no value for days outside the years 100 to 9999; the copy then fails
            // instead of writing a date it cannot show.
            const std::optional<QString> text = AccessValues::dateText(storedDouble(bytes));
            if (!text)
                fail(i, QStringLiteral("a date lies outside the years 100 to 9999"));
            return Cell::ofText(*text);
        }
        case MDB_TEXT:
            return text(bytes, std::size_t(size));
        case MDB_MEMO: {
            const QByteArray raw = longValue(i, bytes, size);
            return text(reinterpret_cast<const unsigned char*>(raw.constData()), std::size_t(raw.size()));
        }
        case MDB_OLE:
            return Cell::ofBlob(longValue(i, bytes, size));
        case MDB_REPID:
            need(16);
            return Cell::ofText(AccessValues::guidText(bytes));
        case MDB_NUMERIC:
            need(17);
            if (col->col_scale < 0 || col->col_scale > 28)
                fail(i, QStringLiteral("a decimal column has an impossible scale"));
            return Cell::ofReal(AccessValues::decimalValue(bytes, col->col_scale));
        default:   // Binary and types without a value of their own: the bytes
            return Cell::ofBlob(QByteArray(reinterpret_cast<const char*>(bytes), size));
        }
    }

    [[noreturn]] void fail(const QString& detail) const { source_.fail(name_, {}, detail); }
    [[noreturn]] void fail(int column, const QString& detail) const { source_.fail(name_, columnName(column), detail); }

private:
    // The low 32 bits are read at bytes and the high 32 at bytes + 4; the 64 bits are copied into
    // a double unchanged.
    static double storedDouble(const unsigned char* bytes)
    {
        const std::uint64_t bits = std::uint64_t(get32(bytes)) | (std::uint64_t(get32(bytes + 4)) << 32);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

    Cell text(const unsigned char* bytes, std::size_t length) const
    {
        // An empty but non-null string, so the column gets '' rather than NULL.
        if (length == 0)
            return Cell::ofText(QString(QLatin1String("")));
        if (!source_.jet3())
            return Cell::ofText(AccessValues::unicodeText(bytes, length));
        // Jet 3 text is in the code page of the machine that wrote it; libmdb
        // converts it (Windows-1252 unless MDB_JET3_CHARSET names another).
        QByteArray utf8(int(length * 3 + 1), '\0');
        errno = 0;
        mdb_unicode2ascii(source_.mdb, reinterpret_cast<const char*>(bytes), length, utf8.data(),
                          std::size_t(utf8.size()));
        utf8.truncate(int(qstrnlen(utf8.constData(), std::size_t(utf8.size()))));
        return Cell::ofUtf8(utf8);
    }

    // A Memo or OLE value: a 12-byte header in the row, the bytes inline, in
    // one row of another page, or in a chain of rows each starting with the
    // pointer to the next.
    QByteArray longValue(int i, const unsigned char* header, int size)
    {
        if (size == 0)
            return {};
        if (size < longValueHeader)
            fail(i, QStringLiteral("a long value header is cut short"));
        const std::uint32_t word = get32(header);
        const std::uint32_t length = word & ~longValueKindMask;
        std::uint32_t pageRow = get32(header + 4);
        longBytes_ += length;
        if (longBytes_ > source_.fileSize)
            fail(i, QStringLiteral("long values claim more bytes than the file holds"));
        const QString column = columnName(i);
        switch (word & longValueKindMask) {
        case longValueInline:
            if (length > std::uint32_t(size - longValueHeader))
                fail(i, QStringLiteral("a long value runs past its row"));
            return QByteArray(reinterpret_cast<const char*>(header + longValueHeader), int(length));
        case longValueOneRow: {
            const auto [bytes, available] = source_.readRow(pageRow, name_, column);
            if (available < length)
                fail(i, QStringLiteral("a long value runs past its row"));
            return QByteArray(reinterpret_cast<const char*>(bytes), int(length));
        }
        case 0: {
            QByteArray value;
            value.reserve(int(length));
            unsigned long hops = 0;
            while (std::uint32_t(value.size()) < length) {
                if (pageRow == 0 || ++hops > source_.pageCount)
                    fail(i, QStringLiteral("a long value's chain of pages is broken"));
                const auto [bytes, available] = source_.readRow(pageRow, name_, column);
                // A row of four bytes or fewer carries no data, and the loop could never end on
                // it.
                if (available <= 4)
                    fail(i, QStringLiteral("a long value's chain of pages is broken"));
                pageRow = get32(bytes);
                const std::size_t take = std::min<std::size_t>(available - 4, length - std::uint32_t(value.size()));
                value.append(reinterpret_cast<const char*>(bytes + 4), int(take));
            }
            return value;
        }
        default:
            fail(i, QStringLiteral("a long value is of an unknown kind"));
        }
    }

    // The checks that keep libmdb's reading of the definition inside the file.
    void checkDefinition(unsigned long firstPage) const
    {
        const MdbFormatConstants& fmt = *source_.mdb->fmt;
        const int pageSize = source_.pageSize();
        QSet<unsigned long> chain;
        for (unsigned long page = firstPage; page != 0;) {
            if (chain.contains(page))
                fail(QStringLiteral("its definition pages form a loop"));
            chain.insert(page);
            const unsigned char* bytes = source_.readPage(page, name_);
            if (bytes[0] != MDB_PAGE_TABLE)
                fail(QStringLiteral("page %1 is not a table definition").arg(page));
            page = get32(bytes + 4);
        }
        const unsigned char* bytes = source_.readPage(firstPage, name_);
        const unsigned columns = get16(bytes + fmt.tab_num_cols_offset);
        const unsigned variableColumns = get16(bytes + fmt.tab_num_cols_offset - 2);
        const std::uint32_t logicalIndexes = get32(bytes + fmt.tab_num_idxs_offset);
        const std::uint32_t realIndexes = get32(bytes + fmt.tab_num_ridxs_offset);
        const std::uint32_t usageMap = get32(bytes + fmt.tab_usage_map_offset);
        const std::uint32_t freeMap = get32(bytes + fmt.tab_free_map_offset);
        if (columns == 0 || columns > maxColumns || variableColumns > columns)
            fail(QStringLiteral("its definition gives %1 columns").arg(columns));
        if (logicalIndexes > maxIndexes || realIndexes > maxIndexes)
            fail(QStringLiteral("its definition gives %1 indexes").arg(std::max(logicalIndexes, realIndexes)));
        // Every entry the definition announces must fit in its pages (names
        // counted at their smallest, one character).
        const bool jet3 = source_.jet3();
        const quint64 nameLength = jet3 ? 2 : 4;
        const quint64 needed = fmt.tab_cols_start_offset + quint64(realIndexes) * fmt.tab_ridx_entry_size
                               + quint64(columns) * (fmt.tab_col_entry_size + nameLength)
                               + quint64(realIndexes) * (jet3 ? 39 : 52)
                               + quint64(logicalIndexes) * ((jet3 ? 20 : 28) + nameLength);
        // The first page counts whole, and each further page less its 8-byte header: three
        // 4096-byte pages give 4096 + 2 × 4088 = 12272 bytes.
        const quint64 capacity = quint64(pageSize) + quint64(chain.size() - 1) * quint64(pageSize - 8);
        if (needed > capacity)
            fail(QStringLiteral("its definition is larger than its pages"));
        source_.readRow(usageMap, name_, {});
        source_.readRow(freeMap, name_, {});
    }

    // The Source must outlive the table; every page read goes through its mdb handle.
    const Source& source_;
    QString name_;
    MdbCatalogEntry entry_{};
    MdbTableDef* def_ = nullptr;
    std::vector<MdbField> fields_;
    bool started_ = false;
    int rowStart_ = 0;
    int rowEnd_ = 0;
    // The total claimed by all long values read through this table object, checked against the
    // file's size.
    qint64 longBytes_ = 0;
};

struct CatalogTable {
    QString name;
    // The low 24 bits of the catalogue's Id.
    unsigned long definitionPage;
};

// A prepared SQLite statement, finalized when it goes.
using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

} // namespace

// Owns the libmdb handle. If AccessFile's constructor throws after the handle is opened, d is
// still destroyed and the handle closed.
struct AccessFile::Impl {
    Source source;
    std::vector<CatalogTable> tables;

    ~Impl()
    {
        if (source.mdb)
            mdb_close(source.mdb);
    }

    // Keeps catalogue rows whose Type is the integer MDB_TABLE and whose Id is an integer. A row
    // is left out when Flags has a system bit; a Null Flags keeps it. Unnamed rows are skipped.
    // The definition page is the Id's low 24 bits: Id 0x02000123 gives page 0x123. Tables keep the
    // catalogue's order.
    void readCatalog()
    {
        // MSysObjects: its definition is always on page 2.
        JetTable objects(source, QStringLiteral("MSysObjects"), 2);
        const int id = objects.findColumn(QStringLiteral("Id"));
        const int name = objects.findColumn(QStringLiteral("Name"));
        const int type = objects.findColumn(QStringLiteral("Type"));
        const int flags = objects.findColumn(QStringLiteral("Flags"));
        if (id < 0 || name < 0 || type < 0 || flags < 0)
            objects.fail(QStringLiteral("the catalogue lacks its columns"));
        while (objects.next()) {
            const Cell typeValue = objects.value(type);
            const Cell flagsValue = objects.value(flags);
            const Cell idValue = objects.value(id);
            if (typeValue.kind != Cell::Integer || typeValue.integer != MDB_TABLE || idValue.kind != Cell::Integer)
                continue;
            if (flagsValue.kind == Cell::Integer && (std::uint32_t(flagsValue.integer) & systemObjectFlags))
                continue;
            const QString tableName = objects.value(name).toText();
            if (!tableName.isEmpty())
                tables.push_back({tableName, (unsigned long)(idValue.integer & 0x00FFFFFF)});
        }
    }

    // An exact name first, then the first that matches ignoring case; otherwise it throws. The
    // reference points into tables.
    const CatalogTable& find(const QString& name) const
    {
        for (const CatalogTable& table : tables)
            if (table.name == name)
                return table;
        for (const CatalogTable& table : tables)
            if (table.name.compare(name, Qt::CaseInsensitive) == 0)
                return table;
        throw AccessFileError(QStringLiteral("The Access database file \"%1\" has no table \"%2\".")
                                  .arg(source.path, name));
    }
};

// Bytes 4 to 18 of the first 19 bytes must be one of the two 15-character signatures. A missing,
// unreadable or shorter file gives false.
bool AccessFile::hasAccessHeader(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(19);
    return head.size() == 19
           && (head.mid(4) == QByteArrayLiteral("Standard Jet DB") || head.mid(4) == QByteArrayLiteral("Standard ACE DB"));
}

// Checks run in order of cost: existence, the header, libmdb's open (MDB_NOFLAGS, read-only), and
// then the page count. The count must wait for the open, because the page size comes from the
// format libmdb finds. refuse always throws.
AccessFile::AccessFile(const QString& path)
    : d(std::make_unique<Impl>())
{
    Source& source = d->source;
    source.path = path;
    const auto refuse = [&](const QString& why) {
        throw AccessFileError(QStringLiteral("Cannot open the Access database file \"%1\": %2.").arg(path, why));
    };
    const QFileInfo info(path);
    if (!info.exists())
        refuse(QStringLiteral("the file does not exist"));
    if (!hasAccessHeader(path))
        refuse(QStringLiteral("it is not an Access database"));
    source.fileSize = info.size();
    source.mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!source.mdb)
        refuse(QStringLiteral("its format is not one that can be read"));
    source.pageCount = (unsigned long)(source.fileSize / source.pageSize());
    // Page 2 holds the catalogue's definition; a shorter file is cut off.
    if (source.pageCount < 3)
        refuse(QStringLiteral("the file is cut short"));
    d->readCatalog();
}

AccessFile::~AccessFile() = default;

// In catalogue order, as readCatalog kept them.
QStringList AccessFile::tableNames() const
{
    QStringList names;
    for (const CatalogTable& table : d->tables)
        names << table.name;
    return names;
}

namespace {

// The column types written into the SQLite table. Numeric values are bound as reals, so they are
// declared DOUBLE. Text widths are clamped to 1..255, and a Jet 4 col_size of 100 gives TEXT(50).
// Text columns compare with NOCASE, so comparisons and indexes ignore ASCII case.
QString declaredType(const MdbColumn& col, bool jet3)
{
    switch (col.col_type) {
    case MDB_BOOL: return QStringLiteral("BIT");
    case MDB_BYTE: return QStringLiteral("BYTE");
    case MDB_INT: return QStringLiteral("SHORT");
    case MDB_LONGINT: return QStringLiteral("LONG");
    case MDB_MONEY: return QStringLiteral("CURRENCY");
    case MDB_FLOAT: return QStringLiteral("SINGLE");
    case MDB_DOUBLE: return QStringLiteral("DOUBLE");
    case MDB_NUMERIC: return QStringLiteral("DOUBLE");
    case MDB_DATETIME: return QStringLiteral("DATETIME");
    case MDB_TEXT: {
        // Jet 4 gives the width in bytes of UCS-2.
        const int width = std::clamp(jet3 ? col.col_size : col.col_size / 2, 1, 255);
        return QStringLiteral("TEXT(%1) COLLATE NOCASE").arg(width);
    }
    case MDB_REPID: return QStringLiteral("TEXT(38) COLLATE NOCASE");
    case MDB_MEMO: return QStringLiteral("MEMO COLLATE NOCASE");
    default: return QStringLiteral("LONGBINARY");
    }
}

// Whether SQLite's NUMERIC affinity, which a MEMO column has, would store
// `cell` as a number ("0123" as 123): such a memo is kept as the blob of its
// UTF-8 bytes, as the engine keeps it in a catalogue. `probe` is "SELECT ?1".
bool becomesNumber(sqlite3_stmt* probe, const Cell& cell)
{
    if (cell.kind == Cell::Text16)
        sqlite3_bind_text16(probe, 1, cell.text.utf16(), int(cell.text.size() * 2), SQLITE_STATIC);
    else
        sqlite3_bind_text(probe, 1, cell.bytes.constData(), int(cell.bytes.size()), SQLITE_STATIC);
    int type = SQLITE_TEXT;
    if (sqlite3_step(probe) == SQLITE_ROW) {
        sqlite3_value* value = sqlite3_value_dup(sqlite3_column_value(probe, 0));
        type = sqlite3_value_numeric_type(value);
        sqlite3_value_free(value);
    }
    sqlite3_reset(probe);
    sqlite3_clear_bindings(probe);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// For example, keys A and descending B give ("A", "B" DESC).
QString keyList(const JetTable& table, const IndexDef& index)
{
    QStringList keys;
    for (const auto& [position, descending] : index.keys)
        keys << quoted(table.columnName(position)) + (descending ? QStringLiteral(" DESC") : QString());
    return QLatin1Char('(') + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

// The definition and indexes are read before any SQL runs, so a file that fails there leaves the
// database untouched. Columns keep the file's order and are bound as ?1..?n. Everything from
// CREATE TABLE to the last index runs inside one savepoint. Any failure rolls it back, leaving the
// database as it was, and rethrows.
void AccessFile::copyTable(const QString& table, sqlite3* db)
{
    const CatalogTable& entry = d->find(table);
    JetTable source(d->source, entry.name, entry.definitionPage);
    const std::vector<IndexDef> indexes = source.indexes();

    const auto failed = [&](const QString& detail) {
        throw AccessFileError(QStringLiteral("Cannot copy the table \"%1\" of the Access database file \"%2\": %3.")
                                  .arg(entry.name, d->source.path, detail));
    };
    const auto exec = [&](const QString& sql) {
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            failed(QString::fromUtf8(sqlite3_errmsg(db)));
    };

    // The primary key is always a table constraint, an AutoNumber key too:
    // the row ids then follow the file's row order, which a table read
    // without an index gives, as Jet gives it.
    const IndexDef* primary = nullptr;
    // Only the first primary index is used; libmdb may list more than one as type 1.
    for (const IndexDef& index : indexes)
        if (index.primary && !primary)
            primary = &index;

    QStringList definitions;
    QStringList names;
    QStringList parameters;
    for (int i = 0; i < source.columnCount(); ++i) {
        const QString name = quoted(source.columnName(i));
        definitions << name + QLatin1Char(' ') + declaredType(*source.column(i), d->source.jet3());
        names << name;
        parameters << QStringLiteral("?%1").arg(i + 1);
    }
    if (primary)
        definitions << QStringLiteral("PRIMARY KEY ") + keyList(source, *primary);
    const QString tableName = quoted(entry.name);

    // A failure here throws before the try, so there is nothing to roll back.
    exec(QStringLiteral("SAVEPOINT access_copy"));
    try {
        exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(tableName, definitions.join(QStringLiteral(", "))));
        sqlite3_stmt* raw = nullptr;
        const QByteArray insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(tableName, names.join(QStringLiteral(", ")), parameters.join(QStringLiteral(", ")))
                                      .toUtf8();
        if (sqlite3_prepare_v2(db, insert.constData(), int(insert.size()), &raw, nullptr) != SQLITE_OK)
            failed(QString::fromUtf8(sqlite3_errmsg(db)));
        const Statement statement(raw, &sqlite3_finalize);
        sqlite3_stmt* rawProbe = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT ?1", -1, &rawProbe, nullptr) != SQLITE_OK)
            failed(QString::fromUtf8(sqlite3_errmsg(db)));
        const Statement probe(rawProbe, &sqlite3_finalize);
        while (source.next()) {
            for (int i = 0; i < source.columnCount(); ++i) {
                Cell cell = source.value(i);
                // Memo text that numeric affinity would turn into a number is stored as the blob
                // of its UTF-8 bytes instead.
                if (source.column(i)->col_type == MDB_MEMO && (cell.kind == Cell::Text16 || cell.kind == Cell::Text8)
                    && becomesNumber(rawProbe, cell))
                    cell = Cell::ofBlob(cell.kind == Cell::Text16 ? cell.text.toUtf8() : cell.bytes);
                const int at = i + 1;
                int rc = SQLITE_OK;
                switch (cell.kind) {
                case Cell::Null: rc = sqlite3_bind_null(raw, at); break;
                case Cell::Integer: rc = sqlite3_bind_int64(raw, at, cell.integer); break;
                case Cell::Real: rc = sqlite3_bind_double(raw, at, cell.real); break;
                case Cell::Text16:
                    // SQLITE_TRANSIENT makes SQLite copy the value, since cell is gone before the
                    // row is stepped.
                    rc = sqlite3_bind_text16(raw, at, cell.text.utf16(), int(cell.text.size() * 2), SQLITE_TRANSIENT);
                    break;
                case Cell::Text8:
                    rc = sqlite3_bind_text(raw, at, cell.bytes.constData(), int(cell.bytes.size()), SQLITE_TRANSIENT);
                    break;
                case Cell::Blob:
                    // An empty blob is bound as a zero-length blob, so it stays a blob rather than
                    // becoming NULL.
                    rc = cell.bytes.isEmpty() ? sqlite3_bind_zeroblob(raw, at, 0)
                                              : sqlite3_bind_blob(raw, at, cell.bytes.constData(),
                                                                  int(cell.bytes.size()), SQLITE_TRANSIENT);
                    break;
                }
                if (rc != SQLITE_OK)
                    failed(QString::fromUtf8(sqlite3_errmsg(db)));
            }
            if (sqlite3_step(raw) != SQLITE_DONE)
                failed(QString::fromUtf8(sqlite3_errmsg(db)));
            // The reset keeps the bindings, but every column is bound again for the next row.
            sqlite3_reset(raw);
        }
        QSet<QString> made;
        for (const IndexDef& index : indexes) {
            // Index names are compared case-folded, so a second index differing only in case is
            // skipped. Each name is prefixed with the table's name because SQLite's index names
            // share one namespace across tables.
            if (index.primary || made.contains(index.name.toCaseFolded()))
                continue;
            made.insert(index.name.toCaseFolded());
            const auto create = [&](bool unique) {
                return QStringLiteral("CREATE %1INDEX %2 ON %3 %4")
                    .arg(unique ? QStringLiteral("UNIQUE ") : QString(),
                         quoted(entry.name + QLatin1Char('.') + index.name), tableName, keyList(source, index));
            };
            if (sqlite3_exec(db, create(index.unique).toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
                continue;
            // Jet's text order is not SQLite's: values Jet holds apart may
            // compare equal here. The index then stays, without the promise.
            if (index.unique && sqlite3_errcode(db) == SQLITE_CONSTRAINT)
                exec(create(false));
            else
                failed(QString::fromUtf8(sqlite3_errmsg(db)));
        }
        exec(QStringLiteral("RELEASE access_copy"));
    } catch (...) {
        // ROLLBACK TO undoes the savepoint's work but keeps it open, so RELEASE then removes it
        // before the error is rethrown.
        sqlite3_exec(db, "ROLLBACK TO access_copy", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "RELEASE access_copy", nullptr, nullptr, nullptr);
        throw;
    }
}
