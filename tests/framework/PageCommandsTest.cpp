// The passes over an explorer page on a small catalogue with rows: count and
// sum commands expanded, chart commands drawn as JPEG pictures, and links
// validated against the number of records their searches find.
#include "framework/LumExplorer.h"

#include "framework/LumXSLParser.h"
#include "framework/RuntimeClasses.h"
#include "framework/StatisticsBase.h"
#include "framework/TomeDB.h"
#include "platform/rtl/FormatSettings.h"
#include "support/ExplorerCatalogue.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// A table of a book's copies, several rows for a book, as a product may add
// one to its catalogue.
const char* const CopiesSchema =
    "CREATE TABLE Copies (CopiesID INTEGER PRIMARY KEY AUTOINCREMENT, BookID LONG, Price DOUBLE);";

class PageCommandsTest : public ::testing::Test {
protected:
    ExplorerCatalogue cat{CopiesSchema};

    QString expandCounts(const QString& page)
    {
        QStringList lines = page.split('\n');
        cat.db->ExpandCountCommands(lines);
        return lines.join('\n');
    }
    QString expandSums(const QString& page)
    {
        QStringList lines = page.split('\n');
        cat.db->ExpandSumCommands(lines);
        return lines.join('\n');
    }
    QString expandCharts(const QString& page)
    {
        QStringList lines = page.split('\n');
        cat.db->ExpandChartCommands(lines);
        return lines.join('\n');
    }
    QString validate(const QString& page)
    {
        QStringList lines = page.split('\n');
        cat.db->ValidatePageLinks(lines);
        return lines.join('\n');
    }
    // Book.WebLinks: the URLs of a book's rows in WebLinks.
    void describeWebLinks()
    {
        TDBTable& webLinks = cat.db->Tables.Add();
        webLinks.SetName("WebLinks");
        webLinks.TableName = "WebLinks";
        webLinks.DefaultIdField = "WebLinksID";
        webLinks.ValueField = "URL";
        TDBField& links = cat.db->TableByKey(Variant("Book")).AddField<TDBField>("WebLinks");
        links.SetFieldType(dbText);
        links.SetLookupKind(3);
        links.Links().Add().LinkTable = "WebLinks";
    }
    // Copies (BookID, Price with 2 decimals): the copies of the books.
    TDBField& describeCopies()
    {
        TDBTable& copies = cat.db->Tables.Add();
        copies.SetName("Copies");
        copies.TableName = "Copies";
        copies.DefaultIdField = "CopiesID";
        copies.AddField<TDBField>("CopiesID").SetFieldType(dbLong);
        copies.AddField<TDBField>("BookID").SetFieldType(dbLong);
        auto& price = copies.AddField<TDBFieldNumeric>("Price");
        price.SetFieldType(dbDouble);
        price.Decimals = 2;
        return price;
    }
    // The statistic of books per publisher over a search, summing sumField
    // where one is given, run on form: its values by label.
    QList<std::pair<QString, double>> runPerPublisher(TfrmStatisticsBase& form, TDBField* sumField, const QString& search)
    {
        TStatisticsDefinitionItem& definition = *form.Definition;
        definition.Field = &cat.Field("Book", "PublisherID");
        definition.LookupFlag = true;
        definition.SumField = sumField;
        TParseSRC parser(nullptr);
        parser.Parse(search, QString(), false, false, QString(), "Book");
        definition.Criteria->Assign(parser.Criteria);
        form.RunStatisticsQuery();
        QList<std::pair<QString, double>> values;
        for (int i = 0; i < form.Data->Count(); ++i)
            values << std::pair(form.Data->Items(i).Label.toString(), form.Data->Items(i).Value);
        return values;
    }
};

TEST_F(PageCommandsTest, PageWithoutCommandsStaysAsItIs)
{
    const QStringList page = {"<html><head><title>x</title></head>", "", "<body>## not a command ##cmd:</body>",
                              "<a href=\"Books.xsl?Title==zzz\">x</a></html>"};
    QStringList lines = page;
    cat.db->ValidatePageLinks(lines);
    cat.db->ExpandCountCommands(lines);
    cat.db->ExpandSumCommands(lines);
    cat.db->ExpandChartCommands(lines);
    EXPECT_EQ(lines, page);
    EXPECT_TRUE(cat.db->PageImages.empty());
}

