#include "importer/AllMyBooksDatabase.h"

#include "foundation/LumCommonBase.h"
#include "foundation/OpDAO3x.h"
#include "importer/F_Main.h"
#include "platform/rtl/SysUtils.h"

#include <QBuffer>

#include <cmath>
#include <vector>

namespace {

const Variant kOpenTable = Variant(1);

// The tables of one link: the link table (BookID and the key) and the table
// whose rows it names (the key and Name).
struct TLinkTables {
    const char* Link;
    const char* Named;
    const char* Key;
};

TLinkTables LinkTablesOf(TAllMyBooksLink link)
{
    switch (link) {
    case TAllMyBooksLink::Authors:
        return {"AuthorsLink", "Authors", "AuthorID"};
    case TAllMyBooksLink::Editors:
        return {"EditorsLink", "Authors", "AuthorID"};
    case TAllMyBooksLink::Translators:
        return {"TranslatorsLink", "Authors", "AuthorID"};
    case TAllMyBooksLink::Subjects:
        break;
    }
    return {"SubjectsLink", "Subjects", "SubjID"};
}

// The whole number a key column holds, as "=" compares it; nullopt for Null
// and for a value that equals no whole number (it matches no key).
std::optional<std::int64_t> KeyOf(const Variant& value)
{
    if (value.isNullOrEmpty())
        return std::nullopt;
    try {
        const double number = value.toDouble();
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e15)
            return std::int64_t(number);
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Whether a Boolean column holds True; Null and a value that is no Boolean
// do not.
bool IsTrue(const Variant& value)
{
    if (value.isNullOrEmpty())
        return false;
    try {
        return value.toBool();
    } catch (const std::exception&) {
        return false;
    }
}

// Calls visit on every row of the table, in the file's order.
template <typename Visit>
void ForEachRow(DAODatabase& database, const char* table, Visit visit)
{
    const std::unique_ptr<DAORecordset> rows = database.OpenRecordset(QLatin1String(table), kOpenTable, MissingParam);
    for (; !rows->GetEOF(); rows->MoveNext())
        visit(*rows);
}

std::unique_ptr<DAORecordset> OpenKeyed(DAODatabase& database, const QString& table)
{
    std::unique_ptr<DAORecordset> recordset = database.OpenRecordset(table, kOpenTable, MissingParam);
    recordset->SetIndex(QStringLiteral("PrimaryKey"));
    return recordset;
}

}  // namespace

TAllMyBooksDatabase::TAllMyBooksDatabase(DAODBEngine& engine, const QString& path)
    : database_(engine.OpenDatabase(path, Variant(true), Variant(false), MissingParam))
{
    books_ = database_->OpenRecordset(QStringLiteral("Books"), kOpenTable, MissingParam);
    bindings_ = OpenKeyed(*database_, QStringLiteral("Bindings"));
    location_ = OpenKeyed(*database_, QStringLiteral("Location"));
}

TAllMyBooksDatabase::~TAllMyBooksDatabase()
{
    books_.reset();
    bindings_.reset();
    location_.reset();
    images_.reset();
    database_.reset();
}

std::optional<QString> TAllMyBooksDatabase::KeyedName(TAllMyBooksKeyed table, const Variant& key) const
{
    DAORecordset& names = table == TAllMyBooksKeyed::Location ? *location_ : *bindings_;
    names.Seek(QStringLiteral("="), {key});
    if (names.GetNoMatch())
        return std::nullopt;
    return VariantToText(names.GetCollect(table == TAllMyBooksKeyed::Location ? "Name" : "BindName"));
}

const TAllMyBooksDatabase::TLinkedValues& TAllMyBooksDatabase::Linked(TAllMyBooksLink link) const
{
    if (const auto found = linked_.find(link); found != linked_.end())
        return found->second;
    const TLinkTables tables = LinkTablesOf(link);
    // The links in the file's order, then the names of the rows they name:
    // one pass over each table, whatever indexes the file has.
    std::vector<std::pair<std::int64_t, std::int64_t>> links;  // book, key
    QHash<std::int64_t, QList<Variant>> names;                 // by key, of linked rows only
    ForEachRow(*database_, tables.Link, [&](DAORecordset& row) {
        const auto book = KeyOf(row.GetCollect("BookID"));
        const auto key = KeyOf(row.GetCollect(tables.Key));
        if (book && key) {
            links.emplace_back(*book, *key);
            names.insert(*key, {});
        }
    });
    if (!links.empty()) {
        ForEachRow(*database_, tables.Named, [&](DAORecordset& row) {
            const auto key = KeyOf(row.GetCollect(tables.Key));
            if (const auto found = key ? names.find(*key) : names.end(); found != names.end())
                found->append(row.GetCollect("Name"));
        });
    }
    TLinkedValues byBook;
    for (const auto& [book, key] : links)
        byBook[book] += names.value(key);
    return linked_.emplace(link, std::move(byBook)).first->second;
}

QStringList TAllMyBooksDatabase::LinkedNames(TAllMyBooksLink link, int bookId) const
{
    QStringList names;
    for (const Variant& name : Linked(link).value(bookId))
        if (!name.isNullOrEmpty())
            names.append(name.toString());
    return names;
}

std::optional<QByteArray> TAllMyBooksDatabase::CoverPicture(int bookId) const
{
    if (!images_) {
        std::unique_ptr<DAORecordset> images = database_->OpenRecordset(QStringLiteral("Images"), kOpenTable, MissingParam);
        QHash<std::int64_t, std::int32_t> positions;
        std::int32_t position = 0;
        for (; !images->GetEOF(); images->MoveNext(), ++position) {
            const auto book = KeyOf(images->GetCollect("BookID"));
            if (book && IsTrue(images->GetCollect("Cover")) && !positions.contains(*book))
                positions.insert(*book, position);
        }
        coverPositions_ = std::move(positions);
        images_ = std::move(images);
    }
    const auto found = coverPositions_.constFind(bookId);
    if (found == coverPositions_.constEnd())
        return std::nullopt;
    images_->SetAbsolutePosition(*found);
    QBuffer stream;
    TfrmMain::LoadBlobToStream(stream, *images_, QStringLiteral("image"));
    return stream.data();
}

QString AllMyBooksIsbn(const QString& text)
{
    QString isbn = text;
    if (const qsizetype comma = text.indexOf(u','); comma >= 0) {
        const QString first = Trim(text.left(comma));
        const QString second = Trim(text.mid(comma + 1));
        isbn = second.size() > first.size() ? second : first;
    }
    return LeftText(isbn, 25);
}

QString AllMyBooksRating(const QString& text)
{
    if (!IsAllDigits(text))
        return text;
    // Digits that make no whole number here (other scripts' digits, or more
    // than a 64-bit number holds) are a text like any other.
    bool ok = false;
    const qulonglong number = text.toULongLong(&ok, 10);
    if (!ok)
        return text;
    // number / 20 in tenths is number / 2; a half rounds up.
    const qulonglong tenths = number / 2 + number % 2;
    QString stars = QString::number(tenths / 10) + u'.' + QString::number(tenths % 10);
    if (stars.endsWith(QLatin1String(".0")))
        stars.chop(2);
    return stars;
}

std::optional<QString> AllMyBooksRegistered(const Variant& added)
{
    if (added.isNull())
        return std::nullopt;
    return added.toDateTime().date().toString(QStringLiteral("yyyyMMdd"));
}
