/*
 * Wraps the engine's objects in a tree of owner-linked classes and routes each call through
 * daoCall, which switches the floating-point environment to the engine's, makes the call, switches
 * back and turns an engine exception into EDAOError. Process-wide state lives in one UnitState:
 * the chosen DAO version and its texts, the install table, the flags and the test hooks, next to
 * the two saved environments. Start-up captures the application's environment. CreateDAOEngine
 * then builds an engine for the version already selected, or for the first of 3, 2, 1 that works.
 * Engines open databases, databases open recordsets and recordsets hand out fields, each new
 * wrapper pointing at the one that made it.
 */
#include "foundation/OpDAO3x.h"

#include <QStringList>

#include <array>

// The message is the operation plus " failed", e.g. "DAODatabase.Execute failed"; ErrorCode keeps
// the engine's code unchanged.
EDAOError::EDAOError(const QString& operation, std::int32_t errorCode)
    : std::runtime_error((operation + " failed").toStdString()), ErrorCode(errorCode)
{
}

EDAOConvError::EDAOConvError(const QString& message) : std::runtime_error(message.toStdString()) {}

// An error-kind variant; the Seek forms fill every key place past the given keys with it.
const Variant MissingParam = Variant::fromError(std::int32_t(0x80020004u));

// Holds the application's environment while a wrapper call runs; Leave restores it from here.
std::fenv_t ApplicationFpuEnv;
// Holds the engine's environment between calls, so settings the engine makes carry over to its
// next call.
std::fenv_t EngineFpuEnv;

namespace {

// The silent failure of a probe: no message, caught by CreateDAOEngine only.
struct EDAOProbeFailure {};

constexpr std::int32_t REGDB_E_CLASSNOTREG = std::int32_t(0x80040154u);

struct UnitState {
    int currentVersion = 0;
    DAOVersionTexts texts;
    bool jetLoaded = false;
    bool comInitialized = false;
    bool fpuCaptured = false;
    // Indexed by version 1 to 3, with slot 0 unused; the default marks only version 3 as
    // installed, matching reset().
    OpDAO3xTesting::Install installed[4] = {OpDAO3xTesting::Install::Missing, OpDAO3xTesting::Install::Missing,
                                            OpDAO3xTesting::Install::Missing, OpDAO3xTesting::Install::Installed};
    std::int32_t instanceFailCode[4] = {0, 0, 0, 0};
    QList<int> creationLog;
    std::function<bool()> platformInit;
    std::function<void()> releaseHook;
    std::function<void(const QString&, const std::array<Variant, 13>&)> seekObserver;
    std::function<void(bool)> commitObserver;
    std::function<void(const Variant&)> collectObserver;
    std::function<void(std::int32_t, std::int32_t)> chunkObserver;
};

// A function-local static, built on first call, so code running during other units' static
// initialisation still finds it constructed.
UnitState& unit()
{
    static UnitState s;
    return s;
}

// Lazy capture for calls made before OpDAO3xInitialization: both slots start as the current
// environment, giving storeEnvironment's partial updates a full fenv_t to write into.
void ensureFpuCaptured()
{
    if (unit().fpuCaptured) return;
    CaptureFpuEnvironment(ApplicationFpuEnv);
    EngineFpuEnv = ApplicationFpuEnv;
    unit().fpuCaptured = true;
}

// Leaves the engine's environment on every way out of a wrapper call.
struct FpuScope {
    // Non-copyable, so each Enter is matched by exactly one Leave in the destructor, even when the
    // call throws.
    FpuScope() { EnterDAOFpuEnvironment(); }
    ~FpuScope() { LeaveDAOFpuEnvironment(); }
    FpuScope(const FpuScope&) = delete;
    FpuScope& operator=(const FpuScope&) = delete;
};

// Shape of every wrapper operation: switch, call, switch back; an engine failure
// becomes EDAOError with the operation's name, any other exception goes on unchanged.
template <class F>
decltype(auto) daoCall(const char* operation, F&& f)
{
    // The scope lives inside the try, so its destructor has already restored the application's
    // environment when the catch builds EDAOError.
    try {
        FpuScope scope;
        return f();
    } catch (const jet::JetException& e) {
        throw EDAOError(QString::fromLatin1(operation), e.code());
    }
}

// An unchecked static downcast, correct only while Intf really holds a T.
template <class T>
std::shared_ptr<T> as(const std::shared_ptr<jet::Object>& intf)
{
    return std::static_pointer_cast<T>(intf);
}

}  // namespace

