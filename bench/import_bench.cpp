// import_bench: a whole Readerware import through the headless driver against
// the same rows written with raw prepared SQLite statements.
//
//   import_bench [BOOKS] [--keep]
//   import_bench --covers N [--keep]
//
// Generates a Readerware comma export of BOOKS books (default 100,000) with
// realistic fields (two authors, a genre, two keywords, publisher, binding,
// series, location, notes of a few hundred characters; lookup values repeating
// as in a real collection; no pictures), runs import_run on it into a fresh
// catalogue, and in the same run inserts the same rows into a second fresh
// catalogue with prepared statements in one transaction (Book, BookCustom, the
// link rows, and the lookup rows with a SELECT-then-INSERT per value). Prints
// both times, the ratio and the import's peak memory.
// Goals: ratio at most 2; peak memory at most 3 x the file's size + 64 MiB.
//
// With --covers, N books each name their own cover JPEG (600 x 900, about 55
// to 100 KB, every one different), written into a Covers folder beside the
// export and named by the Windows path the exporting machine knew. The
// baseline then also does, for every cover, what any importer must: read the
// file, decode it with libjpeg's DCT scaling to the reduced size the import
// decodes at, resample it with our ResampleLanczos3, encode the thumbnail with
// libjpeg and insert both blobs. Prints both times, the time a cover, how many
// thumbnails came out the same on both sides, the ratio and the import's peak
// memory. Goal: ratio at most 1.5.
#include "foundation/LumImage.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Resampler.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

struct Rng {
    std::uint32_t state = 20240601;
    std::uint32_t next() { return state = state * 1664525u + 1013904223u; }
    int below(int n) { return int((next() >> 8) % std::uint32_t(n)); }
    // Skewed towards the first values, as real collections repeat a few favourites.
    int skewed(int n) { const int a = below(n); const int b = below(n); return std::min(a, b); }
};

const char* kWords[] = {"river", "stone", "night", "garden", "winter", "shadow", "silver", "letters", "island",
                        "empire", "memory", "harbour", "season", "forest", "journey", "mirror", "house",
                        "voices", "glass", "summer", "kingdom", "secret", "ocean", "history", "storm"};
const char* kFirst[] = {"John", "Mary", "Peter", "Anna", "James", "Linda", "Robert", "Karen", "Michael", "Susan",
                        "David", "Emma", "Thomas", "Laura", "Daniel", "Sophie", "Paul", "Claire", "Mark", "Helen"};
const char* kMonths[] = {"January", "February", "March", "April", "May", "June", "July", "August", "September",
                         "October", "November", "December"};
const char* kBindings[] = {"Hardcover", "Paperback", "Mass Market Paperback", "Library Binding", "Leather", "Spiral"};

QString word(Rng& r) { return QString::fromLatin1(kWords[r.below(25)]); }
QString capital(QString s) { s[0] = s[0].toUpper(); return s; }

struct Book {
    QString title, titleSort, authorField, isbn, publisher, binding, publishText, publishDate;
    QString rating, condition, genre, valueText, notesText, notes, registeredText, registered, acquired;
    QString lccn, dewey, location, series, pagesText, keyword1, keyword2;
    QStringList authors;
    double value = 0;
    int pages = 0;
};