TEST_F(PageCommandsTest, CountCommands)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<b>##cmd:count:book##</b> books", "<b>4</b> books"},
        {"##CMD:COUNT:Book##", "4"},
        {"##cmd:count:book,Title==war##", "2"},
        {"##cmd:count:book,title==WAR@pages>300##", "1"},
        {"##cmd:count:book,pages>=350##", "3"},
        {"##cmd:count:book,publisher=penguin##", "2"},
        {"##cmd:count:book,title==&#87;ar##", "2"},
        {"a ##cmd:count:book## b ##cmd:count:publisher## c", "a 4 b 2 c"},
        // A value cannot change what the statement does.
        {"##cmd:count:book,title=x' or 'a'='a##", "0"},
        {"##cmd:count:book,title=x\") or (\"a\"=\"a##", "0"},
        // An OR with no condition after it joins nothing.
        {"##cmd:count:book,or@or@title==war@or##", "2"},
        {"##cmd:count:book,title==war@or##", "2"},
        // Without its closing "##" a command stays, with all after it.
        {"##cmd:count:book## then ##cmd:count:book", "4 then ##cmd:count:book"},
        {"a ##cmd:count:book", "a ##cmd:count:book"},
    };
    for (const auto& [page, expected] : cases)
        EXPECT_EQ(expandCounts(page), QString(expected)) << page;
    // Nor can a number that is no number: it is refused.
    try {
        expandCounts("##cmd:count:book,pages=1 or 1=1##");
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.message(), "'1 or 1=1' is not a valid floating point value");
    }
}

TEST_F(PageCommandsTest, ASearchValueWithANulIsRefused)
{
    const QStringList page = {QStringLiteral("##cmd:count:book,title==x") + QChar(0) + QStringLiteral("y##")};
    QStringList lines = page;
    try {
        cat.db->ExpandCountCommands(lines);
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), "A search value cannot hold a NUL character.");
    }
    EXPECT_EQ(lines, page);
}

TEST_F(PageCommandsTest, UnknownTablesAndFieldsLeaveThePageAsItWas)
{
    const QStringList page = {"##cmd:count:book##", "##cmd:count:shelf,title=x##"};
    QStringList lines = page;
    try {
        cat.db->ExpandCountCommands(lines);
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), "Unknown table: \"shelf\".");
    }
    EXPECT_EQ(lines, page);

    // Captions do not name tables here.
    EXPECT_THROW(expandCounts("##cmd:count:books##"), Exception);

    lines = QStringList{"##cmd:sum:book,weight##"};
    try {
        cat.db->ExpandSumCommands(lines);
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), "Unknown field: \"weight\".");
    }
    EXPECT_EQ(lines, QStringList{"##cmd:sum:book,weight##"});
}

TEST_F(PageCommandsTest, SumCommands)
{
    cat.Exec("INSERT INTO Book (Title, Pages) VALUES ('Big', 1234567)");
    const std::pair<const char*, const char*> cases[] = {
        {"##cmd:sum:book,pages,title==war##", "1,417"},
        {"##cmd:sum:book,pages,title=big##", "1,234,567"},
        {"##cmd:sum:book,pages,title==zzz##", "0"},
        {"##cmd:sum:book,pages,title=x' or 'a'='a##", "0"},
        // A numeric field with decimals is written with them.
        {"##cmd:sum:book,price##", "39.75"},
        {"##cmd:sum:book,price,pages<1000##", "27.25"},
    };
    for (const auto& [page, expected] : cases)
        EXPECT_EQ(expandSums(page), QString(expected)) << page;

    FormatSettings german;
    german.thousandSeparator = '.';
    german.decimalSeparator = ',';
    setFormatSettings(german);
    EXPECT_EQ(expandSums("##cmd:sum:book,pages,title=big##"), "1.234.567");
    setFormatSettings(FormatSettings());
}

// A statistics form that keeps what the chart command set before it runs.
struct SeenChart {
    int width = 0;
    int height = 0;
    int chartType = 0;
    int sortOrder = 0;
    int dateGrouping = 0;
    int topCount = 0;
    bool legend = false;
    bool marks = false;
    bool lookup = false;
    bool view3D = false;
    int criteria = 0;
    QStringList title;
};