// --- unit routines -------------------------------------------------------------------------

void CaptureFpuEnvironment(std::fenv_t& slot) { std::fegetenv(&slot); }

namespace {

#if defined(__x86_64__) && defined(__GLIBC__)
// fegetenv/fesetenv cost some hundred nanoseconds each (fnstenv/fldenv), and the importer
// makes several wrapper calls per lookup. The parts of the environment that change
// between calls are the x87 control and status words and MXCSR, which cheap
// instructions read and write; the slots keep the full fenv_t images (taken by
// fegetenv at capture), and fesetenv is used whenever the x87 status differs.
struct FpuWords {
    std::uint16_t cw;
    std::uint16_t sw;
    std::uint32_t mxcsr;
};

// Reads the x87 control word, the x87 status word and MXCSR without touching the rest of the
// environment.
inline FpuWords readFpuWords()
{
    FpuWords w;
    __asm__ volatile("fnstcw %0" : "=m"(w.cw));
    __asm__ volatile("fnstsw %0" : "=m"(w.sw));
    __asm__ volatile("stmxcsr %0" : "=m"(w.mxcsr));
    return w;
}

// Updates only these three words; the slot's other fields keep what the first full fegetenv
// stored.
inline void storeEnvironment(std::fenv_t& slot)
{
    const FpuWords w = readFpuWords();
    slot.__control_word = w.cw;
    slot.__status_word = w.sw;
    slot.__mxcsr = w.mxcsr;
}

// A differing x87 status word takes the full fesetenv, which also sets the control word and MXCSR;
// otherwise only the words that differ are written, and nothing is written when all match.
inline void loadEnvironment(const std::fenv_t& slot)
{
    const FpuWords w = readFpuWords();
    if (w.sw != slot.__status_word) {
        std::fesetenv(&slot);
        return;
    }
    if (w.cw != slot.__control_word) __asm__ volatile("fldcw %0" : : "m"(slot.__control_word));
    if (w.mxcsr != slot.__mxcsr) __asm__ volatile("ldmxcsr %0" : : "m"(slot.__mxcsr));
}
#else
// Elsewhere both directions use the full library calls.
inline void storeEnvironment(std::fenv_t& slot) { std::fegetenv(&slot); }
inline void loadEnvironment(const std::fenv_t& slot) { std::fesetenv(&slot); }
#endif

}  // namespace

// Saves whatever the application has now, then installs the engine's saved environment.
void EnterDAOFpuEnvironment()
{
    ensureFpuCaptured();
    storeEnvironment(ApplicationFpuEnv);
    loadEnvironment(EngineFpuEnv);
}

// Saves the engine's environment first, so its changes persist into the next Enter.
void LeaveDAOFpuEnvironment()
{
    storeEnvironment(EngineFpuEnv);
    loadEnvironment(ApplicationFpuEnv);
}

// Assigns an empty array, dropping the holder's data.
void FreeBookmark(QByteArray& holder) { holder = QByteArray(); }

