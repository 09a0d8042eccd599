/*
 * Tests how TLumXSLParser reads the `<?data name="value"?>` header lines at the top of an XSL
 * template into its public settings. Each test writes a template through the fixture's load() and
 * then checks the parser's fields. Within one test every load rewrites the same file and reuses
 * one parser, so later checks only hold if LoadTemplate resets the settings before reading; the
 * last test shows those reset values. FakeCatalogue is installed through the global
 * SetCatalogueDatabase to resolve table names, and must be removed before it goes out of scope.
 */
#include "support/SetupFailure.h"
#include "framework/CatalogueDatabase.h"
#include "framework/LumList.h"
#include "framework/LumXSLParser.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Google Test builds a new fixture for each test, so each test gets its own temporary folder and a
// parser that no other test has touched.
class XSLHeader : public ::testing::Test {
protected:
    // Writes a template of the given lines (UTF-8 with a byte-order mark) and loads it.
    void load(const QStringList& lines)
    {
        const QString path = dir.filePath("Template.xsl");
        QFile file(path);
        // Truncate makes sure a shorter template does not keep the tail of the one written before
        // it.
        Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write " + path.toStdString());
        // The byte-order mark goes before the first header line, so the parser must skip it: in
        // the first test the value 50 on that first line still reaches RecordsPerPage.
        file.write("\xEF\xBB\xBF");
        // Lines are joined with CRLF, and the last line has no line ending.
        file.write(lines.join("\r\n").toUtf8());
        file.close();
        parser.LoadTemplate(path);
    }

    QTemporaryDir dir;
    TLumXSLParser parser;
};

class FakeCatalogue : public TCatalogueDatabaseServices {
public:
    TLumListItem* FindRoleField(const QString&, const QString&) override { return nullptr; }
    // Only the key "books" resolves, to "Book". Any other key throws, which is how a table missing
    // from the catalogue looks to the parser.
    QString TableNameByKey(const Variant& key) override
    {
        if (key.toString() == "books")
            return "Book";
        throw ELumListError("Item not found - " + key.toString());
    }
};

}  // namespace

// Names and the "<?data" tag match in any case. Spaces around '=' and around the whole line are
// allowed. Values come back lowercased, and linktofield is split at the dot into table and field.
TEST_F(XSLHeader, NamesAndValuesAreReadInLowerCaseWithoutQuotes)
{
    load({"<?data Recordsperpage=\"50\"?>", "<?data OrderBy = \"Title DESC\" ?>",
          "  <?DATA linktofield=\"Book.Title\"?>  "});
    EXPECT_EQ(parser.RecordsPerPage, 50);
    EXPECT_EQ(parser.OrderBy, "title desc");
    EXPECT_EQ(parser.LinkToField.TableName, "book");
    EXPECT_EQ(parser.LinkToField.FieldName, "title");
}

// Folder, file name, extension, prefix and suffix values are the exception to lowercasing.
TEST_F(XSLHeader, FileAndFolderValuesKeepTheirCase)
{
    load({"<?data Folder=\"/home/Ann/Web Pages\"?>", "<?data imagefolder=\"Images/Covers\"?>",
          "<?data filename=\"Index\"?>", "<?data fileext=\"HTML\"?>", "<?data prefix=\"Book_\"?>",
          "<?data suffix=\"_Page\"?>"});
    EXPECT_EQ(parser.Folder, "/home/Ann/Web Pages");
    EXPECT_EQ(parser.ImageFolder, "Images/Covers");
    EXPECT_EQ(parser.FileName, "Index");
    EXPECT_EQ(parser.FileExt, "HTML");
    EXPECT_EQ(parser.Prefix, "Book_");
    EXPECT_EQ(parser.Suffix, "_Page");
}

