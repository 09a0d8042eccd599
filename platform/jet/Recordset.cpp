// Recordsets: table-type (1) over one table, snapshot (4) and dynaset (2) over a SELECT.
//
// Invariants kept here:
//
// - A bookmark is 12 bytes: the row's SQLite rowid (8 bytes, little-endian)
//   followed by the id of its table in the database's schema (4 bytes); for a
//   query recordset, the row's 0-based position in the result followed by -1.
//   A bookmark stays valid as long as its row exists; a table's rowids are never
//   reused while the row lives, and AutoNumber tables never reuse one at all.
// - A table-type recordset's current row is valid exactly when pos_ == Row; then
//   rowid_ names it and row_ holds its stored values as a read gives them when it
//   became current (by Seek, a move, a bookmark, or Edit/Update of that row). At open,
//   and after SetIndex, the recordset stands on the first row of the current
//   order, fetched only when something needs it (pos_ == First): opening and
//   seeking cost no query beyond the Seek's own. After a Seek without a match
//   there is no current row (pos_ == None) and NoMatch is True.
// - order_ (the rowids in the current index's order, rowid order without an
//   index) is built only by moves and positions and dropped whenever a row is
//   added or changed or the index changes; orderPos_ is the current row's place
//   in it, -1 while unknown.
// - A pending edit (editMode_ 1 Edit, 2 AddNew) holds in buf_ the whole row as
//   it will be written: for Edit the current row's values, for AddNew each
//   column's literal default or Null; set_ marks the columns given by SetCollect
//   or AppendChunk, which alone are written by Update. Values in buf_ have passed
//   Jet's checks already (SetCollect fails at once, as Jet's does). GetCollect
//   reads buf_ while an edit is pending. Each recordset has its own pending edit,
//   so several recordsets of one database may have edits pending at once. Any
//   move, Seek, SetIndex or SetBookmark drops the pending edit, as DAO does.
// - After AddNew + Update the current row is what it was before AddNew; the new
//   row's bookmark is LastModified. After Edit + Update the edited row stays
//   current with its values as stored.
// - A row this recordset just wrote is not read again where what a read would
//   give is certain: the written values in their stored form (toStoredForm: after
//   the column's affinity), the AutoNumber from sqlite3_last_insert_rowid, the
//   literal defaults the engine fills itself, and for Edit the other columns as
//   read. That holds only inside one open transaction while nothing wrote to the
//   table since (the write counts of DbCore and the table's TableCache; no other
//   connection can write meanwhile), on a table whose rows nothing in the
//   database changes on the way in (TableDef::storedAsWritten: no trigger at
//   all). Anything else is read again: so SetBookmark(LastModified) after
//   AddNew + Update, and Edit + Update, show exactly what a fresh recordset reads.
// - Statements come from the database's cache (TableCache): prepared once per
//   table, index, key count and comparison, reset after every use.
#include "platform/jet/JetInternal.h"
#include "platform/jet/SqlTranslator.h"

#include <cstring>

namespace jet {
namespace detail {

RecordsetImpl::~RecordsetImpl() = default;

// Raises errNotSupported, naming the operation and the recordset kind taken from type(): 1 is
// table-type, 2 is dynaset, any other value is snapshot. The base class defaults and the query
// recordset's write calls end here.
void RecordsetImpl::notSupported(const char* what) const
{
    raise(errNotSupported, QStringLiteral("Operation is not supported for this type of object: %1 on a %2 recordset.")
                               .arg(QString::fromLatin1(what), type() == 1 ? QStringLiteral("table-type")
                                                               : type() == 2 ? QStringLiteral("dynaset")
                                                                             : QStringLiteral("snapshot")));
}

namespace {

// Shared raise for every read, move or bookmark that needs a current row; where names the table or
// query for the message.
[[noreturn]] void noCurrent(const QString& where)
{
    raise(errNoCurrentRecord, QStringLiteral("No current record (%1).").arg(where));
}

// Packs key and then tag into 12 bytes, lowest byte first. Example: key 5 and tag 3 give 05 and
// seven zero bytes, then 03 00 00 00; a query's tag -1 ends in four 0xFF bytes.
QByteArray makeBookmark(std::int64_t key, std::int32_t tag)
{
    QByteArray b(12, '\0');
    for (int i = 0; i < 8; ++i) b[i] = char((std::uint64_t(key) >> (8 * i)) & 0xff);
    for (int i = 0; i < 4; ++i) b[8 + i] = char((std::uint32_t(tag) >> (8 * i)) & 0xff);
    return b;
}

// Inverse of makeBookmark. Only the length is checked here, so callers must still match the tag
// and check the key's range. Each byte is cast to unsigned char first so that a byte such as 0xFF
// is not sign-extended into the higher bits.
bool readBookmark(const QByteArray& b, std::int64_t& key, std::int32_t& tag)
{
    if (b.size() != 12) return false;
    std::uint64_t k = 0;
    std::uint32_t t = 0;
    for (int i = 0; i < 8; ++i) k |= std::uint64_t(static_cast<unsigned char>(b[i])) << (8 * i);
    for (int i = 0; i < 4; ++i) t |= std::uint32_t(static_cast<unsigned char>(b[8 + i])) << (8 * i);
    key = std::int64_t(k);
    tag = std::int32_t(t);
    return true;
}

// --- table-type ---------------------------------------------------------------------------

class TableRecordset final : public RecordsetImpl {
public:
    // cache_ is bound once to the database's TableCache for this table, keyed by TableDef::id, so
    // every recordset on the same table shares its prepared statements and its writes counter.
    TableRecordset(std::shared_ptr<DbCore> core, TableDef& t)
        : RecordsetImpl(std::move(core)), t_(t), cache_(core_->cache(t))
    {
    }

    int type() const override { return 1; }
    int columnCount() const override { return int(t_.columns.size()); }
    QString columnName(int c) const override { return t_.columns[std::size_t(c)].name; }
    JetType columnType(int c) const override { return t_.columns[std::size_t(c)].type; }
    int columnWidth(int c) const override { return t_.columns[std::size_t(c)].width; }

