/*
 * Keeps integers with their objects in a vector whose size is the capacity and whose first count_
 * slots are in use. Every change runs Changing, then the edit, then Changed, and these fire the
 * events only while updateCount_ is zero. BeginUpdate and EndUpdate must pair, and UpdateBatch
 * keeps them paired across exceptions. Add goes through Find on a sorted list, and insertItem does
 * the growing and shifting. The stream routines read and write the values only, never the objects,
 * and the file routines wrap them with a QFile.
 */
#include "framework/integerlist.h"

#include "platform/rtl/TextFile.h"

#include <QFile>

#include <utility>

namespace {
const char* const IndexError = "Index out of range";
const char* const SortedError = "Insert not allowed in sorted list";
const char* const DuplicateError = "Duplicate integer";

// Runs a batch: OnChanging once now, OnChange once when it ends, also when it
// ends by an exception.
class UpdateBatch {
public:
    explicit UpdateBatch(TIntList& list) : list_(list) { list_.BeginUpdate(); }
    ~UpdateBatch() { list_.EndUpdate(); }
    UpdateBatch(const UpdateBatch&) = delete;
    UpdateBatch& operator=(const UpdateBatch&) = delete;

private:
    TIntList& list_;
};

// The file routines open the whole file as the stream the stream routines
// work on; a file that cannot be opened or created fails before anything else.
void openForReading(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QString("Cannot open file \"%1\". %2").arg(file.fileName(), file.errorString()));
}

void openForWriting(QFile& file)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(QString("Cannot create file \"%1\". %2").arg(file.fileName(), file.errorString()));
}

void writeAll(QIODevice& stream, const QByteArray& bytes)
{
    if (stream.write(bytes) != bytes.size())
        throw EWriteError("Stream write error");
}
}  // namespace

TIntList::~TIntList()
{
    OnChange = nullptr;
    OnChanging = nullptr;
}

void TIntList::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TIntList*>(&source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    if (other == this)  // clearing first would lose the values being copied
        return;
    // The batch makes Clear and every add show as one change: one OnChanging at the start and one
    // OnChange at the end.
    UpdateBatch batch(*this);
    Clear();
    AddIntegers(*other);
}

void TIntList::BeginUpdate()
{
    // SetUpdateState(true) runs before the count rises, so Changing still sees zero and fires
    // OnChanging for the outermost BeginUpdate only.
    if (updateCount_ == 0)
        SetUpdateState(true);
    ++updateCount_;
}

void TIntList::EndUpdate()
{
    // The count drops before SetUpdateState(false), so Changed sees zero and fires OnChange at the
    // outermost EndUpdate only.
    --updateCount_;
    if (updateCount_ == 0)
        SetUpdateState(false);
}

void TIntList::Changed()
{
    if (updateCount_ == 0 && OnChange)
        OnChange(this);
}

void TIntList::Changing()
{
    if (updateCount_ == 0 && OnChanging)
        OnChanging(this);
}

void TIntList::SetUpdateState(bool updating)
{
    if (updating)
        Changing();
    else
        Changed();
}

void TIntList::checkIndex(int index, int last) const
{
    // last is Count - 1 for an existing item, and Count for Insert, which may also append at the
    // end.
    if (index < 0 || index > last)
        throw EIntListError(IndexError);
}

int TIntList::Get(int index) const
{
    checkIndex(index, count_ - 1);
    return items_[static_cast<std::size_t>(index)].value;
}

int TIntList::GetCapacity() const { return static_cast<int>(items_.size()); }

int TIntList::GetCount() const { return count_; }

TObject* TIntList::GetObject(int index) const
{
    checkIndex(index, count_ - 1);
    return items_[static_cast<std::size_t>(index)].object;
}

void TIntList::Put(int index, int value)
{
    if (sorted_)
        throw EIntListError(SortedError);
    checkIndex(index, count_ - 1);
    Changing();
    items_[static_cast<std::size_t>(index)].value = value;
    Changed();
}

void TIntList::PutObject(int index, TObject* object)
{
    checkIndex(index, count_ - 1);
    Changing();
    items_[static_cast<std::size_t>(index)].object = object;
    Changed();
}

void TIntList::SetCapacity(int newCapacity)
{
    // Fewer slots than items would drop items.
    if (newCapacity < count_)
        throw EIntListError(IndexError);
    // The vector's size is the capacity itself, and new slots are value-initialised Items (0,
    // nullptr). shrink_to_fit asks the vector to release memory beyond that size.
    items_.resize(static_cast<std::size_t>(newCapacity));
    items_.shrink_to_fit();
}