void SelectDAOVersion(int version)
{
    UnitState& s = unit();
    s.currentVersion = version;
    // Each known version sets its two engine class ids, its interface id and its library name as
    // one block.
    switch (version) {
    case 3:
        s.texts = {"{00000100-0000-0010-8000-00AA006D2EA4}", "{00000101-0000-0010-8000-00AA006D2EA4}",
                   "{00000021-0000-0010-8000-00AA006D2EA4}", "MSJET40.dll"};
        break;
    case 2:
        s.texts = {"{00000010-0000-0010-8000-00AA006D2EA4}", "{00000011-0000-0010-8000-00AA006D2EA4}",
                   "{00000021-0000-0010-8000-00AA006D2EA4}", "MSJET35.dll"};
        break;
    case 1:
        s.texts = {"{00025E15-0000-0000-C000-000000000046}", "{00025E19-0000-0000-C000-000000000046}",
                   "{00025E17-0000-0000-C000-000000000046}", "MSJT3032.dll"};
        break;
    // Any value other than 1 to 3 means none, with empty texts; e.g. SelectDAOVersion(7) makes
    // CurrentDAOVersion() return 0.
    default:
        s.currentVersion = 0;
        s.texts = {};
    }
}

int CurrentDAOVersion() { return unit().currentVersion; }
DAOVersionTexts CurrentDAOVersionTexts() { return unit().texts; }

std::unique_ptr<DAOLocalEngine> CreateDAOEngine(bool privateEngine)
{
    // With a version already chosen there is no fallback: probing is off, so a missing install
    // raises EDAOError with the class-not-registered code.
    if (CurrentDAOVersion() != 0) return std::make_unique<DAOLocalEngine>(privateEngine, false);
    // Each attempt leaves its version selected, so the first success stays chosen. With the
    // default install table version 3 succeeds at once and creationLog reads [3]; with 3 missing
    // and 2 installed it reads [3, 2] and version 2 stays.
    for (int version : {3, 2, 1}) {
        SelectDAOVersion(version);
        // The catch-all also takes EDAOError from a failing instance, so a broken version falls
        // through like a missing one.
        try {
            return std::make_unique<DAOLocalEngine>(privateEngine, true);
        } catch (...) {
            // any failure moves on to the next version
        }
    }
    // Nothing worked: the choice is cleared so a later call probes again, and the error carries
    // code 0.
    SelectDAOVersion(0);
    throw EDAOError("DAO.CreateEngineFactory", 0);
}

std::unique_ptr<DAOLocalEngine> CreateDefaultDAOEngine() { return CreateDAOEngine(false); }

void OpDAO3xInitialization()
{
    UnitState& s = unit();
    // A test initialiser, when set, replaces the engine's own platform start-up.
    const bool ok = s.platformInit ? s.platformInit() : jet::DBEngine::initializePlatform();
    // Raised before any state changes, so OpDAO3xPlatformInitialized stays false.
    if (!ok) throw std::runtime_error("OpDAO3x: OLE (COM) initialization failed");
    s.comInitialized = true;
    // Captures unconditionally, overwriting any lazy capture, and marks it done so
    // ensureFpuCaptured does nothing afterwards.
    CaptureFpuEnvironment(ApplicationFpuEnv);
    EngineFpuEnv = ApplicationFpuEnv;
    s.fpuCaptured = true;
}

void OpDAO3xFinalization()
{
    UnitState& s = unit();
    // The chosen version and the saved environments stay as they are; only the flag and the texts
    // are cleared.
    s.comInitialized = false;
    s.texts = {};
}

bool OpDAO3xPlatformInitialized() { return unit().comInitialized; }

// --- DAOBase and the collections ------------------------------------------------------------

DAOBase::DAOBase(std::shared_ptr<jet::Object> intf, DAOBase* owner) : Owner(owner)
{
    // Taking the reference happens under the engine's environment, like every engine touch.
    FpuScope scope;
    // Owner is set before the scope; only taking the engine reference runs under the engine's
    // environment.
    Intf = std::move(intf);
}