TEST_F(XSLHeader, Numbers)
{
    struct Case {
        QStringList lines;
        int recordsPerPage, newRecords, leadingZeros;
    };
    // The cases expect 150 new records to come back as 99. A non-numeric or empty value leaves 25
    // records per page and 0 elsewhere. "recordspage" is accepted as well as "recordsperpage".
    const Case cases[] = {
        {{"<?data newrecords=\"150\"?>", "<?data recordsperpage=\"many\"?>"}, 25, 99, 0},
        {{"<?data newrecords=\"12\"?>", "<?data recordspage=\"10\"?>", "<?data leadingzeros=\"4\"?>"}, 10, 12, 4},
        {{"<?data newrecords=\"x\"?>", "<?data leadingzeros=\"\"?>"}, 25, 0, 0},
    };
    for (const Case& c : cases) {
        load(c.lines);
        EXPECT_EQ(parser.RecordsPerPage, c.recordsPerPage) << c.lines.join(' ').toStdString();
        EXPECT_EQ(parser.NewRecords, c.newRecords) << c.lines.join(' ').toStdString();
        EXPECT_EQ(parser.LeadingZeros, c.leadingZeros) << c.lines.join(' ').toStdString();
    }
}

TEST_F(XSLHeader, TemplateType)
{
    struct Case {
        QStringList lines;
        int type;
    };
    // type matches in any case: "index" gives 0, "record" 1 and "list" 2, and a template with no
    // type also gives 1. Any recorddata line gives 3, whatever its value and whether it comes
    // before or after type.
    const Case cases[] = {
        {{"<?data type=\"list\"?>"}, 2},
        {{"<?data type=\"Index\"?>"}, 0},
        {{"<?data type=\"record\"?>"}, 1},
        {{}, 1},
        {{"<?data recorddata=\"\"?>", "<?data type=\"list\"?>"}, 3},
        {{"<?data type=\"index\"?>", "<?data recorddata=\"no\"?>"}, 3},
    };
    for (const Case& c : cases) {
        load(c.lines);
        EXPECT_EQ(parser.TemplateType, c.type) << c.lines.join(' ').toStdString();
    }
}

TEST_F(XSLHeader, ReadingStopsAtTheStylesheetElement)
{
    // Only the unindented `<XSL:Stylesheet>` ends the header, matched in any case. The indented
    // element above it does not, so validatelinks is still read, but overview after the unindented
    // one is not.
    load({"<?xml version=\"1.0\"?>", "<?data toc=\"no\"?>", "   <xsl:stylesheet version=\"1.0\">",
          "<?data validatelinks=\"no\"?>", "<XSL:Stylesheet>", "<?data overview=\"yes\"?>"});
    EXPECT_FALSE(parser.Toc);
    EXPECT_FALSE(parser.ValidateLinks);  // the indented element did not stop the reading
    EXPECT_FALSE(parser.Overview);
}

TEST_F(XSLHeader, MalformedLinesAndUnknownNames)
{
    load({"<?data orderby=\"title\"", "<?data zeta=\"Last\"?>", "<?data nothing?>", "<?data alpha=\"1\"?>",
          "<?data =\"x\"?>", "plain text", "<?datatype=\"list\"?>"});
    EXPECT_EQ(parser.OrderBy, "");  // no "?>": an empty value
    // Unknown names go into Params as lowercased name=value pairs, sorted. A line with no '='
    // gives "=", an empty name gives "=x", and "plain text" adds nothing.
    EXPECT_EQ(parser.Params, (QStringList{"=", "=x", "alpha=1", "zeta=last"}));
    EXPECT_EQ(parser.TemplateType, 2);  // a header line only has to begin with "<?data"
}

TEST_F(XSLHeader, PickOfTheDay)
{
    struct Case {
        const char* value;
        const char* pick;
        bool flag;
        const char* rest;
    };
    // The value is lowercased and split at commas. The first part, trimmed, is the pick. A second
    // part of exactly "1" sets the flag, and the rest is what follows it. In "a, 1, b" the spaced
    // " 1" does not count, so the rest keeps it.
    const Case cases[] = {
        {"a,1,b", "a", true, "b"},
        {"a, 1, b", "a", false, "1, b"},
        {"a,0,b c", "a", false, "b c"},
        {"a,2", "a", false, "a,2"},
        {" a ,x", "a", false, "x"},
        {"Whole", "whole", false, ""},
    };
    for (const Case& c : cases) {
        load({QString("<?data pickoftheday=\"%1\"?>").arg(c.value)});
        EXPECT_EQ(parser.PickOfTheDay.toStdString(), c.pick) << c.value;
        EXPECT_EQ(parser.PickOfTheDayFlag, c.flag) << c.value;
        EXPECT_EQ(parser.PickOfTheDayRest.toStdString(), c.rest) << c.value;
    }
}

