/*
 * Checks the integer list through its public calls: sorted adding under each duplicates setting,
 * binary search positions, capacity growth, index and sorted-list refusals, change events and
 * update batches, sorting, moving, and the binary and UTF-16 text forms on streams and files. The
 * helpers read a list back through Count and Get, fill it through Add so that its sorting and
 * duplicate rules apply, and log its events as characters. errorOf turns an expected EIntListError
 * into its message, so refusals compare as plain strings; any other exception still reaches the
 * test.
 */
#include "framework/LumIntList.h"
#include "platform/rtl/TextFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// Reads the values through Count and Get, so the result shows the list in its own order, sorted or
// not.
std::vector<int> values(const TIntList& list)
{
    std::vector<int> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Get(i));
    return out;
}

// Adds one value at a time through Add, so a sorted list places each value and applies its
// duplicates setting; a dupError list throws at the first repeat.
void fill(TIntList& list, std::initializer_list<int> items)
{
    for (int v : items)
        list.Add(v);
}

// Records the events of a list as "<" (changing) and ">" (changed).
struct EventLog {
    // The handlers capture this, so the log must stay at the same address for as long as the list
    // can fire them.
    explicit EventLog(TIntList& list)
    {
        list.OnChanging = [this](TObject*) { text += '<'; };
        list.OnChange = [this](TObject*) { text += '>'; };
    }
    std::string text;
};

template <class F>
std::string errorOf(F&& f)
{
    // Only EIntListError is caught, so other exceptions pass on to the test; a call that throws
    // nothing gives "no error".
    try {
        f();
    } catch (const EIntListError& e) {
        return e.message().toStdString();
    }
    return "no error";
}

// An empty object, used only for a distinct address to attach and compare.
class Thing : public TObject {};

}  // namespace

TEST(IntList, SortedAddFollowsTheDuplicatesSetting)
{
    struct Case {
        TDuplicates duplicates;
        int expectedIndex;
        std::vector<int> expected;
    };
    // With dupIgnore the second 5 is not added, and Add returns the index of the 5 already there;
    // with dupAccept it goes in at index 1, ahead of 8. In both cases IndexOf finds index 1.
    for (const Case& c : {Case{dupIgnore, 1, {3, 5, 8}}, Case{dupAccept, 1, {3, 5, 5, 8}}}) {
        TLumIntList list;
        list.SetSorted(true);
        list.SetDuplicates(c.duplicates);
        fill(list, {8, 3, 5});
        Thing old;
        list.PutObject(1, &old);
        EXPECT_EQ(list.Add(5), c.expectedIndex);
        EXPECT_EQ(values(list), c.expected);
        EXPECT_EQ(list.IndexOf(5), 1);
    }

    TLumIntList list;
    list.SetSorted(true);
    list.SetDuplicates(dupError);
    fill(list, {8, 3, 5});
    // Under dupError the refused Add throws and leaves {3, 5, 8} as it was.
    EXPECT_EQ(errorOf([&] { list.Add(5); }), "Duplicate integer");
    EXPECT_EQ(values(list), (std::vector<int>{3, 5, 8}));
}

TEST(IntList, AddObjectOnAnIgnoredDuplicateReplacesTheExistingObject)
{
    TIntList list;
    list.SetSorted(true);
    fill(list, {3, 5, 8});
    Thing x;
    // The default setting ignores the repeat: no item is added, and the new object replaces the
    // one at index 1.
    EXPECT_EQ(list.AddObject(5, &x), 1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetObject(1), &x);
}