DAOBase::~DAOBase()
{
    // Children go first, so an owned wrapper releases its engine object before this one does.
    OwnedChild.reset();
    // An empty wrapper, such as an engine whose constructor threw, skips the environment switch.
    if (!Intf) return;
    EnterDAOFpuEnvironment();
    try {
        if (unit().releaseHook) unit().releaseHook();
        Intf.reset();
    } catch (...) {
        // destroying a wrapper never raises
    }
    // Reset again after the catch, so the reference is dropped even when the hook threw before the
    // first reset.
    Intf.reset();
    LeaveDAOFpuEnvironment();
}

std::int16_t DAOCollection::GetCount()
{
    // Only Fields and Errors collections are counted; any other kind yields 0, and the engine's
    // count is narrowed to 16 bits.
    return daoCall("DAOCollection.GetCount", [&]() -> std::int16_t {
        if (auto f = std::dynamic_pointer_cast<jet::Fields>(Intf)) return std::int16_t(f->Count());
        if (auto e = std::dynamic_pointer_cast<jet::Errors>(Intf)) return std::int16_t(e->Count());
        return 0;
    });
}

QString DAOError::GetDescription()
{
    return daoCall("DAOError.GetDescription", [&] { return as<jet::Error>(Intf)->Description(); });
}

std::unique_ptr<DAOError> DAOErrors::GetItem(const Variant& index)
{
    // The engine call runs inside daoCall; the caller-owned wrapper is built outside it, and its
    // constructor does its own switch.
    auto item = daoCall("DAOErrors.GetItem", [&] { return as<jet::Errors>(Intf)->Item(index); });
    return std::make_unique<DAOError>(item, this);
}

QString EngineErrorDescriptions(DAODBEngine& engine, const QString& separator)
{
    DAOErrors* errors = engine.GetErrors();
    // Indexes run from 0 to count-1, each item wrapped and freed within its statement; e.g.
    // reasons "A" and "B" with separator "; " give "A; B", and an empty collection gives an empty
    // string.
    const int count = errors->GetCount();
    QStringList descriptions;
    for (int i = 0; i < count; ++i)
        descriptions.append(errors->GetItem(Variant(i))->GetDescription());
    return descriptions.join(separator);
}

QString EngineReasonLines(const std::exception& error, DAODBEngine* engine, const QString& lineBreak)
{
    // Only wrapper failures have engine reasons to add; any other exception, or no engine, adds
    // nothing.
    if (!dynamic_cast<const EDAOError*>(&error) || !engine)
        return {};
    // A failure while asking the engine is swallowed, so building the message never raises.
    try {
        const QString reasons = EngineErrorDescriptions(*engine, lineBreak);
        // Each reason follows a lineBreak, e.g. "A" and "B" with "<br>" give "<br>A<br>B".
        return reasons.isEmpty() ? QString() : lineBreak + reasons;
    } catch (const std::exception&) {
        return {};
    }
}

std::unique_ptr<DAOField> DAOFields::GetItem(const Variant& index)
{
    auto item = daoCall("DAOFields.GetItem", [&] { return as<jet::Fields>(Intf)->Item(index); });
    return std::make_unique<DAOField>(item, this);
}

// --- engine ----------------------------------------------------------------------------------

DAODBEngine::~DAODBEngine() = default;

DAOErrors* DAODBEngine::GetErrors()
{
    // Built on first call and kept. Members are destroyed before the base destructor runs, so this
    // wrapper releases its object before the engine's is released.
    if (!Errors) {
        auto errors = daoCall("DAODBEngine.GetErrors", [&] { return as<jet::DBEngine>(Intf)->GetErrors(); });
        Errors = std::make_unique<DAOErrors>(errors, this);
    }
    return Errors.get();
}

std::unique_ptr<DAODatabase> DAODBEngine::OpenDatabase(const QString& name, const Variant& options,
                                                       const Variant& readOnly, const Variant& connect)
{
    auto db = daoCall("DAODBEngine.OpenDatabase",
                      [&] { return as<jet::DBEngine>(Intf)->OpenDatabase(name, options, readOnly, connect); });
    return std::make_unique<DAODatabase>(db, this);
}