Book makeBook(Rng& r, int i)
{
    Book b;
    const QString rest = capital(word(r)) + " of the " + capital(word(r)) + QStringLiteral(" %1").arg(i % 977);
    if (r.below(5) == 0) {
        b.title = "The " + rest;
        b.titleSort = rest + ", The";
    } else {
        b.title = b.titleSort = rest;
    }
    auto person = [&](int n) {
        return QStringLiteral("%1son%2, %3").arg(capital(word(r))).arg(n).arg(QString::fromLatin1(kFirst[r.below(20)]));
    };
    const QString a1 = person(r.skewed(4000));
    const QString a2 = person(r.skewed(4000));
    b.authorField = a1 + "; " + a2;
    // A comma file's author field holds one person a ";"-part, each "Last, First" turned round.
    b.authors = {a1, a2};
    b.isbn = QStringLiteral("978%1").arg(qulonglong(r.next()) * 7 % 10000000000ull, 10, 10, QChar('0'));
    b.publisher = QStringLiteral("%1 Press %2").arg(capital(word(r))).arg(r.skewed(400));
    b.binding = QString::fromLatin1(kBindings[r.skewed(6)]);
    const int month = r.below(12), day = 1 + r.below(28), year = 1950 + r.below(74);
    b.publishText = QStringLiteral("%1 %2, %3").arg(QString::fromLatin1(kMonths[month])).arg(day).arg(year);
    b.publishDate = QStringLiteral("%1%2%3").arg(year).arg(month + 1, 2, 10, QChar('0')).arg(day, 2, 10, QChar('0'));
    b.rating = QString::number(1 + r.below(5));
    b.condition = QString::fromLatin1(kFirst[r.below(5)]) == "John" ? "Fine" : "Good";
    b.genre = capital(word(r)) + " fiction";
    const int cents = 100 + r.below(5000);
    b.valueText = QStringLiteral("$%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QChar('0'));
    b.value = cents / 100.0;
    QString notes;
    while (notes.size() < 200 + r.below(200))
        notes += word(r) + (r.below(9) == 0 ? ", " : " ");
    b.notesText = notes + "&newline;Signed by the author.";
    b.notes = notes + "\r\nSigned by the author.";
    const int ry = 2000 + r.below(24), rm = 1 + r.below(12), rd = 1 + r.below(28);
    b.registeredText = QStringLiteral("%1-%2-%3").arg(ry).arg(rm, 2, 10, QChar('0')).arg(rd, 2, 10, QChar('0'));
    b.registered = b.registeredText.left(4) + b.registeredText.mid(5, 2) + b.registeredText.mid(8, 2);
    b.acquired = QStringLiteral("Bookshop %1").arg(r.skewed(60));
    b.lccn = QStringLiteral("%1%2").arg(year).arg(r.below(999999), 6, 10, QChar('0'));
    b.dewey = QStringLiteral("%1.%2").arg(100 + r.below(800)).arg(r.below(999));
    b.location = QStringLiteral("Shelf %1").arg(r.skewed(40));
    b.series = r.below(3) == 0 ? QStringLiteral("%1 Cycle").arg(capital(word(r))) : QString();
    b.pages = 80 + r.below(900);
    b.pagesText = QString::number(b.pages);
    b.keyword1 = word(r) + QString::number(r.skewed(150));
    b.keyword2 = word(r) + QString::number(r.skewed(150));
    return b;
}

QString quoted(const QString& s) { return s.contains(',') ? '"' + s + '"' : s; }

// Where the exporting machine kept the covers; the import finds them by the
// path's tail in the Covers folder beside the export.
const QString kCoverFolder = QStringLiteral("C:\\Documents and Settings\\Reader\\Readerware\\Covers\\");

QString coverName(int i) { return QStringLiteral("cover%1.jpg").arg(i, 6, 10, QChar('0')); }

QString csvLine(const Book& b, const QString& cover)
{
    QStringList f(52);
    f[0] = b.title; f[1] = b.authorField; f[2] = b.isbn; f[3] = b.publisher; f[4] = b.binding;
    f[7] = b.publishText; f[9] = b.rating; f[10] = b.condition; f[11] = b.genre; f[12] = b.valueText;
    f[17] = b.notesText; f[18] = b.registeredText; f[19] = b.acquired; f[23] = b.lccn; f[24] = b.dewey;
    f[28] = b.location; f[29] = b.series; f[30] = b.pagesText; f[34] = b.keyword1 + "," + b.keyword2;
    f[51] = cover;
    for (QString& s : f)
        s = quoted(s);
    return f.join(',');
}

bool exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
        sqlite3_free(error);
        return false;
    }
    return true;
}

bool makeCatalogue(const QString& path, const QByteArray& ddl)
{
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK && exec(db, ddl.constData());
    sqlite3_close(db);
    return ok;
}

