// The statistics query: statement texts for representative definitions, run
// through the engine on a small catalogue; labels and values of plain,
// numeric, Boolean, lookup and date fields; grouping by day, month and year
// with and without filled gaps; the quick filter and its grid.
#include "framework/StatisticsBase.h"

#include "foundation/LumCommonBase.h"
#include "foundation/TomeApp.h"
#include "framework/LumDAOTable.h"
#include "framework/LumDateFunc.h"
#include "framework/TomeDB.h"
#include "framework/TomeSql.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/MessageBeep.h"
#include "support/CatalogueFile.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using Values = QList<std::pair<QString, double>>;

// Each test gets its own temporary catalogue file with five Book rows, a database object
// describing the tables the statements use, and a new statistics form. SetUp builds them in that
// order and TearDown takes them down in reverse.
class StatisticsQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected labels assume default format settings, such as "1,200", "12.50" and
        // "31/01/2024". DeriveDateFormats runs after these settings are set.
        setFormatSettings(FormatSettings());
        DeriveDateFormats();
        // Reset here and again in TearDown so engine state from one test cannot reach the next.
        OpDAO3xTesting::reset();
        app.CreateConfig();
        // The Boolean statistic labels True and False with these two texts.
        app.Config->SetTextBool_Checked("Ja");
        app.Config->SetTextBool_Unchecked("Nein");

        // An ASSERT in SetUp stops the test before its body runs if the directory or the catalogue
        // cannot be made.
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("MyBooks.mdb");
        ASSERT_NO_THROW(MakeCatalogueFile(path));
        auto engine = CreateDefaultDAOEngine();
        auto database = engine->OpenDatabase(path, Variant(true), Variant(false), MissingParam);
        // The database object takes over both the opened database and its engine.
        db = std::make_unique<TTomeDatabase>(std::move(database), std::move(engine));
        db->RecordTableName = "Book";
        db->CompanionTableName = "BookCustom";
        fillRows();
        describe();
        // The form comes last, once the catalogue is filled and described.
        form = std::make_unique<TfrmStatisticsBase>();
    }

    void TearDown() override
    {
        // The form goes first because its definition holds pointers to field descriptors that the
        // database object owns.
        form.reset();
        db.reset();
        OpDAO3xTesting::reset();
        // Drops the beep handler that one test installs; its lambda captures a local list.
        setMessageBeepHandler(nullptr);
    }

    void exec(const QString& sql) { db->Database->Execute(sql, MissingParam); }

    // The expected counts are worked from these rows. PublishDate, Registered and LastRead are
    // texts of 8, 6 or 4 digits (a day, a month or a year alone) or are empty. LastModified holds
    // native date-times.
    void fillRows()
    {
        // The Book rows refer to these publishers as 1 and 2.
        exec("INSERT INTO Publisher (Publisher) VALUES ('Penguin')");
        exec("INSERT INTO Publisher (Publisher) VALUES ('Faber')");
        exec("INSERT INTO Book (Title, Pages, PublisherID, PublishDate, Registered, LastRead, LastModified, Price) "
             "VALUES ('Alpha', 310, 1, '20240315', '2024', '20240227', #2/27/2024 10:30:00#, 12.5)");
        exec("INSERT INTO Book (Title, Pages, PublisherID, PublishDate, Registered, LastRead, LastModified, Price) "
             "VALUES ('Beta', 1200, 2, '2024', '20240131', '20240301', #3/1/2024#, 7.25)");
        // Its LastModified falls on the same day as the previous row's, so day grouping counts the
        // two together.
        exec("INSERT INTO Book (Title, Pages, PublisherID, PublishDate, Registered, LastRead, LastModified, Price) "
             "VALUES ('Gamma', 310, 1, '20240610', '20240203', '20240302', #3/1/2024 23:59:00#, 1000)");
        // This row has no Pages, Price or LastModified and an empty Registered, so it drops out of
        // those statistics.
        exec("INSERT INTO Book (Title, PublisherID, PublishDate, Registered, LastRead) "
             "VALUES ('Delta', 1, '202406', '', '20240130')");
        // PublisherID -1 matches no publisher. With the lookup flag the row disappears; without it
        // the row counts as "-1".
        exec("INSERT INTO Book (Title, Pages, PublisherID, PublishDate, Price) VALUES ('Omega', 95, -1, '', 0.5)");
        // Three True and two False, which the Boolean case expects as 3 and 2.
        exec("INSERT INTO BookCustom (BookID, Custom11) VALUES (1, True)");
        exec("INSERT INTO BookCustom (BookID, Custom11) VALUES (2, False)");
        exec("INSERT INTO BookCustom (BookID, Custom11) VALUES (3, True)");
        exec("INSERT INTO BookCustom (BookID, Custom11) VALUES (4, False)");
        exec("INSERT INTO BookCustom (BookID, Custom11) VALUES (5, True)");
    }

    // Adds a table descriptor whose name and engine table name are the same. The reference points
    // into db->Tables.
    TDBTable& table(const QString& name, const QString& idField, const QString& valueField)
    {
        TDBTable& t = db->Tables.Add();
        t.SetName(name);
        t.TableName = name;
        t.DefaultIdField = idField;
        t.DefaultValueField = valueField;
        return t;
    }

    // T lets a field be added as a subclass; Price is added as TDBFieldNumeric to give it
    // decimals.
    template <class T = TDBField>
    static T& field(TDBTable& t, const QString& name, int type)
    {
        T& f = t.AddField<T>(name);
        f.SetFieldType(type);
        return f;
    }

    // Only the columns described here can be found by bookField and fieldOf. A name that was never
    // added raises from FieldByKey.
    void describe()
    {
        TDBTable& book = table("Book", "BookID", "Title");
        field(book, "Title", dbText);
        field(book, "Pages", dbLong);
        // A lookup field: its column holds the row's ID, its values are texts.
        TDBField& publisher = field(book, "PublisherID", dbText);
        publisher.SetLookupKind(1);
        publisher.LookupTable = "Publisher";
        // Text dates declared as dbDate get LEFT and IIF expressions in the statements.
        // NativeValue on LastModified gets FORMAT instead, as the expected statements show.
        field(book, "PublishDate", dbDate);
        field(book, "Registered", dbDate);
        field(book, "LastRead", dbDate);
        field(book, "LastModified", dbDate).NativeValue = true;
        // Two decimals give labels such as "0.50" and "1,000.00".
        field<TDBFieldNumeric>(book, "Price", dbDouble).Decimals = 2;
        // This table has no value field. Besides the value, the statements group by its ID field
        // BookCustomID.
        TDBTable& custom = table("BookCustom", "BookCustomID", "");
        field(custom, "Custom11", dbBoolean);
        // Publisher has no field descriptors. The statements name its Publisher column, which is
        // its default value field.
        table("Publisher", "PublisherID", "Publisher");
        // Genre serves the test of 32 selected values.
        field(table("Genre", "GenreID", "Genre"), "Genre", dbText);
    }

    // Returns the descriptor's address for a definition to hold. An unknown table or field name
    // raises.
    TDBField* fieldOf(const QString& tableName, const QString& name)
    {
        return &db->TableByKey(Variant(tableName)).FieldByKey(Variant(name));
    }
    TDBField* bookField(const QString& name) { return fieldOf("Book", name); }

    // Reads the labels as strings, with their values, in the order the data list holds them.
    Values values() const
    {
        Values result;
        for (int i = 0; i < form->Data->Count(); ++i)
            result << std::pair(form->Data->Items(i).Label.toString(), form->Data->Items(i).Value);
        return result;
    }

    // Runs the statistic on a fresh data list.
    Values run()
    {
        // A fresh list is needed because RunStatisticsQuery adds to whatever the list already
        // holds.
        form->Data = std::make_unique<TStatisticsData>();
        form->RunStatisticsQuery();
        return values();
    }

    // Shows the rows of a statement in the quick-filter grid and selects those given (1-based).
    void showQuickFilter(const QString& sql, const QList<int>& selected)
    {
        // Binds the rows with their single column FieldValue. Each given row is selected as a
        // whole row, and the 1-based row becomes model row row - 1.
        form->tblQuickFilter->SetRecordset(db->Database->OpenRecordset(sql, Variant(4), MissingParam),
                                           {"FieldValue"});
        QItemSelectionModel& selection = *form->grdQuickFilter->selectionModel();
        for (int row : selected)
            selection.select(form->tblQuickFilter->index(row - 1, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Declared in this order so the temporary directory outlives the database whose file lies in
    // it.
    TTomeApp app;
    QTemporaryDir dir;
    std::unique_ptr<TTomeDatabase> db;
    std::unique_ptr<TfrmStatisticsBase> form;
};

// Builds the month expression for text dates: a year alone gets "01" appended, then six characters
// are kept. '2024' gives '202401' (January), '20240315' gives '202403', and '202406' stays as it
// is.
QString monthGrouped(const QString& e) { return "LEFT(IIF(LEN(" + e + ") = 4, " + e + " + \"01\", " + e + "), 6)"; }

// A statistic's statement: its rows, one for each row of the table and value
// found, counted or summed per value.
QString perValue(const QString& select, const QString& rows, const QString& order = QString())
{
    // The inner rows group by value and BookID, so each book counts once per value even when the
    // join repeats it. The outer statement then counts or sums per value. order is either empty or
    // starts with a space.
    return "SELECT DISTINCT " + select + " AS CalcValue FROM (" + rows + ") AS TableRows GROUP BY FieldValue" + order;
}

// Holds one expected statement with the labels, values and total it gives. label names the case in
// SCOPED_TRACE, and define sets up a fresh definition.
struct QueryCase {
    const char* label;
    std::function<void(TStatisticsDefinitionItem&)> define;
    QString sql;
    Values found;
    double total;
};

}  // namespace

TEST_F(StatisticsQueryTest, StatementsAsTextAndTheirValues)
{
    // Any statistic on the lookup field, with or without its flag, uses this FROM clause.
    const QString publisherFrom =
        "FROM Book, Publisher, Book LEFT JOIN Publisher ON Book.PublisherID = Publisher.PublisherID";
    const QString month = monthGrouped("Book.PublishDate");
    // Numbers sort by value, not by label: 95, 310, 1,200. Total is the sum of the values
    // returned, so TOP 1 gives 3 rather than 5. Text fields are tested with LEN(TRIM(...)) > 0,
    // numbers and Booleans with IS NOT NULL. A definition without DateGrouping groups dates by
    // year.
    const QueryCase cases[] = {
        {"count per number, by value",
         [&](auto& d) { d.Field = bookField("Pages"); },
         perValue("FieldValue, COUNT(*)",
                  "SELECT Book.Pages AS FieldValue FROM Book WHERE (Book.Pages IS NOT NULL)"
                  " GROUP BY Book.Pages, Book.BookID",
                  " ORDER BY FieldValue"),
         {{"95", 1}, {"310", 2}, {"1,200", 1}},
         4},
        {"count per number, by value descending",
         [&](auto& d) {
             d.Field = bookField("Pages");
             d.SortOrder = ssValueDesc;
         },
         perValue("FieldValue, COUNT(*)",
                  "SELECT Book.Pages AS FieldValue FROM Book WHERE (Book.Pages IS NOT NULL)"
                  " GROUP BY Book.Pages, Book.BookID",
                  " ORDER BY FieldValue DESC"),
         {{"1,200", 1}, {"310", 2}, {"95", 1}},
         4},
        {"a numeric field with decimals",
         [&](auto& d) { d.Field = bookField("Price"); },
         perValue("FieldValue, COUNT(*)",
                  "SELECT Book.Price AS FieldValue FROM Book WHERE (Book.Price IS NOT NULL)"
                  " GROUP BY Book.Price, Book.BookID",
                  " ORDER BY FieldValue"),
         {{"0.50", 1}, {"7.25", 1}, {"12.50", 1}, {"1,000.00", 1}},
         4},
        {"the lookup value, top 1 by count descending",
         [&](auto& d) {
             // Publisher 1 has three books (Alpha, Gamma, Delta), and TOP 1 with the count
             // descending keeps only it. Omega's unknown publisher fails the LEN test and is left
             // out.
             d.Field = bookField("PublisherID");
             d.LookupFlag = true;
             d.TopCount = 1;
             d.SortOrder = ssCalcDesc;
         },
         perValue("TOP 1 FieldValue, COUNT(*)",
                  "SELECT Publisher.Publisher AS FieldValue " + publisherFrom
                      + " WHERE (LEN(TRIM(Publisher.Publisher)) > 0) GROUP BY Publisher.Publisher, Book.BookID",
                  " ORDER BY COUNT(*) DESC"),
         {{"Penguin", 3}},
         3},
        {"the lookup field without its flag counts IDs",
         [&](auto& d) { d.Field = bookField("PublisherID"); },
         perValue("FieldValue, COUNT(*)",
                  "SELECT Book.PublisherID AS FieldValue " + publisherFrom
                      + " WHERE (LEN(TRIM(Book.PublisherID)) > 0) GROUP BY Book.PublisherID, Book.BookID",
                  " ORDER BY FieldValue"),
         {{"-1", 1}, {"1", 3}, {"2", 1}},
         5},
        {"a sum per lookup value, by sum",
         [&](auto& d) {
             // MIN takes each book's price once. Publisher 1 sums 12.5 + 1000, and Delta's missing
             // price adds nothing, giving 1012.5. Sorting ascending by sum puts publisher 2's 7.25
             // first. Omega's 0.5 is lost with its publisher, so the total is 1019.75.
             d.Field = bookField("PublisherID");
             d.LookupFlag = true;
             d.SumField = bookField("Price");
             d.SortOrder = ssCalc;
         },
         perValue("FieldValue, SUM(SumValue)",
                  "SELECT Publisher.Publisher AS FieldValue, MIN(Book.Price) AS SumValue " + publisherFrom
                      + " WHERE (LEN(TRIM(Publisher.Publisher)) > 0) GROUP BY Publisher.Publisher, Book.BookID",
                  " ORDER BY SUM(SumValue)"),
         {{"Faber", 7.25}, {"Penguin", 1012.5}},
         1019.75},
        {"a Boolean field, by value descending",
         [&](auto& d) {
             // This is a field of the companion table, so its table and ID field replace Book and
             // BookID in the statement.
             d.Field = fieldOf("BookCustom", "Custom11");
             d.SortOrder = ssValueDesc;
         },
         perValue("FieldValue, COUNT(*)",
                  "SELECT BookCustom.Custom11 AS FieldValue FROM BookCustom WHERE (BookCustom.Custom11 IS NOT NULL)"
                  " GROUP BY BookCustom.Custom11, BookCustom.BookCustomID",
                  " ORDER BY FieldValue DESC"),
         {{"Ja", 3}, {"Nein", 2}},
         5},
        {"an unknown sort order adds no order",
         [&](auto& d) {
             d.Field = bookField("Title");
             // 7 matches no sort order, so no ORDER BY is added and the rows come as the engine
             // returns them.
             d.SortOrder = 7;
         },
         perValue("FieldValue, COUNT(*)",
                  "SELECT Book.Title AS FieldValue FROM Book WHERE (LEN(TRIM(Book.Title)) > 0)"
                  " GROUP BY Book.Title, Book.BookID"),
         {{"Alpha", 1}, {"Beta", 1}, {"Delta", 1}, {"Gamma", 1}, {"Omega", 1}},
         5},
        {"stored dates by month, with criteria",
         [&](auto& d) {
             d.Field = bookField("PublishDate");
             d.DateGrouping = dgMonth;
             // The criteria go before the field's own condition in the WHERE clause. Every title
             // holds an "a", but Omega still drops out on its empty PublishDate. Beta's '2024'
             // gives January, Alpha gives March, and Gamma and Delta give June: 4 in all.
             TSearchItem& item = d.Criteria->Add();
             item.SetTableName("Book");
             item.SetFieldName("Title");
             item.SetOperator(soContains);
             item.SetValue1(Variant("a"));
         },
         perValue("FieldValue, COUNT(*)",
                  "SELECT " + month + " AS FieldValue FROM Book"
                      + " WHERE (Book.Title LIKE \"*a*\") AND (LEN(TRIM(Book.PublishDate)) > 0) GROUP BY " + month
                      + ", Book.BookID",
                  " ORDER BY FieldValue"),
         {{"Jan 2024", 1}, {"Mar 2024", 1}, {"Jun 2024", 2}},
         4},
        {"stored dates by day: a year alone is its first day",
         [&](auto& d) {
             // '2024' becomes '20240101'. Delta's empty text and Omega's missing value fail the
             // LEN test, which leaves three days.
             d.Field = bookField("Registered");
             d.DateGrouping = dgDay;
         },
         perValue("FieldValue, COUNT(*)",
                  "SELECT IIF(LEN(Book.Registered) = 4, Book.Registered + \"0101\", Book.Registered) AS FieldValue"
                  " FROM Book WHERE (LEN(TRIM(Book.Registered)) > 0) GROUP BY IIF(LEN(Book.Registered) = 4,"
                  " Book.Registered + \"0101\", Book.Registered), Book.BookID",
                  " ORDER BY FieldValue"),
         {{"01/01/2024", 1}, {"31/01/2024", 1}, {"03/02/2024", 1}},
         3},
        {"stored dates by year",
         [&](auto& d) { d.Field = bookField("PublishDate"); },
         perValue("FieldValue, COUNT(*)",
                  "SELECT LEFT(Book.PublishDate, 4) AS FieldValue FROM Book"
                  " WHERE (LEN(TRIM(Book.PublishDate)) > 0) GROUP BY LEFT(Book.PublishDate, 4), Book.BookID",
                  " ORDER BY FieldValue"),
         {{"2024", 4}},
         4},
        {"native dates by day",
         [&](auto& d) {
             // Native dates are first formatted as yyyymmdd text, and the > 0 test also leaves out
             // zero dates. Beta at midnight and Gamma at 23:59 on 1 March make the count of 2.
             d.Field = bookField("LastModified");
             d.DateGrouping = dgDay;
         },
         perValue("FieldValue, COUNT(*)",
                  "SELECT FORMAT(Book.LastModified, \"yyyymmdd\") AS FieldValue FROM Book"
                  " WHERE (Book.LastModified IS NOT NULL AND Book.LastModified> 0)"
                  " GROUP BY FORMAT(Book.LastModified, \"yyyymmdd\"), Book.BookID",
                  " ORDER BY FieldValue"),
         {{"27/02/2024", 1}, {"01/03/2024", 2}},
         3},
        {"native dates by month, by count descending",
         [&](auto& d) {
             d.Field = bookField("LastModified");
             d.DateGrouping = dgMonth;
             // By count descending, March's 2 comes before February's 1.
             d.SortOrder = ssCalcDesc;
         },
         perValue("FieldValue, COUNT(*)",
                  "SELECT LEFT(FORMAT(Book.LastModified, \"yyyymmdd\"), 6) AS FieldValue"
                  " FROM Book WHERE (Book.LastModified IS NOT NULL AND Book.LastModified> 0)"
                  " GROUP BY LEFT(FORMAT(Book.LastModified, \"yyyymmdd\"), 6), Book.BookID",
                  " ORDER BY COUNT(*) DESC"),
         {{"Mar 2024", 2}, {"Feb 2024", 1}},
         3},
        {"native dates by year",
         [&](auto& d) { d.Field = bookField("LastModified"); },
         perValue("FieldValue, COUNT(*)",
                  "SELECT LEFT(FORMAT(Book.LastModified, \"yyyymmdd\"), 4) AS FieldValue"
                  " FROM Book WHERE (Book.LastModified IS NOT NULL AND Book.LastModified> 0)"
                  " GROUP BY LEFT(FORMAT(Book.LastModified, \"yyyymmdd\"), 4), Book.BookID",
                  " ORDER BY FieldValue"),
         {{"2024", 3}},
         3},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh definition per case keeps one case's settings out of the next.
        form->Definition = std::make_unique<TStatisticsDefinitionItem>();
        c.define(*form->Definition);
        // Compared as std::string so a mismatch prints both statements.
        EXPECT_EQ(form->BuildStatisticsQuery().toStdString(), c.sql.toStdString());
        EXPECT_EQ(run(), c.found);
        EXPECT_DOUBLE_EQ(form->Data->Total, c.total);
    }
}

TEST_F(StatisticsQueryTest, ValuesAreAddedAndTheAxisTopFollows)
{
    // The form's own starting Definition is used here, not a replaced one.
    form->Definition->Field = bookField("Pages");
    form->RunStatisticsQuery();
    form->RunStatisticsQuery();  // the data is not emptied first
    // Each run adds three values, six in all.
    EXPECT_EQ(form->Data->Count(), 6);
    // The first run sets the top to 2 × 1.05 = 2.1, above the largest count of 2. The second run
    // scales the 2.1 already there again, to 2.205.
    EXPECT_DOUBLE_EQ(form->Data->MaxValue, 2 * 1.05 * 1.05);
    EXPECT_EQ(form->Data->MinValue, 0);
}

TEST_F(StatisticsQueryTest, QueryDoneRunsBeforeTheAxisTop)
{
    // Records what the data holds at the moment QueryDone is called.
    class Form : public TfrmStatisticsBase {
    public:
        double maxSeen = -1;
        int countSeen = -1;

    protected:
        void QueryDone() override
        {
            maxSeen = Data->MaxValue;
            countSeen = Data->Count();
        }
    };
    Form own;
    own.Definition->Field = bookField("Pages");
    own.RunStatisticsQuery();
    // QueryDone sees all three values read but MaxValue still 0, so the axis top of 2 × 1.05 is
    // set only after it returns.
    EXPECT_EQ(own.countSeen, 3);
    EXPECT_EQ(own.maxSeen, 0);
    EXPECT_DOUBLE_EQ(own.Data->MaxValue, 2 * 1.05);
}

TEST_F(StatisticsQueryTest, MonthsWithGapsFillTheWholeYear)
{
    // The months found are January, March and June 2024.
    form->Definition->Field = bookField("PublishDate");
    form->Definition->DateGrouping = dgMonth;
    form->Definition->AddMissingDates = true;
    // Filling runs from January to December of the year found, not only between the first and last
    // months found. The filled months carry 0.
    const Values expected = {{"Jan 2024", 1}, {"Feb 2024", 0}, {"Mar 2024", 1}, {"Apr 2024", 0},
                             {"May 2024", 0}, {"Jun 2024", 2}, {"Jul 2024", 0}, {"Aug 2024", 0},
                             {"Sep 2024", 0}, {"Oct 2024", 0}, {"Nov 2024", 0}, {"Dec 2024", 0}};
    for (std::int32_t chartType : {ctBar, ctHorizBar, ctLine}) {
        form->Definition->ChartType = chartType;
        EXPECT_EQ(run(), expected) << chartType;
        // Filled entries add 0, so the total stays 4.
        EXPECT_DOUBLE_EQ(form->Data->Total, 4);
    }
    // Pie and donut charts show only the values found.
    for (std::int32_t chartType : {ctPie, ctDonut}) {
        form->Definition->ChartType = chartType;
        EXPECT_EQ(run(), (Values{{"Jan 2024", 1}, {"Mar 2024", 1}, {"Jun 2024", 2}})) << chartType;
    }
}

TEST_F(StatisticsQueryTest, DaysWithGapsCrossMonthEnds)
{
    form->Definition->DateGrouping = dgDay;
    form->Definition->AddMissingDates = true;

    // 30 January to 2 March: consecutive days add nothing, 29 February is filled.
    form->Definition->Field = bookField("LastRead");
    // LastRead holds 30 January, 27 February, 1 March and 2 March of 2024, a leap year. 2 days of
    // January, 29 of February and 2 of March make 33. 27 February is index 28 because it falls 28
    // days after 30 January.
    Values found = run();
    ASSERT_EQ(found.size(), 33);
    EXPECT_EQ(found[0], std::pair(QString("30/01/2024"), 1.0));
    EXPECT_EQ(found[1], std::pair(QString("31/01/2024"), 0.0));
    EXPECT_EQ(found[2], std::pair(QString("01/02/2024"), 0.0));
    EXPECT_EQ(found[28], std::pair(QString("27/02/2024"), 1.0));
    EXPECT_EQ(found[29], std::pair(QString("28/02/2024"), 0.0));
    EXPECT_EQ(found[30], std::pair(QString("29/02/2024"), 0.0));
    EXPECT_EQ(found[31], std::pair(QString("01/03/2024"), 1.0));
    EXPECT_EQ(found[32], std::pair(QString("02/03/2024"), 1.0));

    // From the last day of a month the gap starts on the 1st of the next.
    form->Definition->Field = bookField("Registered");
    // Registered gives 1 January (from '2024'), 31 January and 3 February. 31 days of January and
    // 3 of February make 34.
    found = run();
    ASSERT_EQ(found.size(), 34);
    EXPECT_EQ(found[0], std::pair(QString("01/01/2024"), 1.0));
    EXPECT_EQ(found[1], std::pair(QString("02/01/2024"), 0.0));
    EXPECT_EQ(found[30], std::pair(QString("31/01/2024"), 1.0));
    EXPECT_EQ(found[31], std::pair(QString("01/02/2024"), 0.0));
    EXPECT_EQ(found[32], std::pair(QString("02/02/2024"), 0.0));
    EXPECT_EQ(found[33], std::pair(QString("03/02/2024"), 1.0));
}

// Two years mistyped millennia apart: filling the days between them would
// add 3,651,695 values. A chart shows no such gap; it is left as it is.
TEST_F(StatisticsQueryTest, MissingDatesFarApartAreNotFilled)
{
    // Clears every LastRead so only the two rows added here have one.
    exec("UPDATE Book SET LastRead = NULL");
    exec("INSERT INTO Book (Title, LastRead) VALUES ('First', '0001')");
    exec("INSERT INTO Book (Title, LastRead) VALUES ('Last', '9999')");
    form->Definition->Field = bookField("LastRead");
    form->Definition->AddMissingDates = true;

    form->Definition->DateGrouping = dgDay;
    // Neither the gap of days nor the gap of years is filled.
    EXPECT_EQ(run(), (Values{{"01/01/0001", 1}, {"01/01/9999", 1}}));
    form->Definition->DateGrouping = dgYear;
    EXPECT_EQ(run(), (Values{{"0001", 1}, {"9999", 1}}));
    // By month the small gaps of the first and last years are not filled
    // either: the axis is filled everywhere or nowhere.
    form->Definition->DateGrouping = dgMonth;
    EXPECT_EQ(run(), (Values{{"Jan 0001", 1}, {"Jan 9999", 1}}));

    // A gap a chart can show is filled as it always was.
    exec("UPDATE Book SET LastRead = '0090' WHERE Title = 'Last'");
    form->Definition->DateGrouping = dgYear;
    // Years 1 to 90 make 90 values. Filled years are labelled as plain numbers, "2" rather than
    // "0002", while the years read keep their stored text.
    const Values years = run();
    ASSERT_EQ(years.size(), 90);
    EXPECT_EQ(years[1], std::pair(QString("2"), 0.0));
    EXPECT_EQ(years[89], std::pair(QString("0090"), 1.0));
}

// Whether missing dates are filled is decided over all the gaps of a query
// at once, whatever their order: all of them when together they hold at
// most MaxFilledDates dates, else none.
TEST_F(StatisticsQueryTest, MissingDatesAreFilledInEveryGapOrInNone)
{
    form->Definition->Field = bookField("LastRead");
    form->Definition->AddMissingDates = true;
    form->Definition->DateGrouping = dgYear;
    // Holds the years to store and the number of values expected.
    struct Case {
        QStringList years;
        int values;
    };
    // The first and fourth cases fill exactly MaxFilledDates years, so the bound is inclusive. The
    // fifth case has three gaps of 1,999 years, 5,997 together.
    const Case cases[] = {
        {{"1000", "1002", "5098"}, 3 + MaxFilledDates},  // 1 + 4,095 dates
        {{"1000", "1002", "5099"}, 3},                   // 1 + 4,096: a small gap, then a large one
        {{"1000", "5097", "5099"}, 3},                   // 4,096 + 1: a large gap, then a small one
        {{"1000", "5097"}, 2 + MaxFilledDates},          // one gap of 4,096
        {{"1000", "3000", "5000", "7000"}, 4},           // gaps that each fit, but not together
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.years.join(' ').toStdString());
        // Each case starts over: no LastRead is left, and the previous case's rows are removed.
        exec("UPDATE Book SET LastRead = NULL");
        exec("DELETE FROM Book WHERE Title = 'Dated'");
        for (const QString& year : c.years)
            exec("INSERT INTO Book (Title, LastRead) VALUES ('Dated', '" + year + "')");
        const Values found = run();
        EXPECT_EQ(found.size(), c.values);
        for (const QString& year : c.years)
            EXPECT_TRUE(found.contains(std::pair(year, 1.0))) << year.toStdString();
    }

    // By month the gaps before the first and after the last month count too.
    form->Definition->DateGrouping = dgMonth;
    exec("UPDATE Book SET LastRead = NULL");
    exec("DELETE FROM Book WHERE Title = 'Dated'");
    // January 2000 and December 2340 leave no months before or after them in their years, so only
    // the 4,090 months between count, and they are filled.
    exec("INSERT INTO Book (Title, LastRead) VALUES ('Dated', '200001')");
    exec("INSERT INTO Book (Title, LastRead) VALUES ('Dated', '234012')");  // 4,090 months between
    EXPECT_EQ(run().size(), 12 * 341);  // January 2000 to December 2340, every month
    // 11 months before, 4,086 between and 5 after: the gap between would fit alone.
    exec("UPDATE Book SET LastRead = '200012' WHERE LastRead = '200001'");
    exec("UPDATE Book SET LastRead = '234107' WHERE LastRead = '234012'");
    // 11 + 4,086 + 5 make 4,102 together, more than the 4,090 filled above, so nothing is filled.
    EXPECT_EQ(run(), (Values{{"Dec 2000", 1}, {"Jul 2341", 1}}));
}

