// OpDAO3x over the engine: messages and codes, caches and ownership,
// the version probe, CommitTrans by version, the Seek list form, the SetCollect
// kind conversion, the floating-point environment switch, quiet destruction and
// the start-up failure.
#include "support/SetupFailure.h"
#include "foundation/OpDAO3x.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cfenv>

namespace {

// Publisher is a small copy of a catalogue lookup table: it has a 50-character key, an index the
// tests select with SetIndex("Publisher"), and three columns in all. Kinds has one column of each
// type the conversion and chunk tests need: LONG, DOUBLE, TEXT, BIT and LONGBINARY.
const char* kSchema = R"sql(
CREATE TABLE Publisher (
    PublisherID INTEGER PRIMARY KEY AUTOINCREMENT,
    Publisher TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "Publisher.Publisher" ON Publisher (Publisher);
CREATE TABLE Kinds (
    KindsID INTEGER PRIMARY KEY AUTOINCREMENT,
    Whole LONG,
    Real DOUBLE,
    Name TEXT(50) COLLATE NOCASE,
    Flag BIT,
    Picture LONGBINARY
);
)sql";

void makeCatalogue(const QString& path)
{
    sqlite3* db = nullptr;
    const bool opened = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK;
    // When sqlite3_open fails the exec is skipped; made is false if either step failed and goes to
    // Require with the path.
    const bool made = opened && sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    // sqlite3_close runs even after a failed open, since sqlite3_open can hand back a handle then
    // too, and on a null handle it does nothing.
    sqlite3_close(db);
    Require(made, "cannot make the catalogue " + path.toStdString());
}

// Runs f, checks the EDAOError message and returns the error so callers can test its code. Any
// other exception type passes through, and when nothing is thrown a failure is recorded and
// EDAOError("none", 0) comes back.
template <class F>
EDAOError expectDAOError(const char* message, F&& f)
{
    try {
        f();
    } catch (const EDAOError& e) {
        EXPECT_EQ(e.message(), QString(message));
        return e;
    }
    ADD_FAILURE() << "no EDAOError (expected " << message << ")";
    return EDAOError("none", 0);
}

// Each test starts from OpDAO3xTesting's reset state with OpDAO3xInitialization run, and a fresh
// catalogue.mdb already held open by db.
class OpDAO3xTest : public ::testing::Test {
public:
    void SetUp() override
    {
        OpDAO3xTesting::reset();
        OpDAO3xInitialization();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("catalogue.mdb");
        makeCatalogue(path);
        engine = CreateDefaultDAOEngine();
        db = engine->OpenDatabase(path, Variant(true), Variant(false), MissingParam);
    }
    void TearDown() override
    {
        // The database wrapper goes before the engine that owns it. Then the global state, the
        // engine call hook and the rounding mode are put back, so a test that changed them cannot
        // affect the next.
        db.reset();
        engine.reset();
        OpDAO3xTesting::reset();
        jet::setEngineCallHookForTesting(nullptr);
        std::fesetround(FE_TONEAREST);
    }

    // Opens a table-type recordset (type 1), the kind that SetIndex, Seek and the table calls
    // below use.
    std::unique_ptr<DAORecordset> table(const char* name) { return db->OpenRecordset(name, Variant(1), MissingParam); }

