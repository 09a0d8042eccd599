// The few runtime classes the framework's units lean on: the object and
// persistent bases with their assignment rule, owned collections of items,
// notify events, and the runtime's general exceptions.
//
// A collection owns its items; an item knows the collection that holds it (or
// none). Items are made by the collection from the item class given to it, so
// a list of descendants stays a list of that one class.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// The general exception of the runtime; the framework's own errors derive from it.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message);
    QString message() const;
};

// A list index outside the list ("List index out of bounds (5)").
class EListError : public Exception {
public:
    using Exception::Exception;
};

// A conversion that cannot be made: an assignment between unrelated classes
// ("Cannot assign a TSortField to a TSearchItem"), a text that is no integer
// ("'x' is not a valid integer value").
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be created ("Cannot create file "<path>". <reason>").
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

// A stream that does not take all the bytes written to it ("Stream write error").
class EWriteError : public Exception {
public:
    using Exception::Exception;
};

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    // The class's name as the runtime's messages show it.
    virtual QString ClassName() const { return "TObject"; }
};

// The notify event: the sender is the object that changed.
using TNotifyEvent = std::function<void(TObject* sender)>;

class TPersistent : public TObject {
public:
    QString ClassName() const override { return "TPersistent"; }

    // Copies what a class knows how to copy from the source. The base knows
    // nothing and raises EConvertError "Cannot assign a <source class> to a
    // <this class>".
    virtual void Assign(const TPersistent& source);
};

class TCollection;

class TCollectionItem : public TPersistent {
public:
    QString ClassName() const override { return "TCollectionItem"; }

    // The collection that holds the item; nullptr for an item made on its own.
    TCollection* Collection() const { return collection_; }
    // 0-based position in the collection, -1 without one.
    int Index() const;

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
};

// Makes one new item of a collection's item class.
using TItemClass = std::function<std::unique_ptr<TCollectionItem>()>;

template <class T>
TItemClass ItemClassOf()
{
    return [] { return std::make_unique<T>(); };
}

class TCollection : public TPersistent {
public:
    explicit TCollection(TItemClass itemClass);
    QString ClassName() const override { return "TCollection"; }

    // A new item of the item class at the end.
    TCollectionItem& Add();
    // An item made of another class (a descendant of the item class) put at
    // the end, as an item created with its collection.
    TCollectionItem& AddItem(std::unique_ptr<TCollectionItem> item);
    int Count() const { return static_cast<int>(items_.size()); }
    // The item at a 0-based index; EListError outside 0..Count-1.
    TCollectionItem& GetItem(int index) const;
    void Delete(int index);
    void Clear();

    // From another collection: cleared, then one new item per source item,
    // each assigned from its source item. Other sources go to the base.
    void Assign(const TPersistent& source) override;

private:
    friend class TCollectionItem;
    TItemClass itemClass_;
    std::vector<std::unique_ptr<TCollectionItem>> items_;
};

// The runtime's integer texts: an optional sign and decimal digits, within
// 32 bits. StrToInt raises EConvertError "'<text>' is not a valid integer
// value"; StrToIntDef gives the default instead.
int StrToInt(const QString& text);
int StrToIntDef(const QString& text, int defaultValue);