    // A text index is looked up by name through the table's case-folded key map; any other value
    // is taken as a 0-based number. A value that toInt cannot convert leaves i at -1 and raises
    // errItemNotFound like an out-of-range number.
    int findColumn(const Variant& index) const override
    {
        if (index.isText()) {
            if (const ColumnDef* c = t_.findColumn(index.toString())) return c->index;
            raise(errItemNotFound, QStringLiteral("Item not found in this collection: table '%1' has no field '%2'.")
                                       .arg(t_.name, index.toString()));
        }
        int i = -1;
        try {
            i = index.toInt();
        } catch (const EVariantTypeCastError&) {
        }
        if (i < 0 || i >= columnCount())
            raise(errItemNotFound, QStringLiteral("Item not found in this collection: table '%1' has no field number "
                                                  "%2 (it has %3).")
                                       .arg(t_.name)
                                       .arg(i)
                                       .arg(columnCount()));
        return i;
    }

    // While AddNew or Edit is pending the buffer is returned, so GetCollect sees values that are
    // set but not yet written. Otherwise a deferred first row is fetched now, and without a
    // current row (after a failed Seek, at BOF or EOF, in an empty table) it raises
    // errNoCurrentRecord.
    SqlValue value(int c) override
    {
        if (editMode_) return buf_[std::size_t(c)];
        resolveFirst();
        if (pos_ != Row) noCurrent(t_.where());
        return row_[std::size_t(c)];
    }

    void setValue(int c, const Variant& v) override
    {
        requireEdit("SetCollect");
        // toStorage runs Jet's checks before the buffer is touched, so a rejected value raises at
        // SetCollect and leaves both buf_ and set_ as they were.
        buf_[std::size_t(c)] = toStorage(t_, t_.columns[std::size_t(c)], v);
        set_[std::size_t(c)] = true;
    }

    void appendChunk(int c, const QByteArray& bytes) override
    {
        requireEdit("AppendChunk");
        const ColumnDef& col = t_.columns[std::size_t(c)];
        // Field::AppendChunk checks the type too; this check covers calls that reach the recordset
        // directly.
        if (col.type != JetType::LongBinary && col.type != JetType::Memo)
            raise(errInvalidFieldType, QStringLiteral("Invalid field data type: AppendChunk on the field '%1.%2', "
                                                      "which is %3, not LONGBINARY or MEMO.")
                                           .arg(t_.name, col.name, jetTypeName(col.type, col.width)));
        SqlValue& v = buf_[std::size_t(c)];
        // A blob is extended in place. Otherwise the buffered text or Null is first turned into
        // its bytes, and the whole value becomes a blob. Example: buffered text "ab" plus the
        // chunk "cd" gives the blob "abcd"; Update later turns a Memo blob back into text through
        // memoStorage where it can.
        if (v.kind == SqlValue::Blob) {
            v.bytes.append(bytes);
        } else {
            QByteArray joined = chunkBytes(v);
            joined.append(bytes);
            v = SqlValue::blob(std::move(joined));
        }
        set_[std::size_t(c)] = true;
    }

    // An empty name selects no index (-1, rowid order). An unknown name raises before anything
    // changes. A known one drops the pending edit, clears NoMatch and the cached order, and puts
    // the recordset back on the deferred first row of the new order.
    void setIndex(const QString& name) override
    {
        int ix = -1;
        if (!name.isEmpty()) {
            ix = t_.findIndex(name);
            if (ix < 0)
                raise(errIndexNotFound, QStringLiteral("'%1' is not an index in table '%2'.").arg(name, t_.name));
        }
        editMode_ = 0;
        index_ = ix;
        pos_ = First;
        orderValid_ = false;
        noMatch_ = false;
    }

    QString index() const override { return index_ < 0 ? QString() : t_.indexes[std::size_t(index_)].name; }

    void seek(const QString& comparison, const std::array<Variant, 13>& keys) override
    {
        callHook("Seek");
        // The comparison and the keys need the index's columns, so Seek without one raises
        // errNoCurrentIndex before any key is read.
        if (index_ < 0)
            raise(errNoCurrentIndex, QStringLiteral("Operation invalid without a current index: set the Index of the "
                                                    "recordset on table '%1' before Seek.")
                                         .arg(t_.name));
        const IndexDef& ix = t_.indexes[std::size_t(index_)];
        // Keys are counted up to the first missing one, so any key after a gap is ignored. At
        // least one key is needed, and no more than the index has columns.
        int m = 0;
        while (m < 13 && !isMissing(keys[std::size_t(m)])) ++m;
        if (m == 0) raise(errInvalidArgument, QStringLiteral("Invalid argument: Seek on table '%1' without a key.").arg(t_.name));
        if (m > int(ix.columns.size()))
            raise(errInvalidArgument, QStringLiteral("Invalid argument: Seek with %1 keys, but index '%2' of table '%3' "
                                                     "has %4 fields.")
                                          .arg(m)
                                          .arg(ix.name, t_.name)
                                          .arg(ix.columns.size()));
        int op;
        // A one-character comparison is used as given and a longer one is trimmed first, so " >= "
        // is accepted but "> =" is not.
        const QString cmp = comparison.size() == 1 ? comparison : comparison.trimmed();
        if (cmp == u"=") op = 0;
        else if (cmp == ">=") op = 1;
        else if (cmp == ">") op = 2;
        else if (cmp == "<=") op = 3;
        else if (cmp == "<") op = 4;
        else raise(errInvalidArgument, QStringLiteral("Invalid argument: Seek comparison '%1'.").arg(comparison));

        // Every key is converted before any state changes. A key that cannot be converted raises
        // with the pending edit, the current row and NoMatch left as they were.
        SqlValue converted[13];
        for (int k = 0; k < m; ++k)
            converted[k] = toSeekKey(t_, t_.columns[std::size_t(ix.columns[std::size_t(k)])], keys[std::size_t(k)]);

        // From here on the pending edit is dropped, whether or not the Seek finds a row.
        editMode_ = 0;
        // The cache key packs index, key count and comparison as index_*256 + m*8 + op. m is at
        // most 13 and op at most 4, so the low part stays under 256. Example: index 1, two keys
        // and ">" give 256 + 16 + 2 = 274.
        Stmt& slot = cache_.seek[index_ * 256 + m * 8 + op];
        sqlite3_stmt* st = slot ? slot.get() : core_->prepare(slot, seekSql(ix, m, op));
        StmtUse use(st);
        // Parameters ?1..?m follow the index's column order, matching the numbering seekSql
        // writes.
        for (int k = 0; k < m; ++k) converted[k].bind(st, k + 1);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            loadRow(st);
            noMatch_ = false;
        } else if (rc == SQLITE_DONE) {
            pos_ = None;
            noMatch_ = true;
        } else {
            core_->raiseSqlite(rc, QStringLiteral("Seek on index '%1' of table '%2'").arg(ix.name, t_.name));
        }
        // The found row's place in order_ is not known. syncOrder looks it up when a move or
        // AbsolutePosition needs it.
        orderPos_ = -1;
    }

