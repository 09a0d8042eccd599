// The multi-column list box: its horizontal extent and column scaling, the
// cell texts, rearranging by dragging and by Ctrl+Up/Down with the events
// they fire, deleting, ReadOnly and sorting.
#include "foundation/LumListBox.h"

#include "foundation/LumCommonBase.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Exposes the cell texts the list draws.
class ListBox : public TLumListBox {
public:
    using TLumListBox::CellText;
};

// Reads ItemText for each index from 0 to Count() - 1, so a test can compare the whole visible
// order with a single QStringList; an empty list gives an empty QStringList.
QStringList itemTexts(const TLumListBox& list)
{
    QStringList texts;
    for (int i = 0; i < list.Count(); ++i)
        texts << list.ItemText(i);
    return texts;
}

// A font of the application's family whose "0" measures the given height, if any.
std::optional<QFont> fontWithTextHeight(int height)
{
    // Keeps the application font's family and changes only the pixel size. Sizes from 4 to 59 are
    // tried in turn, and the first one whose QFontMetrics height equals the requested height is
    // returned.
    QFont font = QApplication::font();
    for (int pixels = 4; pixels < 60; ++pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).height() == height)
            return font;
    }
    // No size in the range matches. Callers skip instead of failing, because the result depends on
    // the fonts installed on the machine.
    return std::nullopt;
}

// A shown list of three items with Rearrange on, inside a window that counts
// the keys the list lets through.
class RearrangeTest : public ::testing::Test {
protected:
    // Receives only the key presses the list passes up to its parent, so keysReceived counts the
    // keys the list did not keep for itself.
    class Window : public QWidget {
    public:
        int keysReceived = 0;

    protected:
        void keyPressEvent(QKeyEvent*) override { ++keysReceived; }
    };

    // Shows and activates the window and processes pending events before any test runs, so the
    // items have laid-out rectangles for centreOf and the list can take synthetic key and mouse
    // events. OnRearranged records each (from, to) pair in the order it fires and checks that the
    // sender is the list.
    void SetUp() override
    {
        window = std::make_unique<Window>();
        auto* layout = new QVBoxLayout(window.get());
        // The window is the parent and owns the list, so the raw pointer stays valid as long as
        // the window does.
        list = new TLumListBox(window.get());
        layout->addWidget(list);
        for (const char* text : {"first", "second", "third"})
            list->AddItem(text);
        list->SetRearrange(true);
        list->Loaded();
        list->OnRearranged = [this](QObject* sender, int from, int to) {
            EXPECT_EQ(sender, list);
            moves.emplace_back(from, to);
        };
        window->resize(240, 200);
        window->show();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
    }

    // visualItemRect is in viewport coordinates, which are the coordinates the mouse events in
    // drag and the right-click tests are sent to.
    QPoint centreOf(int index) const { return list->visualItemRect(list->item(index)).center(); }

    // Presses at the source centre, then moves in two steps: first 4 pixels in the target's
    // vertical direction, then straight to the target. The list therefore sees a move before the
    // release, and the release happens at the target point.
    void drag(int fromIndex, QPoint to)
    {
        QWidget* viewport = list->viewport();
        const QPoint from = centreOf(fromIndex);
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, from + QPoint(0, to.y() > from.y() ? 4 : -4));
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    }

    std::unique_ptr<Window> window;
    TLumListBox* list = nullptr;
    // Each rearrangement event in firing order; staying empty means the list fired no event.
    std::vector<std::pair<int, int>> moves;
};

}

// With two columns, the expected values equal the column widths plus 5 plus the spacing: 100 + 50
// + 5 + 2 = 157 at the default spacing of 2, 150 + 5 + 0 = 155 at spacing 0, and 200 + 50 + 5 =
// 255 after widening the first column.
TEST(LumListBox, HorizontalExtentFollowsColumnsAndSpacing)
{
    TLumListBox list;
    list.Cols().Add()->SetWidth(100);
    list.Cols().Add()->SetWidth(50);
    EXPECT_EQ(list.HorizontalExtent(), 0) << "no extent without HScrollBar";
    list.SetHScrollBar(true);
    EXPECT_EQ(list.HorizontalExtent(), 157);
    list.SetSpacing(10);
    EXPECT_EQ(list.Spacing(), 2) << "values above 9 are ignored";
    // A negative spacing is also rejected, so the earlier value of 2 stays.
    list.SetSpacing(-1);
    EXPECT_EQ(list.Spacing(), 2);
    list.SetSpacing(0);
    EXPECT_EQ(list.HorizontalExtent(), 155);
    list.Cols().Items(0)->SetWidth(200);
    EXPECT_EQ(list.HorizontalExtent(), 255);
    list.SetHScrollBar(false);
    EXPECT_EQ(list.HorizontalExtent(), 0);
}