TEST_F(XSLHeader, FlagsChangeOnlyForTheirWord)
{
    // Only "yes", in any case, turns a flag on, so overview="true" does nothing and toc="false"
    // keeps its default. displaywaiticon "no" gives 2 and "yes" gives 1. previewpanepos "Right"
    // gives 1.
    load({"<?data memonoformatting=\"Yes\"?>", "<?data overview=\"true\"?>", "<?data overviewsimple=\"yes\"?>",
          "<?data toc=\"false\"?>", "<?data displaywaiticon=\"no\"?>", "<?data previewpanepos=\"Right\"?>",
          "<?data skipiffileexists=\"yes\"?>", "<?data noduplicateimages=\"yes\"?>",
          "<?data useexternalimagefilename=\"yes\"?>", "<?data filenamerecordtitle=\"yes\"?>"});
    EXPECT_TRUE(parser.MemoPlainText);
    EXPECT_FALSE(parser.Overview);
    EXPECT_TRUE(parser.OverviewSimple);
    EXPECT_TRUE(parser.Toc);
    EXPECT_EQ(parser.DisplayWaitIcon, 2);
    EXPECT_EQ(parser.PreviewPanePos, 1);
    EXPECT_TRUE(parser.SkipIfFileExists);
    EXPECT_TRUE(parser.NoDuplicateImages);
    EXPECT_TRUE(parser.UseExternalImageFileName);
    EXPECT_TRUE(parser.FileNameRecordTitle);

    // memoplaintext sets the same field as memonoformatting.
    load({"<?data displaywaiticon=\"yes\"?>", "<?data memoplaintext=\"yes\"?>"});
    EXPECT_EQ(parser.DisplayWaitIcon, 1);
    EXPECT_TRUE(parser.MemoPlainText);
}

TEST_F(XSLHeader, LookupTablesAreSorted)
{
    load({"<?data lookuptable=\"Series\"?>", "<?data lookuptable=\"author\"?>", "<?data lookuptable=\"series\"?>"});
    // Names are lowercased and sorted, and duplicates are kept.
    EXPECT_EQ(parser.LookupTables, (QStringList{"author", "series", "series"}));
}

TEST_F(XSLHeader, TableNamesComeFromTheCatalogueDatabase)
{
    // Loading clears this preset name even when no table is resolved.
    parser.SetTableName("Kept");
    load({"<?data table=\"Books\"?>"});
    EXPECT_EQ(parser.TableName, "");  // no catalogue database: nothing found

    FakeCatalogue catalogue;
    SetCatalogueDatabase(&catalogue);
    // The value reaches the catalogue lowercased, as "books".
    load({"<?data table=\"Books\"?>"});
    EXPECT_EQ(parser.TableName, "Book");
    // The exception from the fake catalogue for "nowhere" does not escape LoadTemplate, and the
    // earlier table name stands.
    load({"<?data table=\"Books\"?>", "<?data table=\"nowhere\"?>"});
    EXPECT_EQ(parser.TableName, "Book");  // a table the catalogue lacks is ignored
    // catalogue lives on this test's stack, so the global pointer must be cleared before it is
    // destroyed.
    SetCatalogueDatabase(nullptr);
}

TEST_F(XSLHeader, AMissingTemplateLeavesTheClearedSettings)
{
    load({"<?data recordsperpage=\"5\"?>", "<?data x=\"y\"?>"});
    const QString missing = dir.filePath("Missing.xsl");
    try {
        parser.LoadTemplate(missing);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QString("Template file (\"%1\") could not be found.").arg(missing));
    }
    // These are the cleared defaults, set before the missing file is reported, so nothing from the
    // earlier load survives.
    EXPECT_EQ(parser.RecordsPerPage, 25);
    EXPECT_TRUE(parser.Params.isEmpty());
    EXPECT_EQ(parser.TemplateType, 1);
    EXPECT_TRUE(parser.Toc);
    EXPECT_TRUE(parser.ValidateLinks);
}