    bool noMatch() const override { return noMatch_; }

    // Both eof and bof resolve the deferred first row first. An empty table therefore reports both
    // as True (Empty), and a table with rows reports neither until a move passes an end.
    bool eof() override
    {
        resolveFirst();
        return pos_ == End || pos_ == Empty;
    }

    bool bof() override
    {
        resolveFirst();
        return pos_ == Begin || pos_ == Empty;
    }

    // The current row is left alone. Each column starts from its fresh value and set_ is cleared,
    // so Update writes only the columns given after this call. A second AddNew or Edit replaces
    // any edit still pending.
    void addNew() override
    {
        core_->checkWritable("AddNew", t_.name);
        buf_.resize(t_.columns.size());
        set_.resize(t_.columns.size());
        for (std::size_t c = 0; c < t_.columns.size(); ++c) {
            buf_[c] = t_.columns[c].fresh;
            set_[c] = false;
        }
        editMode_ = 2;
    }

    // Besides copying the row, Edit records the stamp and the transaction state of the read.
    // Update uses them to decide whether the buffer can stand in for reading the row again.
    void edit() override
    {
        core_->checkWritable("Edit", t_.name);
        resolveFirst();
        if (pos_ != Row) noCurrent(t_.where());
        buf_ = row_;
        set_.assign(t_.columns.size(), false);
        editRowid_ = rowid_;
        editBaseStamp_ = rowStamp_;
        editBaseInTransaction_ = rowInTransaction_;
        editMode_ = 1;
    }

    // Only the mode is cleared. buf_ keeps its values but is ignored until the next AddNew or Edit
    // refills it.
    void cancelUpdate() override { editMode_ = 0; }
    int editMode() const override { return editMode_ == 2 ? 2 : editMode_ == 1 ? 1 : 0; }

    void update() override
    {
        // Update runs only while an AddNew or Edit is pending; otherwise it raises
        // errUpdateWithoutEdit.
        if (!editMode_)
            raise(errUpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit (table '%1').").arg(t_.name));
        core_->checkWritable("Update", t_.name);
        // Taken before this Update counts its own write. editedRowFromBuffer compares it with the
        // stamp from when Edit's row was read, and equal values mean nothing else wrote in
        // between.
        const std::uint64_t stampBefore = stamp();
        // The write is counted before the statement runs. So even a statement that fails makes
        // later checks read rows again instead of using kept buffers.
        if (core_->foreignKeys) ++core_->writeCount;
        else ++cache_.writes;
        // key lists the set columns, e.g. columns 0 and 2 give "0,2,". It picks the cached INSERT
        // or UPDATE for that set of columns, and the binding loops below use the same order that
        // insertSql and updateSql number their parameters in.
        std::string key;
        for (std::size_t c = 0; c < set_.size(); ++c)
            if (set_[c]) {
                key += std::to_string(c);
                key += ',';
                const ColumnDef& col = t_.columns[c];
                // A Memo built up by AppendChunk is a blob in the buffer; memoStorage stores it as
                // text when its bytes are UTF-8 that SQLite would keep as text.
                if (col.type == JetType::Memo && buf_[c].kind == SqlValue::Blob) buf_[c] = memoStorage(buf_[c].bytes, col.affinity == Affinity::Text);
            }
        const QString context = QStringLiteral("Update of table '%1'").arg(t_.name);
        if (editMode_ == 2) {
            Stmt& slot = cache_.insert[key];
            sqlite3_stmt* st = slot ? slot.get() : core_->prepare(slot, insertSql());
            {
                StmtUse use(st);
                int p = 1;
                for (std::size_t c = 0; c < set_.size(); ++c)
                    if (set_[c]) buf_[c].bind(st, p++);
                const int rc = sqlite3_step(st);
                if (rc != SQLITE_DONE) core_->raiseSqlite(rc, context);
            }
            // The new row's rowid; in a table whose key is a rowid alias, this is also the
            // AutoNumber value.
            lastModified_ = sqlite3_last_insert_rowid(core_->db);
            hasLastModified_ = true;
            editMode_ = 0;
            orderValid_ = false;
            orderPos_ = -1;
            // The current row stays what it was before AddNew. The new row is reachable through
            // LastModified, and keepAddedRow may keep its values for that.
            keepAddedRow();
            return;
        }
        // An Edit with no column set runs no statement. It still sets LastModified and refreshes
        // the current row below.
        if (!key.empty()) {
            Stmt& slot = cache_.update[key];
            sqlite3_stmt* st = slot ? slot.get() : core_->prepare(slot, updateSql());
            StmtUse use(st);
            int p = 1;
            for (std::size_t c = 0; c < set_.size(); ++c)
                if (set_[c]) buf_[c].bind(st, p++);
            sqlite3_bind_int64(st, p, editRowid_);
            const int rc = sqlite3_step(st);
            if (rc != SQLITE_DONE) core_->raiseSqlite(rc, context);
            // A change count of zero means no row still had editRowid_, so the row was deleted
            // after Edit read it.
            if (sqlite3_changes(core_->db) == 0)
                raise(errRecordDeleted, QStringLiteral("Record is deleted (table '%1').").arg(t_.name));
        }
        lastModified_ = editRowid_;
        hasLastModified_ = true;
        editMode_ = 0;
        orderValid_ = false;
        orderPos_ = -1;
        // The buffered row is used when a read is certain to give the same values. Otherwise the
        // row is read again, and a row that has gone raises errRecordDeleted.
        if (editedRowFromBuffer(stampBefore)) return;
        if (!loadByRowid(editRowid_)) raise(errRecordDeleted, QStringLiteral("Record is deleted (table '%1').").arg(t_.name));
    }

    // The bookmark of the row written by the last successful Update, insert or edit. It raises
    // until one has happened on this recordset.
    QByteArray lastModified() override
    {
        if (!hasLastModified_)
            raise(errNoCurrentRecord, QStringLiteral("No current record: no row of table '%1' was added or changed "
                                                     "through this recordset.")
                                          .arg(t_.name));
        return makeBookmark(lastModified_, t_.id);
    }

    QByteArray bookmark() override
    {
        resolveFirst();
        if (pos_ != Row) noCurrent(t_.where());
        return makeBookmark(rowid_, t_.id);
    }

    void setBookmark(const QByteArray& b) override
    {
        std::int64_t key = 0;
        std::int32_t tag = 0;
        // The tag must equal this table's id, so a bookmark of another table or of a query (tag
        // -1) raises errBookmarkInvalid.
        if (!readBookmark(b, key, tag) || tag != t_.id)
            raise(errBookmarkInvalid, QStringLiteral("Not a valid bookmark for table '%1' (%2 bytes).").arg(t_.name).arg(b.size()));
        editMode_ = 0;
        // The kept added row is tried first; this is how SetBookmark(LastModified) after AddNew +
        // Update can skip the read. Then the row is read by rowid.
        if (!addedRowFromBuffer(key) && !loadByRowid(key))
            raise(errRecordDeleted, QStringLiteral("Record is deleted (table '%1').").arg(t_.name));
        orderPos_ = -1;
    }

    // Counts the table's rows on each call rather than keeping a number, so rows added since by
    // any recordset are included.
    int recordCount() override
    {
        sqlite3_stmt* st = core_->prepare(cache_.count, QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdent(t_.name)));
        StmtUse use(st);
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW) core_->raiseSqlite(rc, t_.where());
        return int(sqlite3_column_int64(st, 0));
    }

