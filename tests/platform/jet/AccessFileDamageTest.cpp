// Damaged Access files: cut short, pages zeroed, bytes changed at random. Each
// must end in an AccessFileError or read through; nothing else may happen (no
// crash, no other exception, no hang, no huge allocation). Run these under
// AddressSanitizer after a change to the reader.
#include "platform/jet/AccessFile.h"

#include "tests/platform/jet/JetTestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace jettest;

namespace {

// Several sample files, so that both page sizes below are exercised.
const char* const samples[] = {"testV1997.mdb",  "testV2000.mdb",      "test2V1997.mdb",
                               "test2V2000.mdb", "indexTestV2000.mdb", "testUnicodeCompV2003.mdb"};

int pageSizeOf(const QByteArray& bytes)
{
    // A zero byte at 0x14 means 2048-byte pages. Anything else, including a file of 0x14 bytes or
    // fewer such as the cut at 0, means 4096.
    return bytes.size() > 0x14 && bytes[0x14] == 0 ? 2048 : 4096;
}

class AccessFileDamageTest : public ::testing::Test {
protected:
    // Opens `bytes` as a file and copies every table it lists. Returns whether
    // it read through; an AccessFileError must name the file.
    bool readAll(const QByteArray& bytes, const std::string& what)
    {
        // Every call overwrites the same file, so each damaged copy replaces the last one.
        const QString path = dir.filePath(QStringLiteral("damaged.mdb"));
        writeFile(path, bytes);
        try {
            // Failures to open or list tables go to the outer catch; failures in a single table
            // are caught inside the loop.
            AccessFile file(path);
            bool whole = true;
            for (const QString& table : file.tableNames()) {
                MemoryDb target;
                // A failing table marks the read as partial, but the remaining tables are still
                // copied.
                try {
                    file.copyTable(table, target.handle());
                } catch (const AccessFileError& e) {
                    EXPECT_TRUE(e.message().contains(path)) << what << ": " << e.what();
                    whole = false;
                }
            }
            return whole;
        } catch (const AccessFileError& e) {
            EXPECT_TRUE(e.message().contains(path)) << what << ": " << e.what();
            return false;
        }
    }

    QTemporaryDir dir;
};

TEST_F(AccessFileDamageTest, TruncatedFilesFailClearlyOrReadThrough)
{
    for (const char* name : samples) {
        const QByteArray bytes = readFile(samplePath(QString::fromLatin1(name)));
        const qsizetype page = pageSizeOf(bytes);
        // The cuts fall just before, on and after page boundaries, and at fractions and near the
        // end of the file. A cut larger than the file keeps it whole.
        const qsizetype cuts[] = {0,        4,           19,          100,        page - 1,     page,
                                  2 * page, 3 * page - 1, 3 * page,   8 * page,   bytes.size() / 4,
                                  bytes.size() / 2, bytes.size() - page, bytes.size() - 1};
        for (qsizetype cut : cuts)
            readAll(bytes.left(cut), std::string(name) + " cut at " + std::to_string(cut));
        // Two pages alone can never be read through.
        EXPECT_FALSE(readAll(bytes.left(2 * page), name)) << "a file without its catalogue reads";
    }
}

TEST_F(AccessFileDamageTest, ZeroedPagesFailClearlyOrReadThrough)
{
    for (const char* name : samples) {
        const QByteArray bytes = readFile(samplePath(QString::fromLatin1(name)));
        const int page = pageSizeOf(bytes);
        // At most 80 pages per sample are zeroed, one at a time.
        const qsizetype pages = std::min<qsizetype>(bytes.size() / page, 80);
        for (qsizetype p = 0; p < pages; ++p) {
            QByteArray damaged = bytes;
            std::fill(damaged.begin() + p * page, damaged.begin() + (p + 1) * page, '\0');
            readAll(damaged, std::string(name) + " page " + std::to_string(p) + " zeroed");
        }
        QByteArray blank(bytes.size(), '\0');
        // Only the first 0x80 bytes survive, and a file that blank after its header must fail.
        blank.replace(0, 0x80, bytes.left(0x80));
        EXPECT_FALSE(readAll(blank, std::string(name) + " blank after its header"));
    }
}

TEST_F(AccessFileDamageTest, RandomlyChangedBytesFailClearlyOrReadThrough)
{
    // The mutations go where the reader looks: the table definitions and the
    // data pages (rows and long values), now and then the file's first page.
    std::mt19937 random(20240611);
    // Uniform on [0, n - 1], so n must be at least 1.
    const auto below = [&](qsizetype n) { return qsizetype(std::uniform_int_distribution<qint64>(0, n - 1)(random)); };
    for (const char* name : samples) {
        const QByteArray bytes = readFile(samplePath(QString::fromLatin1(name)));
        const int page = pageSizeOf(bytes);
        // Page 0 is kept at index 0 so the loop below can skip it. The other entries are pages
        // whose first byte is 0x01 or 0x02.
        std::vector<qsizetype> read = {0};
        for (qsizetype p = 1; p < bytes.size() / page; ++p)
            if (bytes[p * page] == 0x01 || bytes[p * page] == 0x02)
                read.push_back(p);
        int intact = 0;
        for (int round = 0; round < 90; ++round) {
            QByteArray damaged = bytes;
            // Between one and four changes per round.
            const int changes = 1 + int(below(4));
            for (int c = 0; c < changes; ++c) {
                // Indexes 1 and up only, so the file's first page is left out of these changes.
                const qsizetype base = read[std::size_t(below(qsizetype(read.size()) - 1) + 1)] * page;
                // Half the time the change hits the first 64 bytes of the page. Otherwise it lands
                // anywhere up to page - 4, so a 32-bit write stays inside the page.
                const qsizetype at = base + (below(2) ? below(64) : below(page - 4));
                switch (below(5)) {
                case 0: damaged[at] = char(damaged[at] ^ (1 << below(8))); break;
                case 1: damaged[at] = char(below(256)); break;
                // Boundary values such as 0, 0xFFFF, the sign boundary and the page size, with a
                // random value as the sixth choice.
                case 2: put16(damaged, at, quint16(std::vector<int>{0, 0xFFFF, 0x7FFF, 0x8000, page, int(below(65536))}[std::size_t(below(6))])); break;
                case 3: put32(damaged, at, std::vector<quint32>{0, 0xFFFFFFFFu, 0x7FFFFFFFu, quint32(below(1 << 30)), quint32(below(64) << 8 | below(4))}[std::size_t(below(5))]); break;
                // The run of zeros is clipped at the end of the chosen page.
                default: std::fill(damaged.begin() + at, damaged.begin() + std::min(at + 1 + below(64), qsizetype(base + page)), '\0'); break;
                }
            }
            if (below(20) == 0)
                damaged[0x20 + below(0x60)] = char(below(256));   // the first page, rarely
            intact += readAll(damaged, std::string(name) + " round " + std::to_string(round)) ? 1 : 0;
        }
        // The count of rounds that read through is reported per sample; it is not asserted.
        RecordProperty(name, intact);
    }
}

} // namespace