class RecordingStatisticsForm : public TfrmStatisticsBase {
public:
    explicit RecordingStatisticsForm(std::vector<SeenChart>& seen) : seen_(seen) {}

protected:
    void QueryDone() override
    {
        SeenChart chart;
        chart.width = teeChart->width();
        chart.height = teeChart->height();
        chart.chartType = Definition->ChartType;
        chart.sortOrder = Definition->SortOrder;
        chart.dateGrouping = Definition->DateGrouping;
        chart.topCount = Definition->TopCount;
        chart.legend = Definition->ShowLegend;
        chart.marks = Definition->ShowMarks;
        chart.lookup = Definition->LookupFlag;
        chart.view3D = Definition->View3D;
        chart.criteria = Definition->Criteria->Count();
        chart.title = teeChart->TitleVisible ? teeChart->TitleText : QStringList();
        seen_.push_back(chart);
    }

private:
    std::vector<SeenChart>& seen_;
};

TEST_F(PageCommandsTest, ChartCommandsBecomePictures)
{
    const QString page = "<p>##cmd:chart:300,150,1,1,0,book,publisherid,,22,1,1,32,,Publishers##</p>"
                         "<p>##cmd:chart:200,100,4,1,0,book,publisherid,,22,1,1,32,title==war,##</p>";
    const QString expanded = expandCharts(page);
    EXPECT_EQ(expanded,
              "<p><img src=\"*IMAGELIST:0\" width=\"300\" height=\"150\" border=\"0\"/></p>"
              "<p><img src=\"*IMAGELIST:1\" width=\"200\" height=\"100\" border=\"0\"/></p>");
    ASSERT_EQ(cat.db->PageImages.size(), 2u);

    // The first picture, written as a file, is a JPEG of the asked size.
    const QString file = cat.dir.filePath("chart.jpg");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(cat.db->PageImages[0]->data());
    }
    QImage picture;
    ASSERT_TRUE(picture.load(file, "JPEG"));
    EXPECT_EQ(picture.size(), QSize(300, 150));
    EXPECT_TRUE(cat.db->PageImages[1]->data().startsWith("\xFF\xD8"));

    // The next pass starts with no pictures.
    EXPECT_EQ(expandCharts("none"), "none");
    EXPECT_TRUE(cat.db->PageImages.empty());
}

TEST_F(PageCommandsTest, ChartParametersOutOfRange)
{
    std::vector<SeenChart> seen;
    cat.app.StatisticsFormClass = [&seen]() -> QWidget* { return new RecordingStatisticsForm(seen); };
    expandCharts("##cmd:chart:0,x,3,1,0,book,publisherid,,-1,7,0,5,pages>100,A Title##"
                 "##cmd:chart:wide,0,2,99,0,book,publisherid,,9,2,3,x,,##");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].width, 400);
    EXPECT_EQ(seen[0].height, 200);
    EXPECT_EQ(seen[0].chartType, 3);
    EXPECT_EQ(seen[0].sortOrder, 3);
    EXPECT_EQ(seen[0].dateGrouping, 0);
    EXPECT_EQ(seen[0].topCount, 5);
    EXPECT_TRUE(seen[0].legend);
    EXPECT_TRUE(seen[0].marks);
    EXPECT_TRUE(seen[0].lookup);
    EXPECT_FALSE(seen[0].view3D);
    EXPECT_EQ(seen[0].criteria, 1);
    EXPECT_EQ(seen[0].title, QStringList{"A Title"});

    EXPECT_EQ(seen[1].width, 400);
    EXPECT_EQ(seen[1].height, 200);
    EXPECT_EQ(seen[1].sortOrder, 1);
    EXPECT_EQ(seen[1].dateGrouping, 2);
    EXPECT_EQ(seen[1].topCount, 32);
    EXPECT_TRUE(seen[1].view3D);
    EXPECT_FALSE(seen[1].legend);
    EXPECT_TRUE(seen[1].title.isEmpty());
}