    // -1 without a current row. Otherwise the order is built if needed and the row located in it.
    // Example: standing on the third row of the index's order gives 2. A row missing from a
    // freshly built order also gives -1.
    int absolutePosition() override
    {
        resolveFirst();
        if (pos_ != Row) return -1;
        syncOrder();
        return int(orderPos_);
    }

    void setAbsolutePosition(int p) override
    {
        // Positions are 0-based in the current index's order. Example: 5 rows allow 0 to 4, and 5
        // raises errInvalidArgument.
        ensureOrder();
        if (p < 0 || p >= int(order_.size()))
            raise(errInvalidArgument, QStringLiteral("Invalid argument: absolute position %1 in table '%2' of %3 rows.")
                                          .arg(p)
                                          .arg(t_.name)
                                          .arg(order_.size()));
        loadAt(p);
    }

    void moveFirst() override
    {
        editMode_ = 0;
        ensureOrder();
        // An empty table leaves the recordset Empty without raising, unlike a query recordset's
        // MoveFirst.
        if (order_.empty()) pos_ = Empty;
        else loadAt(0);
    }

    void moveLast() override
    {
        editMode_ = 0;
        ensureOrder();
        if (order_.empty()) pos_ = Empty;
        else loadAt(std::int64_t(order_.size()) - 1);
    }

    // Raises at EOF, in an empty table and after a failed Seek. From Begin the next row is
    // position 0. Example: 3 rows on position 2 give next 3, which is past the end, so the
    // recordset goes to End with orderPos_ at 3.
    void moveNext() override
    {
        editMode_ = 0;
        resolveFirst();
        if (pos_ == End || pos_ == Empty || pos_ == None) noCurrent(t_.where());
        ensureOrder();
        std::int64_t next = 0;
        if (pos_ == Row) {
            syncOrder();
            next = orderPos_ + 1;
        }
        if (next >= std::int64_t(order_.size())) {
            pos_ = order_.empty() ? Empty : End;
            orderPos_ = std::int64_t(order_.size());
        } else {
            loadAt(next);
        }
    }

    // The mirror of moveNext. From End the last row is taken, and going before position 0 gives
    // Begin with orderPos_ at -1.
    void movePrevious() override
    {
        editMode_ = 0;
        resolveFirst();
        if (pos_ == Begin || pos_ == Empty || pos_ == None) noCurrent(t_.where());
        ensureOrder();
        std::int64_t prev = std::int64_t(order_.size()) - 1;
        if (pos_ == Row) {
            syncOrder();
            prev = orderPos_ - 1;
        }
        if (prev < 0) {
            pos_ = order_.empty() ? Empty : Begin;
            orderPos_ = -1;
        } else {
            loadAt(prev);
        }
    }

private:
    // First: the first row of the order is current but not fetched yet. Row: row_ holds the
    // current row. None: a Seek found nothing. Begin and End: before the first or after the last
    // row. Empty: the table had no rows when last looked at.
    enum Pos { First, Row, None, Begin, End, Empty };

    // SetCollect and AppendChunk need a pending AddNew or Edit; otherwise they raise
    // errUpdateWithoutEdit.
    void requireEdit(const char* what) const
    {
        if (!editMode_)
            raise(errUpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit: %1 on table '%2'.")
                                            .arg(QString::fromLatin1(what), t_.name));
    }

    // Text and Memo columns get COLLATE NOCASE, so ordering and Seek compare them
    // case-insensitively. Columns declared NOCASE already collate that way, so the clause is left
    // out for them.
    QString term(int c, bool desc = false) const
    {
        const ColumnDef& col = t_.columns[std::size_t(c)];
        QString s = quoteIdent(col.name);
        if ((col.type == JetType::Text || col.type == JetType::Memo) && !col.nocase) s += " COLLATE NOCASE";
        if (desc) s += " DESC";
        return s;
    }

    // rowid is always the last term, so rows with equal index values still have one fixed order.
    // desc reverses every term; Seek uses this for < and <= to find the nearest row below the key.
    QString orderBy(int index, bool desc = false) const
    {
        QStringList terms;
        if (index >= 0)
            for (int c : t_.indexes[std::size_t(index)].columns) terms << term(c, desc);
        terms << (desc ? QStringLiteral("rowid DESC") : QStringLiteral("rowid"));
        return " ORDER BY " + terms.join(", ");
    }

    // "=" compares each key column for equality. The other comparisons use one row-value
    // comparison, so (a, b) > (?1, ?2) orders by a first and then by b. Example: index on Name,
    // one key, ">" gives roughly SELECT rowid, * FROM t WHERE (Name COLLATE NOCASE) > (?1) ORDER
    // BY Name COLLATE NOCASE, rowid LIMIT 1.
    QString seekSql(const IndexDef& ix, int m, int op) const
    {
        QString sql = QStringLiteral("SELECT rowid, * FROM %1 WHERE ").arg(quoteIdent(t_.name));
        if (op == 0) {
            QStringList conds;
            for (int k = 0; k < m; ++k) conds << QStringLiteral("%1 = ?%2").arg(term(ix.columns[std::size_t(k)])).arg(k + 1);
            sql += conds.join(" AND ");
        } else {
            QStringList lhs, rhs;
            for (int k = 0; k < m; ++k) {
                lhs << term(ix.columns[std::size_t(k)]);
                rhs << QStringLiteral("?%1").arg(k + 1);
            }
            static const char* ops[] = {"=", ">=", ">", "<=", "<"};
            sql += QStringLiteral("(%1) %2 (%3)").arg(lhs.join(", "), QString::fromLatin1(ops[op]), rhs.join(", "));
        }
        sql += orderBy(index_, op >= 3) + " LIMIT 1";
        return sql;
    }