TEST(IntList, DupAcceptFindsTheFirstOfEqualValues)
{
    TIntList list;
    list.SetSorted(true);
    list.SetDuplicates(dupAccept);
    // Sorted, the values are {1, 7, 7, 7, 7, 9}. Find gives the first 7, at index 1; a miss gives
    // the place the value would go, which is 5 for 8 and 0 for -100.
    fill(list, {7, 7, 7, 7, 1, 9});
    int index = -1;
    EXPECT_TRUE(list.Find(7, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Find(8, index));
    EXPECT_EQ(index, 5);
    EXPECT_FALSE(list.Find(-100, index));
    EXPECT_EQ(index, 0);
}

TEST(IntList, UnsortedListsAppendDuplicatesWhateverTheSetting)
{
    // Without sorting the setting is never consulted: repeats are appended, and IndexOf scans in
    // order, giving -1 on a miss.
    for (TDuplicates d : {dupIgnore, dupAccept, dupError}) {
        TIntList list;
        list.SetDuplicates(d);
        fill(list, {5, 5, 2});
        EXPECT_EQ(values(list), (std::vector<int>{5, 5, 2}));
        EXPECT_EQ(list.IndexOf(2), 2);
        EXPECT_EQ(list.IndexOf(4), -1);
    }
}

TEST(IntList, CapacityGrowsInTheRuntimeSteps)
{
    TIntList list;
    EXPECT_EQ(list.Capacity(), 0);
    std::vector<int> seen;
    for (int i = 0; i < 80; ++i) {
        list.Add(i);
        if (seen.empty() || seen.back() != list.Capacity())
            seen.push_back(list.Capacity());
    }
    // The steps fit growth by 4 up to a capacity of 8, by 16 up to 64, then by a quarter (76 + 19
    // = 95). Deleting keeps the capacity, while Clear releases it.
    EXPECT_EQ(seen, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95}));
    list.Delete(0);
    EXPECT_EQ(list.Capacity(), 95);
    list.Clear();
    EXPECT_EQ(list.Capacity(), 0);
}