    // Joins every description in the engine's Errors collection with " | "; the result is empty
    // when the collection has no items.
    QString engineErrors()
    {
        QStringList parts;
        DAOErrors* errors = engine->GetErrors();
        for (int i = 0; i < errors->GetCount(); ++i) parts << errors->GetItem(Variant(i))->GetDescription();
        return parts.join(" | ");
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<DAOLocalEngine> engine;
    std::unique_ptr<DAODatabase> db;
};

}  // namespace

TEST_F(OpDAO3xTest, TheFindOrCreateLookupRoadWorksThroughTheWrapper)
{
    // Publisher is the only table used, so IDs 1 and 2 follow insertion order, and the third
    // value, differing only in case, finds row 1 instead of adding a row.
    db->BeginTrans();
    auto lookup = [&](const QString& value) {
        auto rs = table("Publisher");
        rs->SetIndex("Publisher");
        rs->Seek("=", {Variant(value)});
        if (rs->GetNoMatch()) {
            rs->AddNew();
            rs->SetCollect(Variant("Publisher"), Variant(value));
            rs->Update();
            QByteArray mark = rs->GetLastModified();
            rs->SetBookmark(mark);
            // FreeBookmark is expected to empty the array it is given once the cursor has been
            // moved with it.
            FreeBookmark(mark);
            EXPECT_TRUE(mark.isEmpty());
        }
        return rs->GetCollect(Variant("PublisherID")).toInt();
    };
    EXPECT_EQ(lookup("Émile Zola"), 1);
    EXPECT_EQ(lookup("Faber"), 2);
    EXPECT_EQ(lookup("ÉMILE ZOLA"), 1);
    db->CommitTrans();
    // Type 4 gives a read-only result whose single COUNT row is already current, and it counts the
    // two rows committed above.
    auto q = db->OpenRecordset("SELECT COUNT(*) AS N FROM Publisher", Variant(4), MissingParam);
    EXPECT_FALSE(q->GetEOF());
    EXPECT_EQ(q->GetRecordCount(), 1);
    EXPECT_EQ(q->GetCollect(Variant("N")), Variant(2));
    // On the one-row result, MoveLast and MoveFirst stay on that row and MoveNext passes it, which
    // sets EOF.
    q->MoveLast();
    q->MoveFirst();
    q->MoveNext();
    EXPECT_TRUE(q->GetEOF());
}

// One expected failure: the EDAOError message, the engine error number behind its code, and the
// call that must raise it, given the fixture, engine and database.
struct FailureCase {
    const char* message;
    int jetNumber;
    std::function<void(OpDAO3xTest&, DAODBEngine&, DAODatabase&)> call;
};

TEST_F(OpDAO3xTest, EveryFailingCallRaisesEDAOErrorWithItsNameAndTheEngineCode)
{
    // Each case makes one call fail in the engine. The second OpenDatabase case fails with file in
    // use because it opens the file the fixture already holds open.
    const FailureCase cases[] = {
        {"DAODBEngine.OpenDatabase failed", jet::errFileNotFound,
         [](auto& t, DAODBEngine& e, DAODatabase&) { e.OpenDatabase(t.dir.filePath("none.mdb"), Variant(true), Variant(false), MissingParam); }},
        {"DAODBEngine.OpenDatabase failed", jet::errFileInUse,
         [](auto& t, DAODBEngine& e, DAODatabase&) { e.OpenDatabase(t.path, Variant(true), Variant(false), MissingParam); }},
        {"DAODatabase.OpenRecordset failed", jet::errTableNotFound,
         [](auto&, DAODBEngine&, DAODatabase& d) { d.OpenRecordset("Nowhere", Variant(1), MissingParam); }},
        {"DAODatabase.OpenRecordset failed", jet::errSyntaxInQuery,
         [](auto&, DAODBEngine&, DAODatabase& d) { d.OpenRecordset("SELECT Frob(1) FROM Publisher", Variant(4), MissingParam); }},
        {"DAODatabase.Execute failed", jet::errFieldTooSmall,
         [](auto&, DAODBEngine&, DAODatabase& d) {
             // 51 characters overflow the 50-character Publisher column, so the INSERT itself
             // fails.
             d.Execute("INSERT INTO Publisher (Publisher) VALUES ('" + QString(51, 'x') + "')", Variant(128));
         }},
        {"DAODatabase.CommitTrans failed", jet::errNotInTransaction, [](auto&, DAODBEngine&, DAODatabase& d) { d.CommitTrans(); }},
        {"DAODatabase.Rollback failed", jet::errNotInTransaction, [](auto&, DAODBEngine&, DAODatabase& d) { d.Rollback(); }},
        {"DAORecordset.SetIndex failed", jet::errIndexNotFound, [](auto& t, DAODBEngine&, DAODatabase&) { t.table("Publisher")->SetIndex("Nope"); }},
        {"DAORecordset.Seek failed", jet::errNoCurrentIndex, [](auto& t, DAODBEngine&, DAODatabase&) { t.table("Publisher")->Seek("=", {Variant("x")}); }},
        {"DAORecordset.SetCollect failed", jet::errFieldTooSmall,
         [](auto& t, DAODBEngine&, DAODatabase&) {
             // With a 51-character value the width check already fails in SetCollect, before any
             // Update.
             auto rs = t.table("Publisher");
             rs->AddNew();
             rs->SetCollect(Variant("Publisher"), Variant(QString(51, 'x')));
         }},
        {"DAORecordset.SetCollect failed", jet::errConversion,
         [](auto& t, DAODBEngine&, DAODatabase&) {
             // "text" cannot become a LONG, so the conversion error comes from SetCollect.
             auto rs = t.table("Kinds");
             rs->AddNew();
             rs->SetCollect(Variant("Whole"), Variant("text"));
         }},
        {"DAORecordset.Update failed", jet::errUpdateWithoutEdit, [](auto& t, DAODBEngine&, DAODatabase&) { t.table("Publisher")->Update(); }},
        {"DAORecordset.Edit failed", jet::errNoCurrentRecord, [](auto& t, DAODBEngine&, DAODatabase&) { t.table("Publisher")->Edit(); }},
        {"DAORecordset.AddNew failed", jet::errNotSupported,
         [](auto&, DAODBEngine&, DAODatabase& d) { d.OpenRecordset("SELECT * FROM Publisher", Variant(4), MissingParam)->AddNew(); }},
        {"DAORecordset.GetCollect failed", jet::errItemNotFound,
         [](auto& t, DAODBEngine&, DAODatabase&) { t.table("Publisher")->GetCollect(Variant("Nope")); }},
        {"DAORecordset.SetBookmark failed", jet::errBookmarkInvalid,
         [](auto& t, DAODBEngine&, DAODatabase&) { t.table("Publisher")->SetBookmark(QByteArray("bad")); }},
        {"DAORecordset.GetLastModified failed", jet::errNoCurrentRecord,
         [](auto& t, DAODBEngine&, DAODatabase&) { t.table("Publisher")->GetLastModified(); }},
        {"DAORecordset.MoveNext failed", jet::errNoCurrentRecord, [](auto& t, DAODBEngine&, DAODatabase&) { t.table("Publisher")->MoveNext(); }},
        {"DAORecordset.MoveFirst failed", jet::errNoCurrentRecord,
         [](auto&, DAODBEngine&, DAODatabase& d) { d.OpenRecordset("SELECT * FROM Publisher", Variant(4), MissingParam)->MoveFirst(); }},
        {"DAORecordset.MoveLast failed", jet::errNoCurrentRecord,
         [](auto&, DAODBEngine&, DAODatabase& d) { d.OpenRecordset("SELECT * FROM Publisher", Variant(2), MissingParam)->MoveLast(); }},
        {"DAORecordset.SetAbsolutePosition failed", jet::errInvalidArgument,
         [](auto& t, DAODBEngine&, DAODatabase&) { t.table("Publisher")->SetAbsolutePosition(3); }},
        {"DAOFields.GetItem failed", jet::errItemNotFound,
         [](auto& t, DAODBEngine&, DAODatabase&) { t.table("Publisher")->GetFields()->GetItem(Variant("Nope")); }},
        {"DAOField.AppendChunk failed", jet::errInvalidFieldType,
         [](auto& t, DAODBEngine&, DAODatabase&) {
             // Whole is a LONG column and chunks are refused for it; GetChunk on the TEXT column
             // and FieldSize on the DOUBLE column fail the same way in the next cases.
             auto rs = t.table("Kinds");
             rs->AddNew();
             rs->GetFields()->GetItem(Variant("Whole"))->AppendChunk(Variant(QByteArray("x")));
         }},
        {"DAOField.GetChunk failed", jet::errInvalidFieldType,
         [](auto& t, DAODBEngine&, DAODatabase&) { t.table("Kinds")->GetFields()->GetItem(Variant("Name"))->GetChunk(0, 1); }},
        {"DAOField.FieldSize failed", jet::errInvalidFieldType,
         [](auto& t, DAODBEngine&, DAODatabase&) { t.table("Kinds")->GetFields()->GetItem(Variant("Real"))->FieldSize(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const EDAOError e = expectDAOError(c.message, [&] { c.call(*this, *engine, *db); });
        // The wrapper's code is derived from the engine number through jet::hresultOf, so the
        // mapping is checked for every case.
        EXPECT_EQ(e.ErrorCode, jet::hresultOf(c.jetNumber));
        EXPECT_EQ(quint32(e.ErrorCode) >> 16, 0x800Au);
        // The engine's own description stays readable in its Errors collection.
        EXPECT_EQ(engine->GetErrors()->GetCount(), 1);
        EXPECT_FALSE(engineErrors().isEmpty());
    }
    // DAOErrors.GetItem itself fails past the end, and leaves the collection as it was.
    const QString before = engineErrors();
    expectDAOError("DAOErrors.GetItem failed", [&] { engine->GetErrors()->GetItem(Variant(5)); });
    EXPECT_EQ(engineErrors(), before);
}

TEST_F(OpDAO3xTest, TheEngineDescriptionNamesWhatFailed)
{
    auto rs = table("Publisher");
    // A new row has to be current for SetCollect, so AddNew comes first. The too-long value then
    // fails, and the engine's description must name both the column and its width.
    rs->AddNew();
    expectDAOError("DAORecordset.SetCollect failed", [&] { rs->SetCollect(Variant("Publisher"), Variant(QString(51, 'z'))); });
    const QString d = engineErrors();
    EXPECT_TRUE(d.contains("Publisher")) << d.toStdString();
    EXPECT_TRUE(d.contains("50")) << d.toStdString();
}

TEST_F(OpDAO3xTest, CachesAndOwnership)
{
    auto rs = table("Publisher");
    // GetFields and GetErrors hand back the same cached object on every call. The owner pointers
    // run engine, database, recordset, fields, field, with the engine owned by nothing and the
    // Errors collection owned by the engine.
    DAOFields* f1 = rs->GetFields();
    EXPECT_EQ(rs->GetFields(), f1);
    EXPECT_EQ(engine->GetErrors(), engine->GetErrors());
    EXPECT_EQ(f1->GetCount(), 3);
    EXPECT_EQ(engine->Owner, nullptr);
    EXPECT_EQ(db->Owner, engine.get());
    EXPECT_EQ(rs->Owner, db.get());
    EXPECT_EQ(f1->Owner, rs.get());
    auto field = f1->GetItem(Variant("Publisher"));
    EXPECT_EQ(field->Owner, f1);
    EXPECT_EQ(engine->GetErrors()->Owner, engine.get());
    EXPECT_EQ(rs->OwnedChild, nullptr);
    // The failed open is swallowed only to leave an entry at index 0 of the Errors collection,
    // whose description names the missing table.
    try {
        db->OpenRecordset("Nowhere", Variant(1), MissingParam);
    } catch (const EDAOError&) {
    }
    auto item = engine->GetErrors()->GetItem(Variant(0));
    EXPECT_EQ(item->Owner, engine->GetErrors());
    EXPECT_TRUE(item->GetDescription().contains("Nowhere"));
    // MissingParam is an error variant carrying a fixed code, and jet::isMissing recognises it.
    EXPECT_EQ(MissingParam.type(), varError);
    EXPECT_EQ(quint32(MissingParam.errorCode()), 0x80020004u);
    EXPECT_TRUE(jet::isMissing(MissingParam));
}

TEST_F(OpDAO3xTest, WrappersMadeFromAVariantOrACopyShareTheEngineObject)
{
    auto rs = table("Publisher");
    rs->AddNew();
    rs->SetCollect(Variant("Publisher"), Variant("Faber"));
    rs->Update();

    // The variant holds the recordset's engine object, so the wrapper made from it shares that
    // object, and its rows, with rs.
    const Variant held = Variant::fromDispatch(rs->Intf);
    EXPECT_EQ(held.type(), varDispatch);
    // CreateFromVariant takes the owner as an argument. CreateFromOleVariant below takes none, so
    // its wrapper has a null Owner, yet it still owns the recordsets it opens.
    auto fromVariant = DAOBase::CreateFromVariant<DAORecordset>(held, db.get());
    EXPECT_EQ(fromVariant->Intf, rs->Intf);
    EXPECT_EQ(fromVariant->Owner, db.get());
    // The cursor must be moved onto the saved row before GetCollect can read it.
    fromVariant->MoveFirst();
    EXPECT_EQ(fromVariant->GetCollect(Variant("Publisher")), Variant("Faber"));

    auto fromOle = DAOBase::CreateFromOleVariant<DAODatabase>(Variant::fromDispatch(db->Intf));
    EXPECT_EQ(fromOle->Intf, db->Intf);
    EXPECT_EQ(fromOle->Owner, nullptr);
    auto q = fromOle->OpenRecordset("SELECT Publisher FROM Publisher", Variant(4), MissingParam);
    EXPECT_EQ(q->Owner, fromOle.get());
    // Column 0 is read by ordinal, so it is the first column of the SELECT.
    EXPECT_EQ(q->GetCollect(Variant(0)), Variant("Faber"));
    // q is released while fromOle, its owner, still exists.
    q.reset();

    // A copy holds one more reference and lives on its own; its caches are its own.
    const long references = rs->Intf.use_count();
    std::unique_ptr<DAORecordset> copy = DAOBase::CreateCopy(*rs);
    EXPECT_EQ(rs->Intf.use_count(), references + 1);
    EXPECT_EQ(copy->Intf, rs->Intf);
    EXPECT_EQ(copy->Owner, db.get());
    EXPECT_NE(copy->GetFields(), rs->GetFields());
    // After the original and the variant-made wrapper are gone, the copy's own reference keeps the
    // recordset working, and its own Fields cache still lists three columns.
    rs.reset();
    fromVariant.reset();
    copy->MoveFirst();
    EXPECT_EQ(copy->GetCollect(Variant("Publisher")), Variant("Faber"));
    EXPECT_EQ(copy->GetFields()->GetCount(), 3);
}

TEST_F(OpDAO3xTest, VariantConstructorsRefuseAnythingButTheirEngineObject)
{
    // Checks the EDAOConvError message; any other exception passes through, and a call that throws
    // nothing records a failure.
    auto expectConvError = [](const char* message, auto&& make) {
        try {
            make();
            ADD_FAILURE() << "no EDAOConvError (expected " << message << ")";
        } catch (const EDAOConvError& e) {
            EXPECT_EQ(e.message(), QString(message));
        }
    };
    // None of these values holds a dispatch object, and each factory refuses them with its own
    // message.
    for (const Variant& value : {Variant(), Variant::null(), Variant(1), Variant("Publisher"), MissingParam}) {
        SCOPED_TRACE(Variant::typeName(value.type()).toStdString());
        expectConvError("Variant is not of type VT_Dispatch",
                        [&] { DAOBase::CreateFromVariant<DAORecordset>(value, db.get()); });
        expectConvError("Automation object is not of type varDispatch",
                        [&] { DAOBase::CreateFromOleVariant<DAORecordset>(value); });
    }
    // A dispatch variant holding another kind of engine object, or none, makes no wrapper.
    for (const Variant& value : {Variant::fromDispatch(db->Intf), Variant::fromDispatch(nullptr)}) {
        expectConvError("Automation object does not have the wrapper's interface",
                        [&] { DAOBase::CreateFromVariant<DAORecordset>(value, db.get()); });
        expectConvError("Automation object does not have the wrapper's interface",
                        [&] { DAOBase::CreateFromOleVariant<DAOField>(value); });
    }
    // The base classes take any engine object.
    EXPECT_EQ(DAOBase::CreateFromOleVariant(Variant::fromDispatch(db->Intf))->Intf, db->Intf);
}

TEST(OpDAO3xProbe, NoVersionInstalledRaisesCreateEngineFactoryWithCodeZeroAndProbesAgainNextTime)
{
    OpDAO3xTesting::reset();
    // Marking all three versions missing makes every probe fail.
    for (int v = 1; v <= 3; ++v) OpDAO3xTesting::setInstalled(v, OpDAO3xTesting::Install::Missing);
    // Two attempts each probe versions 3, 2 and 1 in that order, so the failure is not remembered
    // and the next call searches again; meanwhile no version is current and the texts stay empty.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const EDAOError e = expectDAOError("DAO.CreateEngineFactory failed", [] { CreateDefaultDAOEngine(); });
        // Code 0 marks that nothing was found at all, unlike the single-version failure in the
        // next test.
        EXPECT_EQ(e.ErrorCode, 0);
        EXPECT_EQ(CurrentDAOVersion(), 0);
        EXPECT_TRUE(CurrentDAOVersionTexts().jetLibrary.isEmpty());
    }
    EXPECT_EQ(OpDAO3xTesting::creationLog(), QList<int>({3, 2, 1, 3, 2, 1}));
    OpDAO3xTesting::reset();
}

TEST(OpDAO3xProbe, TheFirstVersionThatWorksStaysChosenAndItsFailureIsReportedDirectly)
{
    OpDAO3xTesting::reset();
    OpDAO3xTesting::setInstalled(3, OpDAO3xTesting::Install::Missing);
    OpDAO3xTesting::setInstalled(2, OpDAO3xTesting::Install::Installed);
    // Version 3 is missing, so the probe goes 3 then 2 and keeps 2, whose library and class texts
    // become current.
    auto e1 = CreateDefaultDAOEngine();
    EXPECT_EQ(CurrentDAOVersion(), 2);
    EXPECT_EQ(CurrentDAOVersionTexts().jetLibrary, "MSJET35.dll");
    EXPECT_EQ(CurrentDAOVersionTexts().engineClassId, "{00000010-0000-0010-8000-00AA006D2EA4}");
    EXPECT_TRUE(OpDAO3xTesting::jetLibraryLoaded());
    // Once a version is chosen, creating another engine, here a private one, tries only that
    // version and adds a single 2 to the log.
    auto e2 = CreateDAOEngine(true);
    EXPECT_EQ(OpDAO3xTesting::creationLog(), QList<int>({3, 2, 2}));
    // Now 3.5 disappears: only 3.5 is tried and its own failure surfaces.
    OpDAO3xTesting::setInstalled(3, OpDAO3xTesting::Install::Installed);
    OpDAO3xTesting::setInstalled(2, OpDAO3xTesting::Install::Missing);
    // The chosen version's own code surfaces instead of 0, version 3 is not tried although it is
    // now installed, and the choice stays 2.
    EDAOError f = expectDAOError("DAO.CreateEngineFactory failed", [] { CreateDefaultDAOEngine(); });
    EXPECT_EQ(quint32(f.ErrorCode), 0x80040154u);
    EXPECT_EQ(CurrentDAOVersion(), 2);
    // When the version is present but making the instance fails, the message becomes
    // "DAO.CreateEngine failed" and carries the code given here.
    OpDAO3xTesting::setInstalled(2, OpDAO3xTesting::Install::InstanceFails, std::int32_t(0x8007000Eu));
    f = expectDAOError("DAO.CreateEngine failed", [] { CreateDefaultDAOEngine(); });
    EXPECT_EQ(quint32(f.ErrorCode), 0x8007000Eu);
    EXPECT_EQ(OpDAO3xTesting::creationLog(), QList<int>({3, 2, 2, 2, 2}));
    OpDAO3xTesting::reset();
}

TEST(OpDAO3xProbe, AnInstanceFailureWhileProbingMovesOnAndTheRealBuildHas36)
{
    OpDAO3xTesting::reset();
    // An instance failure during probing moves on to the next version, as a missing one does;
    // version 2 is passed over too and 1 is taken.
    OpDAO3xTesting::setInstalled(3, OpDAO3xTesting::Install::InstanceFails);
    OpDAO3xTesting::setInstalled(1, OpDAO3xTesting::Install::Installed);
    auto e = CreateDefaultDAOEngine();
    EXPECT_EQ(CurrentDAOVersion(), 1);
    EXPECT_EQ(CurrentDAOVersionTexts().jetLibrary, "MSJT3032.dll");
    EXPECT_EQ(OpDAO3xTesting::creationLog(), QList<int>({3, 2, 1}));
    OpDAO3xTesting::reset();
    // After reset nothing is forced, and the probe takes version 3 on the first try, as the
    // one-entry log shows.
    auto real = CreateDefaultDAOEngine();
    EXPECT_EQ(CurrentDAOVersion(), 3);
    EXPECT_EQ(CurrentDAOVersionTexts().jetLibrary, "MSJET40.dll");
    EXPECT_EQ(CurrentDAOVersionTexts().privateEngineClassId, "{00000101-0000-0010-8000-00AA006D2EA4}");
    EXPECT_EQ(OpDAO3xTesting::creationLog(), QList<int>({3}));
    // The shared engine is one object; a private engine is its own.
    auto shared2 = CreateDefaultDAOEngine();
    auto priv = CreateDAOEngine(true);
    EXPECT_EQ(real->Intf, shared2->Intf);
    EXPECT_NE(real->Intf, priv->Intf);
    OpDAO3xTesting::reset();
}

TEST_F(OpDAO3xTest, CommitTransPassesItsOptionUnder35And36Only)
{
    QList<bool> seen;
    // The observer records, for each CommitTrans, whether the option argument was passed to the
    // engine.
    OpDAO3xTesting::setCommitObserver([&](bool withOption) { seen << withOption; });
    for (int version : {3, 2, 1}) {
        // SelectDAOVersion sets the version without probing, here 3, 2 and 1 in turn on the same
        // open database. Version 1's commit works without the option too, since all three rows are
        // counted.
        SelectDAOVersion(version);
        db->BeginTrans();
        auto rs = table("Publisher");
        rs->AddNew();
        rs->SetCollect(Variant("Publisher"), Variant(QStringLiteral("v%1").arg(version)));
        rs->Update();
        db->CommitTrans();
    }
    EXPECT_EQ(seen, QList<bool>({true, true, false}));
    auto q = db->OpenRecordset("SELECT COUNT(*) AS N FROM Publisher", Variant(4), MissingParam);
    EXPECT_EQ(q->GetCollect(Variant("N")), Variant(3));
}

TEST_F(OpDAO3xTest, TheSeekListFormPadsToThirteenKeysWithMissingParam)
{
    QList<std::array<Variant, 13>> seen;
    // The observer sees the key array exactly as it is handed to the engine.
    OpDAO3xTesting::setSeekObserver([&](const QString& cmp, const std::array<Variant, 13>& keys) {
        EXPECT_EQ(cmp, "=");
        seen << keys;
    });
    auto rs = table("Publisher");
    rs->SetIndex("Publisher");
    rs->Seek("=", {Variant("one")});
    EXPECT_TRUE(rs->GetNoMatch());
    // Three keys on the one-column index fail in the engine, yet the observer already saw them
    // padded, so padding happens before the engine call.
    expectDAOError("DAORecordset.Seek failed", [&] { rs->Seek("=", {Variant("a"), Variant("b"), Variant("c")}); });
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0][0], Variant("one"));
    for (int i = 1; i < 13; ++i) EXPECT_EQ(seen[0][std::size_t(i)], MissingParam);
    EXPECT_EQ(seen[1][2], Variant("c"));
    for (int i = 3; i < 13; ++i) EXPECT_EQ(seen[1][std::size_t(i)], MissingParam);
}

struct KindCase {
    Variant value;
    VarType arrives;
};

TEST_F(OpDAO3xTest, SetCollectTurnsSmallAndUnsignedKindsIntoInteger)
{
    // Every small or unsigned integer kind arrives as varInteger, while double, string, Boolean,
    // 64-bit, currency and null pass through unchanged.
    const KindCase cases[] = {
        {Variant::fromSmallint(-7), varInteger},      {Variant::fromShortInt(-8), varInteger},
        {Variant::fromByte(200), varInteger},         {Variant::fromWord(60000), varInteger},
        {Variant::fromLongWord(70000), varInteger},   {Variant(5), varInteger},
        {Variant(2.5), varDouble},                    {Variant("12"), varOleStr},
        {Variant(true), varBoolean},                  {Variant::fromInt64(9), varInt64},
        {Variant::fromCurrency(1.5), varCurrency},    {Variant::null(), varNull},
    };
    Variant last;
    OpDAO3xTesting::setCollectObserver([&](const Variant& v) { last = v; });
    for (const auto& c : cases) {
        SCOPED_TRACE(Variant::typeName(c.value.type()).toStdString());
        auto rs = table("Kinds");
        rs->AddNew();
        // Real is a DOUBLE column and the engine takes each of these kinds there, so every Update
        // succeeds.
        rs->SetCollect(Variant("Real"), c.value);
        EXPECT_EQ(last.type(), c.arrives);
        if (c.arrives == varInteger) {
            // The conversion keeps the number, e.g. byte 200 arrives as integer 200 and word 60000
            // as 60000.
            EXPECT_EQ(last.toInt(), c.value.toInt());
        }
        rs->Update();
    }
    // A conversion failure of the variant itself passes unchanged (not EDAOError).
    auto rs = table("Kinds");
    rs->AddNew();
    // 4000000000 does not fit in varInteger, so the Variant conversion throws
    // EVariantTypeCastError and SetCollect lets it through.
    EXPECT_THROW(rs->SetCollect(Variant("Whole"), Variant::fromLongWord(4000000000u)), EVariantTypeCastError);
}

TEST_F(OpDAO3xTest, TheEngineAndTheApplicationEachFindTheirOwnFloatingPointEnvironment)
{
    std::fesetround(FE_TONEAREST);
    OpDAO3xInitialization();  // captures the program's environment for both
    QList<int> seenByEngine;
    // The hook runs inside each engine call. It records the rounding mode the engine finds there,
    // changes that mode on BeginTrans and on Rollback, and throws on Rollback.
    jet::setEngineCallHookForTesting([&](const char* op) {
        seenByEngine << std::fegetround();
        if (QByteArray(op) == "BeginTrans") std::fesetround(FE_DOWNWARD);
        if (QByteArray(op) == "Rollback") {
            std::fesetround(FE_TOWARDZERO);
            throw jet::JetException(jet::errInvalidArgument, "simulated");
        }
    });
    db->BeginTrans();
    // Back in the application, the mode captured at initialisation is in force, not the engine's
    // downward mode.
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    std::fesetround(FE_UPWARD);
    // Inside, the engine finds the downward mode it left last time, not the upward mode just set;
    // the application gets upward back afterwards.
    db->CommitTrans();
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    // The engine's toward-zero mode is kept even though the call throws, and the next BeginTrans
    // finds it inside, the last entry of the recorded list.
    expectDAOError("DAODatabase.Rollback failed", [&] { db->Rollback(); });
    EXPECT_EQ(std::fegetround(), FE_UPWARD);  // already the application's when the exception leaves
    db->BeginTrans();
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    EXPECT_EQ(seenByEngine, QList<int>({FE_TONEAREST, FE_DOWNWARD, FE_DOWNWARD, FE_TOWARDZERO}));
    jet::setEngineCallHookForTesting(nullptr);
    // With the hook removed, Rollback closes the transaction opened by the last BeginTrans.
    db->Rollback();
    std::fesetround(FE_TONEAREST);
}

TEST_F(OpDAO3xTest, DestroyingAWrapperNeverRaisesAndStillReleasesTheObject)
{
    auto rs = table("Publisher");
    int releases = 0;
    // Every release now throws, yet each reset must swallow the exception; at least three releases
    // happen, one for each wrapper.
    OpDAO3xTesting::setReleaseHook([&] {
        ++releases;
        throw std::runtime_error("release failed");
    });
    EXPECT_NO_THROW(rs.reset());
    EXPECT_NO_THROW(db.reset());
    EXPECT_NO_THROW(engine.reset());
    EXPECT_GE(releases, 3);
    OpDAO3xTesting::setReleaseHook(nullptr);
    // The file was released: it opens again.
    auto e = CreateDefaultDAOEngine();
    EXPECT_NO_THROW(e->OpenDatabase(path, Variant(true), Variant(false), MissingParam));
}

TEST(OpDAO3xStartup, APlatformThatCannotInitialiseStopsTheStart)
{
    OpDAO3xTesting::reset();
    // An initializer that reports failure makes OpDAO3xInitialization throw std::runtime_error
    // with this message.
    OpDAO3xTesting::setPlatformInitializer([] { return false; });
    try {
        OpDAO3xInitialization();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "OpDAO3x: OLE (COM) initialization failed");
    }
    // With the initializer cleared, initialisation succeeds and marks the platform initialised
    // until OpDAO3xFinalization clears the mark.
    OpDAO3xTesting::setPlatformInitializer(nullptr);
    EXPECT_NO_THROW(OpDAO3xInitialization());
    EXPECT_TRUE(OpDAO3xPlatformInitialized());
    OpDAO3xFinalization();
    EXPECT_FALSE(OpDAO3xPlatformInitialized());
    OpDAO3xTesting::reset();
}
