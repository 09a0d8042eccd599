// The text exports' encodings from end to end: a UTF-8 export carrying a few
// stray bytes keeps its UTF-8 names and titles, and a Windows-1252 export
// stays Windows-1252 throughout, through the headless driver.
#include "platform/rtl/AnsiCodec.h"
#include "support/CatalogueFile.h"
#include "support/ImportTestSupport.h"

#include <QFile>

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

// An English-language library: its four UTF-8 characters (the é of a name
// given twice, a title's ö, an apostrophe) are outnumbered six to one by the
// stray bytes that subjects taken from library records carry (MARC-8 accents
// before their letters, "\xA4" for a thorn), each read as its Windows-1252
// character.
TEST(MixedEncodingImport, LibraryThingExportWithManyStrayBytesKeepsItsUtf8Text)
{
    TempCatalogue catalogue;
    const DriverResult run = RunDriver(
        {"--catalogue", catalogue.path(), "--source", "librarything", kFixtures + "/librarything/copied-subjects.csv"});
    EXPECT_EQ(run.exitCode, 0);
    const Rows books = Query(catalogue.path(), "SELECT BookID, Title, AuthorSort FROM Book WHERE BookID <= 3 ORDER BY BookID");
    EXPECT_EQ(books, (Rows{{"1", "Tristes Tropiques", Utf8("L\xC3\xA9vi-Strauss, Claude")},
                           {"2", Utf8("G\xC3\xB6" "del, Escher, Bach"), "Hofstadter, Douglas R."},
                           {"3", Utf8("The Hitchhiker\xE2\x80\x99s Guide to the Galaxy"), "Adams, Douglas"}}));
    EXPECT_EQ(Query(catalogue.path(), "SELECT Name FROM Person WHERE PersonID = 1"),
              (Rows{{Utf8("Claude L\xC3\xA9vi-Strauss")}}));
    EXPECT_EQ(Query(catalogue.path(), "SELECT Keyword FROM Keyword WHERE Keyword LIKE 'Dvo*' OR Keyword LIKE 'Nj*' "
                                      "OR Keyword LIKE '*Orsted*' ORDER BY Keyword"),
              (Rows{{Utf8("Dvo\xC3\xA9r\xC3\xA2" "ak, Anton\xC3\xA2in, 1841-1904")},
                    {Utf8("Nj\xC3\xA2" "all \xC2\xA4orgursson, 930 (ca.)-1011 > ")},
                    {Utf8("\xC2\xA2Orsted, Hans Christian, 1777-1851")}}));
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

// Titles in capitals in which an accented capital is often directly followed
// by a symbol: one well-formed pair per fifteen stray bytes (ÉTÉ… of French,
// PERCHÈ» of Italian, LLEGÓ» of Spanish, and IRMÃ” of Portuguese, which would
// read as IRMÔ) and all is still read as Windows-1252.
TEST(MixedEncodingImport, ReaderwareExportInCapitalsStaysWindows1252)
{
    TempCatalogue catalogue;
    const DriverResult run = RunDriver(
        {"--catalogue", catalogue.path(), "--source", "readerware", kFixtures + "/readerware/capitals.csv"});
    EXPECT_EQ(run.exitCode, 0);
    QFile file(kFixtures + "/readerware/capitals.csv");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = fromAnsi(file.readAll());
    const Rows books = Query(catalogue.path(), "SELECT Title, AuthorSort FROM Book ORDER BY BookID");
    ASSERT_EQ(books.size(), 15u);
    for (const auto& book : books)
        EXPECT_TRUE(written.contains('"' + book[0] + "\",\"" + book[1] + '"')) << book[0].toStdString();
    EXPECT_EQ(books[3], (Rows::value_type{Utf8("\xE2\x80\x9C" "A IRM\xC3\x83\xE2\x80\x9D E OUTROS CONTOS"),
                                            Utf8("CONCEI\xC3\x87\xC3\x83O, JO\xC3\x83O")}));
}

// A small library of whole records of a real export: its two UTF-8
// characters (the é of a name given twice) are outnumbered nine to one by
// the stray bytes of its subjects, and the name still reads as written.
TEST(MixedEncodingImport, SmallLibraryThingExportKeepsItsFewUtf8Characters)
{
    TempCatalogue catalogue;
    const DriverResult run = RunDriver(
        {"--catalogue", catalogue.path(), "--source", "librarything", kFixtures + "/librarything/few-accents.csv"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Query(catalogue.path(), "SELECT COUNT(*) FROM Book"), (Rows{{"10"}}));
    EXPECT_EQ(Query(catalogue.path(), "SELECT Name, SortBy FROM Person WHERE PersonID = 1"),
              (Rows{{Utf8("Claude L\xC3\xA9vi-Strauss"), Utf8("L\xC3\xA9vi-Strauss, Claude")}}));
    EXPECT_EQ(Query(catalogue.path(), "SELECT Keyword FROM Keyword WHERE Keyword LIKE 'Dvo*' OR Keyword LIKE '*Poland*' "
                                      "ORDER BY Keyword"),
              (Rows{{Utf8("Dvo\xC3\xA9r\xC3\xA2" "ak, Anton\xC3\xA2in, 1841-1904")},
                    {Utf8("\xC2\xA1L\xC3\xA2od\xC3\xA2z (Poland) > History")}}));
}

// One record of French typed on Windows: "é", a no-break space and "»" are
// the bytes of a well-formed UTF-8 sequence (U+983B), and read as what they
// were typed.
TEST(MixedEncodingImport, HomeBaseRecordWithGuillemetsStaysWindows1252)
{
    TempCatalogue catalogue;
    const DriverResult run = RunDriver(
        {"--catalogue", catalogue.path(), "--source", "homebase", kFixtures + "/homebase/guillemets.txt"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Query(catalogue.path(), "SELECT Title, AuthorSort, Synopsis_PlainText FROM Book"),
              (Rows{{"Correspondance", Utf8("Gide, Andr\xC3\xA9"),
                     Utf8("Envoi de l\xE2\x80\x99" "auteur : \xC2\xAB\xC2\xA0" "en amiti\xC3\xA9\xC2\xA0\xC2\xBB.")}}));
}

// Real lines whose quotation marks do not pair (an inch mark, a quotation
// never closed) beside stray bytes: each name and title reads as typed, in a
// UTF-8 export of each kind and in a Windows-1252 one.
TEST(MixedEncodingImport, QuotationMarksThatDoNotPairLeaveTheTextAsTyped)
{
    const QString jerusalem = Utf8("\xC3\x93 Jerusal\xC3\xA9m");
    const QString soDo = Utf8("S\xE1\xBB\x91 \xC4\x91\xE1\xBB\x8F");
    {
        TempCatalogue catalogue;
        const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", "librarything",
                                            kFixtures + "/librarything/odd-quotes.csv"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(Query(catalogue.path(), "SELECT Title FROM Book ORDER BY BookID"),
                  (Rows{{jerusalem}, {soDo}, {Utf8("Nikon \xC6\x92/2.8 lenses")}}));
        EXPECT_EQ(Query(catalogue.path(), "SELECT Name FROM Person ORDER BY PersonID"),
                  (Rows{{"Larry Collins"},
                        {Utf8("Tr\xE1\xBB\x8Dng Ph\xE1\xBB\xA5ng V\xC5\xA9")},
                        {Utf8("Se\xC3\xA1n \xC3\x93 Faol\xC3\xA1in")}}));
    }
    {
        TempCatalogue catalogue;
        const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", "readerware",
                                            kFixtures + "/readerware/odd-quotes.csv"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(Query(catalogue.path(), "SELECT Title, AuthorSort, Notes_PlainText FROM Book ORDER BY BookID"),
                  (Rows{{jerusalem, "Collins, Larry",
                         Utf8("Poster kh\xE1\xBB\x95 20\xE2\x80\x9D inside; \xE2\x80\x9Csigned\xE2\x80\x9D copy "
                              "\xE2\x80\x93 my father\xE2\x80\x99s")},
                        {soDo, Utf8("V\xC5\xA9, Tr\xE1\xBB\x8Dng Ph\xE1\xBB\xA5ng"),
                         Utf8("B\xC3\xAC" "a \xE2\x80\x9CNg\xC3\xB4 T\xE1\xBA\xA5t T\xE1\xBB\x91; bought in Hu\xC3\xA9\xE2\x80\xA6")}}));
    }
    {
        TempCatalogue catalogue;
        const DriverResult run = RunDriver(
            {"--catalogue", catalogue.path(), "--source", "homebase", kFixtures + "/homebase/odd-quotes.txt"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(Query(catalogue.path(), "SELECT Title, AuthorSort FROM Book ORDER BY BookID"),
                  (Rows{{Utf8("NESCAF\xC3\x89\xC2\xAE \xE2\x80\x93 UNE HISTOIRE"), "Marseille, Jacques"},
                        {Utf8("O ANEL DO AV\xC3\x93\xE2\x80\x9D" "E OUTRAS HIST\xC3\x93RIAS"), Utf8("Lopes, Jo\xC3\xA3o")}}));
        const Rows synopsis = Query(catalogue.path(), "SELECT Synopsis_PlainText FROM Book WHERE BookID = 1");
        ASSERT_EQ(synopsis.size(), 1u);
        EXPECT_TRUE(synopsis[0][0].contains(Utf8("l\xC3\xA0\xC2\xA0\xC2\xBB, \xC3\xA9" "crit")))
            << synopsis[0][0].toStdString();
    }
}

// A word that reads as well either way is settled by a quotation that closes
// within its field: “A IRMÃ” and « Et voilà » typed on Windows keep their
// Windows-1252 text in a record of each kind alone, beside the records of a
// larger Windows-1252 export, and as a comment in a UTF-8 export.
TEST(MixedEncodingImport, QuotationClosedWithinItsFieldKeepsItsWindowsText)
{
    const QByteArray irma = "\x93" "A IRM\xC3\x94";
    const QByteArray voila = "\xAB\xA0" "Et voil\xE0\xA0\xBB";
    const QString irmaRead = Utf8("\xE2\x80\x9C" "A IRM\xC3\x83\xE2\x80\x9D");
    const QString voilaRead = Utf8("\xC2\xAB\xC2\xA0" "Et voil\xC3\xA0\xC2\xA0\xC2\xBB");
    const auto fixture = [](const char* name) { return ReadFile(kFixtures + "/" + name); };
    const QByteArray readerwareRecord = "\"" + irma + "\",\"Lispector, Clarice\",\"8532502008\",\"Rocco\"\r\n";
    const QByteArray readerwareTabRecord = irma + "\tLispector, Clarice\t8532502008\tRocco\r\n";
    const QByteArray homeBaseRecord = "BOOK R-0901\r\nTNAM " + irma + "\r\nANAM Lispector, Clarice\r\nDESC " + voila + "\r\n";
    // A UTF-8 title (Á reads as UTF-8 only) and a comment typed on Windows.
    const QByteArray libraryThingRecord = "\"\xC3\x81gua Viva\",\"Clarice Lispector\",\"Lispector, Clarice\",\"1973\",\"\","
                                          "\"\",\"[8532502008]\",\"\",\"Dedicat\xF3ria: " + irma + " " + voila
                                          + "\",\"\",\"\",\"2010-01-02\",\"1\",\"\"\r\n";
    const QString libraryThingRead = Utf8("Dedicat\xC3\xB3ria: ") + irmaRead + ' ' + voilaRead;
    const QByteArray libraryThingHeader = fixture("librarything/books.csv").split('\n').front() + '\n';
    struct Case {
        const char* what;
        const char* kind;
        QByteArray bytes;
        // The title, the notes and the synopsis of the last book.
        QStringList want;
    } cases[] = {
        {"Readerware, one record", "readerware", "\"TITLE\",\"AUTHOR\",\"ISBN\",\"PUBLISHER\"\r\n" + readerwareRecord,
         {irmaRead, "NULL", "NULL"}},
        {"Readerware, beside a Windows-1252 export", "readerware", fixture("readerware/windows-1252.csv") + readerwareRecord,
         {irmaRead, "NULL", "NULL"}},
        {"Readerware TAB, one record", "readerware", "Title\tAuthor\tISBN\tPublisher\r\n" + readerwareTabRecord,
         {irmaRead, "NULL", "NULL"}},
        {"Readerware TAB, beside a Windows-1252 export", "readerware",
         fixture("readerware/european-values.tab") + readerwareTabRecord, {irmaRead, "NULL", "NULL"}},
        {"HomeBase, one record", "homebase", homeBaseRecord, {irmaRead, "NULL", voilaRead}},
        {"HomeBase, beside a Windows-1252 export", "homebase", fixture("homebase/books.txt") + homeBaseRecord,
         {irmaRead, "NULL", voilaRead}},
        {"LibraryThing, one record", "librarything", libraryThingHeader + libraryThingRecord,
         {Utf8("\xC3\x81gua Viva"), libraryThingRead, "NULL"}},
        {"LibraryThing, beside a UTF-8 export with stray bytes", "librarything",
         fixture("librarything/stray-bytes.csv") + libraryThingRecord, {Utf8("\xC3\x81gua Viva"), libraryThingRead, "NULL"}},
    };
    for (const Case& c : cases) {
        TempCatalogue catalogue;
        const QString source = catalogue.folder() + "/export.txt";
        WriteFile(source, c.bytes);
        const DriverResult run = RunDriver({"--catalogue", catalogue.path(), "--source", c.kind, source});
        EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.output.toStdString();
        const Rows books = Query(catalogue.path(), "SELECT Title, Notes_PlainText, Synopsis_PlainText FROM Book ORDER BY BookID");
        ASSERT_FALSE(books.empty()) << c.what;
        EXPECT_EQ(books.back(), c.want) << c.what;
    }
}