// The baseline: what the import writes, with prepared statements in one transaction.
class Baseline {
public:
    explicit Baseline(sqlite3* db) : db_(db) {}
    ~Baseline()
    {
        for (auto* s : statements_)
            sqlite3_finalize(s);
    }

    sqlite3_stmt* prepare(const QString& sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db_));
            std::exit(3);
        }
        statements_.push_back(s);
        return s;
    }

    static void bind(sqlite3_stmt* s, int i, const QString& v)
    {
        const QByteArray u = v.toUtf8();
        sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    static void step(sqlite3_stmt* s)
    {
        sqlite3_step(s);
        sqlite3_reset(s);
    }

    int lookup(const QString& table, const QString& key, const QString& value, const QString& sortBy)
    {
        if (value.trimmed().isEmpty())
            return -1;
        auto& [select, insert] = lookups_[table];
        if (!select) {
            select = prepare(QStringLiteral("SELECT %1ID FROM %1 WHERE %2 = ?").arg(table, key));
            insert = prepare(QStringLiteral("INSERT INTO %1 (%2, SortBy) VALUES (?, ?)").arg(table, key));
        }
        bind(select, 1, value);
        int id = -1;
        if (sqlite3_step(select) == SQLITE_ROW)
            id = sqlite3_column_int(select, 0);
        sqlite3_reset(select);
        if (id < 0) {
            bind(insert, 1, value);
            bind(insert, 2, sortBy);
            step(insert);
            id = int(sqlite3_last_insert_rowid(db_));
        }
        return id;
    }

    // Returns the new book's ID.
    int add(const Book& b, const QString& now)
    {
        if (!book_) {
            book_ = prepare(
                "INSERT INTO Book (LastModified, Title, TitleSort, ISBN, PublisherID, BindingID, PublishDate, "
                "PersonalRatingID, ConditionID, Value, Notes, Notes_PlainText, Registered, AcquiredFromID, LCCN, "
                "Dewey, LocationID, SeriesID, Pages, AuthorSort) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
            custom_ = prepare("INSERT INTO BookCustom (BookID) VALUES (?)");
            author_ = prepare("INSERT INTO AuthorBookLink (BookID, PersonID) VALUES (?, ?)");
            genre_ = prepare("INSERT INTO GenreLink (BookID, GenreID) VALUES (?, ?)");
            keyword_ = prepare("INSERT INTO KeywordBookLink (BookID, KeywordID) VALUES (?, ?)");
        }
        bind(book_, 1, now);
        bind(book_, 2, b.title);
        bind(book_, 3, b.titleSort);
        bind(book_, 4, b.isbn);
        sqlite3_bind_int(book_, 5, lookup("Publisher", "Publisher", b.publisher, b.publisher));
        sqlite3_bind_int(book_, 6, lookup("Binding", "Binding", b.binding, b.binding));
        bind(book_, 7, b.publishDate);
        sqlite3_bind_int(book_, 8, lookup("PersonalRating", "PersonalRating", b.rating, b.rating));
        sqlite3_bind_int(book_, 9, lookup("Condition", "Condition", b.condition, b.condition));
        const int genreId = lookup("Genre", "Genre", b.genre, b.genre);
        sqlite3_bind_double(book_, 10, b.value);
        const QByteArray notes = b.notes.toLatin1();
        sqlite3_bind_blob(book_, 11, notes.constData(), int(notes.size()), SQLITE_TRANSIENT);
        bind(book_, 12, b.notes);
        bind(book_, 13, b.registered);
        sqlite3_bind_int(book_, 14, lookup("AcquiredFrom", "AcquiredFrom", b.acquired, b.acquired));
        bind(book_, 15, b.lccn);
        bind(book_, 16, b.dewey);
        sqlite3_bind_int(book_, 17, lookup("Location", "Location", b.location, b.location));
        sqlite3_bind_int(book_, 18, lookup("Series", "Series", b.series, b.series));
        sqlite3_bind_int(book_, 19, b.pages);
        bind(book_, 20, b.authorField);
        step(book_);
        const int bookId = int(sqlite3_last_insert_rowid(db_));
        sqlite3_bind_int(custom_, 1, bookId);
        step(custom_);
        // A person a part of the author field, the part as it stands its sort key.
        for (const QString& author : b.authors) {
            const qsizetype comma = author.indexOf(',');
            const QString name = author.mid(comma + 1).trimmed() + ' ' + author.left(comma).trimmed();
            sqlite3_bind_int(author_, 1, bookId);
            sqlite3_bind_int(author_, 2, lookup("Person", "Name", name, author));
            step(author_);
        }
        sqlite3_bind_int(genre_, 1, bookId);
        sqlite3_bind_int(genre_, 2, genreId);
        step(genre_);
        // A book is linked once to a keyword: the second one only when it is another.
        const auto linkKeyword = [&](int keywordId) {
            sqlite3_bind_int(keyword_, 1, bookId);
            sqlite3_bind_int(keyword_, 2, keywordId);
            step(keyword_);
        };
        const int firstKeyword = lookup("Keyword", "Keyword", b.keyword1, b.keyword1);
        linkKeyword(firstKeyword);
        const int secondKeyword = lookup("Keyword", "Keyword", b.keyword2, b.keyword2);
        if (secondKeyword != firstKeyword)
            linkKeyword(secondKeyword);
        return bookId;
    }

    void addCover(int bookId, const QByteArray& picture, const QByteArray& thumbnail)
    {
        if (!image_)
            image_ = prepare("INSERT INTO BookImage (BookID, [Index], ImageType, Image, ImageThumbnail) "
                             "VALUES (?, 1, 2, ?, ?)");
        sqlite3_bind_int(image_, 1, bookId);
        sqlite3_bind_blob(image_, 2, picture.constData(), int(picture.size()), SQLITE_STATIC);
        sqlite3_bind_blob(image_, 3, thumbnail.constData(), int(thumbnail.size()), SQLITE_STATIC);
        step(image_);
    }

private:
    sqlite3* db_;
    std::vector<sqlite3_stmt*> statements_;
    std::map<QString, std::pair<sqlite3_stmt*, sqlite3_stmt*>> lookups_;
    sqlite3_stmt* book_ = nullptr;
    sqlite3_stmt* custom_ = nullptr;
    sqlite3_stmt* author_ = nullptr;
    sqlite3_stmt* genre_ = nullptr;
    sqlite3_stmt* keyword_ = nullptr;
    sqlite3_stmt* image_ = nullptr;
};

// A cover of 600 x 900, different for every seed: a diagonal gradient, blocks
// of colour, a title band, lines of "text" and paper grain; about 55 to 100 KB as
// JPEG of quality 82.
QByteArray makeCover(int seed)
{
    Rng r;
    r.state = std::uint32_t(seed) * 2654435761u + 17;
    const int w = 600, h = 900;
    QImage image(w, h, QImage::Format_RGB32);
    const QRgb a = qRgb(r.below(256), r.below(256), r.below(256));
    const QRgb b = qRgb(r.below(256), r.below(256), r.below(256));
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int t = 255 * (x + y) / (w + h);
            row[x] = qRgb((qRed(a) * (255 - t) + qRed(b) * t) / 255, (qGreen(a) * (255 - t) + qGreen(b) * t) / 255,
                          (qBlue(a) * (255 - t) + qBlue(b) * t) / 255);
        }
    }
    auto fill = [&](int left, int top, int width, int height, QRgb colour) {
        for (int y = std::max(top, 0); y < std::min(top + height, h); ++y)
            for (int x = std::max(left, 0); x < std::min(left + width, w); ++x)
                image.setPixel(x, y, colour);
    };
    for (int i = 0; i < 6; ++i)
        fill(r.below(w), r.below(h), 30 + r.below(250), 20 + r.below(200), qRgb(r.below(256), r.below(256), r.below(256)));
    fill(0, 80 + r.below(100), w, 90, qRgb(240, 235, 220));
    for (int line = 0; line < 3; ++line)
        for (int x = 40 + r.below(20); x < w - 40; x += 14 + r.below(10))
            fill(x, 100 + line * 24, 8 + r.below(6), 14, qRgb(20, 20, 30));
    for (int line = 0; line < 12; ++line)
        for (int x = 60; x < w - 60; x += 5 + r.below(6))
            fill(x, 560 + line * 22, 3, 6 + r.below(8), qRgb(r.below(60), r.below(60), r.below(60)));
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int grain = r.below(7) - 3;
            row[x] = qRgb(std::clamp(qRed(row[x]) + grain, 0, 255), std::clamp(qGreen(row[x]) + grain, 0, 255),
                          std::clamp(qBlue(row[x]) + grain, 0, 255));
        }
    }
    return EncodeJpeg(image, 82);
}