void TIntList::grow()
{
    const int capacity = GetCapacity();
    // Capacity up to 8 grows by 4, 9 to 64 by 16, and above 64 by a quarter: 0 → 4 → 8 → 12 → 28,
    // and 100 → 125.
    const int delta = capacity > 64 ? capacity / 4 : capacity > 8 ? 16 : 4;
    SetCapacity(capacity + delta);
}

void TIntList::insertItem(int index, int value)
{
    // Changing fires before anything moves, so a handler still sees the list as it was.
    Changing();
    if (count_ == GetCapacity())
        grow();
    // Items from index on shift one slot to the right. Slot count_ exists because the capacity was
    // made larger than count_ just above.
    for (int i = count_; i > index; --i)
        items_[static_cast<std::size_t>(i)] = items_[static_cast<std::size_t>(i - 1)];
    items_[static_cast<std::size_t>(index)] = Item{value, nullptr};
    ++count_;
    Changed();
}

int TIntList::Add(int value)
{
    int index = count_;
    // index starts at count_, so an unsorted list appends. On a sorted list, Find overwrites index
    // with the value's place or the place of the equal item.
    if (sorted_ && Find(value, index)) {
        if (duplicates_ == dupIgnore)
            return index;
        if (duplicates_ == dupError)
            throw EIntListError(DuplicateError);
    }
    insertItem(index, value);
    return index;
}

int TIntList::AddObject(int value, TObject* object)
{
    const int index = Add(value);
    // Under dupIgnore, Add may return the index of an existing equal item, and then that item's
    // object is replaced.
    PutObject(index, object);
    return index;
}

void TIntList::AddIntegers(const TIntList& source)
{
    UpdateBatch batch(*this);
    for (int i = 0; i < source.Count(); ++i)
        AddObject(source.Get(i), source.GetObject(i));
}

void TIntList::Clear()
{
    // An empty list returns without events. Clear is the only place that gives capacity back.
    if (count_ == 0)
        return;
    Changing();
    count_ = 0;
    SetCapacity(0);
    Changed();
}

void TIntList::Delete(int index)
{
    checkIndex(index, count_ - 1);
    Changing();
    --count_;
    // Later items shift one slot to the left. The old last slot keeps a stale copy that lies
    // outside the used range.
    for (int i = index; i < count_; ++i)
        items_[static_cast<std::size_t>(i)] = items_[static_cast<std::size_t>(i + 1)];
    Changed();
}

void TIntList::Exchange(int index1, int index2)
{
    checkIndex(index1, count_ - 1);
    checkIndex(index2, count_ - 1);
    Changing();
    std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
    Changed();
}

bool TIntList::Find(int value, int& index) const
{
    bool found = false;
    int low = 0;
    int high = count_ - 1;
    while (low <= high) {
        // On equality the search goes on to the left. Unless duplicates are accepted, low = middle
        // pins low to the equal item. For 3 3 3 and the value 3, dupAccept ends at 0, the first
        // equal item, while the other modes stop at 1.
        const int middle = (low + high) >> 1;
        if (items_[static_cast<std::size_t>(middle)].value < value) {
            low = middle + 1;
        } else {
            high = middle - 1;
            if (items_[static_cast<std::size_t>(middle)].value == value) {
                found = true;
                if (duplicates_ != dupAccept)
                    low = middle;
            }
        }
    }
    index = low;
    return found;
}

void TIntList::InsertObject(int index, int value, TObject* object)
{
    Insert(index, value);
    PutObject(index, object);
}

int TIntList::IndexOf(int value) const
{
    if (sorted_) {
        int index = -1;
        // When the value is not found, Find's index is an insertion place, so it is mapped to -1.
        return Find(value, index) ? index : -1;
    }
    // An unsorted list is scanned from the front, which gives the first equal value.
    for (int i = 0; i < count_; ++i)
        if (Get(i) == value)
            return i;
    return -1;
}

void TIntList::Insert(int index, int value)
{
    if (sorted_)
        throw EIntListError(SortedError);
    checkIndex(index, count_);
    insertItem(index, value);
}

void TIntList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    if (sorted_)
        throw EIntListError(SortedError);
    checkIndex(curIndex, count_ - 1);
    checkIndex(newIndex, count_ - 1);  // the place among the items left after taking it out
    // The batch makes the Delete and the InsertObject show to listeners as a single change.
    UpdateBatch batch(*this);
    const int value = Get(curIndex);
    TObject* const object = GetObject(curIndex);
    Delete(curIndex);
    InsertObject(newIndex, value, object);
}