DAOLocalEngine::DAOLocalEngine(bool privateEngine, bool probing) : DAODBEngine(nullptr, nullptr)
{
    UnitState& s = unit();
    const int version = s.currentVersion;
    // Logged before any check, so failed attempts appear in the log too.
    s.creationLog << version;
    std::shared_ptr<jet::Object> engine;
    {
        FpuScope scope;
        // Versions outside 1 to 3, none included, count as missing.
        const auto state = version >= 1 && version <= 3 ? s.installed[version] : OpDAO3xTesting::Install::Missing;
        // Step 3: the class object of the version's (Priv)DBEngine class.
        if (state == OpDAO3xTesting::Install::Missing) {
            // A probe failure carries no message; only CreateDAOEngine's catch-all sees it.
            if (probing) throw EDAOProbeFailure{};
            throw EDAOError("DAO.CreateEngineFactory", REGDB_E_CLASSNOTREG);
        }
        // Step 4: the engine instance.
        if (state == OpDAO3xTesting::Install::InstanceFails) throw EDAOError("DAO.CreateEngine", s.instanceFailCode[version]);
        // A private engine is a fresh object; otherwise the engine's shared instance is used.
        engine = privateEngine ? std::make_shared<jet::DBEngine>() : jet::DBEngine::shared();
        // Step 6: the version's Jet library, loaded once and never unloaded.
        s.jetLoaded = true;
    }
    // Step 5: become the wrapper of that engine (no owner).
    FpuScope scope;
    // Taken after the first scope has closed, under a second one, as the DAOBase constructor does.
    Intf = std::move(engine);
}

// --- database --------------------------------------------------------------------------------

void DAODatabase::Execute(const QString& query, const Variant& options)
{
    daoCall("DAODatabase.Execute", [&] { as<jet::Database>(Intf)->Execute(query, options); });
}

std::unique_ptr<DAORecordset> DAODatabase::OpenRecordset(const QString& name, const Variant& type, const Variant& options)
{
    auto rs = daoCall("DAODatabase.OpenRecordset", [&] { return as<jet::Database>(Intf)->OpenRecordset(name, type, options); });
    return std::make_unique<DAORecordset>(rs, this);
}

void DAODatabase::BeginTrans()
{
    daoCall("DAODatabase.BeginTrans", [&] { as<jet::Database>(Intf)->BeginTrans(); });
}

void DAODatabase::CommitTrans()
{
    daoCall("DAODatabase.CommitTrans", [&] {
        // Only version 1 commits without an argument; versions 2 and 3, and no version chosen,
        // pass option 0. The observer sees the choice before the engine does.
        const bool withOption = CurrentDAOVersion() != 1;
        if (unit().commitObserver) unit().commitObserver(withOption);
        if (withOption) as<jet::Database>(Intf)->CommitTrans(Variant(0));
        else as<jet::Database>(Intf)->CommitTrans();
    });
}

void DAODatabase::Rollback()
{
    daoCall("DAODatabase.Rollback", [&] { as<jet::Database>(Intf)->Rollback(); });
}

// --- recordset -------------------------------------------------------------------------------

DAORecordset::~DAORecordset() = default;

void DAORecordset::SetBookmark(const QByteArray& bookmark)
{
    daoCall("DAORecordset.SetBookmark", [&] { as<jet::Recordset>(Intf)->SetBookmark(bookmark); });
}

bool DAORecordset::GetEOF()
{
    return daoCall("DAORecordset.GetEOF", [&] { return as<jet::Recordset>(Intf)->GetEOF(); });
}

void DAORecordset::SetIndex(const QString& name)
{
    daoCall("DAORecordset.SetIndex", [&] { as<jet::Recordset>(Intf)->SetIndex(name); });
}