// Columns of 300 + 200 give an extent of 507 at the default spacing. The scroll bar's maximum is
// the extent minus the viewport width, so it scrolls exactly by the amount the columns overhang
// the list.
TEST(LumListBox, TheExtentScrollsANarrowerList)
{
    TLumListBox list;
    list.Cols().Add()->SetWidth(300);
    list.Cols().Add()->SetWidth(200);
    list.SetHScrollBar(true);
    list.AddItem("a\tb");
    list.Loaded();
    list.resize(200, 120);
    list.show();
    QApplication::processEvents();
    EXPECT_EQ(list.HorizontalExtent(), 507);
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), 507 - list.viewport()->width());
}

TEST(LumListBox, AutoScaleScalesColumnWidthsByTheTextHeightRatio)
{
    // h is the text height of the current font. Each width is multiplied by h / storedTextHeight
    // when Loaded runs. A stored height of 0, an equal height, or AutoScale off leaves every width
    // unchanged.
    const int h = QFontMetrics(QApplication::font()).height();
    struct Case {
        const char* name;
        bool autoScale;
        int storedTextHeight;
        std::vector<int> widths, expected;
    };
    // At a ratio of 0.5: 3 gives 1.5 and becomes 2, 5 gives 2.5 and becomes 2, 7 gives 3.5 and
    // becomes 4, 150 becomes 75, and 0 stays 0.
    const Case cases[] = {
        // h / 2h = 0.5 exactly: halves go to the even neighbour.
        {"ratio one half", true, 2 * h, {3, 5, 7, 150, 0}, {2, 2, 4, 75, 0}},
        {"same height", true, h, {150}, {150}},
        {"no stored height", true, 0, {150}, {150}},
        {"AutoScale off", false, 2 * h, {150}, {150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLumListBox list;
        for (int w : c.widths)
            list.Cols().Add()->SetWidth(w);
        list.SetAutoScale(c.autoScale);
        list.SetTextHeight(c.storedTextHeight);
        list.Loaded();
        for (size_t i = 0; i < c.widths.size(); ++i)
            EXPECT_EQ(list.Cols().Items(int(i))->Width(), c.expected[i]) << "column " << i;
    }
}

TEST(LumListBox, AutoScaleRoundsToTheNearestInteger)
{
    // Scaling by 16/13 needs a font whose measured height is exactly 16 pixels. The test is
    // skipped when no pixel size produces that height.
    const std::optional<QFont> font = fontWithTextHeight(16);
    if (!font)
        GTEST_SKIP() << "no font size measures 16 pixels here";
    TLumListBox list;
    list.setFont(*font);
    list.Cols().Add()->SetWidth(150);
    list.SetTextHeight(13);
    list.Loaded();
    EXPECT_EQ(list.Cols().Items(0)->Width(), 185);  // 150 * 16 / 13 = 184.6
}

TEST(LumListBox, ItemHeightComesFromTheFont)
{
    // ItemHeight is the font's text height for "jt" plus ItemHeightExtra. The second check shows
    // it is recomputed when setFont changes the font after Loaded.
    TLumListBox list;
    list.SetItemHeightExtra(6);
    list.Loaded();
    QFont font = list.font();
    EXPECT_EQ(list.ItemHeight(), FontTextHeight(&font, "jt") + 6);
    font.setPixelSize(30);
    list.setFont(font);
    EXPECT_EQ(list.ItemHeight(), FontTextHeight(&font, "jt") + 6);
}

TEST(LumListBox, CellTextsAreFieldsWithQuotesAsPlainCharacters)
{
    // The subclass makes the protected CellText callable here. Fields are split on the delimiter,
    // which is a tab by default, and quotes are kept as ordinary characters.
    ListBox list;
    list.Cols().Add();
    list.Cols().Add();
    list.Cols().Add();
    list.AddItem("Title\t\"Smith, John\"\tx");
    list.AddItem("a\t\"b\tc\"");
    list.AddItem("only");
    EXPECT_EQ(list.CellText(0, 1), "\"Smith, John\"");
    EXPECT_EQ(list.CellText(1, 1), "\"b") << "a delimiter inside quotes still splits";
    EXPECT_EQ(list.CellText(1, 2), "c\"");
    EXPECT_EQ(list.CellText(2, 0), "only");
    EXPECT_EQ(list.CellText(2, 1), "") << "missing fields are empty cells";
    // Changing the delimiter affects how the next added item is split: "x|y" gives "y" as column
    // 1.
    list.SetDelimChar('|');
    list.AddItem("x|y");
    EXPECT_EQ(list.CellText(3, 1), "y");
    // Once OnGetColText is set, it supplies the text of any cell. It replaces even a cell that had
    // no field, as shown by row 2, column 1.
    list.OnGetColText = [](QObject*, int index, int col, QString& text) {
        text = QString("%1/%2").arg(index).arg(col);
    };
    EXPECT_EQ(list.CellText(2, 1), "2/1");
}

TEST_F(RearrangeTest, DraggingTheThirdItemOntoTheFirst)
{
    // Dropping item 2 onto item 0 inserts it at 0 and moves the others down. One event (2, 0)
    // fires, the selection follows the moved item, and Modified is set.
    drag(2, centreOf(0));
    EXPECT_EQ(itemTexts(*list), QStringList({"third", "first", "second"}));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], std::make_pair(2, 0));
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_TRUE(list->Modified());
}