TEST_F(StatisticsQueryTest, ADayGapAfterAMonthAloneEndsTheQuery)
{
    // 202406 (a month without day) sorts between 20240315 and 20240610; the
    // gap after it has no day to start from.
    form->Definition->Field = bookField("PublishDate");
    form->Definition->DateGrouping = dgDay;
    form->Definition->AddMissingDates = true;
    // Days are filled from 1 January to 15 March, 31 + 29 + 15 = 75 values. Then the month-only
    // text is read, and the gap after it raises EConvertError.
    EXPECT_THROW(form->RunStatisticsQuery(), EConvertError);
    // What was read before the failure stays.
    ASSERT_EQ(form->Data->Count(), 76);
    EXPECT_EQ(form->Data->Items(0).Label.toString(), "01/01/2024");
    EXPECT_EQ(form->Data->Items(74).Label.toString(), "15/03/2024");
    // The month-only text keeps a label of its own, "06/2024".
    EXPECT_EQ(form->Data->Items(75).Label.toString(), "06/2024");

    // Without filling the same statistic runs.
    form->Definition->AddMissingDates = false;
    // Sorted as text, the four values come in this order.
    EXPECT_EQ(run(), (Values{{"01/01/2024", 1}, {"15/03/2024", 1}, {"06/2024", 1}, {"10/06/2024", 1}}));
}