TEST_F(PageCommandsTest, ChartSizesAreBoundedAndThePictureMatchesItsTag)
{
    struct Case {
        const char* size;
        int width;
        int height;
    };
    const Case cases[] = {
        {"-5,-1", 400, 200},
        {"-300,120", 400, 120},
        {"5000,150", 4096, 150},
        {"300,99999", 300, 4096},
        {"4096,100", 4096, 100},
        {"30000,30000", 4096, 4096},
    };
    for (const Case& c : cases) {
        const QString page = QString("##cmd:chart:%1,1,1,0,book,publisherid,,22,1,1,32,,##").arg(c.size);
        const QString tag =
            QString("<img src=\"*IMAGELIST:0\" width=\"%1\" height=\"%2\" border=\"0\"/>").arg(c.width).arg(c.height);
        EXPECT_EQ(expandCharts(page).toStdString(), tag.toStdString()) << c.size;
        ASSERT_EQ(cat.db->PageImages.size(), 1u) << c.size;
        QImage picture;
        ASSERT_TRUE(picture.loadFromData(cat.db->PageImages[0]->data(), "JPEG")) << c.size;
        EXPECT_EQ(picture.size(), QSize(c.width, c.height)) << c.size;
    }
}

TEST_F(PageCommandsTest, ChartsWithoutValuesOrThatFailLeaveNothing)
{
    const QString page = "a##cmd:chart:300,150,1,1,0,book,publisherid,,22,1,1,32,title==zzz,##"
                         "b##cmd:chart:300,150,1,1,0,book,nosuchfield,,22,1,1,32,,##"
                         "c##cmd:chart:300,150,1,1,0,book,publisherid,,22,1,1,32,,##d";
    EXPECT_EQ(expandCharts(page), "abc<img src=\"*IMAGELIST:0\" width=\"300\" height=\"150\" border=\"0\"/>d");
    EXPECT_EQ(cat.db->PageImages.size(), 1u);
}