QByteArray DAORecordset::GetLastModified()
{
    return daoCall("DAORecordset.GetLastModified", [&] { return as<jet::Recordset>(Intf)->GetLastModified(); });
}

bool DAORecordset::GetNoMatch()
{
    return daoCall("DAORecordset.GetNoMatch", [&] { return as<jet::Recordset>(Intf)->GetNoMatch(); });
}

std::int32_t DAORecordset::GetRecordCount()
{
    return daoCall("DAORecordset.GetRecordCount", [&] { return std::int32_t(as<jet::Recordset>(Intf)->GetRecordCount()); });
}

void DAORecordset::SetAbsolutePosition(std::int32_t position)
{
    daoCall("DAORecordset.SetAbsolutePosition", [&] { as<jet::Recordset>(Intf)->SetAbsolutePosition(position); });
}

DAOFields* DAORecordset::GetFields()
{
    if (!Fields) {
        auto fields = daoCall("DAORecordset.GetFields", [&] { return as<jet::Recordset>(Intf)->GetFields(); });
        Fields = std::make_unique<DAOFields>(fields, this);
    }
    return Fields.get();
}

Variant DAORecordset::GetCollect(const Variant& index)
{
    return daoCall("DAORecordset.GetCollect", [&] { return as<jet::Recordset>(Intf)->GetCollect(index); });
}

void DAORecordset::SetCollect(const Variant& index, const Variant& value)
{
    daoCall("DAORecordset.SetCollect", [&] {
        // Small and unsigned integer kinds travel as a 32-bit signed integer.
        switch (value.type()) {
        // Example: a varByte holding 200 reaches the engine, and the observer, as an int variant
        // holding 200.
        case varSmallint: case varShortInt: case varByte: case varWord: case varLongWord: {
            const Variant converted(value.toInt());
            if (unit().collectObserver) unit().collectObserver(converted);
            as<jet::Recordset>(Intf)->SetCollect(index, converted);
            break;
        }
        default:
            if (unit().collectObserver) unit().collectObserver(value);
            as<jet::Recordset>(Intf)->SetCollect(index, value);
        }
    });
}

void DAORecordset::AddNew()
{
    daoCall("DAORecordset.AddNew", [&] { as<jet::Recordset>(Intf)->AddNew(); });
}

void DAORecordset::Edit()
{
    daoCall("DAORecordset.Edit", [&] { as<jet::Recordset>(Intf)->Edit(); });
}

void DAORecordset::MoveFirst()
{
    daoCall("DAORecordset.MoveFirst", [&] { as<jet::Recordset>(Intf)->MoveFirst(); });
}

void DAORecordset::MoveLast()
{
    daoCall("DAORecordset.MoveLast", [&] { as<jet::Recordset>(Intf)->MoveLast(); });
}

void DAORecordset::MoveNext()
{
    daoCall("DAORecordset.MoveNext", [&] { as<jet::Recordset>(Intf)->MoveNext(); });
}

void DAORecordset::Seek(const QString& comparison, std::initializer_list<Variant> keys)
{
    // Keys past the thirteenth are dropped; e.g. two keys fill places 0 and 1, and places 2 to 12
    // get MissingParam.
    std::array<Variant, 13> k;
    std::size_t i = 0;
    for (const Variant& key : keys)
        if (i < 13) k[i++] = key;
    for (; i < 13; ++i) k[i] = MissingParam;
    SeekKeys(comparison, k);
}

void DAORecordset::Seek(const QString& comparison, const QList<Variant>& keys)
{
    std::array<Variant, 13> k;
    // Fills the places the same way as the list form, from a QList.
    for (std::size_t i = 0; i < 13; ++i) k[i] = i < std::size_t(keys.size()) ? keys[qsizetype(i)] : MissingParam;
    SeekKeys(comparison, k);
}