    QString insertSql() const
    {
        QStringList cols, params;
        int p = 1;
        for (std::size_t c = 0; c < set_.size(); ++c)
            if (set_[c]) {
                cols << quoteIdent(t_.columns[c].name);
                params << QStringLiteral("?%1").arg(p++);
            }
        // With no column set, the engine fills every column itself: defaults, Null, and a new
        // rowid.
        if (cols.isEmpty()) return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdent(t_.name));
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteIdent(t_.name), cols.join(", "), params.join(", "));
    }

    QString updateSql() const
    {
        QStringList sets;
        int p = 1;
        for (std::size_t c = 0; c < set_.size(); ++c)
            if (set_[c]) sets << QStringLiteral("%1 = ?%2").arg(quoteIdent(t_.columns[c].name)).arg(p++);
        // The rowid is the last parameter. Example: two set columns are ?1 and ?2, so the clause
        // is rowid = ?3, which is where update binds editRowid_.
        return QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3").arg(quoteIdent(t_.name), sets.join(", ")).arg(p);
    }

    // Column 0 is the rowid and the table's columns follow from 1, because every row query here
    // selects "rowid, *". Records the stamp and the transaction state with the row for the later
    // buffer checks.
    void loadRow(sqlite3_stmt* st)
    {
        rowid_ = sqlite3_column_int64(st, 0);
        row_.resize(t_.columns.size());
        for (std::size_t c = 0; c < t_.columns.size(); ++c) row_[c] = SqlValue::fromColumn(st, int(c) + 1);
        pos_ = Row;
        rowStamp_ = stamp();
        rowInTransaction_ = inTransaction();
    }

    // SQLite leaves autocommit mode exactly while a transaction is open.
    bool inTransaction() const { return !sqlite3_get_autocommit(core_->db); }

    // Grows with every write that may change a row of this table (see DbCore::writeCount):
    // both counts only grow, so their sum is the same exactly when neither changed.
    std::uint64_t stamp() const { return core_->writeCount + cache_.writes; }

    // Values read or written inside a transaction are what the file holds while the transaction
    // is open and nothing wrote to this table since (no other connection can write meanwhile).
    bool unchangedSince(std::uint64_t since, bool wasInTransaction) const
    {
        // Both must hold: the earlier read or write was inside a transaction, that transaction is
        // still open, and no counted write happened since.
        return wasInTransaction && since == stamp() && inTransaction();
    }

    // After AddNew + Update: keeps the new row as a re-read would give it, when that is certain,
    // for SetBookmark(LastModified) to make current without reading it again.
    void keepAddedRow()
    {
        // buf_ is no longer needed after the insert, so its values move into added_. addedKept_
        // stays false unless every column below is certain.
        added_.swap(buf_);
        addedKept_ = false;
        if (!t_.storedAsWritten || !inTransaction()) return;
        for (std::size_t c = 0; c < t_.columns.size(); ++c) {
            const ColumnDef& col = t_.columns[c];
            // A rowid-alias column holds the new rowid. Any other column must be either written
            // and convertible by toStoredForm, or unwritten and freshAsStored; any doubt returns
            // and leaves the row to be read.
            if (col.rowidAlias) added_[c] = SqlValue::integer(lastModified_);
            else if ((!set_[c] && !col.freshAsStored) || !toStoredForm(col, added_[c])) return;
        }
        addedRowid_ = lastModified_;
        addedStamp_ = stamp();
        addedKept_ = true;
    }

    bool addedRowFromBuffer(std::int64_t rowid)
    {
        // Only the row just added, only once (addedKept_ is cleared on use), and only while the
        // same transaction is open with nothing written since.
        if (!addedKept_ || rowid != addedRowid_ || !unchangedSince(addedStamp_, true)) return false;
        row_.swap(added_);
        addedKept_ = false;
        rowid_ = rowid;
        pos_ = Row;
        rowStamp_ = addedStamp_;
        rowInTransaction_ = true;
        return true;
    }

    // After Edit + Update: the edited row is the row read before Edit with the written columns
    // in their stored form, when nothing else wrote since that read inside one transaction.
    bool editedRowFromBuffer(std::uint64_t stampBefore)
    {
        // Needs a table whose rows are stored as written, a base row read inside a transaction
        // that is still open, and no counted write between that read and this Update.
        if (!t_.storedAsWritten || editBaseStamp_ != stampBefore || !editBaseInTransaction_ || !inTransaction()) return false;
        for (std::size_t c = 0; c < t_.columns.size(); ++c)
            if (set_[c] && (t_.columns[c].rowidAlias || !toStoredForm(t_.columns[c], buf_[c]))) return false;
        row_.swap(buf_);
        rowid_ = editRowid_;
        pos_ = Row;
        rowStamp_ = stamp();
        rowInTransaction_ = true;
        return true;
    }

    // Returns false when no row has that rowid; any other SQLite failure raises.
    bool loadByRowid(std::int64_t rowid)
    {
        sqlite3_stmt* st = core_->prepare(cache_.rowByRowid, QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid = ?1")
                                                                .arg(quoteIdent(t_.name)));
        StmtUse use(st);
        sqlite3_bind_int64(st, 1, rowid);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            loadRow(st);
            return true;
        }
        if (rc != SQLITE_DONE) core_->raiseSqlite(rc, t_.where());
        return false;
    }

    // Fetches only the first row of the current order (LIMIT 1), with a statement cached per index
    // and -1 for rowid order. That row sits at position 0, so orderPos_ is known without building
    // order_.
    void resolveFirst()
    {
        if (pos_ != First) return;
        Stmt& slot = cache_.first[index_];
        sqlite3_stmt* st = slot ? slot.get()
                                : core_->prepare(slot, QStringLiteral("SELECT rowid, * FROM %1%2 LIMIT 1")
                                                           .arg(quoteIdent(t_.name), orderBy(index_)));
        StmtUse use(st);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            loadRow(st);
            orderPos_ = 0;
        } else if (rc == SQLITE_DONE) {
            pos_ = Empty;
        } else {
            core_->raiseSqlite(rc, t_.where());
        }
    }

    // Reads every rowid of the table in the current order. The current row's place is unknown
    // afterwards, so orderPos_ is reset to -1.
    void ensureOrder()
    {
        if (orderValid_) return;
        Stmt& slot = cache_.order[index_];
        sqlite3_stmt* st = slot ? slot.get()
                                : core_->prepare(slot, QStringLiteral("SELECT rowid FROM %1%2").arg(quoteIdent(t_.name), orderBy(index_)));
        StmtUse use(st);
        order_.clear();
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) order_.push_back(sqlite3_column_int64(st, 0));
        if (rc != SQLITE_DONE) core_->raiseSqlite(rc, t_.where());
        orderValid_ = true;
        orderPos_ = -1;
    }

    // The remembered place is checked first, then a linear search over order_. -1 when the current
    // row is not in the order.
    void syncOrder()
    {
        ensureOrder();
        if (orderPos_ >= 0 && orderPos_ < std::int64_t(order_.size()) && order_[std::size_t(orderPos_)] == rowid_) return;
        for (std::size_t i = 0; i < order_.size(); ++i)
            if (order_[i] == rowid_) {
                orderPos_ = std::int64_t(i);
                return;
            }
        orderPos_ = -1;
    }

    void loadAt(std::int64_t i)
    {
        // The row was deleted after the order was built: the order is dropped so the next move
        // rebuilds it, and errNoCurrentRecord is raised.
        if (!loadByRowid(order_[std::size_t(i)])) {
            orderValid_ = false;
            noCurrent(t_.where());
        }
        orderPos_ = i;
    }

    TableDef& t_;
    TableCache& cache_;  // the database's statements of t_ (map nodes stay put)
    // Position in t_.indexes, or -1 for rowid order; also the key of the first and order statement
    // caches.
    int index_ = -1;
    Pos pos_ = First;
    std::int64_t rowid_ = 0;
    std::vector<SqlValue> row_;
    bool noMatch_ = false;
    std::vector<std::int64_t> order_;
    bool orderValid_ = false;
    std::int64_t orderPos_ = -1;
    // 0 with no edit pending, 1 for Edit, 2 for AddNew.
    int editMode_ = 0;
    std::vector<SqlValue> buf_;
    std::vector<bool> set_;
    // The row Edit started from; Update writes to this rowid.
    std::int64_t editRowid_ = 0;
    std::int64_t lastModified_ = 0;
    bool hasLastModified_ = false;
    std::uint64_t rowStamp_ = 0;          // stamp() when row_ was read
    bool rowInTransaction_ = false;       // row_ was read inside a transaction
    std::uint64_t editBaseStamp_ = 0;     // the same for the row the pending Edit started from
    bool editBaseInTransaction_ = false;
    std::vector<SqlValue> added_;         // the last added row as stored, while addedKept_
    std::int64_t addedRowid_ = 0;
    std::uint64_t addedStamp_ = 0;
    bool addedKept_ = false;
};

