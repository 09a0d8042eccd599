#include "importer/HomeBaseExport.h"

#include "importer/TextExport.h"
#include "platform/rtl/TextFile.h"
#include "platform/rtl/FormatSettings.h"
#include "support/ImportTestSupport.h"
#include "support/LocaleSeparator.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tags an import knows, for reading a file.
bool KnowsTag(const QString& tag)
{
    return tag == "BOOK" || tag == "TNAM" || tag == "PBYR";
}

}  // namespace

TEST(HomeBaseExport, TagIsTheFirstFourCharactersAndValueStartsAtTheSixth)
{
    struct Case {
        QString line, tag, value;
    } cases[] = {
        {"BOOK R-0001", "BOOK", "R-0001"},
        {"BOOK", "BOOK", ""},
        {"BOOK ", "BOOK", ""},
        {"BOOK\tR-1", "BOOK", "R-1"},      // the fifth character is not looked at
        {"BOOK|R-1", "BOOK", "R-1"},
        {"BOOKS of mine", "BOOK", " of mine"},
        {"TNAM  two blanks", "TNAM", " two blanks"},
        {"ANAM Smith, John  ", "ANAM", "Smith, John  "},
        {"tnam lower", "tnam", "lower"},
        {"BOO", "BOO", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HomeBaseTag(c.line), c.tag) << c.line.toStdString();
        EXPECT_EQ(HomeBaseValue(c.line), c.value) << c.line.toStdString();
    }
}

TEST(HomeBaseExport, PricesUseThePointUnderEveryLocale)
{
    struct Case {
        QString value;
        double want;
    } cases[] = {
        {"12.95", 12.95}, {"12,95", 0}, {"7", 7}, {" 3.5 ", 3.5}, {"-2.25", -2.25}, {".5", 0.5},
        {"", 0}, {"abc", 0}, {"$12.95", 0}, {"1,234.50", 0}, {"1e3", 1000}, {"1e999", 0}, {"12.95.1", 0},
    };
    for (QChar separator : {u'.', u','}) {
        LocaleSeparator locale(separator);
        for (const Case& c : cases)
            EXPECT_DOUBLE_EQ(HomeBasePrice(c.value), c.want) << c.value.toStdString() << " under " << char(separator.unicode());
    }
}

