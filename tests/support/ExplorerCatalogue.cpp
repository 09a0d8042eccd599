/*
 * Builds the explorer's test catalogue in a temporary folder. It opens the catalogue with the
 * default engine and links the query and HTML helpers both ways with the database. It then adds
 * rows, table and field definitions, and three templates. The destructor finishes the explorer
 * unit first, then closes the database, and calls OpDAO3xTesting::reset last.
 */
#include "support/ExplorerCatalogue.h"

#include "foundation/OpDAO3x.h"
#include "framework/LumExplorer.h"
#include "framework/TomeSearch.h"
#include "platform/rtl/FormatSettings.h"
#include "support/CatalogueFile.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

void ExplorerTestDatabase::AdjustCriteria(TSearchCriteria& criteria, std::int32_t validateFlags)
{
    // Records only the criteria count and the flags, leaving the criteria as they are, for tests
    // to read back.
    adjusted.emplace_back(criteria.Count(), validateFlags);
}

ExplorerCatalogue::ExplorerCatalogue(const QString& extraSchema)
{
    setFormatSettings(FormatSettings());
    OpDAO3xTesting::reset();
    app.CreateConfig();
    if (!dir.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    const QString path = dir.filePath("MyBooks.mdb");
    MakeCatalogueFile(path);
    // The extra schema runs while no engine has the file open, so the database opened below sees
    // its columns.
    if (!extraSchema.isEmpty())
        ExecuteOnCatalogueFile(path, extraSchema);
    auto engine = CreateDefaultDAOEngine();
    auto database = engine->OpenDatabase(path, Variant(true), Variant(false), MissingParam);
    // db takes over both the opened database and the engine that opened it.
    db = std::make_unique<ExplorerTestDatabase>(std::move(database), std::move(engine));
    db->RecordTableName = "Book";
    db->CompanionTableName = "BookCustom";
    query = std::make_unique<TQueryHelper>(*db);
    html = std::make_unique<THtmlHelper>(*db);
    // query and html stay owned here; db is given only their raw pointers.
    db->SetQueryHelper(query.get());
    db->SetHtmlHelper(html.get());
    InitLumExplorerUnit();

    // The publishers get IDs 1 and 2 in this order, which the books' PublisherID values name.
    // Emma's -1 names no publisher, and Emma has no Price.
    Exec("INSERT INTO Publisher (Publisher) VALUES ('Penguin')");
    Exec("INSERT INTO Publisher (Publisher) VALUES ('Faber')");
    Exec("INSERT INTO Book (Title, Pages, Price, PublisherID) VALUES ('War and Peace', 1225, 12.5, 1)");
    Exec("INSERT INTO Book (Title, Pages, Price, PublisherID) VALUES ('The War of the Worlds', 192, 7.25, 2)");
    Exec("INSERT INTO Book (Title, Pages, Price, PublisherID) VALUES ('Peace Talks', 350, 20, 1)");
    Exec("INSERT INTO Book (Title, Pages, PublisherID) VALUES ('Emma', 474, -1)");

    // Adds a table definition whose name and SQL table name are the same, with its default id and
    // value fields.
    auto table = [this](const QString& name, const QString& idField, const QString& valueField) -> TDBTable& {
        TDBTable& t = db->Tables.Add();
        t.SetName(name);
        t.TableName = name;
        t.DefaultIdField = idField;
        t.DefaultValueField = valueField;
        return t;
    };
    TDBTable& book = table("Book", "BookID", "Title");
    book.DefaultCaption = "Books";
    book.AddField<TDBField>("BookID").SetFieldType(dbLong);
    book.AddField<TDBField>("Title").SetFieldType(dbText);
    book.AddField<TDBField>("Pages").SetFieldType(dbLong);
    auto& price = book.AddField<TDBFieldNumeric>("Price");
    price.SetFieldType(dbDouble);
    price.Decimals = 2;
    TDBField& publisher = book.AddField<TDBField>("PublisherID");
    publisher.SetFieldType(dbText);
    publisher.SetLookupKind(1);
    publisher.LookupTable = "Publisher";
    publisher.Tag = "publisher";
    book.AddField<TDBField>("Notes").SetFieldType(dbLongBinary);
    TDBTable& publishers = table("Publisher", "PublisherID", "Publisher");
    publishers.AddField<TDBField>("Publisher").SetFieldType(dbText);
    // Only Book gets a recordset; Publisher is defined by fields alone.
    book.Recordset = db->Database->OpenRecordset("Book", Variant(1), MissingParam);

    // The trailing slash matters because WriteTemplate appends a name straight onto
    // templateFolder.
    templateFolder = dir.filePath("Templates") + "/";
    QDir().mkpath(templateFolder);
    html->Settings.TemplateFolder = templateFolder;
    // Each template differs only in its data header lines: the page type, the table, and options
    // such as ordering or keeping memo text plain.
    WriteTemplate("Books.xsl", {"<?data type=\"list\"?>", "<?data table=\"Book\"?>", "<?data orderby=\"Title\"?>"});
    WriteTemplate("Book.xsl", {"<?data type=\"record\"?>", "<?data table=\"Book\"?>"});
    WriteTemplate("Plain.xsl", {"<?data type=\"record\"?>", "<?data table=\"Book\"?>",
                                "<?data memoplaintext=\"yes\"?>", "<?data validatelinks=\"no\"?>"});
}

ExplorerCatalogue::~ExplorerCatalogue()
{
    FinalizeLumExplorerUnit();
    // db is reset here, so the database and engine close before OpDAO3xTesting::reset runs. The
    // members, the temporary folder last, go after the body.
    db.reset();
    OpDAO3xTesting::reset();
}

void ExplorerCatalogue::Exec(const QString& sql) { db->Database->Execute(sql, MissingParam); }

QString ExplorerCatalogue::WriteTemplate(const QString& name, const QStringList& headerLines)
{
    const QString path = templateFolder + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write template " + path.toStdString());
    // Truncate makes a rewrite replace an earlier template. The body is the header lines, one per
    // line, followed by an empty stylesheet.
    file.write((headerLines.join("\n") + "\n<xsl:stylesheet version=\"1.0\">\n</xsl:stylesheet>\n").toUtf8());
    return path;
}

TDBField& ExplorerCatalogue::Field(const QString& table, const QString& name) const
{
    return db->TableByKey(Variant(table)).FieldByKey(Variant(name));
}
