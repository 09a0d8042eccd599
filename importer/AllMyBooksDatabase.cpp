#include "importer/AllMyBooksDatabase.h"

#include "foundation/LumCommonBase.h"
#include "foundation/OpDAO3x.h"
#include "importer/F_Main.h"
#include "platform/rtl/SysUtils.h"

#include <QBuffer>

namespace {

const Variant kOpenTable = Variant(1);
const Variant kOpenSnapshot = Variant(4);

// Jet reads "FROM A, B, A LEFT JOIN B ON ..." as the join alone: the rows of
// A that B links to the book.
const char* LinkQueryText(TAllMyBooksLink link)
{
    switch (link) {
    case TAllMyBooksLink::Authors:
        return "SELECT Authors.* FROM Authors, AuthorsLink, Authors LEFT JOIN AuthorsLink ON "
               "Authors.AuthorID = AuthorsLink.AuthorID WHERE AuthorsLink.BookID = ";
    case TAllMyBooksLink::Editors:
        return "SELECT Authors.* FROM Authors, EditorsLink, Authors LEFT JOIN EditorsLink ON "
               "Authors.AuthorID = EditorsLink.AuthorID WHERE EditorsLink.BookID = ";
    case TAllMyBooksLink::Translators:
        return "SELECT Authors.* FROM Authors, TranslatorsLink, Authors LEFT JOIN TranslatorsLink ON "
               "Authors.AuthorID = TranslatorsLink.AuthorID WHERE TranslatorsLink.BookID = ";
    case TAllMyBooksLink::Subjects:
        return "SELECT Subjects.* FROM Subjects, SubjectsLink, Subjects LEFT JOIN SubjectsLink ON "
               "Subjects.SubjID = SubjectsLink.SubjID WHERE SubjectsLink.BookID = ";
    }
    return "";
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

QStringList TAllMyBooksDatabase::LinkedNames(TAllMyBooksLink link, int bookId) const
{
    QStringList names;
    const std::unique_ptr<DAORecordset> rows =
        database_->OpenRecordset(AllMyBooksLinkQuery(link, bookId), kOpenSnapshot, MissingParam);
    for (; !rows->GetEOF(); rows->MoveNext())
        names.append(rows->GetCollect("Name").toString());
    return names;
}

std::optional<QByteArray> TAllMyBooksDatabase::CoverPicture(int bookId) const
{
    const std::unique_ptr<DAORecordset> pictures =
        database_->OpenRecordset(AllMyBooksPictureQuery(bookId), kOpenSnapshot, MissingParam);
    if (pictures->GetRecordCount() <= 0)
        return std::nullopt;
    QBuffer stream;
    TfrmMain::LoadBlobToStream(stream, *pictures, QStringLiteral("image"));
    return stream.data();
}

QString AllMyBooksLinkQuery(TAllMyBooksLink link, int bookId)
{
    return QLatin1String(LinkQueryText(link)) + QString::number(bookId);
}

QString AllMyBooksPictureQuery(int bookId)
{
    return QStringLiteral("SELECT * FROM Images WHERE BookID = ") + QString::number(bookId)
        + QStringLiteral(" AND Cover = TRUE");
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
