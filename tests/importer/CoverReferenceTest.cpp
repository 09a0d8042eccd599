// A cover kept as a reference to its file (a kind the source does not store
// in the catalogue) goes in as the path the export wrote, and the catalogue
// holds 255 characters of it. A longer path, cut, would name another file:
// that cover is left out, Readerware saying so as it does for a cover it
// cannot read, and the import goes on. Each source that keeps references,
// end to end through the driver.
#include "support/CatalogueFile.h"
#include "support/ImportTestSupport.h"
#include "support/SqlDatabaseFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A path of n characters that the export's machine wrote, whose tail names a
// file below the export's folder.
QString Reference(int n, const QString& tail)
{
    return "D:\\" + QString(n - 4 - tail.size(), u'p') + '\\' + tail;
}

// Each book's pictures: BookID, Index, ImageType, ImageExternal, ImageFilename.
Rows Pictures(const QString& catalogue)
{
    return Query(catalogue, "SELECT BookID, [Index], ImageType, ImageExternal, ImageFilename FROM BookImage "
                            "ORDER BY BookImageID");
}

struct TSourceRun {
    const char* Kind;
    QString File;
    QStringList Boxes;
    Rows Pictures;
};

}  // namespace

TEST(CoverReference, APathLongerThanTheCatalogueKeepsIsLeftOutAndTheImportGoesOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteFile(dir.filePath("Covers/c.gif"), "GIF89a");
    WriteFile(dir.filePath("Covers/x.jpg"), Jpeg(40, 30));
    const QString fits = Reference(255, "Covers\\c.gif");
    const QString tooLong = Reference(256, "Covers\\c.gif");
    // As a Book Collector export names it: found as Covers/x.jpg (Windows
    // drops the trailing dot), kept as a reference (its extension is ".").
    const QString dotted = "C:\\B\\" + QString(250, u'b') + "\\Covers\\x.jpg.";

    // Readerware keeps a reference without looking for its file.
    const QString readerware = dir.filePath("books.csv");
    WriteFile(readerware, "Title,Author,ISBN\r\n"
                              + ("Fits" + QString(51, u',') + fits + "\r\n").toUtf8()
                              + ("Too long" + QString(51, u',') + tooLong + "\r\n").toUtf8()
                              + ("After" + QString(51, u',') + "C:\\Covers\\after.tif\r\n").toUtf8());

    // A Book Collector back cover of the kind ".gif" is a reference, as is a
    // front cover of any kind it does not store; a long path to a picture it
    // stores is no reference, and stays.
    const QString bookCollector = dir.filePath("books.xml");
    WriteFile(bookCollector, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<bookinfo><bookList>"
                             "<book><coverback>" + fits.toUtf8() + "</coverback></book>"
                             "<book><coverfront>" + dotted.toUtf8() + "</coverfront><coverback>" + tooLong.toUtf8()
                                 + "</coverback></book>"
                             "<book><coverfront>C:\\Covers\\c.gif.</coverfront></book>"
                             "<book><coverfront>" + dotted.chopped(1).toUtf8() + "</coverfront></book>"
                             "</bookList></bookinfo>\n");

    // Book Library keeps every kind but bitmaps and JPEG pictures as a reference.
    const QString bookLibrary = dir.filePath("books.bkd");
    MakeDatabaseFromSql(bookLibrary, ReadFile(VOLARIX_FIXTURES_DIR "/booklibrary/schema.sql")
                                         + ("INSERT INTO Book (Title, Picture) VALUES ('Fits', '" + fits
                                            + "'), ('Too long', '" + tooLong + "'), ('Dotted', '" + dotted
                                            + "'), ('After', 'Covers\\c.gif');")
                                               .toUtf8());

    const QString leftOut = "Cannot open file \"" + tooLong + "\". The path is longer than the 255 characters the "
                            "catalogue keeps for a picture's file name.";
    const TSourceRun runs[] = {
        {"readerware", readerware, {"Readerware v2 (2) | " + leftOut, "Readerware v2 (3) | " + Shown(kSuccess)},
         Rows{{"1", "1", "99", "true", fits}, {"3", "1", "99", "true", "C:\\Covers\\after.tif"}}},
        {"bookcollector", bookCollector, {"Book Collector v8 (4) | " + Shown(kSuccess)},
         Rows{{"1", "2", "99", "true", fits}, {"3", "1", "99", "true", "C:\\Covers\\c.gif."},
              {"4", "1", "2", "false", "NULL"}}},
        {"booklibrary", bookLibrary, {"Book Library v1 (4) | " + Shown(kSuccess)},
         Rows{{"1", "1", "99", "true", fits}, {"4", "1", "99", "true", "Covers\\c.gif"}}},
    };
    for (const TSourceRun& run : runs) {
        SCOPED_TRACE(run.Kind);
        TempCatalogue catalogue;
        const DriverResult result = RunDriver({"--catalogue", catalogue.path(), "--source", run.Kind, run.File});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.boxes, run.Boxes);
        EXPECT_EQ(Pictures(catalogue.path()), run.Pictures);
    }
}
