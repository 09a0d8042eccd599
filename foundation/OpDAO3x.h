// OpDAO3x: the system's only road to a database.
//
// A small tree of wrapper classes over the engine's objects (platform/jet, which
// stands where DAO and Jet stood). Every wrapper call switches the
// floating-point environment to the engine's own and back, turns an engine
// failure into EDAOError ("<Operation> failed", ErrorCode = the engine's
// HRESULT-style code; the engine's description stays readable in the engine's
// Errors collection), and hands out new wrapper objects for the engine objects
// the call returns.
//
// Ownership: OpenDatabase, OpenRecordset, DAOErrors::GetItem and
// DAOFields::GetItem return a new wrapper the caller owns; GetErrors and
// GetFields return the cached wrapper, owned by the engine or recordset that
// made it. The engine from CreateDAOEngine / CreateDefaultDAOEngine belongs to
// the caller. Callers free recordsets before their database and the database
// before the engine. Destroying a wrapper never raises.
//
// All wrapper use happens on the GUI thread; the unit's state (the two saved
// floating-point environments, the chosen DAO version, MissingParam) is
// process-wide and unguarded.
#pragma once

#include "platform/jet/Jet.h"
#include "platform/rtl/Variant.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cfenv>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>

// The wrapper's one exception: the failing operation's name + " failed", with the engine's code.
class EDAOError : public std::runtime_error {
public:
    EDAOError(const QString& operation, std::int32_t errorCode);
    QString message() const { return QString::fromStdString(what()); }
    std::int32_t ErrorCode;
};

// A variant that does not hold an automation object was given to a wrapper constructor.
class EDAOConvError : public std::runtime_error {
public:
    explicit EDAOConvError(const QString& message);
    QString message() const { return QString::fromStdString(what()); }
};

// The omitted-argument variant: kind varError (10) holding DISP_E_PARAMNOTFOUND (0x80020004).
extern const Variant MissingParam;

class DAOBase {
public:
    // The kind of engine object a wrapper of the class wraps; the variant
    // constructors refuse any other.
    using Interface = jet::Object;

    DAOBase(std::shared_ptr<jet::Object> intf, DAOBase* owner);
    virtual ~DAOBase();
    DAOBase(const DAOBase&) = delete;
    DAOBase& operator=(const DAOBase&) = delete;

    // A wrapper of class W over the engine object a dispatch variant holds,
    // with the given owner; EDAOConvError "Variant is not of type VT_Dispatch"
    // for a variant of any other kind.
    template <class W = DAOBase>
    static std::unique_ptr<W> CreateFromVariant(const Variant& value, DAOBase* owner);
    // The same for an automation variant, with no owner; EDAOConvError
    // "Automation object is not of type varDispatch" for any other kind.
    template <class W = DAOBase>
    static std::unique_ptr<W> CreateFromOleVariant(const Variant& value);
    // A second wrapper of the other's engine object (one more reference) and
    // owner, with its own lifetime and its own caches.
    template <class W>
    static std::unique_ptr<W> CreateCopy(const W& other);

    DAOBase* Owner = nullptr;                 // the wrapper that handed this one out; not owned
    std::unique_ptr<DAOBase> OwnedChild;      // freed with this wrapper; nothing in this system fills it
    std::shared_ptr<jet::Object> Intf;        // the wrapped engine object (one reference)

private:
    // The engine object of a dispatch variant, when it is a T.
    template <class T>
    static std::shared_ptr<jet::Object> DispatchObjectOf(const Variant& value, const char* notDispatchMessage);
};

class DAOCollection : public DAOBase {
public:
    using DAOBase::DAOBase;
    std::int16_t GetCount();
};

class DAODynaCollection : public DAOCollection {
public:
    using DAOCollection::DAOCollection;
};

class DAOError : public DAOBase {
public:
    using Interface = jet::Error;
    using DAOBase::DAOBase;
    QString GetDescription();
};