// The persons of an ANAM line, each line read as the import reads it. The
// first three are lines of a real export, byte for byte, as HomeBase wrote
// them: a role or pen name in brackets after a name, "; " between authors.
TEST(HomeBaseExport, AuthorsOfAnAnamLine)
{
    struct Case {
        QString line;
        QStringList names;
    } cases[] = {
        {"ANAM|Carroll, Lewis (C.L. Dodgson); Gardner, Martin [Preface, Introduction & Notes]",
         {"Carroll, Lewis (C.L. Dodgson)", "Gardner, Martin [Preface, Introduction & Notes]"}},
        {"ANAM|Rand, Ayn; Peikoff, Leonard [Editor & Introduction]",
         {"Rand, Ayn", "Peikoff, Leonard [Editor & Introduction]"}},
        // "& Others" names no person: the entry between two semicolons is one.
        {"ANAM|Masson, Thomas L. [Editor]; Ade, George; Rogers, Will; Morley, Christopher; Lardner, Ring; Benchley, "
         "Robert C.; Wells, Carolyn; Adams, Franklin P.; Cobb, Irwin S. & Others [Contributors]",
         {"Masson, Thomas L. [Editor]", "Ade, George", "Rogers, Will", "Morley, Christopher", "Lardner, Ring",
          "Benchley, Robert C.", "Wells, Carolyn", "Adams, Franklin P.", "Cobb, Irwin S. & Others [Contributors]"}},
        {"ANAM Burnett, Whit & Foley, Martha [Editors]", {"Burnett, Whit", "Foley, Martha [Editors]"}},
        {"ANAM Brahms, Caryl & S. J. Simon", {"Brahms, Caryl", "S. J. Simon"}},
        {"ANAM Stegner, Mary [Editor]; Stegner, Wallace [Introduction]",
         {"Stegner, Mary [Editor]", "Stegner, Wallace [Introduction]"}},
        {"ANAM Smith, John  Doe, Jane", {"Smith, John", "Doe, Jane"}},
        {"ANAM John Smith & Jane Doe", {"John Smith", "Jane Doe"}},
        {"ANAM Smith, John; Doe, Jane", {"Smith, John", "Doe, Jane"}},
        {"ANAM J. R. R. Tolkien", {"J. R. R. Tolkien"}},
        {"ANAM ", {""}},
        // Two blanks win over ";" and " & ", ";" over " & "; the others stay
        // inside a name.
        {"ANAM A & B  C;D", {"A & B", "C;D"}},
        {"ANAM A;B & C", {"A", "B & C"}},
        // Three blanks: the third is the next name's, and trimmed away.
        {"ANAM Ann Lee   Bob Ray", {"Ann Lee", "Bob Ray"}},
        // A separator at an end gives an empty name there.
        {"ANAM Ann;", {"Ann", ""}},
        {"ANAM &", {"&"}},
        // No separator inside a note counts, whichever kind it is, nor chooses
        // the separator; notes may nest.
        {"ANAM Lee, Ann (Ed.  & Tr.)  Ray, Bob [Notes; Index]", {"Lee, Ann (Ed.  & Tr.)", "Ray, Bob [Notes; Index]"}},
        {"ANAM Lee, Ann [Maps; Index] & Ray, Bob", {"Lee, Ann [Maps; Index]", "Ray, Bob"}},
        {"ANAM Lee, Ann (Ray [Vol. 1; 2] & (Kay; Jo)) & Ray, Bob", {"Lee, Ann (Ray [Vol. 1; 2] & (Kay; Jo))", "Ray, Bob"}},
        {"ANAM [Anonymous & Others; Various]", {"[Anonymous & Others; Various]"}},
        {"ANAM Lee, Ann [Ed.];Ray, Bob(Tr.)&Kay", {"Lee, Ann [Ed.]", "Ray, Bob(Tr.)&Kay"}},
        // A bracket never closed, or closed by the other kind, makes no note.
        {"ANAM Lee, Ann [Editor & Ray, Bob", {"Lee, Ann [Editor", "Ray, Bob"}},
        {"ANAM Lee, Ann (Ed.]; Ray, Bob", {"Lee, Ann (Ed.]", "Ray, Bob"}},
        {"ANAM Lee, Ann) & Ray, Bob [", {"Lee, Ann)", "Ray, Bob ["}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HomeBaseAuthors(HomeBaseValue(c.line)), c.names) << c.line.toStdString();
}

TEST(HomeBaseExport, KeywordsKeepTheirBlanks)
{
    EXPECT_EQ(HomeBaseKeywords("history, europe"), (QStringList{"history", " europe"}));
    EXPECT_EQ(HomeBaseKeywords("history"), (QStringList{"history"}));
    EXPECT_EQ(HomeBaseKeywords(""), (QStringList{""}));
    EXPECT_EQ(HomeBaseKeywords("a,,b,"), (QStringList{"a", "", "b", ""}));
}

TEST(HomeBaseExport, ReadsTheFileByTheTextFileRule)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("export.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BOOK 1\r\nLOCA M\xFCnchen\nTNAM x\r");
    file.close();
    EXPECT_EQ(ReadHomeBaseExport(path, KnowsTag), (QStringList{"BOOK 1", QString::fromUtf8("LOCA M\xC3\xBCnchen"), "TNAM x"}));
    EXPECT_THROW(ReadHomeBaseExport(dir.filePath("missing.txt"), KnowsTag), EFOpenError);
}

TEST(HomeBaseExport, TheShapeOfATagLine)
{
    const std::pair<QString, bool> cases[] = {
        {"BOOK R-0001", true}, {"DESC", true},      {"SUB1\tfantasy", true}, {"XXXX unknown", true},
        {"book 1", true},      {"Huis clos", true}, {"BOOKS", false},        {"BOO", false},
        {" BOOK 2", false},    {"Dune,Herbert", false}, {"Title\tAuthor", false}, {"\"TITLE\",\"ISBN\"", false},
        {"T\xC3\x89TE x", false}, {"", false},
    };
    for (const auto& [line, shaped] : cases)
        EXPECT_EQ(HasTagLineShape(line), shaped) << line.toStdString();
}

// Only a file with text and no tag line is refused. A line is one when it is
// shaped like one, or when its first four characters are a tag the import
// knows, whatever the fifth.
TEST(HomeBaseExport, AFileWithoutATagLineIsNoExport)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("export.txt");
    const std::pair<QByteArray, bool> cases[] = {
        {"", true},
        {"\r\n\r\n", true},
        {"Title,Author,ISBN\r\nDune,\"Herbert, Frank\",0441172717\r\n\r\nBooks\r\n", false},
        {"Title,Author,ISBN\r\nDune,\"Herbert, Frank\",0441172717\r\nTNAM Dune\r\n", true},
        {"BOOK|R-1\r\nTNAM|A Title\r\nPBYR|1999\r\n", true},
        {"TNAM|A Title\r\n", true},
        {"BOOKS\r\n", true},
        {"XXXX|unknown\r\nbook|lower case\r\n", false},
    };
    for (const auto& [bytes, isExport] : cases) {
        WriteFile(path, bytes);
        if (isExport)
            EXPECT_NO_THROW(ReadHomeBaseExport(path, KnowsTag)) << bytes.toStdString();
        else
            EXPECT_THROW(ReadHomeBaseExport(path, KnowsTag), ENotAnExport) << bytes.toStdString();
    }
}