TEST(IntList, IndexChecksAndSortedRefusals)
{
    TIntList list;
    fill(list, {1, 2, 3});
    // Inserting at Count appends; only an index past Count or below 0 is refused.
    list.Insert(3, 4);
    EXPECT_EQ(values(list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(errorOf([&] { list.Insert(5, 9); }), "Index out of range");
    EXPECT_EQ(errorOf([&] { list.Insert(-1, 9); }), "Index out of range");
    EXPECT_EQ(errorOf([&] { list.Get(4); }), "Index out of range");
    EXPECT_EQ(errorOf([&] { list.GetObject(-1); }), "Index out of range");
    EXPECT_EQ(errorOf([&] { list.Put(4, 0); }), "Index out of range");
    EXPECT_EQ(errorOf([&] { list.Delete(4); }), "Index out of range");
    EXPECT_EQ(errorOf([&] { list.Exchange(0, 4); }), "Index out of range");
    // A capacity below the four values held counts as out of range.
    EXPECT_EQ(errorOf([&] { list.SetCapacity(3); }), "Index out of range");

    TIntList sorted;
    sorted.SetSorted(true);
    fill(sorted, {1, 2});
    // The sorted refusal comes before the index check.
    EXPECT_EQ(errorOf([&] { sorted.Put(7, 0); }), "Insert not allowed in sorted list");
    EXPECT_EQ(errorOf([&] { sorted.Insert(7, 0); }), "Insert not allowed in sorted list");
    Thing x;
    // Attaching an object changes no order, so a sorted list allows it.
    sorted.PutObject(0, &x);
    EXPECT_EQ(sorted.GetObject(0), &x);
}

TEST(IntList, EventsFireAroundEveryChangeAndOnceAroundABatch)
{
    TIntList list;
    EventLog log(list);
    list.Add(4);
    list.Insert(0, 9);
    list.Put(0, 1);
    list.Exchange(0, 1);
    list.Delete(0);
    // Each of the five calls fires one changing event and one changed event.
    EXPECT_EQ(log.text, "<><><><><>");

    log.text.clear();
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add(1);
    list.Add(2);
    list.EndUpdate();
    // Nested batches report a single "<" and hold back ">" until the outermost EndUpdate.
    EXPECT_EQ(log.text, "<");
    list.EndUpdate();
    EXPECT_EQ(log.text, "<>");

    log.text.clear();
    TIntList other;
    fill(other, {5, 6, 7});
    list.Assign(other);
    // Assign replaces the values as one batch.
    EXPECT_EQ(log.text, "<>");
    EXPECT_EQ(values(list), (std::vector<int>{5, 6, 7}));

    log.text.clear();
    list.Clear();
    list.Clear();  // an empty list fires nothing
    EXPECT_EQ(log.text, "<>");

    TIntList one;
    EventLog oneLog(one);
    one.Add(3);
    oneLog.text.clear();
    one.Sort();
    // Sorting a single value changes nothing and fires no event.
    EXPECT_EQ(oneLog.text, "");
}

TEST(IntList, AssignKeepsTheReceiversOwnOrderAndDuplicates)
{
    TIntList source;
    fill(source, {9, 1, 9, 4});
    TIntList target;
    target.SetSorted(true);
    target.Assign(source);
    // The target's sorting and its default duplicates rule apply to what it receives, so the two
    // 9s become one.
    EXPECT_EQ(values(target), (std::vector<int>{1, 4, 9}));
    EXPECT_FALSE(source.Sorted());

    // Assigning a list to itself keeps its values.
    target.Assign(target);
    EXPECT_EQ(values(target), (std::vector<int>{1, 4, 9}));
}

TEST(IntList, SortOrdersAnUnsortedListWithItsObjects)
{
    TIntList list;
    Thing a, b, c;
    list.AddObject(30, &a);
    list.AddObject(-10, &b);
    list.AddObject(20, &c);
    fill(list, {0, 5, -10, 99, 20, 7});
    list.Sort();
    EXPECT_EQ(values(list), (std::vector<int>{-10, -10, 0, 5, 7, 20, 20, 30, 99}));
    // Objects travel with their values: 30 ends second to last, before 99, still carrying a.
    EXPECT_EQ(list.GetObject(list.Count() - 2), &a);

    TIntList later;
    fill(later, {3, 1, 2});
    // Turning sorting on sorts the values already in the list.
    later.SetSorted(true);
    EXPECT_EQ(values(later), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(later.IndexOf(2), 1);
}

TEST(IntList, MoveCarriesValueAndObject)
{
    TIntList list;
    fill(list, {10, 20, 30, 40});
    Thing x;
    list.PutObject(0, &x);
    EventLog log(list);
    // Moving from 0 to 3 takes out 10 and puts it after 40, together with its object, in one event
    // pair.
    list.Move(0, 3);
    EXPECT_EQ(values(list), (std::vector<int>{20, 30, 40, 10}));
    EXPECT_EQ(list.GetObject(3), &x);
    EXPECT_EQ(log.text, "<>");
    // Moving an item onto its own place changes nothing.
    list.Move(2, 2);
    EXPECT_EQ(values(list), (std::vector<int>{20, 30, 40, 10}));
}

TEST(IntList, RefusedMoveLeavesTheListWhole)
{
    TIntList sorted;
    sorted.SetSorted(true);
    fill(sorted, {1, 2, 3});
    // A sorted list refuses Move before touching anything.
    EXPECT_EQ(errorOf([&] { sorted.Move(0, 2); }), "Insert not allowed in sorted list");
    EXPECT_EQ(values(sorted), (std::vector<int>{1, 2, 3}));

    TIntList list;
    fill(list, {1, 2, 3});
    // Index 3 is past the last of three items, whether it is the source or the target.
    EXPECT_EQ(errorOf([&] { list.Move(0, 3); }), "Index out of range");
    EXPECT_EQ(errorOf([&] { list.Move(3, 0); }), "Index out of range");
    EXPECT_EQ(values(list), (std::vector<int>{1, 2, 3}));
}

TEST(IntList, BinaryFormIsFourLittleEndianBytesPerValue)
{
    TIntList list;
    fill(list, {1, -2});
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    buffer.write("xy");  // saving starts at the current position
    list.SaveToStream(buffer);
    // The two values follow "xy" at four bytes each, low byte first.
    EXPECT_EQ(buffer.data(), QByteArray("xy\x01\x00\x00\x00\xFE\xFF\xFF\xFF", 10));

    QBuffer in;
    // Nine bytes hold two whole values and one extra byte, which is not loaded; loading replaces
    // the 42 that was there.
    in.setData(QByteArray("\x01\x00\x00\x00\x00\x00\x00\x80\x7F", 9));
    in.open(QIODevice::ReadOnly);
    TIntList loaded;
    fill(loaded, {42});
    loaded.LoadFromStream(in);
    EXPECT_EQ(values(loaded), (std::vector<int>{1, INT32_MIN}));
}

TEST(IntList, TextFormIsUtf16LinesEndedByCrLf)
{
    TIntList list;
    fill(list, {1, -2});
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    list.SaveTextToStream(buffer);
    // Each value is written as UTF-16 text, low byte first, ended by CR LF, with no byte order
    // mark.
    EXPECT_EQ(buffer.data(), QByteArray("1\0\r\0\n\0-\0" "2\0\r\0\n\0", 14));
}

TEST(IntList, TextFormLoading)
{
    // Encodes the text as UTF-16 with the low byte first, the form the loader reads.
    const auto utf16 = [](const QString& text) {
        QByteArray bytes;
        for (QChar c : text) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
        return bytes;
    };
    struct Case {
        QString text;
        std::vector<int> expected;
    };
    // LF, CR or CR LF each end a line, and the last line needs no ending. A leading "+" is
    // accepted, a NUL character ends the reading, and an empty stream gives no values.
    const Case cases[] = {
        {"1\r\n-2\r\n", {1, -2}},
        {"1\r\n-2", {1, -2}},
        {"7\n8\r9", {7, 8, 9}},
        {"+5\r\n", {5}},
        {QString("4\r\n") + QChar(0) + "5\r\n", {4}},
        {"", {}},
        {"2147483647\r\n-2147483648", {INT32_MAX, INT32_MIN}},
    };
    for (const Case& c : cases) {
        QBuffer in;
        in.setData(utf16(c.text));
        in.open(QIODevice::ReadOnly);
        TIntList list;
        list.LoadTextFromStream(in);
        EXPECT_EQ(values(list), c.expected) << c.text.toStdString();
    }

    // A blank line, a non-number, or a value past INT32_MAX each throw EConvertError, after the
    // first line has already been added.
    for (const QString bad : {"1\r\n\r\n2", "1\r\nx\r\n", "1\r\n2147483648"}) {
        QBuffer in;
        in.setData(utf16(bad));
        in.open(QIODevice::ReadOnly);
        TIntList list;
        EventLog log(list);
        EXPECT_THROW(list.LoadTextFromStream(in), EConvertError);
        EXPECT_EQ(values(list), (std::vector<int>{1}));  // what came before stays
        EXPECT_EQ(log.text, "<>");                      // the batch was closed
        list.Add(2);
        EXPECT_EQ(log.text, "<><>");
    }
}

TEST(IntList, LoadingASortedListRefusingDuplicatesStopsAtTheFirstRepeat)
{
    QBuffer in;
    // The stream holds four values. The sorted list refuses the first value it already holds and
    // keeps, sorted, the two values loaded before it.
    in.setData(QByteArray("\x03\0\0\0\x01\0\0\0\x03\0\0\0\x09\0\0\0", 16));
    in.open(QIODevice::ReadOnly);
    TIntList list;
    list.SetSorted(true);
    list.SetDuplicates(dupError);
    EXPECT_EQ(errorOf([&] { list.LoadFromStream(in); }), "Duplicate integer");
    EXPECT_EQ(values(list), (std::vector<int>{1, 3}));
}

TEST(IntList, FilesRoundTripAndReplaceWhatWasThere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString binary = dir.filePath("ids.bin");
    const QString text = dir.filePath("ids.txt");
    {
        QFile old(binary);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // A longer file is already there, so the sizes below hold only if saving replaces it
        // rather than writing over its start.
        old.write(QByteArray(64, 'z'));
    }
    TIntList list;
    fill(list, {12, -7, 300000});
    list.SaveToFile(binary);
    list.SaveTextToFile(text);
    // Three values at four bytes each.
    EXPECT_EQ(QFileInfo(binary).size(), 12);
    // Two bytes for each character of the three lines ended by CR LF.
    EXPECT_EQ(QFileInfo(text).size(), 2 * QString("12\r\n-7\r\n300000\r\n").size());

    TIntList a, b;
    a.LoadFromFile(binary);
    b.LoadTextFromFile(text);
    EXPECT_EQ(values(a), values(list));
    EXPECT_EQ(values(b), values(list));

    // A failed open leaves the list with what it held.
    EXPECT_THROW(a.LoadFromFile(dir.filePath("missing.bin")), EFOpenError);
    EXPECT_EQ(values(a), values(list));
    // A file cannot be created in a folder that does not exist.
    EXPECT_THROW(a.SaveToFile(dir.filePath("no/such/folder.bin")), EFCreateError);
}