// --- snapshot and dynaset -------------------------------------------------------------------

class QueryRecordset final : public RecordsetImpl {
public:
    QueryRecordset(std::shared_ptr<DbCore> core, const QString& jetSql, int type)
        : RecordsetImpl(std::move(core)), type_(type), sql_(jetSql)
    {
        // The SQL is translated against the schema. Only a SELECT opens a recordset; action
        // queries raise errInvalidArgument.
        const Translation tr = translateJetSql(jetSql, core_->schema);
        if (tr.kind != Translation::Select)
            raise(errInvalidArgument, QStringLiteral("Invalid argument: OpenRecordset needs a SELECT, not an action "
                                                     "query: %1")
                                          .arg(jetSql));
        // Tables named by the query are copied in from an Access source before the statement is
        // prepared, so the statement can see them.
        core_->ensureSourceTables(tr.names);
        // Prepared only for this open and not cached, since each open reads all rows at once.
        Stmt st = core_->prepareOnce(tr.sql);
        const int n = sqlite3_column_count(st.get());
        QHash<QString, int> seen;
        for (int c = 0; c < n; ++c) {
            Column col;
            col.name = QString::fromUtf8(sqlite3_column_name(st.get(), c));
            if (const char* tn = sqlite3_column_table_name(st.get(), c)) col.table = QString::fromUtf8(tn);
            if (const char* dt = sqlite3_column_decltype(st.get(), c))
                col.typed = parseDeclaredType(QString::fromUtf8(dt), col.type, col.width);
            ++seen[nameKey(col.name)];
            cols_.push_back(col);
        }
        // Names that occur more than once get their table as a prefix where SQLite reports one.
        // Example: ID from Orders and ID from Customers become Orders.ID and Customers.ID, while
        // expressions keep their names.
        for (auto& col : cols_)
            if (seen.value(nameKey(col.name)) > 1 && !col.table.isEmpty()) col.name = col.table + '.' + col.name;
        // Cleared before stepping, because the JET_CHECK function sets it while rows are computed.
        core_->lastCheckError = ErrorInfo{};
        int rc;
        // Every row is read into memory now, so later moves make no query and writes made later by
        // others are not seen.
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            std::vector<SqlValue> row;
            row.resize(std::size_t(n));
            for (int c = 0; c < n; ++c) row[std::size_t(c)] = SqlValue::fromColumn(st.get(), c);
            rows_.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) core_->raiseSqlite(rc, QStringLiteral("in: %1").arg(jetSql));
        // A column without a known declared type takes the Jet type of its first non-Null value's
        // storage class: integer Long, real Double, blob LongBinary, text Text. An all-Null column
        // stays Text.
        for (auto& col : cols_)
            if (!col.typed) {
                col.type = JetType::Text;
                for (const auto& r : rows_) {
                    const auto k = r[std::size_t(&col - cols_.data())].kind;
                    if (k == SqlValue::Null) continue;
                    col.type = k == SqlValue::Int ? JetType::Long
                             : k == SqlValue::Real ? JetType::Double
                             : k == SqlValue::Blob ? JetType::LongBinary
                                                   : JetType::Text;
                    break;
                }
            }
        // With rows, the recordset starts on row 0, and that row counts as reached for
        // RecordCount.
        pos_ = rows_.empty() ? -1 : 0;
        accessed_ = rows_.empty() ? 0 : 1;
    }

    int type() const override { return type_; }
    int columnCount() const override { return int(cols_.size()); }
    QString columnName(int c) const override { return cols_[std::size_t(c)].name; }
    JetType columnType(int c) const override { return cols_[std::size_t(c)].type; }
    int columnWidth(int c) const override { return cols_[std::size_t(c)].width; }

    // An exact, case-folded name match wins. Then a qualified name matches table plus the part
    // after the last dot, so "Orders.ID" finds a column named ID from Orders even when it was not
    // renamed. Numbers are 0-based, and an unconvertible index raises like an out-of-range one.
    int findColumn(const Variant& index) const override
    {
        if (index.isText()) {
            const QString key = nameKey(index.toString());
            for (std::size_t c = 0; c < cols_.size(); ++c)
                if (nameKey(cols_[c].name) == key) return int(c);
            for (std::size_t c = 0; c < cols_.size(); ++c)
                if (!cols_[c].table.isEmpty() && nameKey(cols_[c].table + '.' + cols_[c].name.section('.', -1)) == key)
                    return int(c);
            raise(errItemNotFound, QStringLiteral("Item not found in this collection: the query has no field '%1' (%2).")
                                       .arg(index.toString(), sql_));
        }
        int i = -1;
        try {
            i = index.toInt();
        } catch (const EVariantTypeCastError&) {
        }
        if (i < 0 || i >= columnCount())
            raise(errItemNotFound, QStringLiteral("Item not found in this collection: the query has no field number %1.").arg(i));
        return i;
    }

    SqlValue value(int c) override
    {
        if (pos_ < 0 || pos_ >= std::int64_t(rows_.size())) noCurrent(QStringLiteral("query %1").arg(sql_));
        return rows_[std::size_t(pos_)][std::size_t(c)];
    }

    // Untyped columns are converted by storage class, so a column whose values mix integers and
    // text keeps each value's own kind.
    Variant collect(int c) override
    {
        return cols_[std::size_t(c)].typed ? toVariant(value(c), cols_[std::size_t(c)].type) : toVariantUntyped(value(c));
    }

    void setValue(int, const Variant&) override { notSupported("SetCollect"); }
    void appendChunk(int, const QByteArray&) override { notSupported("AppendChunk"); }

    // An empty result is at both BOF and EOF. Otherwise EOF is pos_ == size and BOF is pos_ == -1.
    bool eof() override { return rows_.empty() || pos_ >= std::int64_t(rows_.size()); }
    bool bof() override { return rows_.empty() || pos_ < 0; }

    QByteArray bookmark() override
    {
        if (pos_ < 0 || pos_ >= std::int64_t(rows_.size())) noCurrent(QStringLiteral("query %1").arg(sql_));
        return makeBookmark(pos_, -1);
    }

    void setBookmark(const QByteArray& b) override
    {
        std::int64_t key = 0;
        std::int32_t tag = 0;
        // Only a query bookmark (tag -1) whose position lies within this result is accepted.
        if (!readBookmark(b, key, tag) || tag != -1 || key < 0 || key >= std::int64_t(rows_.size()))
            raise(errBookmarkInvalid, QStringLiteral("Not a valid bookmark for this query (%1 bytes).").arg(b.size()));
        go(key);
    }

    // The number of rows reached so far, one past the furthest position visited. Example: a 10-row
    // result reports 1 after opening and 10 after MoveLast.
    int recordCount() override { return int(accessed_); }

    int absolutePosition() override { return pos_ >= 0 && pos_ < std::int64_t(rows_.size()) ? int(pos_) : -1; }

    void setAbsolutePosition(int p) override
    {
        if (p < 0 || p >= int(rows_.size()))
            raise(errInvalidArgument, QStringLiteral("Invalid argument: absolute position %1 of %2 rows.").arg(p).arg(rows_.size()));
        go(p);
    }

    void moveFirst() override
    {
        // Unlike the table-type recordset, an empty result raises here.
        if (rows_.empty()) noCurrent(QStringLiteral("query without rows"));
        go(0);
    }
    void moveLast() override
    {
        if (rows_.empty()) noCurrent(QStringLiteral("query without rows"));
        go(std::int64_t(rows_.size()) - 1);
    }
    void moveNext() override
    {
        // Stepping past the last row reaches EOF (pos_ == size) without changing the count of rows
        // reached.
        if (eof()) noCurrent(QStringLiteral("at the end of the query's rows"));
        ++pos_;
        if (pos_ < std::int64_t(rows_.size())) accessed_ = std::max(accessed_, pos_ + 1);
    }
    void movePrevious() override
    {
        // Stepping before row 0 leaves pos_ at -1, which is BOF.
        if (bof()) noCurrent(QStringLiteral("at the start of the query's rows"));
        --pos_;
    }