void TIntList::Sort()
{
    // A list marked sorted is already in order, and fewer than two items need nothing.
    if (sorted_ || count_ < 2)
        return;
    Changing();
    quickSort(0, count_ - 1);
    Changed();
}

// The recursion goes into the left part only. The right part is handled by the outer loop, which
// sets left = i and repeats.
void TIntList::quickSort(int left, int right)
{
    int i = 0;
    do {
        i = left;
        int j = right;
        // The pivot value is copied, because the swaps move the items around it.
        const int pivot = items_[static_cast<std::size_t>((left + right) >> 1)].value;
        do {
            while (items_[static_cast<std::size_t>(i)].value < pivot)
                ++i;
            while (items_[static_cast<std::size_t>(j)].value > pivot)
                --j;
            if (i <= j) {
                std::swap(items_[static_cast<std::size_t>(i)], items_[static_cast<std::size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (left < j)
            quickSort(left, j);
        left = i;
    } while (i < right);
}

void TIntList::SetSorted(bool value)
{
    // sorted_ is set after Sort, because Sort returns at once for a list that is already marked
    // sorted.
    if (value && !sorted_)
        Sort();
    sorted_ = value;
}

void TIntList::LoadFromStream(QIODevice& stream)
{
    UpdateBatch batch(*this);
    Clear();
    char bytes[4];
    // Only whole groups of 4 bytes are read, so a trailing 1 to 3 bytes are ignored. Each value
    // goes through Add, so a sorted list orders the values and applies its duplicates rule.
    while (stream.read(bytes, 4) == 4) {
        const auto b = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
        // Low byte first: the bytes 01 00 00 80 give 0x80000001, which is read as -2147483647.
        Add(static_cast<std::int32_t>(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24));
    }
}

void TIntList::SaveToStream(QIODevice& stream) const
{
    QByteArray bytes;
    bytes.reserve(count_ * 4);
    for (int i = 0; i < count_; ++i) {
        // The unsigned cast keeps the shifts of negative values well defined. The bytes are
        // written low byte first.
        const auto v = static_cast<std::uint32_t>(items_[static_cast<std::size_t>(i)].value);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(static_cast<char>((v >> shift) & 0xFF));
    }
    writeAll(stream, bytes);
}

void TIntList::LoadTextFromStream(QIODevice& stream)
{
    UpdateBatch batch(*this);
    Clear();
    const QByteArray bytes = stream.readAll();
    QString text;
    // Byte pairs become UTF-16 units, low byte first. An odd last byte is dropped.
    text.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                static_cast<unsigned char>(bytes[i + 1]) << 8)));
    const auto endsLine = [](QChar c) { return c == '\r' || c == '\n' || c == QChar(0); };
    qsizetype p = 0;
    // A zero unit ends the text. Each line up to a CR, LF or zero is one value, and CR LF, a lone
    // CR or a lone LF each end one line.
    while (p < text.size() && text[p] != QChar(0)) {
        const qsizetype start = p;
        while (p < text.size() && !endsLine(text[p]))
            ++p;
        Add(StrToInt(text.mid(start, p - start)));
        if (p < text.size() && text[p] == '\r')
            ++p;
        if (p < text.size() && text[p] == '\n')
            ++p;
    }
}

void TIntList::SaveTextToStream(QIODevice& stream) const
{
    QString text;
    for (int i = 0; i < count_; ++i)
        text += QString::number(items_[static_cast<std::size_t>(i)].value) + "\r\n";
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        // The low byte goes first, matching LoadTextFromStream.
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    writeAll(stream, bytes);
}

void TIntList::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    // A failed open throws before LoadFromStream clears anything, so the list keeps its items.
    openForReading(file);
    LoadFromStream(file);
}

void TIntList::SaveToFile(const QString& fileName) const
{
    QFile file(fileName);
    // Truncate empties an existing file before the values are written.
    openForWriting(file);
    SaveToStream(file);
}

void TIntList::LoadTextFromFile(const QString& fileName)
{
    QFile file(fileName);
    openForReading(file);
    LoadTextFromStream(file);
}

void TIntList::SaveTextToFile(const QString& fileName) const
{
    QFile file(fileName);
    openForWriting(file);
    SaveTextToStream(file);
}
