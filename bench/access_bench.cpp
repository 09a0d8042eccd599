// access_bench: the two database sources at a size and at ten times it, to
// show whether an import's time grows in proportion to its source's rows.
//
//   access_bench [BOOKS] [KEYWORDS] [--keep]
//
// All My Books: BOOKS books (default 2,000), each with two authors, two
// subjects, an editor for every third book, a translator for every fifth and
// a small cover for every fourth; the link tables and Images carry no index on
// BookID, as the example's and the test fixtures' do not. Book Library: one
// book whose Keywords hold KEYWORDS different keywords (default 6,000). Each
// source is made with no rows, at 1x and at 10x its size and imported by
// import_run into a fresh catalogue. Prints the times and the 10x time over
// the 1x time, also without the time at no rows (the program's start, which
// is most of a small import). Goal: about 10 (linear); a ratio near 100
// means the time grows with the square of the rows.
#include "bench/DriverRun.h"
#include "platform/graphics/Jpeg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool exec(sqlite3* db, const QByteArray& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
        sqlite3_free(error);
        return false;
    }
    return true;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A source file: the schema, then what fill writes, in one transaction.
template <typename Fill>
bool makeSource(const QString& path, const QString& schema, Fill fill)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK && exec(db, readFile(schema))
              && exec(db, "BEGIN") && fill(db) && exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

bool step(sqlite3* db, sqlite3_stmt* s)
{
    const bool ok = sqlite3_step(s) == SQLITE_DONE;
    if (!ok)
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    sqlite3_reset(s);
    return ok;
}

struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