TEST_F(RearrangeTest, DraggingTheFirstItemDownShiftsTheOthersUp)
{
    // Dropping downward takes the target index 2 itself, so the moved item ends up last, not
    // before the target.
    drag(0, centreOf(2));
    EXPECT_EQ(itemTexts(*list), QStringList({"second", "third", "first"}));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], std::make_pair(0, 2));
}

TEST_F(RearrangeTest, DropsBelowTheLastItemOrOnTheItemItselfChangeNothing)
{
    // The drop point 15 pixels below the last item has to fall inside the viewport. The assert
    // makes sure there is 20 pixels of room there.
    const QRect last = list->visualItemRect(list->item(2));
    ASSERT_LT(last.bottom() + 20, list->viewport()->height());
    drag(0, QPoint(last.center().x(), last.bottom() + 15));
    // Dropping at the item's own centre, and 30 pixels to its right, are both treated as no move.
    drag(1, centreOf(1) + QPoint(0, 0));
    drag(1, centreOf(1) + QPoint(30, 0));
    EXPECT_EQ(itemTexts(*list), QStringList({"first", "second", "third"}));
    EXPECT_TRUE(moves.empty());
    EXPECT_FALSE(list->Modified());
}

TEST_F(RearrangeTest, NoDragWithRearrangeOff)
{
    // Turning Rearrange off after SetUp is enough to disable dragging: order, events and selection
    // source stay as they were.
    list->SetRearrange(false);
    drag(2, centreOf(0));
    EXPECT_EQ(itemTexts(*list), QStringList({"first", "second", "third"}));
    EXPECT_TRUE(moves.empty());
}

TEST_F(RearrangeTest, CtrlDownAndCtrlUpMoveTheSelectedItem)
{
    // Each Ctrl+Down or Ctrl+Up swaps the selected item with its neighbour and keeps it selected.
    // One (from, to) event fires per key: 0→1, then 1→2, then 2→1.
    list->SetItemIndex(0);
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(itemTexts(*list), QStringList({"second", "first", "third"}));
    EXPECT_EQ(list->ItemIndex(), 1);
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(itemTexts(*list), QStringList({"second", "third", "first"}));
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(itemTexts(*list), QStringList({"second", "first", "third"}));
    EXPECT_EQ(list->ItemIndex(), 1);
    const std::vector<std::pair<int, int>> expected{{0, 1}, {1, 2}, {2, 1}};
    EXPECT_EQ(moves, expected);
    EXPECT_TRUE(list->Modified());
    // Zero means no Ctrl+arrow press reached the parent window.
    EXPECT_EQ(window->keysReceived, 0);
}

