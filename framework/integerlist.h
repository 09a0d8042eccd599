// A list of 32-bit integers, each with an object reference beside it. It can
// keep its values in ascending order (then a value is found by binary search
// and duplicates are ignored, accepted or refused), signals every change
// through OnChanging/OnChange, and loads and saves its values in a binary and
// a text form.
//
// The list never owns the objects beside its values. Capacity grows in steps
// (4 up to 8 items, 16 up to 64, then a quarter) and shrinks only on Clear.
// Events fire only outside BeginUpdate/EndUpdate; a batch fires OnChanging
// once at its start and OnChange once at its end.
//
// Binary form: each value as 4 bytes little-endian, nothing else. Text form:
// UTF-16LE without byte-order mark, each value in decimal followed by CR LF.
#pragma once

#include "framework/RuntimeClasses.h"

#include <QIODevice>
#include <QString>

#include <cstdint>
#include <vector>

// The list's own failures: "Index out of range", "Insert not allowed in sorted
// list", "Duplicate integer".
class EIntListError : public EListError {
public:
    using EListError::EListError;
};

enum TDuplicates : std::uint8_t { dupIgnore = 0, dupAccept = 1, dupError = 2 };

class TIntList : public TPersistent {
public:
    TIntList() = default;
    ~TIntList() override;
    QString ClassName() const override { return "TIntList"; }

    // From another integer list: cleared, then its values and objects added in
    // its order, so this list's own Sorted and Duplicates apply to them.
    void Assign(const TPersistent& source) override;

    void BeginUpdate();
    void EndUpdate();

    virtual int Get(int index) const;
    virtual int GetCapacity() const;
    virtual int GetCount() const;
    virtual TObject* GetObject(int index) const;
    // Replacing a value is refused on a sorted list; replacing an object is not.
    virtual void Put(int index, int value);
    virtual void PutObject(int index, TObject* object);
    // Exactly newCapacity items; a capacity below Count is refused.
    virtual void SetCapacity(int newCapacity);

    // Unsorted: appends. Sorted: inserts at the value's place; an equal value
    // already there is returned (dupIgnore), refused (dupError) or gets the new
    // one before it (dupAccept). Returns the index of the new or found item.
    virtual int Add(int value);
    virtual int AddObject(int value, TObject* object);
    virtual void AddIntegers(const TIntList& source);
    virtual void Clear();
    virtual void Delete(int index);
    virtual void Exchange(int index1, int index2);
    // Binary search of a sorted list: True when found; index receives the
    // position of the value (with dupAccept the first equal one) or the
    // position where it would be inserted.
    virtual bool Find(int value, int& index) const;
    virtual void InsertObject(int index, int value, TObject* object);
    virtual int IndexOf(int value) const;
    // Unsorted lists only; index 0..Count.
    virtual void Insert(int index, int value);
    virtual void LoadFromFile(const QString& fileName);
    virtual void LoadFromStream(QIODevice& stream);
    virtual void SaveToFile(const QString& fileName) const;
    virtual void SaveToStream(QIODevice& stream) const;
    virtual void LoadTextFromFile(const QString& fileName);
    virtual void LoadTextFromStream(QIODevice& stream);
    virtual void SaveTextToFile(const QString& fileName) const;
    virtual void SaveTextToStream(QIODevice& stream) const;
    // Moves an item (value and object). Both indexes are checked, and a sorted
    // list refused, before the item is taken out, so a refused move leaves
    // the list whole.
    virtual void Move(int curIndex, int newIndex);
    // Sorts an unsorted list in place (the order of equal values is not kept).
    virtual void Sort();

    int Count() const { return GetCount(); }
    int Capacity() const { return GetCapacity(); }

    bool Sorted() const { return sorted_; }
    // Switching an unsorted list with items to sorted sorts it first, so that
    // the binary search holds.
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return duplicates_; }
    // Existing items are not checked again.
    void SetDuplicates(TDuplicates value) { duplicates_ = value; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void Changed();
    virtual void Changing();
    virtual void SetUpdateState(bool updating);

private:
    struct Item {
        std::int32_t value = 0;
        TObject* object = nullptr;
    };

    void checkIndex(int index, int last) const;
    void grow();
    void insertItem(int index, int value);
    void quickSort(int left, int right);

    int updateCount_ = 0;
    std::vector<Item> items_;  // Capacity items; the first count_ are in use
    int count_ = 0;
    bool sorted_ = false;
    TDuplicates duplicates_ = dupIgnore;
};
