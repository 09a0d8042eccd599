// The text exports' encodings from end to end: a UTF-8 export carrying a few
// stray bytes keeps its UTF-8 names and titles, and a Windows-1252 export
// stays Windows-1252 throughout, through the headless driver.
#include "support/CatalogueFile.h"
#include "support/ImportTestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString kFixtures = QStringLiteral(VOLARIX_FIXTURES_DIR);

QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

}  // namespace

// The service writes UTF-8 but copies into the subjects, unconverted, single
// bytes of library records in another character set.
TEST(MixedEncodingImport, LibraryThingExportWithStrayBytesKeepsItsUtf8Text)
{
    TempCatalogue catalogue;
    const DriverResult run = RunDriver(
        {"--catalogue", catalogue.path(), "--source", "librarything", kFixtures + "/librarything/stray-bytes.csv"});
    EXPECT_EQ(run.exitCode, 0);
    const QString levi = Utf8("L\xC3\xA9vi-Strauss, Claude");
    const QString gaiman = Utf8("\xD0\x93\xD0\xB5\xD0\xB9\xD0\xBC\xD0\xB0\xD0\xBD, \xD0\x9D\xD1\x83\xD0\xBB");
    const QString gonzalez = Utf8("Gonz\xC3\xA1lez-Wippler, Migene");
    EXPECT_EQ(Query(catalogue.path(), "SELECT BookID, Title, Subtitle, AuthorSort FROM Book ORDER BY BookID"),
              (Rows{{"1", "Tristes Tropiques", "", levi},
                    {"2", Utf8("\xD0\x9A\xD0\xBE\xD1\x80\xD0\xB0\xD0\xBB\xD0\xB8\xD0\xBD\xD0\xB0"), "", gaiman},
                    {"3", Utf8("G\xC3\xB6" "del, Escher, Bach"), "An Eternal Golden Braid", "Hofstadter, Douglas R."},
                    {"4", Utf8("Santer\xC3\xAD" "a"), "", gonzalez},
                    {"5", "Egils saga", "", "NULL"},
                    {"6", "The Chicago Manual of Style", "", "NULL"},
                    {"7", "Brennu-Njals saga", "", "NULL"}}));
    EXPECT_EQ(Query(catalogue.path(), "SELECT PersonID, Name, SortBy FROM Person ORDER BY PersonID"),
              (Rows{{"1", Utf8("Claude L\xC3\xA9vi-Strauss"), levi},
                    {"2", Utf8("\xD0\x9D\xD1\x83\xD0\xBB \xD0\x93\xD0\xB5\xD0\xB9\xD0\xBC\xD0\xB0\xD0\xBD"), gaiman},
                    {"3", "Douglas R. Hofstadter", "Hofstadter, Douglas R."},
                    {"4", Utf8("Migene Gonz\xC3\xA1lez-Wippler"), gonzalez}}));
    // Each stray byte is its Windows-1252 character: 0xE2 is "â", 0xA4 "¤".
    EXPECT_EQ(Query(catalogue.path(), "SELECT l.BookID, k.Keyword FROM KeywordBookLink l "
                                      "LEFT JOIN Keyword k ON k.KeywordID = l.KeywordID ORDER BY l.KeywordBookLinkID"),
              (Rows{{"1", "Ethnology > Brazil"},
                    {"5", Utf8("Egill Skallagr\xC3\xA2imsson, ca. 910-ca. 990 > ")},
                    {"5", "Sagas"},
                    {"6", "Printing > Style manuals > "},
                    {"6", Utf8("Codes typographiques > \xC3\xA2" "Etats-Unis > ")},
                    {"6", "Typography"},
                    {"7", Utf8("Nj\xC3\xA2" "all \xC2\xA4orgursson, 930 (ca.)-1011 > ")},
                    {"7", "Sagas"}}));
}

// A Windows-1252 export in which two adjacent bytes happen to form a UTF-8
// pair is still read as Windows-1252, the pair included.
TEST(MixedEncodingImport, ReaderwareExportInWindows1252StaysWindows1252)
{
    TempCatalogue catalogue;
    const DriverResult run = RunDriver(
        {"--catalogue", catalogue.path(), "--source", "readerware", kFixtures + "/readerware/windows-1252.csv"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Query(catalogue.path(), "SELECT b.BookID, b.Title, b.AuthorSort, p.Publisher, b.Value, b.Notes_PlainText "
                                      "FROM Book b LEFT JOIN Publisher p ON p.PublisherID = b.PublisherID "
                                      "ORDER BY b.BookID"),
              (Rows{{"1", Utf8("\xC3\x9C" "berlieferte Texte"), Utf8("Eil\xC3\xADs N\xC3\xAD Dhuibhne"),
                     Utf8("K\xC3\xB6nemann"), "5.45", Utf8("Bought for \xC2\xA3" "5.45")},
                    {"2", Utf8("Caf\xC3\xA9 \xC3\x83\xC2\xA9t\xC3\xA9"), Utf8("Br\xC3\xB6nte, Charlotte"), "Penguin",
                     "0", "NULL"}}));
    EXPECT_EQ(Query(catalogue.path(), "SELECT PersonID, Name, SortBy FROM Person ORDER BY PersonID"),
              (Rows{{"1", Utf8("Eil\xC3\xADs N\xC3\xAD Dhuibhne"), Utf8("Dhuibhne, Eil\xC3\xADs N\xC3\xAD")},
                    {"2", Utf8("Charlotte Br\xC3\xB6nte"), Utf8("Br\xC3\xB6nte, Charlotte")}}));
}
