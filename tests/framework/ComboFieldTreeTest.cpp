// The field picker on a base dialog: fields chosen by typed text, by the
// dropped tree with the keyboard and the mouse; Enter and Escape reaching
// the picker while the tree is down and the dialog's buttons otherwise; the
// lazy fill under the hourglass; nodes made for invisible fields.
#include "framework/LumComboFieldTree.h"
#include "foundation/TomeApp.h"
#include "framework/TomeDB.h"
#include "platform/ui/ScreenCursor.h"
#include "support/PickerCatalogue.h"

#include <QApplication>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A dialog with the picker, a second edit, a default button (Enter) and a
// cancel button (Escape), the buttons counting their presses.
class PickerDialog : public TfrmLumForm {
public:
    // The children are built before AfterConstruction runs, and the picker takes the focus last;
    // SetUp asserts that the focus widget is the picker once the dialog is shown and active.
    PickerDialog()
    {
        picker = new TLumComboFieldTree(this);
        picker->setGeometry(10, 10, 200, 24);
        other = new QLineEdit(this);
        other->setGeometry(10, 40, 200, 24);
        auto* ok = new QPushButton("OK", this);
        ok->setGeometry(10, 100, 80, 24);
        // As the default button, OK receives any Enter that the picker lets through, and okPresses
        // counts those presses, so a case expects 0 when the picker consumed the key.
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { ++okPresses; });
        // Escape is a dialog-wide shortcut rather than a button, and cancelPresses stays 0 while
        // the picker or its dropped tree handles Escape itself.
        auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(cancel, &QShortcut::activated, this, [this] { ++cancelPresses; });
        // Checks that the picker passes itself as sender and records each announced field in
        // order, so a test can compare the whole sequence of notifications with one vector.
        picker->OnFieldSelected = [this](QObject* sender, TDBField* field) {
            EXPECT_EQ(sender, picker);
            announced.push_back(field);
        };
        picker->setFocus();
        AfterConstruction();
    }
    TLumComboFieldTree* picker;
    QLineEdit* other;
    int okPresses = 0;
    int cancelPresses = 0;
    std::vector<TDBField*> announced;
};

class ComboFieldTreeTest : public ::testing::Test {
protected:
    // The grouping, sorting and exclusion options are set before the first fill, which SetTables
    // does not trigger, since the tree is still empty in the hourglass test. Showing the dialog,
    // activating it and pumping events twice lets QTest key presses reach a focused picker.
    void SetUp() override
    {
        dialog.resize(300, 200);
        picker().FieldTree().GroupFields = true;
        picker().FieldTree().SortFields = true;
        picker().FieldTree().Exclude = exfSort;
        picker().SetTables(*PickerCatalogue::TableList({"Book", "Person"}));
        dialog.show();
        QApplication::processEvents();
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), &picker());
    }

    TLumComboFieldTree& picker() { return *dialog.picker; }
    TLumFieldTree& tree() { return picker().FieldTree(); }
    TDBField* field(const QString& table, const QString& name) { return &catalogue.Field(table, name); }

    // The tree node carrying the field.
    QTreeWidgetItem* nodeOf(const TDBField* wanted)
    {
        // A recursive wildcard search for "*" returns every node at any depth. The first node
        // carrying the wanted field is returned, or nullptr when the field has no node.
        const auto nodes = tree().findItems("*", Qt::MatchWildcard | Qt::MatchRecursive);
        for (QTreeWidgetItem* node : nodes)
            if (TLumFieldTree::NodeField(node) == wanted)
                return node;
        return nullptr;
    }
    int nodeCount(const TDBField* wanted)
    {
        int count = 0;
        for (QTreeWidgetItem* node : tree().findItems("*", Qt::MatchWildcard | Qt::MatchRecursive))
            count += TLumFieldTree::NodeField(node) == wanted;
        return count;
    }

    PickerCatalogue catalogue;
    PickerDialog dialog;
};

// One row of the Enter table: the text typed, the text expected after Return, the table and field
// names of the field expected to be selected, whether OnFieldSelected fired for it, and how many
// presses reached OK.
struct TypedCase {
    const char* typed;
    const char* shown;
    const char* table;  // of the field chosen afterwards; empty for none
    const char* field;
    bool announced;
    int okPresses;  // Enter reaches the default button when the text stays as it was
};

}  // namespace