void DAORecordset::Seek(const QString& comparison, const Variant& key1, const Variant& key2, const Variant& key3,
                        const Variant& key4, const Variant& key5, const Variant& key6, const Variant& key7,
                        const Variant& key8, const Variant& key9, const Variant& key10, const Variant& key11,
                        const Variant& key12, const Variant& key13)
{
    // Passes all thirteen keys as given, with no MissingParam filling.
    SeekKeys(comparison, {key1, key2, key3, key4, key5, key6, key7, key8, key9, key10, key11, key12, key13});
}

// The call itself, as the thirteen-key form makes it.
void DAORecordset::SeekKeys(const QString& comparison, const std::array<Variant, 13>& keys)
{
    daoCall("DAORecordset.Seek", [&] {
        // The observer runs inside daoCall, under the engine's environment, and sees the keys
        // after filling.
        if (unit().seekObserver) unit().seekObserver(comparison, keys);
        as<jet::Recordset>(Intf)->Seek(comparison, keys);
    });
}

void DAORecordset::Update()
{
    daoCall("DAORecordset.Update", [&] { as<jet::Recordset>(Intf)->Update(); });
}

// --- field -----------------------------------------------------------------------------------

void DAOField::AppendChunk(const Variant& value)
{
    daoCall("DAOField.AppendChunk", [&] { as<jet::Field>(Intf)->AppendChunk(value); });
}

Variant DAOField::GetChunk(std::int32_t offset, std::int32_t bytes)
{
    // Unlike the other observers, this one runs before the switch, under the application's
    // environment.
    if (unit().chunkObserver) unit().chunkObserver(offset, bytes);
    return daoCall("DAOField.GetChunk", [&] { return as<jet::Field>(Intf)->GetChunk(offset, bytes); });
}

std::int32_t DAOField::FieldSize()
{
    // The engine's size is narrowed to 32 bits, as GetRecordCount does with its count.
    return daoCall("DAOField.FieldSize", [&] { return std::int32_t(as<jet::Field>(Intf)->FieldSize()); });
}

// --- test seams ------------------------------------------------------------------------------

namespace OpDAO3xTesting {

void setInstalled(int version, Install state, std::int32_t instanceFailCode)
{
    // Versions outside 1 to 3 are ignored without error.
    if (version < 1 || version > 3) return;
    unit().installed[version] = state;
    unit().instanceFailCode[version] = instanceFailCode;
}

void reset()
{
    UnitState& s = unit();
    // Restores the default install table; jetLoaded, comInitialized and the saved environments are
    // left untouched.
    for (int v = 1; v <= 3; ++v) {
        s.installed[v] = v == 3 ? Install::Installed : Install::Missing;
        s.instanceFailCode[v] = 0;
    }
    // Clears the chosen version, so the next CreateDAOEngine probes again.
    SelectDAOVersion(0);
    s.creationLog.clear();
    s.platformInit = nullptr;
    s.releaseHook = nullptr;
    s.seekObserver = nullptr;
    s.commitObserver = nullptr;
    s.collectObserver = nullptr;
    s.chunkObserver = nullptr;
}

// Returns a copy, so later creations do not change a list already taken.
QList<int> creationLog() { return unit().creationLog; }
bool jetLibraryLoaded() { return unit().jetLoaded; }
void setPlatformInitializer(std::function<bool()> init) { unit().platformInit = std::move(init); }
void setReleaseHook(std::function<void()> hook) { unit().releaseHook = std::move(hook); }
void setSeekObserver(std::function<void(const QString&, const std::array<Variant, 13>&)> observer)
{
    unit().seekObserver = std::move(observer);
}
void setCommitObserver(std::function<void(bool)> observer) { unit().commitObserver = std::move(observer); }
void setCollectObserver(std::function<void(const Variant&)> observer) { unit().collectObserver = std::move(observer); }
void setChunkObserver(std::function<void(std::int32_t, std::int32_t)> observer)
{
    unit().chunkObserver = std::move(observer);
}

}  // namespace OpDAO3xTesting