// The baseline's picture work, on libjpeg through the thin wrappers the import
// uses too: the header, the thumbnail size, a decode at the reduced size the
// import decodes at (at least twice the thumbnail across and down), the
// resampling, and the thumbnail encoded as the import encodes it (baseline,
// quality 90).
QByteArray baselineThumbnail(const QByteArray& cover)
{
    const QSize picture = ReadJpegSize(cover);
    const QSize size = TLumImage::ThumbnailSize(picture.width(), picture.height(), 100, 150, true);
    const int denominator = JpegScaleDenominator(picture, 2 * size.width(), 2 * size.height());
    return EncodeJpeg(ResampleLanczos3(DecodeJpeg(cover, denominator), size.width(), size.height()), 90);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

long long countRows(const QString& path, const char* table)
{
    sqlite3* db = nullptr;
    long long n = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, (std::string("SELECT COUNT(*) FROM ") + table).c_str(), -1, &s, nullptr) == SQLITE_OK
            && sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return n;
}

// How many thumbnails of the two catalogues are the same bytes.
long long sameThumbnails(const QString& a, const QString& b)
{
    sqlite3* db = nullptr;
    long long n = -1;
    if (sqlite3_open_v2(QFile::encodeName(a).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        const QByteArray attach = "ATTACH '" + QFile::encodeName(b) + "' AS other";
        sqlite3_stmt* s = nullptr;
        if (exec(db, attach.constData())
            && sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM BookImage AS x JOIN other.BookImage AS y "
                                      "ON x.BookID = y.BookID WHERE x.ImageThumbnail = y.ImageThumbnail",
                                  -1, &s, nullptr) == SQLITE_OK
            && sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int books = 100000;
    bool covers = false;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        if (QString(argv[i]) == "--keep") {
            keep = true;
        } else if (QString(argv[i]) == "--covers" && i + 1 < argc) {
            covers = true;
            books = std::atoi(argv[++i]);
        } else {
            books = std::atoi(argv[i]);
        }
    }
    if (books <= 0) {
        std::fprintf(stderr, "usage: import_bench [BOOKS] [--keep]\n       import_bench --covers N [--keep]\n");
        return 2;
    }

    QFile schema(QStringLiteral(VOLARIX_SOURCE_DIR "/resources/catalogue.sql"));
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the catalogue schema\n");
        return 3;
    }
    const QByteArray ddl = schema.readAll();
    QTemporaryDir dir;
    dir.setAutoRemove(!keep);
    const QString source = dir.filePath("readerware.csv");
    const QString coverFolder = dir.filePath("Covers");
    const QString viaImport = dir.filePath("import.mdb");
    const QString viaSql = dir.filePath("baseline.mdb");
    if (!makeCatalogue(viaImport, ddl) || !makeCatalogue(viaSql, ddl))
        return 3;

    // The file is written book by book and the rows are made again for the
    // baseline only after the import: the import is forked from this process,
    // and what this process holds at the fork would count as the child's peak.
    qint64 coverBytes = 0;
    {
        QFile out(source);
        if (!out.open(QIODevice::WriteOnly) || (covers && !QDir().mkpath(coverFolder)))
            return 3;
        out.write("Title,Author,ISBN,Publisher,Binding\r\n");
        Rng rng;
        for (int i = 0; i < books; ++i) {
            QString cover;
            if (covers) {
                QFile picture(coverFolder + '/' + coverName(i));
                const QByteArray bytes = makeCover(i);
                if (!picture.open(QIODevice::WriteOnly) || picture.write(bytes) != bytes.size())
                    return 3;
                coverBytes += bytes.size();
                cover = kCoverFolder + coverName(i);
            }
            out.write(csvLine(makeBook(rng, i), cover).toUtf8());
            out.write("\r\n");
        }
    }
    const double fileMiB = QFileInfo(source).size() / 1048576.0;

    // The import, as a child process, so that its peak memory is its own.
    const QByteArray driver = QFile::encodeName(QCoreApplication::applicationDirPath() + "/import_run");
    const QByteArray cat = QFile::encodeName(viaImport), src = QFile::encodeName(source);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const int devnull = ::open("/dev/null", 1);
        if (devnull >= 0 && !keep)
            dup2(devnull, 1);
        execl(driver.constData(), driver.constData(), "--catalogue", cat.constData(), "--source", "readerware",
              src.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double importSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const double peakMiB = usage.ru_maxrss / 1024.0;

    // The baseline, on the same rows and covers.
    std::vector<Book> rows;
    rows.reserve(books);
    Rng rng;
    for (int i = 0; i < books; ++i)
        rows.push_back(makeBook(rng, i));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(viaSql).constData(), &db);
    const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
    const auto t1 = std::chrono::steady_clock::now();
    {
        Baseline baseline(db);
        exec(db, "BEGIN");
        for (int i = 0; i < books; ++i) {
            const int bookId = baseline.add(rows[size_t(i)], now);
            if (covers) {
                const QByteArray picture = readFile(coverFolder + '/' + coverName(i));
                baseline.addCover(bookId, picture, baselineThumbnail(picture));
            }
        }
        exec(db, "COMMIT");
    }
    const double sqlSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    sqlite3_close(db);

    const double ratio = importSeconds / sqlSeconds;
    if (covers) {
        std::printf("import_bench: %d books with a 600 x 900 JPEG cover each (%.0f KB on average)\n", books,
                    coverBytes / 1000.0 / books);
        std::printf("  import_run (exit %d):       %.2f s  %.2f ms a cover  (%lld books, %lld pictures)\n", exitCode,
                    importSeconds, importSeconds * 1000 / books, countRows(viaImport, "Book"),
                    countRows(viaImport, "BookImage"));
        std::printf("  raw SQLite + libjpeg:       %.2f s  %.2f ms a cover  (%lld books, %lld pictures)\n", sqlSeconds,
                    sqlSeconds * 1000 / books, countRows(viaSql, "Book"), countRows(viaSql, "BookImage"));
        std::printf("  thumbnails the same bytes on both sides: %lld of %d\n", sameThumbnails(viaImport, viaSql), books);
        std::printf("  ratio: %.2fx (goal: at most 1.5x)\n", ratio);
        std::printf("  import peak memory: %.1f MiB\n", peakMiB);
    } else {
        const double goalMiB = 3 * fileMiB + 64;
        std::printf("import_bench: %d books, Readerware comma file of %.1f MiB\n", books, fileMiB);
        std::printf("  import_run (exit %d):       %.2f s  (%lld books, %lld persons, %lld keyword links)\n", exitCode,
                    importSeconds, countRows(viaImport, "Book"), countRows(viaImport, "Person"),
                    countRows(viaImport, "KeywordBookLink"));
        std::printf("  raw prepared SQLite:        %.2f s  (%lld books, %lld persons, %lld keyword links)\n", sqlSeconds,
                    countRows(viaSql, "Book"), countRows(viaSql, "Person"), countRows(viaSql, "KeywordBookLink"));
        std::printf("  ratio: %.2fx (goal: at most 2x)\n", ratio);
        std::printf("  import peak memory: %.1f MiB (goal: at most %.1f MiB = 3 x file + 64 MiB)\n", peakMiB, goalMiB);
    }
    if (keep)
        std::printf("  kept in %s\n", qPrintable(dir.path()));
    return exitCode == 0 ? 0 : 1;
}