TEST_F(ComboFieldTreeTest, EnterChoosesTheFieldTheTypedTextNames)
{
    // Traced rows: "  PEOPLE . born " ignores case and the blanks around both parts and shows
    // People.Born. "Books.Comments" names the field by its name and shows its caption, Remarks.
    // Retyping "Books.ISBN" over the same field changes nothing, so no announcement is made and
    // Return goes on to OK. Empty text also reaches OK, while "Books." clears the field but
    // differs from the shown text, so OK is not pressed.
    const TypedCase cases[] = {
        {"books.TITLE", "Books.Title", "Book", "Title", true, 0},
        {"book.publisherid", "Books.Publisher", "Book", "PublisherID", true, 0},
        {"  PEOPLE . born ", "People.Born", "Person", "Born", true, 0},
        {"date published", "Books.Date Published", "Book", "PublishDate", true, 0},
        {"Books.Comments", "Books.Remarks", "Book", "Comments", true, 0},
        {"books.editor", "Books.Editor", "Book", "Editor", true, 0},
        {"people.bookcount", "People.Book Count", "Person", "BookCount", true, 0},
        {"Books.ISBN", "Books.ISBN", "Book", "ISBN", true, 1},
        // Nothing matches: the previous field comes back.
        {"Name", "Books.ISBN", "Book", "ISBN", false, 0},
        {"Books.Nothing", "Books.ISBN", "Book", "ISBN", false, 0},
        {"Shelves.Title", "Books.ISBN", "Book", "ISBN", false, 0},
        // No text, or no field part: no field.
        {"", "", "", "", false, 1},
        {"Books.", "", "", "", false, 0},
        // A field hidden in the picker's context has no node to select.
        {"Books.On Loan", "", "", "", false, 0},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from Books.ISBN, chosen with the last argument false so that nothing is
        // announced, and with the counters cleared.
        picker().SetFieldByText("Book", "ISBN", false);
        ASSERT_EQ(picker().text(), "Books.ISBN");
        dialog.okPresses = 0;
        dialog.announced.clear();

        picker().setText(c.typed);
        QTest::keyClick(&picker(), Qt::Key_Return);
        EXPECT_EQ(picker().text(), c.shown);
        // Rows with an empty table expect no field: SelectedField is null and the tree's current
        // node is back at its top node.
        TDBField* expected = *c.table ? field(c.table, c.field) : nullptr;
        EXPECT_EQ(picker().SelectedField, expected);
        EXPECT_EQ(dialog.announced, c.announced ? std::vector<TDBField*>{expected} : std::vector<TDBField*>{});
        EXPECT_EQ(dialog.okPresses, c.okPresses);
        EXPECT_EQ(dialog.cancelPresses, 0);
        if (expected)
            EXPECT_EQ(tree().currentItem(), nodeOf(expected));
        else
            EXPECT_EQ(tree().currentItem(), tree().TopNode());
    }
}

TEST_F(ComboFieldTreeTest, ShownFieldIsSelectedWithTheCaretAtTheStart)
{
    picker().SetFieldByText("", "", false);
    picker().setText("people.name");
    // With empty table and field names, SetFieldByText takes the field from the edit's text, so
    // "people.name" becomes People.Name, shown fully selected with the caret at position 0.
    picker().SetFieldByText("", "", false);
    EXPECT_EQ(picker().text(), "People.Name");
    EXPECT_EQ(picker().selectedText(), "People.Name");
    EXPECT_EQ(picker().cursorPosition(), 0);
    EXPECT_TRUE(dialog.announced.empty()) << "not announced without Notify";
}

// Choosing the invisible fields Notes and Died adds one node for each where sorting puts it: Notes
// between ISBN and Record Key under Books, and Died after Born in the Dates group of People.
// Within each table, plain fields come before groups.
TEST_F(ComboFieldTreeTest, InvisibleFieldsGetANodeInCaptionOrderOnce)
{
    picker().SetFieldByText("Book", "Notes", true);
    picker().SetFieldByText("Person", "Died", true);
    EXPECT_EQ(picker().text(), "People.Died");
    EXPECT_EQ(picker().SelectedField, field("Person", "Died"));
    EXPECT_EQ(tree().currentItem(), nodeOf(field("Person", "Died")));
    EXPECT_EQ(DumpFieldTree(tree()),
              "Books{ISBN, Notes, Record Key, Remarks, Title, People(Editor), publishing(Date Published, Publisher)} "
              "People{Also Known As, Book Count, Name, Dates(Born, Died)}");

    // Choosing another field and then Notes again finds the node added earlier instead of adding a
    // second one. All four calls pass true, and each of them is announced.
    picker().SetFieldByText("Book", "Title", true);
    picker().SetFieldByText("Book", "Notes", true);
    EXPECT_EQ(nodeCount(field("Book", "Notes")), 1);
    EXPECT_EQ(dialog.announced.size(), 4u);
}