TEST_F(StatisticsQueryTest, EngineErrorsReachTheCaller)
{
    // The field is added only to the fixture's Book descriptor. The catalogue table has no such
    // column, so the engine raises.
    TDBField& missing = field(db->TableByKey(Variant("Book")), "NoSuchColumn", dbText);
    form->Definition->Field = &missing;
    EXPECT_THROW(form->RunStatisticsQuery(), EDAOError);
    // Nothing is added to the data when the statement fails.
    EXPECT_EQ(form->Data->Count(), 0);

    // With no field at all the run still raises, as an Exception.
    form->Definition->Field = nullptr;
    EXPECT_THROW(form->RunStatisticsQuery(), Exception);
}

TEST_F(StatisticsQueryTest, QuickFilterNarrowsTheStatistic)
{
    const QString publishers = "SELECT Publisher AS FieldValue FROM Publisher ORDER BY Publisher";  // Faber, Penguin
    // A quick filter on the lookup field brings the Publisher join into the statement, and its
    // condition goes first in the WHERE clause.
    const QString pagesFrom = "SELECT Book.Pages AS FieldValue FROM Book, Publisher,"
                              " Book LEFT JOIN Publisher ON Book.PublisherID = Publisher.PublisherID WHERE ";
    const QString pagesTail = " AND (Book.Pages IS NOT NULL) GROUP BY Book.Pages, Book.BookID";
    // selected lists 1-based grid rows, all sets QuickFilterAll, and criteria adds the title
    // condition.
    struct Case {
        const char* label;
        QList<int> selected;
        bool all;
        bool criteria;
        QString where;
        Values found;
    };
    // Grid row 1 is publisher 2 and row 2 is publisher 1. The selected values are joined with OR,
    // and inside the criteria's parentheses the group is joined with AND. Both rows give the pages
    // of Alpha, Beta and Gamma, because Delta has none and Omega has no publisher. Row 1 alone
    // gives Beta's 1,200; row 2 alone gives the 310 of Alpha and Gamma.
    const Case cases[] = {
        {"two values", {1, 2}, false, false,
         R"((Publisher.Publisher="Faber" OR Publisher.Publisher="Penguin"))", {{"310", 2}, {"1,200", 1}}},
        {"one value", {1}, false, false, R"((Publisher.Publisher="Faber"))", {{"1,200", 1}}},
        {"with the definition's criteria the values form a group", {1, 2}, false, true,
         R"((Book.Title LIKE "*a*" AND (Publisher.Publisher="Faber" OR Publisher.Publisher="Penguin")))",
         {{"310", 2}, {"1,200", 1}}},
        {"one value within criteria", {2}, false, true,
         R"((Book.Title LIKE "*a*" AND (Publisher.Publisher="Penguin")))", {{"310", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        form->Definition = std::make_unique<TStatisticsDefinitionItem>();
        form->Definition->Field = bookField("Pages");
        form->Definition->QuickFilterField = bookField("PublisherID");
        form->Definition->QuickFilterAll = c.all;
        if (c.criteria) {
            TSearchItem& item = form->Definition->Criteria->Add();
            item.SetTableName("Book");
            item.SetFieldName("Title");
            item.SetOperator(soContains);
            item.SetValue1(Variant("a"));
        }
        // The grid is filled after the definition is set up, and the statement reflects its
        // selection when built.
        showQuickFilter(publishers, c.selected);
        EXPECT_EQ(form->BuildStatisticsQuery().toStdString(),
                  perValue("FieldValue, COUNT(*)", pagesFrom + c.where + pagesTail, " ORDER BY FieldValue").toStdString());
        EXPECT_EQ(run(), c.found);
        // The definition's own criteria are not changed by the filter.
        EXPECT_EQ(form->Definition->Criteria->Count(), c.criteria ? 1 : 0);
    }
}

TEST_F(StatisticsQueryTest, QuickFilterThatTakesNoValues)
{
    // A row is selected from the start, so the first two checks show that a selection alone does
    // not filter.
    showQuickFilter("SELECT Publisher AS FieldValue FROM Publisher ORDER BY Publisher", {1});
    form->Definition->Field = bookField("Pages");
    const QString unfiltered = perValue("FieldValue, COUNT(*)",
                                        "SELECT Book.Pages AS FieldValue FROM Book WHERE (Book.Pages IS NOT NULL)"
                                        " GROUP BY Book.Pages, Book.BookID",
                                        " ORDER BY FieldValue");
    // No quick-filter field.
    EXPECT_EQ(form->BuildStatisticsQuery(), unfiltered);
    // "All" selected.
    form->Definition->QuickFilterField = bookField("PublisherID");
    form->Definition->QuickFilterAll = true;
    EXPECT_EQ(form->BuildStatisticsQuery(), unfiltered);
    // A grid without rows.
    form->Definition->QuickFilterAll = false;
    // The new recordset has no rows, and no row is selected.
    showQuickFilter("SELECT Publisher AS FieldValue FROM Publisher WHERE Publisher = 'none'", {});
    EXPECT_EQ(form->BuildStatisticsQuery(), unfiltered);
    QStringList values;
    form->GetSelectedValues(values);
    // An empty grid gives an empty list of values.
    EXPECT_TRUE(values.isEmpty());
}

TEST_F(StatisticsQueryTest, AtMost32SelectedValuesAndOneBeep)
{
    for (int i = 1; i <= 40; ++i)
        exec(QString("INSERT INTO Genre (Genre) VALUES ('G%1')").arg(i, 2, 10, QChar('0')));
    QList<unsigned> beeps;
    // Beep types are recorded instead of sounded, and TearDown removes the handler.
    setMessageBeepHandler([&](unsigned type) { beeps << type; });
    QList<int> all;
    for (int row = 1; row <= 40; ++row)
        all << row;
    showQuickFilter("SELECT Genre AS FieldValue FROM Genre ORDER BY Genre", all);
    form->Definition->QuickFilterField = fieldOf("Genre", "Genre");

    QStringList values;
    form->GetSelectedValues(values);
    // Of the 40 selected rows only the first 32 in grid order are taken, with one beep of type 0.
    ASSERT_EQ(values.size(), 32);
    EXPECT_EQ(values.first(), "G01");
    EXPECT_EQ(values.last(), "G32");
    EXPECT_EQ(beeps, QList<unsigned>{0});

    // Exactly 32 selected: no beep.
    beeps.clear();
    // mid(8, 32) selects rows 9 to 40, exactly 32 of them.
    showQuickFilter("SELECT Genre AS FieldValue FROM Genre ORDER BY Genre", all.mid(8, 32));
    values.clear();
    form->GetSelectedValues(values);
    ASSERT_EQ(values.size(), 32);
    EXPECT_EQ(values.first(), "G09");
    EXPECT_EQ(values.last(), "G40");
    EXPECT_TRUE(beeps.isEmpty());
}

TEST_F(StatisticsQueryTest, GotoRowMovesTheGridsRecordset)
{
    QTableView grid;
    auto* binding = new TLumDAOTable(grid);
    EXPECT_FALSE(GotoRow(*binding, 1));  // nothing bound

    binding->SetRecordset(
        db->Database->OpenRecordset("SELECT Title AS FieldValue FROM Book ORDER BY Title", Variant(4), MissingParam),
        {"FieldValue"});
    // The titles come in the order Alpha, Beta, Delta, Gamma, Omega, so model row 1 is the second.
    EXPECT_EQ(binding->rowCount(), 5);
    EXPECT_EQ(binding->data(binding->index(1, 0), Qt::DisplayRole).toString(), "Beta");
    // GotoRow counts rows from 1 and moves the recordset's current record, which GetCollect then
    // reads.
    for (const auto& [row, title] : {std::pair(1, "Alpha"), std::pair(3, "Delta"), std::pair(5, "Omega")}) {
        ASSERT_TRUE(GotoRow(*binding, row));
        EXPECT_EQ(binding->Recordset()->GetCollect(Variant("FieldValue")).toString(), title) << row;
    }

    // No book has ID 0, so the recordset is empty.
    binding->SetRecordset(db->Database->OpenRecordset("SELECT Title AS FieldValue FROM Book WHERE BookID = 0",
                                                      Variant(4), MissingParam),
                          {"FieldValue"});
    EXPECT_FALSE(GridHasData(grid));
    EXPECT_FALSE(GotoRow(*binding, 1));
}