class DAOErrors : public DAOCollection {
public:
    using Interface = jet::Errors;
    using DAOCollection::DAOCollection;
    std::unique_ptr<DAOError> GetItem(const Variant& index);
};

class DAOField;

class DAOFields : public DAODynaCollection {
public:
    using Interface = jet::Fields;
    using DAODynaCollection::DAODynaCollection;
    std::unique_ptr<DAOField> GetItem(const Variant& index);
};

class DAODAO : public DAOBase {
public:
    using DAOBase::DAOBase;
};

class DAODatabase;
class DAORecordset;

class DAODBEngine : public DAODAO {
public:
    using Interface = jet::DBEngine;
    using DAODAO::DAODAO;
    ~DAODBEngine() override;
    DAOErrors* GetErrors();  // cached; never freed by the caller
    std::unique_ptr<DAODatabase> OpenDatabase(const QString& name, const Variant& options, const Variant& readOnly,
                                              const Variant& connect);

private:
    std::unique_ptr<DAOErrors> Errors;
};

class DAOLocalEngine : public DAODBEngine {
public:
    DAOLocalEngine(bool privateEngine, bool probing);
};

class DAODatabase : public DAODAO {
public:
    using Interface = jet::Database;
    using DAODAO::DAODAO;
    void Execute(const QString& query, const Variant& options);
    std::unique_ptr<DAORecordset> OpenRecordset(const QString& name, const Variant& type, const Variant& options);
    void BeginTrans();
    void CommitTrans();  // DAO 3.5 / 3.6: with the option 0; DAO 3.0: without argument
    void Rollback();
};

class DAORecordset : public DAODAO {
public:
    using Interface = jet::Recordset;
    using DAODAO::DAODAO;
    ~DAORecordset() override;
    void SetBookmark(const QByteArray& bookmark);
    bool GetEOF();
    void SetIndex(const QString& name);
    QByteArray GetLastModified();
    bool GetNoMatch();
    std::int32_t GetRecordCount();
    void SetAbsolutePosition(std::int32_t position);
    DAOFields* GetFields();  // cached; never freed by the caller
    Variant GetCollect(const Variant& index);
    void SetCollect(const Variant& index, const Variant& value);
    void AddNew();
    void Edit();
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    // The list form: keys in order, every remaining place up to the thirteenth MissingParam.
    void Seek(const QString& comparison, std::initializer_list<Variant> keys);
    void Seek(const QString& comparison, const QList<Variant>& keys);
    // The form with exactly thirteen keys, which makes the call.
    void Seek(const QString& comparison, const Variant& key1, const Variant& key2, const Variant& key3,
              const Variant& key4, const Variant& key5, const Variant& key6, const Variant& key7,
              const Variant& key8, const Variant& key9, const Variant& key10, const Variant& key11,
              const Variant& key12, const Variant& key13);
    void Update();

private:
    void SeekKeys(const QString& comparison, const std::array<Variant, 13>& keys);
    std::unique_ptr<DAOFields> Fields;
};

class DAOField : public DAODAO {
public:
    using Interface = jet::Field;
    using DAODAO::DAODAO;
    void AppendChunk(const Variant& value);
    Variant GetChunk(std::int32_t offset, std::int32_t bytes);
    std::int32_t FieldSize();
};

template <class T>
std::shared_ptr<jet::Object> DAOBase::DispatchObjectOf(const Variant& value, const char* notDispatchMessage)
{
    if (value.type() != varDispatch) throw EDAOConvError(notDispatchMessage);
    // Each wrapper reaches its object as its own kind, so an object of another
    // kind (or none) would be used as what it is not.
    std::shared_ptr<jet::Object> object = std::dynamic_pointer_cast<T>(value.dispatch());
    if (!object) throw EDAOConvError("Automation object does not have the wrapper's interface");
    return object;
}

template <class W>
std::unique_ptr<W> DAOBase::CreateFromVariant(const Variant& value, DAOBase* owner)
{
    return std::make_unique<W>(DispatchObjectOf<typename W::Interface>(value, "Variant is not of type VT_Dispatch"),
                               owner);
}