TEST_F(ComboFieldTreeTest, InvisibleFieldsOfferedByTheTreeAreNotAddedAgain)
{
    // With ShowAllFields the fill already gives Notes a node, so choosing Notes reuses that node
    // and the count stays 1.
    tree().ShowAllFields = true;
    picker().SetFieldByText("Book", "Notes", true);
    EXPECT_EQ(picker().text(), "Books.Notes");
    EXPECT_EQ(nodeCount(field("Book", "Notes")), 1);
}

TEST_F(ComboFieldTreeTest, EnterAndEscapeBelongToTheDroppedTree)
{
    picker().SetFieldByText("Book", "ISBN", false);
    // Clicking the button drops the tree with its current node on the chosen field.
    QTest::mouseClick(picker().Button(), Qt::LeftButton);
    ASSERT_TRUE(picker().IsDroppedDown());
    EXPECT_EQ(tree().currentItem(), nodeOf(field("Book", "ISBN")));

    // The arrows move through the tree while the edit keeps the focus.
    QTest::keyClick(&picker(), Qt::Key_Down);
    // Down moves one node in sorted order, from ISBN to Record Key.
    EXPECT_EQ(tree().currentItem(), nodeOf(field("Book", "RecordKey")));
    EXPECT_EQ(QApplication::focusWidget(), &picker());
    // Return on a field node chooses that field, closes the tree and announces the field once,
    // while okPresses stays 0.
    QTest::keyClick(&picker(), Qt::Key_Return);
    EXPECT_FALSE(picker().IsDroppedDown());
    EXPECT_EQ(picker().text(), "Books.Record Key");
    EXPECT_EQ(dialog.announced, std::vector<TDBField*>{field("Book", "RecordKey")});

    // Escape closes the tree and brings the chosen field's text back.
    QTest::keyClick(&picker(), Qt::Key_F4);
    // F4 drops the tree again, as Alt+Down does further on.
    ASSERT_TRUE(picker().IsDroppedDown());
    // The typed letters change only the edit's text. Escape then restores the chosen field's text
    // and keeps SelectedField as it was.
    QTest::keyClicks(&picker(), "xyz");
    QTest::keyClick(&picker(), Qt::Key_Escape);
    EXPECT_FALSE(picker().IsDroppedDown());
    EXPECT_EQ(picker().text(), "Books.Record Key");
    EXPECT_EQ(picker().SelectedField, field("Book", "RecordKey"));

    // Enter on a group opens it and leaves the tree down.
    QTest::keyClick(&picker(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(picker().IsDroppedDown());
    QTreeWidgetItem* group = nodeOf(field("Book", "PublisherID"))->parent();
    // The group is collapsed first, so any expansion seen after Enter comes from the key.
    group->setExpanded(false);
    tree().setCurrentItem(group);
    QTest::keyClick(&picker(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(picker().IsDroppedDown());
    EXPECT_TRUE(group->isExpanded());

    EXPECT_EQ(dialog.okPresses, 0);
    EXPECT_EQ(dialog.cancelPresses, 0);

    // With the tree up the keys are the dialog's again.
    picker().CloseDropDown();
    QTest::keyClick(&picker(), Qt::Key_Escape);
    QTest::keyClick(&picker(), Qt::Key_Return);
    EXPECT_EQ(dialog.cancelPresses, 1);
    EXPECT_EQ(dialog.okPresses, 1);
    // Return after the close presses OK without changing the text, since the text already matches
    // the chosen field.
    EXPECT_EQ(picker().text(), "Books.Record Key");
}

TEST_F(ComboFieldTreeTest, ClickingAFieldChoosesItClickingElsewhereCloses)
{
    picker().ButtonClick();
    ASSERT_TRUE(picker().IsDroppedDown());
    QTreeWidgetItem* name = nodeOf(field("Person", "Name"));
    ASSERT_NE(name, nullptr);
    tree().scrollToItem(name);
    // The node is scrolled into view first, so the centre of its visual rectangle lies inside the
    // viewport that the click is sent to.
    QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, tree().visualItemRect(name).center());
    EXPECT_FALSE(picker().IsDroppedDown());
    EXPECT_EQ(picker().text(), "People.Name");
    EXPECT_EQ(dialog.announced, std::vector<TDBField*>{field("Person", "Name")});

    // A group is no choice.
    picker().ButtonClick();
    QTreeWidgetItem* dates = nodeOf(field("Person", "Born"))->parent();
    tree().scrollToItem(dates);
    QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, tree().visualItemRect(dates).center());
    EXPECT_TRUE(picker().IsDroppedDown());

    // The point (250, 180) lies inside the 300 by 200 dialog but to the right of the picker, the
    // edit and OK, so the click lands on none of them.
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(250, 180));
    EXPECT_FALSE(picker().IsDroppedDown());
    EXPECT_EQ(picker().text(), "People.Name");

    // The button closes what it opened.
    picker().ButtonClick();
    QTest::mouseClick(picker().Button(), Qt::LeftButton);
    EXPECT_FALSE(picker().IsDroppedDown());
}

TEST_F(ComboFieldTreeTest, LeavingTheEditChoosesTheTypedField)
{
    picker().SetFieldByText("Book", "ISBN", false);
    // The table is named by its name, Person, and the field by its name, Alias. Leaving with Tab
    // chooses the field, shows the captions and moves the focus to the other edit.
    picker().setText("person.alias");
    QTest::keyClick(&picker(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog.other);
    EXPECT_EQ(picker().text(), "People.Also Known As");
    EXPECT_EQ(dialog.announced, std::vector<TDBField*>{field("Person", "Alias")});
}

TEST_F(ComboFieldTreeTest, FieldOfATableNotOfferedStaysChosen)
{
    // Loan is not among the tables given to SetTables, so there is no node to sync to.
    // SyncTreeToField returns false, yet the field stays chosen and its text is shown.
    picker().SelectedField = field("Loan", "Borrower");
    EXPECT_FALSE(picker().SyncTreeToField());
    EXPECT_EQ(picker().SelectedField, field("Loan", "Borrower"));
    EXPECT_EQ(picker().text(), "Loans.Borrower");
}

TEST_F(ComboFieldTreeTest, ClearSelectionEmptiesTextAndField)
{
    picker().SetFieldByText("Person", "Born", false);
    picker().ClearSelection();
    EXPECT_EQ(picker().SelectedField, nullptr);
    EXPECT_EQ(picker().text(), "");
    EXPECT_EQ(tree().currentItem(), tree().TopNode());
    EXPECT_FALSE(picker().SyncTreeToField());
}

TEST_F(ComboFieldTreeTest, TreeIsFilledAtItsFirstUseUnderTheHourglass)
{
    TTomeApp app;
    std::vector<TCursor> cursors;
    Screen.SetCursorObserver([&](TCursor cursor) { cursors.push_back(cursor); });

    EXPECT_EQ(tree().TopNode()->childCount(), 0);
    // The first use fills the two tables, Book and Person, between the hourglass and the default
    // cursor.
    picker().FillIfPending();
    EXPECT_EQ(tree().TopNode()->childCount(), 2);
    EXPECT_EQ(cursors, (std::vector<TCursor>{crHourGlass, crDefault}));

    cursors.clear();
    picker().FillIfPending();
    EXPECT_TRUE(cursors.empty()) << "nothing pending";

    // A table the catalogue does not hold: the hourglass goes all the same,
    // and the fill is tried again at the next use.
    picker().SetTables(*PickerCatalogue::TableList({"Shelf"}));
    EXPECT_THROW(picker().FillIfPending(), ELumListError);
    EXPECT_EQ(cursors, (std::vector<TCursor>{crHourGlass, crDefault}));
    EXPECT_THROW(picker().FillIfPending(), ELumListError);
    // The observer captures cursors by reference, so it is removed before that vector goes out of
    // scope.
    Screen.SetCursorObserver({});
}