bool fillAllMyBooks(sqlite3* db, int books)
{
    QImage image(60, 90, QImage::Format_RGB32);
    image.fill(qRgb(120, 60, 30));
    const QByteArray cover = EncodeJpeg(image, 80);
    const int persons = std::max(books / 2, 10), subjects = 200;
    Statement book(db, "INSERT INTO Books (BookID, Modified, adddate, ISBN, Pages, title, publisher, language, year) "
                       "VALUES (?, '2021-02-14T18:20:00', '2021-02-14T18:20:00', ?, 300, ?, 'Penguin', 'English', 2003)");
    Statement author(db, "INSERT INTO Authors (AuthorID, Name) VALUES (?, ?)");
    Statement subject(db, "INSERT INTO Subjects (SubjID, Name) VALUES (?, ?)");
    Statement authors(db, "INSERT INTO AuthorsLink VALUES (?, ?)");
    Statement editors(db, "INSERT INTO EditorsLink VALUES (?, ?)");
    Statement translators(db, "INSERT INTO TranslatorsLink VALUES (?, ?)");
    Statement subjectLinks(db, "INSERT INTO SubjectsLink VALUES (?, ?)");
    Statement picture(db, "INSERT INTO Images (BookID, Cover, image) VALUES (?, 1, ?)");
    bool ok = true;
    for (int i = 1; ok && i <= persons; ++i) {
        const QByteArray name = QStringLiteral("Writer %1").arg(i).toUtf8();
        sqlite3_bind_int(author.s, 1, i);
        sqlite3_bind_text(author.s, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        ok = step(db, author.s);
    }
    for (int i = 1; ok && i <= subjects; ++i) {
        const QByteArray name = QStringLiteral("Subject %1").arg(i).toUtf8();
        sqlite3_bind_int(subject.s, 1, i);
        sqlite3_bind_text(subject.s, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        ok = step(db, subject.s);
    }
    const auto link = [&](sqlite3_stmt* s, int bookId, int other) {
        sqlite3_bind_int(s, 1, bookId);
        sqlite3_bind_int(s, 2, other);
        return step(db, s);
    };
    for (int i = 1; ok && i <= books; ++i) {
        const QByteArray isbn = QStringLiteral("978%1").arg(i, 10, 10, QChar('0')).toUtf8();
        const QByteArray title = QStringLiteral("Book number %1").arg(i).toUtf8();
        sqlite3_bind_int(book.s, 1, i);
        sqlite3_bind_text(book.s, 2, isbn.constData(), int(isbn.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(book.s, 3, title.constData(), int(title.size()), SQLITE_TRANSIENT);
        ok = step(db, book.s) && link(authors.s, i, 1 + i % persons) && link(authors.s, i, 1 + (i * 7) % persons)
             && link(subjectLinks.s, i, 1 + i % subjects) && link(subjectLinks.s, i, 1 + (i * 3) % subjects)
             && (i % 3 || link(editors.s, i, 1 + (i * 11) % persons))
             && (i % 5 || link(translators.s, i, 1 + (i * 13) % persons));
        if (ok && i % 4 == 0) {
            sqlite3_bind_int(picture.s, 1, i);
            sqlite3_bind_blob(picture.s, 2, cover.constData(), int(cover.size()), SQLITE_STATIC);
            ok = step(db, picture.s);
        }
    }
    return ok;
}

bool fillBookLibrary(sqlite3* db, int keywords)
{
    QStringList words;
    words.reserve(keywords);
    for (int i = 0; i < keywords; ++i)
        words.append(QStringLiteral("keyword %1").arg(i));
    const QByteArray text = words.join(QStringLiteral(", ")).toUtf8();
    Statement book(db, "INSERT INTO Book (Title, Author, Keywords) VALUES ('One book', 'Ann Writer', ?)");
    sqlite3_bind_text(book.s, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    return step(db, book.s);
}

struct Scale {
    const char* Kind;  // the import_run kind, also the fixture folder of its schema
    const char* Rows;
    bool (*Fill)(sqlite3*, int);
};

// The source made with rows rows and imported; the seconds, or -1.
double timeImport(const QTemporaryDir& dir, const Scale& scale, int rows, bool keep)
{
    const QString folder = dir.filePath(QStringLiteral("%1-%2").arg(QLatin1String(scale.Kind)).arg(rows));
    const QString source = folder + "/source.db";
    if (!QDir().mkpath(folder)
        || !makeSource(source, QStringLiteral(VOLARIX_SOURCE_DIR "/tests/fixtures/%1/schema.sql").arg(scale.Kind),
                       [&](sqlite3* db) { return scale.Fill(db, rows); })) {
        std::fprintf(stderr, "access_bench: cannot make the %s source\n", scale.Kind);
        return -1;
    }
    const double seconds = importSeconds(folder, scale.Kind, source, keep);
    if (seconds < 0)
        std::fprintf(stderr, "access_bench: the %s import of %d %s failed\n", scale.Kind, rows, scale.Rows);
    else
        std::printf("  %-12s %7d %-9s %8.2f s\n", scale.Kind, rows, scale.Rows, seconds);
    std::fflush(stdout);
    return seconds;
}

// The times at no rows (the program's start and the empty import), at n and
// at 10 n, and the ratio of the last two less the first; false when a source
// could not be made or imported.
bool runScale(const QTemporaryDir& dir, const Scale& scale, int n, bool keep)
{
    const double empty = timeImport(dir, scale, 0, keep);
    const double once = empty < 0 ? -1 : timeImport(dir, scale, n, keep);
    const double tenfold = once < 0 ? -1 : timeImport(dir, scale, 10 * n, keep);
    if (tenfold < 0)
        return false;
    std::printf("  %-12s 10x / 1x: %.1f, without the start (the time at 0 rows): %.1f (goal: about 10)\n", scale.Kind,
                tenfold / once, (tenfold - empty) / (once - empty));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int numbers[2] = {2000, 6000};
    int given = 0;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        if (QString(argv[i]) == "--keep")
            keep = true;
        else if (given < 2)
            numbers[given++] = std::atoi(argv[i]);
    }
    if (numbers[0] <= 0 || numbers[1] <= 0) {
        std::fprintf(stderr, "usage: access_bench [BOOKS] [KEYWORDS] [--keep]\n");
        return 2;
    }
    QTemporaryDir dir;
    dir.setAutoRemove(!keep);
    std::printf("access_bench: each database source at 1x and 10x its rows\n");
    const Scale scales[] = {{"allmybooks", "books", fillAllMyBooks}, {"booklibrary", "keywords", fillBookLibrary}};
    bool ok = true;
    ok = runScale(dir, scales[0], numbers[0], keep) && ok;
    ok = runScale(dir, scales[1], numbers[1], keep) && ok;
    if (keep)
        std::printf("  kept in %s\n", qPrintable(dir.path()));
    return ok ? 0 : 1;
}