private:
    struct Column {
        QString name;
        QString table;
        // True when SQLite's declared type for the column parsed as a Jet type; type and width
        // then come from it.
        bool typed = false;
        JetType type = JetType::Text;
        int width = 0;
    };

    // Makes row p current and extends the count of rows reached.
    void go(std::int64_t p)
    {
        pos_ = p;
        accessed_ = std::max(accessed_, p + 1);
    }

    int type_;
    QString sql_;
    std::vector<Column> cols_;
    std::vector<std::vector<SqlValue>> rows_;
    std::int64_t pos_ = -1;
    std::int64_t accessed_ = 0;
};

}  // namespace

std::shared_ptr<RecordsetImpl> openTableRecordset(std::shared_ptr<DbCore> core, TableDef& table)
{
    return std::make_shared<TableRecordset>(std::move(core), table);
}

std::shared_ptr<RecordsetImpl> openQueryRecordset(std::shared_ptr<DbCore> core, const QString& jetSql, int type)
{
    return std::make_shared<QueryRecordset>(std::move(core), jetSql, type);
}

// Goes through the virtual collect, so a query's untyped columns are converted by storage class.
Variant readCollect(RecordsetImpl& rs, int column) { return rs.collect(column); }

}  // namespace detail

// --- public objects ------------------------------------------------------------------------

namespace {
// On a JetException the shared error list becomes just this error and the exception is rethrown;
// other exceptions pass through without being recorded.
template <class F>
decltype(auto) recordTo(const std::shared_ptr<ErrorState>& errors, F&& f)
{
    try {
        return f();
    } catch (const JetException& e) {
        errors->list = {e.info()};
        throw;
    }
}
}  // namespace

Recordset::Recordset(std::shared_ptr<detail::RecordsetImpl> impl, std::shared_ptr<ErrorState> errors)
    : impl_(std::move(impl)), errors_(std::move(errors))
{
}

Recordset::~Recordset() = default;

template <class F>
decltype(auto) Recordset::guarded(F&& f) const
{
    return recordTo(errors_, std::forward<F>(f));
}

int Recordset::Type() const { return impl_->type(); }

std::shared_ptr<Fields> Recordset::GetFields()
{
    // Made on first use and then shared; it holds the same impl_ and error list, so fields follow
    // the recordset's current row.
    if (!fields_) fields_ = std::shared_ptr<Fields>(new Fields(impl_, errors_));
    return fields_;
}