TEST_F(PageCommandsTest, ValidatedLinks)
{
    // The page's own template names the table of command links.
    TemplateHeader->LoadTemplate(cat.templateFolder + "Book.xsl");
    struct Case {
        const char* page;
        const char* expected;
    };
    const Case cases[] = {
        // Template links to list pages keep their text when too few records are found.
        {"<a href=\"Books.xsl?Title==war@validate=yes,3\">Wars</a>!", "Wars!"},
        {"<a href=\"Books.xsl?Title==war@validate=yes,2\">Wars</a>", "<a href=\"Books.xsl?Title==war@validate=yes,2\">Wars</a>"},
        {"<A HREF=\"Books.xsl?Title==war@validate=yes,3\" target=\"_blank\">Wars</A>.", "Wars."},
        {"<a href=\"Books.xsl?Title%3D%3Dwar@validate=yes,3\">Wars</a>", "Wars"},
        // Command links go with their text.
        {"x<a href=\"search:Title==war@validate=yes,5\">Find</a>y", "xy"},
        {"<a href=\"search:Title==war@validate=yes,2\">Find</a>", "<a href=\"search:Title==war@validate=yes,2\">Find</a>"},
        // Flag 2 makes a template link a command link.
        {"<a href=\"Books.xsl?Title==war@validate=yes,5,2\">Wars</a>", ""},
        // Not validated: no "validate=", validate=no, a record page, no search.
        {"<a href=\"Books.xsl?Title==zzz\">None</a>", "<a href=\"Books.xsl?Title==zzz\">None</a>"},
        {"<a href=\"Books.xsl?Title==zzz@validate=no,5\">N</a>", "<a href=\"Books.xsl?Title==zzz@validate=no,5\">N</a>"},
        {"<a href=\"Book.xsl?Title==zzz@validate=yes,5\">R</a>", "<a href=\"Book.xsl?Title==zzz@validate=yes,5\">R</a>"},
        {"<a href=\"Books.xsl?validate=yes,5\">All</a>", "<a href=\"Books.xsl?validate=yes,5\">All</a>"},
        // A value cannot change what the count does.
        {"<a href=\"Books.xsl?Title=x' or 'a'='a@validate=yes,1\">Q</a>", "Q"},
        // A removed link without its end keeps the rest.
        {"<a href=\"Books.xsl?Title==zzz@validate=yes,1\">open", "open"},
        // Each link on its own; an end in any case; an opening tag without its end stays.
        {"<a href=\"search:Title==zzz@validate=yes,1\">x</a> and <a href=\"Books.xsl?Title==war@validate=yes,2\">b</a>",
         " and <a href=\"Books.xsl?Title==war@validate=yes,2\">b</a>"},
        {"<a href=\"search:Title==zzz@validate=yes,1\">x</A>y<a href=\"Books.xsl?Title==zzz@validate=yes,1\">z</a>",
         "yz"},
        {"a<a href=\"Books.xsl?Title==zzz@validate=yes,1", "a<a href=\"Books.xsl?Title==zzz@validate=yes,1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validate(c.page), QString(c.expected)) << c.page;

    // The hook sees the criteria and the flags of every link it counts.
    cat.db->adjusted.clear();
    validate("<a href=\"Books.xsl?Title==war@Pages>1@validate=yes,1,4\">W</a>");
    ASSERT_EQ(cat.db->adjusted.size(), 1u);
    EXPECT_EQ(cat.db->adjusted[0], std::make_pair(2, 4));
}

// Links whose search needs a lookup, the companion table and linked values
// at once are counted like any other.
TEST_F(PageCommandsTest, ValidatedLinksWhoseSearchJoinsSeveralTables)
{
    TDBTable& custom = cat.db->Tables.Add();
    custom.SetName("BookCustom");
    custom.TableName = "BookCustom";
    custom.DefaultIdField = "BookCustomID";
    custom.AddField<TDBField>("Custom01").SetFieldType(dbText);
    describeWebLinks();
    cat.Exec("INSERT INTO BookCustom (BookID, Custom01) VALUES (1, 'signed')");
    cat.Exec("INSERT INTO BookCustom (BookID, Custom01) VALUES (2, 'plain')");
    cat.Exec("INSERT INTO BookCustom (BookID, Custom01) VALUES (3, 'signed')");
    cat.Exec("INSERT INTO WebLinks (BookID, URL) VALUES (1, 'http://war')");
    cat.Exec("INSERT INTO WebLinks (BookID, URL) VALUES (2, 'http://worlds')");

    TemplateHeader->LoadTemplate(cat.templateFolder + "Book.xsl");
    struct Case {
        const char* search;  // finds the records named after it
        int found;
    };
    const Case cases[] = {
        {"publisher=Penguin@BookCustom.Custom01==signed", 2},                // books 1 and 3
        {"publisher=Penguin@WebLinks==war", 1},                              // book 1
        {"BookCustom.Custom01==plain@WebLinks==http", 1},                    // book 2
        {"publisher=Faber@BookCustom.Custom01==plain@WebLinks==worlds", 1},  // book 2
        {"publisher=Penguin@BookCustom.Custom01==signed@WebLinks==http", 1},  // book 1
    };
    for (const Case& c : cases) {
        const QString enough = QString("<a href=\"Books.xsl?%1@validate=yes,%2\">L</a>").arg(c.search).arg(c.found);
        EXPECT_EQ(validate(enough), enough) << c.search;
        const QString tooMany = QString("<a href=\"Books.xsl?%1@validate=yes,%2\">L</a>").arg(c.search).arg(c.found + 1);
        EXPECT_EQ(validate(tooMany), "L") << c.search;
    }
}

// A search through a book's web links finds a book once however many of its
// links match: sums, statistics and validated links count it once, as the
// count command does. Counted by hand: books 1 and 2 have http links (three
// and two of them), book 3 an ftp link only, book 4 none.
TEST_F(PageCommandsTest, BooksFoundThroughSeveralLinkedValuesCountOnce)
{
    describeWebLinks();
    for (const char* link : {"1, 'http://a.example'", "1, 'http://b.example'", "1, 'http://c.example'",
                             "2, 'http://d.example'", "2, 'http://e.example'", "3, 'ftp://f.example'"})
        cat.Exec(QString("INSERT INTO WebLinks (BookID, URL) VALUES (%1)").arg(link));

    const std::pair<const char*, const char*> sums[] = {
        {"##cmd:sum:book,pages,WebLinks==http##", "1,417"},           // 1225 + 192
        {"##cmd:sum:book,price,WebLinks==http##", "19.75"},           // 12.50 + 7.25
        {"##cmd:sum:book,pages,WebLinks==example##", "1,767"},        // 1225 + 192 + 350
        {"##cmd:sum:book,pages,WebLinks==http@pages>1000##", "1,225"},
        {"##cmd:sum:book,pages,WebLinks==a.ex@or@WebLinks==b.ex##", "1,225"},
        {"##cmd:sum:book,pages##", "2,241"},                          // every book, links or none
    };
    for (const auto& [page, expected] : sums)
        EXPECT_EQ(expandSums(page), QString(expected)) << page;
    EXPECT_EQ(expandCounts("##cmd:count:book,WebLinks==http##"), "2");

    // Validated links: two books are found, not five rows.
    TemplateHeader->LoadTemplate(cat.templateFolder + "Book.xsl");
    const QString enough = "<a href=\"Books.xsl?WebLinks==http@validate=yes,2\">L</a>";
    EXPECT_EQ(validate(enough), enough);
    EXPECT_EQ(validate("<a href=\"Books.xsl?WebLinks==http@validate=yes,3\">L</a>"), "L");

    // Statistics per publisher over the same search: counts and sums.
    struct Case {
        const char* label;
        const char* sumField;  // none counts
        QList<std::pair<QString, double>> values;
        double total;
    };
    const Case statistics[] = {
        {"books per publisher", nullptr, {{"Faber", 1}, {"Penguin", 1}}, 2},
        {"pages per publisher", "Pages", {{"Faber", 192}, {"Penguin", 1225}}, 1417},
    };
    for (const Case& c : statistics) {
        SCOPED_TRACE(c.label);
        TfrmStatisticsBase form;
        EXPECT_EQ(runPerPublisher(form, c.sumField ? &cat.Field("Book", c.sumField) : nullptr, "WebLinks==http"),
                  c.values);
        EXPECT_EQ(form.Data->Total, c.total);
    }
}

// A statistic may sum a field of another table whose rows belong to books:
// each book's rows of that table are summed and joined to the book, and the
// book still counts once, whatever the search joins. Faber's book 2 has one
// copy at 5; Penguin's book 1 two copies at 10, its book 3 one at 10; Emma
// none.
TEST_F(PageCommandsTest, ASumFromAnotherTableSumsTheRowsOfEachBook)
{
    TDBField& copyPrice = describeCopies();
    describeWebLinks();
    for (const char* copy : {"2, 5", "1, 10", "1, 10", "3, 10"})
        cat.Exec(QString("INSERT INTO Copies (BookID, Price) VALUES (%1)").arg(copy));
    for (const char* link : {"1, 'http://a.example'", "1, 'http://b.example'", "2, 'http://c.example'",
                             "3, 'ftp://d.example'"})
        cat.Exec(QString("INSERT INTO WebLinks (BookID, URL) VALUES (%1)").arg(link));

    struct Case {
        const char* label;
        const char* search;
        bool sum;  // false counts
        QList<std::pair<QString, double>> values;
        double total;
    };
    const Case cases[] = {
        {"copies' prices per publisher", "", true, {{"Faber", 5}, {"Penguin", 30}}, 35},
        // Book 1's two links find it twice; its copies are summed once.
        {"over a search through web links", "WebLinks==http", true, {{"Faber", 5}, {"Penguin", 20}}, 25},
        {"books per publisher over that search", "WebLinks==http", false, {{"Faber", 1}, {"Penguin", 1}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TfrmStatisticsBase form;
        EXPECT_EQ(runPerPublisher(form, c.sum ? &copyPrice : nullptr, c.search), c.values);
        EXPECT_EQ(form.Data->Total, c.total);
        if (c.sum) {
            EXPECT_EQ(form.GetValueFormat(), "#,##0.00");
        }
    }

    // The copies are joined on the book, summed per book.
    TfrmStatisticsBase form;
    form.Definition->Field = &cat.Field("Book", "PublisherID");
    form.Definition->LookupFlag = true;
    form.Definition->SumField = &copyPrice;
    EXPECT_EQ(form.BuildStatisticsQuery().toStdString(),
              "SELECT DISTINCT FieldValue, SUM(SumValue) AS CalcValue FROM (SELECT Publisher.Publisher AS FieldValue,"
              " MIN(CopiesPerBook.Price) AS SumValue FROM Book, Publisher, (Book LEFT JOIN Publisher ON"
              " Book.PublisherID = Publisher.PublisherID) LEFT JOIN (SELECT Copies.BookID AS BookKey,"
              " SUM(Copies.Price) AS Price FROM Copies GROUP BY Copies.BookID) AS CopiesPerBook ON"
              " Book.BookID = CopiesPerBook.BookKey WHERE (LEN(TRIM(Publisher.Publisher)) > 0)"
              " GROUP BY Publisher.Publisher, Book.BookID) AS TableRows GROUP BY FieldValue ORDER BY FieldValue");
}

}  // namespace