TEST_F(RearrangeTest, CtrlKeysAreConsumedEvenWhenNothingMoves)
{
    // Ctrl+Down on the last item and Ctrl+Up on the first item move nothing and fire no event, but
    // while Rearrange is on they are still kept from the window.
    list->SetItemIndex(2);
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
    list->SetItemIndex(0);
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(itemTexts(*list), QStringList({"first", "second", "third"}));
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(window->keysReceived, 0) << "every Ctrl key stays with the list";

    // The same Ctrl+F5 press that was kept before now reaches the window, so keeping Ctrl keys
    // depends on Rearrange alone.
    list->SetRearrange(false);
    QTest::keyClick(list, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_GT(window->keysReceived, 0) << "without Rearrange the list lets it through";
}

TEST_F(RearrangeTest, RightClickSelectsTheItemUnderTheMouse)
{
    // RightClickSelect is on by default here: a right click on item 2 selects it. Once it is
    // switched off, a right click on item 1 leaves 2 selected.
    list->SetItemIndex(0);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, centreOf(2));
    EXPECT_EQ(list->ItemIndex(), 2);
    list->SetRightClickSelect(false);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, centreOf(1));
    EXPECT_EQ(list->ItemIndex(), 2);
}

TEST(LumListBox, MoveAndDeleteSelected)
{
    TLumListBox list;
    for (const char* text : {"a", "b", "c"})
        list.AddItem(text);
    // Both MoveItemUp and MoveItemDown return false when nothing is selected, or when the move
    // would go past either end. A refused move leaves Modified false.
    EXPECT_FALSE(list.MoveItemDown()) << "nothing selected";
    list.SetItemIndex(0);
    EXPECT_FALSE(list.MoveItemUp());
    list.SetItemIndex(2);
    EXPECT_FALSE(list.MoveItemDown());
    EXPECT_FALSE(list.Modified());

    // Deleting keeps the same index. Deleting "b" at 1 selects "c", now at 1. Deleting "c" leaves
    // index 1 past the end, so the index falls back to the last item, 0. With the list empty the
    // index becomes -1.
    list.SetItemIndex(1);
    list.DeleteSelected();
    EXPECT_EQ(itemTexts(list), QStringList({"a", "c"}));
    EXPECT_EQ(list.ItemIndex(), 1);
    list.DeleteSelected();
    EXPECT_EQ(itemTexts(list), QStringList({"a"}));
    EXPECT_EQ(list.ItemIndex(), 0) << "past the end: the last item";
    list.DeleteSelected();
    EXPECT_EQ(list.Count(), 0);
    list.DeleteSelected();
    EXPECT_EQ(list.ItemIndex(), -1);
}

TEST(LumListBox, ReadOnlySwitchesRearrangeAndTheColour)
{
    TLumListBox list;
    // The colour shown is the set colour only while the list is neither ReadOnly nor disabled.
    // Otherwise it is the palette's Button colour. Rearrange follows ReadOnly and comes back when
    // ReadOnly is cleared.
    list.SetColor(QColor(10, 20, 30));
    list.Loaded();
    list.SetRearrange(true);
    list.SetReadOnly(true);
    EXPECT_FALSE(list.Rearrange());
    EXPECT_EQ(list.Color(), QApplication::palette().color(QPalette::Button));
    list.SetReadOnly(false);
    EXPECT_TRUE(list.Rearrange());
    EXPECT_EQ(list.Color(), QColor(10, 20, 30));
    list.setEnabled(false);
    EXPECT_EQ(list.Color(), QApplication::palette().color(QPalette::Button));
    list.setEnabled(true);
    EXPECT_EQ(list.Color(), QColor(10, 20, 30));
}

TEST(LumListBox, SortedListsKeepAlphabeticalOrderIgnoringCase)
{
    TLumListBox list;
    // Sorted inserts each item at its case-insensitive place. The object given with an item moves
    // with it: "Bravo" lands at index 1 with 2, "delta" at index 3 with 4.
    list.SetSorted(true);
    list.AddItem("delta", 4);
    list.AddItem("Bravo", 2);
    list.AddItem("alpha", 1);
    list.AddItem("charlie", 3);
    EXPECT_EQ(itemTexts(list), QStringList({"alpha", "Bravo", "charlie", "delta"}));
    EXPECT_EQ(list.ItemObject(1).toInt(), 2);
    EXPECT_EQ(list.ItemObject(3).toInt(), 4);
}