Variant Recordset::GetCollect(const Variant& index)
{
    // The index is resolved to a column number first, so an unknown name raises errItemNotFound
    // before any row is read.
    return guarded([&] { return detail::readCollect(*impl_, impl_->findColumn(index)); });
}

void Recordset::SetCollect(const Variant& index, const Variant& value)
{
    guarded([&] { impl_->setValue(impl_->findColumn(index), value); });
}

void Recordset::SetIndex(const QString& name) { guarded([&] { impl_->setIndex(name); }); }
QString Recordset::GetIndex() const { return impl_->index(); }
void Recordset::Seek(const QString& comparison, const std::array<Variant, 13>& keys)
{
    guarded([&] { impl_->seek(comparison, keys); });
}
bool Recordset::GetNoMatch() const { return impl_->noMatch(); }
bool Recordset::GetEOF() { return guarded([&] { return impl_->eof(); }); }
bool Recordset::GetBOF() { return guarded([&] { return impl_->bof(); }); }
void Recordset::AddNew() { guarded([&] { impl_->addNew(); }); }
void Recordset::Edit() { guarded([&] { impl_->edit(); }); }
void Recordset::Update() { guarded([&] { impl_->update(); }); }
void Recordset::CancelUpdate() { guarded([&] { impl_->cancelUpdate(); }); }
int Recordset::GetEditMode() const { return impl_->editMode(); }
QByteArray Recordset::GetLastModified() { return guarded([&] { return impl_->lastModified(); }); }
QByteArray Recordset::GetBookmark() { return guarded([&] { return impl_->bookmark(); }); }
void Recordset::SetBookmark(const QByteArray& bookmark) { guarded([&] { impl_->setBookmark(bookmark); }); }
int Recordset::GetRecordCount() { return guarded([&] { return impl_->recordCount(); }); }
int Recordset::GetAbsolutePosition() { return guarded([&] { return impl_->absolutePosition(); }); }
void Recordset::SetAbsolutePosition(int position) { guarded([&] { impl_->setAbsolutePosition(position); }); }
void Recordset::MoveFirst() { guarded([&] { impl_->moveFirst(); }); }
void Recordset::MoveNext() { guarded([&] { impl_->moveNext(); }); }
void Recordset::MovePrevious() { guarded([&] { impl_->movePrevious(); }); }
void Recordset::MoveLast() { guarded([&] { impl_->moveLast(); }); }
// Closing only drops a pending AddNew or Edit without writing it.
void Recordset::Close() { guarded([&] { impl_->cancelUpdate(); }); }

Fields::Fields(std::shared_ptr<detail::RecordsetImpl> rs, std::shared_ptr<ErrorState> errors)
    : rs_(std::move(rs)), errors_(std::move(errors))
{
}

int Fields::Count() const { return rs_->columnCount(); }

std::shared_ptr<Field> Fields::Item(const Variant& index) const
{
    // Each call makes a new Field bound to the column number resolved now.
    return recordTo(errors_, [&] { return std::shared_ptr<Field>(new Field(rs_, rs_->findColumn(index), errors_)); });
}

Field::Field(std::shared_ptr<detail::RecordsetImpl> rs, int column, std::shared_ptr<ErrorState> errors)
    : rs_(std::move(rs)), column_(column), errors_(std::move(errors))
{
}

template <class F>
decltype(auto) Field::guarded(F&& f) const
{
    return recordTo(errors_, std::forward<F>(f));
}

QString Field::Name() const { return rs_->columnName(column_); }
int Field::Type() const { return int(rs_->columnType(column_)); }

int Field::Size() const
{
    // Text reports its declared width without reading the row. Any other type reports the byte
    // length of the current value as chunkBytes gives it, which needs a current row.
    if (rs_->columnType(column_) == detail::JetType::Text) return rs_->columnWidth(column_);
    return guarded([&] { return int(detail::chunkBytes(rs_->value(column_)).size()); });
}

Variant Field::Value() const { return guarded([&] { return detail::readCollect(*rs_, column_); }); }

namespace {
void requireChunkType(detail::RecordsetImpl& rs, int column, const char* what)
{
    const auto t = rs.columnType(column);
    if (t != detail::JetType::LongBinary && t != detail::JetType::Memo)
        raise(errInvalidFieldType, QStringLiteral("Invalid field data type: %1 on the field '%2', which is %3, not "
                                                  "LONGBINARY or MEMO.")
                                       .arg(QString::fromLatin1(what), rs.columnName(column),
                                            detail::jetTypeName(t, rs.columnWidth(column))));
}
}  // namespace

void Field::AppendChunk(const Variant& value)
{
    guarded([&] {
        requireChunkType(*rs_, column_, "AppendChunk");
        QByteArray bytes;
        // A byte array is appended as it is, text as its UTF-8 bytes, and Null or Empty as no
        // bytes; any other kind raises errConversion.
        if (value.isByteArray()) bytes = value.toByteArray();
        else if (value.isText()) bytes = value.toString().toUtf8();
        else if (value.isNullOrEmpty()) bytes = QByteArray();
        else
            raise(errConversion, QStringLiteral("Data type conversion error: AppendChunk on the field '%1' needs a "
                                                "byte array, not %2.")
                                     .arg(rs_->columnName(column_), Variant::typeName(value.type())));
        rs_->appendChunk(column_, bytes);
    });
}

int Field::FieldSize() const
{
    return guarded([&] {
        // Raises for any type other than LongBinary or Memo, then gives the byte length of the
        // current value; Null gives 0.
        requireChunkType(*rs_, column_, "FieldSize");
        return int(detail::chunkBytes(rs_->value(column_)).size());
    });
}

Variant Field::GetChunk(int offset, int bytes) const
{
    return guarded([&] {
        requireChunkType(*rs_, column_, "GetChunk");
        // Negative offset or length raises errInvalidArgument after the type check.
        if (offset < 0 || bytes < 0)
            raise(errInvalidArgument, QStringLiteral("Invalid argument: GetChunk(%1, %2) on the field '%3'.")
                                          .arg(offset)
                                          .arg(bytes)
                                          .arg(rs_->columnName(column_)));
        const detail::SqlValue v = rs_->value(column_);
        if (v.isNull()) return Variant::null();
        const QByteArray data = detail::chunkBytes(v);
        // An offset at or past the end gives Null, and mid clamps the length. Example: with 10
        // bytes, GetChunk(8, 5) returns the last 2.
        if (offset >= data.size()) return Variant::null();
        return Variant(data.mid(offset, bytes));
    });
}

}  // namespace jet