template <class W>
std::unique_ptr<W> DAOBase::CreateFromOleVariant(const Variant& value)
{
    return std::make_unique<W>(
        DispatchObjectOf<typename W::Interface>(value, "Automation object is not of type varDispatch"), nullptr);
}

template <class W>
std::unique_ptr<W> DAOBase::CreateCopy(const W& other)
{
    return std::make_unique<W>(other.Intf, other.Owner);
}

// Engine creation: DAO 3.6, else 3.5, else 3.0; the first that works stays chosen for the process.
std::unique_ptr<DAOLocalEngine> CreateDefaultDAOEngine();
std::unique_ptr<DAOLocalEngine> CreateDAOEngine(bool privateEngine);

// 0 none, 1 DAO 3.0, 2 DAO 3.5, 3 DAO 3.6.
void SelectDAOVersion(int version);
int CurrentDAOVersion();

struct DAOVersionTexts {
    QString engineClassId;         // DBEngine
    QString privateEngineClassId;  // PrivDBEngine
    QString engineInterfaceId;
    QString jetLibrary;
};
DAOVersionTexts CurrentDAOVersionTexts();  // empty texts when no version is chosen

// The floating-point environment switch.
extern std::fenv_t ApplicationFpuEnv;
extern std::fenv_t EngineFpuEnv;
void EnterDAOFpuEnvironment();
void LeaveDAOFpuEnvironment();
void CaptureFpuEnvironment(std::fenv_t& slot);

// Empties a bookmark holder.
void FreeBookmark(QByteArray& holder);

// The descriptions of the engine's Errors collection, the engine's own reasons
// for its last failure, joined by separator; empty when it lists none.
QString EngineErrorDescriptions(DAODBEngine& engine, const QString& separator);

// The engine's own reasons for the failed call that raised error, to go under
// the wrapper's message, which names only the call: each reason after a
// lineBreak. Empty when error is no EDAOError, when there is no engine, or
// when the engine lists no reason or cannot be asked.
QString EngineReasonLines(const std::exception& error, DAODBEngine* engine, const QString& lineBreak);

// Unit start-up and shut-down (run from the ordered start-up list). Start-up raises
// std::runtime_error "OpDAO3x: OLE (COM) initialization failed" when the engine's
// platform cannot be initialised.
void OpDAO3xInitialization();
void OpDAO3xFinalization();
bool OpDAO3xPlatformInitialized();

// Test seams.
namespace OpDAO3xTesting {
enum class Install { Missing, Installed, InstanceFails };
// Which DAO versions (1..3) are "installed"; the real build has only 3.6 (version 3).
void setInstalled(int version, Install state, std::int32_t instanceFailCode = std::int32_t(0x8007000E));
// Back to the real build's state: 3.6 installed, no version chosen, no hooks.
void reset();
// The versions DAOLocalEngine was asked to create, in order (cleared by reset()).
QList<int> creationLog();
bool jetLibraryLoaded();
// Replaces the platform initialisation that start-up runs (default: the engine's own).
void setPlatformInitializer(std::function<bool()> init);
// Called while a wrapper releases its engine object; may throw.
void setReleaseHook(std::function<void()> hook);
// Sees every Seek as it reaches the engine (comparison and the thirteen keys).
void setSeekObserver(std::function<void(const QString&, const std::array<Variant, 13>&)> observer);
// Sees every CommitTrans as it reaches the engine (true: with the option argument).
void setCommitObserver(std::function<void(bool withOption)> observer);
// Sees every SetCollect value as it reaches the engine.
void setCollectObserver(std::function<void(const Variant&)> observer);
// Sees every GetChunk as it reaches the engine (offset and byte count).
void setChunkObserver(std::function<void(std::int32_t offset, std::int32_t bytes)> observer);
}  // namespace OpDAO3xTesting
