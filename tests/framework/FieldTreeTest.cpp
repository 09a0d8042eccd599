// The field tree's filling from the catalogue descriptors: which fields are
// offered in which context and with which options, groups, sorting, captions,
// role fields, the search list, and clearing.
#include "framework/LumFieldTree.h"
#include "framework/TomeDB.h"
#include "support/PickerCatalogue.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One row of the fill table: the table names in the order they are passed, the options set on a
// fresh tree before filling, and the expected DumpFieldTree text, where each table caption is
// followed by its field captions in braces and each group node by its fields in parentheses.
struct FillCase {
    const char* name;
    QStringList tables;
    std::function<void(TLumFieldTree&)> setUp;
    QString expected;
};

}  // namespace

TEST(LumFieldTree, FillOffersFieldsByContextAndOptions)
{
    // Notes is missing here because it is an invisible field; the ShowAllFields case below brings
    // it back between Date Published and On Loan.
    const QString allBooks = "Books{Title, Publisher, ISBN, Date Published, On Loan, Record Key, Editor, Remarks}";
    // Record Key and Book Count show up only in the cases that pass Book first, and sorting the
    // tables (the Person, Book case with SortTables) does not bring them back, so the first table
    // passed decides, not the order in which tables are shown.
    const FillCase cases[] = {
        {"defaults: descriptor order, no groups, invisible fields left out",
         {"Book", "Person"},
         [](TLumFieldTree&) {},
         allBooks + " People{Name, Born, Book Count, Also Known As}"},
        {"a context hides the fields hidden in it",
         {"Book"},
         [](TLumFieldTree& t) { t.Exclude = exfSort; },
         "Books{Title, Publisher, ISBN, Date Published, Record Key, Editor, Remarks}"},
        {"another context does not",
         {"Book"},
         [](TLumFieldTree& t) { t.Exclude = exfBrowse; },
         allBooks},
        {"a context above 31 hides nothing",
         {"Book"},
         [](TLumFieldTree& t) { t.Exclude = 40; },
         allBooks},
        {"ShowAllFields offers the invisible fields too",
         {"Book", "Person"},
         [](TLumFieldTree& t) { t.ShowAllFields = true; },
         "Books{Title, Publisher, ISBN, Date Published, Notes, On Loan, Record Key, Editor, Remarks} "
         "People{Name, Born, Died, Book Count, Also Known As}"},
        {"record-table-only fields need the record table first",
         {"Person", "Book"},
         [](TLumFieldTree&) {},
         "People{Name, Born, Also Known As} Books{Title, Publisher, ISBN, Date Published, On Loan, Editor, Remarks}"},
        {"sorting the tables does not change which table came first",
         {"Person", "Book"},
         [](TLumFieldTree& t) { t.SortTables = true; },
         "Books{Title, Publisher, ISBN, Date Published, On Loan, Editor, Remarks} People{Name, Born, Also Known As}"},
        {"sorted fields, by caption without case",
         {"Book"},
         [](TLumFieldTree& t) { t.SortFields = true; },
         "Books{Date Published, Editor, ISBN, On Loan, Publisher, Record Key, Remarks, Title}"},
        {"grouped and sorted: ungrouped fields first, groups differing in case share a node",
         {"Book", "Person"},
         [](TLumFieldTree& t) {
             // With both options, the ungrouped fields come first and then the group nodes, all
             // sorted without case. Publisher's "Publishing" and Date Published's "publishing" end
             // up in one node spelled "publishing".
             t.GroupFields = true;
             t.SortFields = true;
         },
         "Books{ISBN, On Loan, Record Key, Remarks, Title, People(Editor), publishing(Date Published, Publisher)} "
         "People{Also Known As, Book Count, Name, Dates(Born)}"},
        {"grouped in descriptor order: a new group node at every change of group",
         {"Book"},
         [](TLumFieldTree& t) { t.GroupFields = true; },
         "Books{Title, Publishing(Publisher), ISBN, publishing(Date Published), On Loan, Record Key, People(Editor), "
         "Remarks}"},
    };
    // Each case builds its own catalogue and tree, so options, nodes and FillFlag from one case
    // never reach the next.
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        PickerCatalogue catalogue;
        TLumFieldTree tree;
        c.setUp(tree);
        FillFieldTree(tree, *PickerCatalogue::TableList(c.tables));
        EXPECT_EQ(DumpFieldTree(tree), c.expected);
        // FillFlag is expected to be set after every successful fill, whatever the options.
        EXPECT_TRUE(tree.FillFlag);
    }
}

TEST(LumFieldTree, NodesCarryTheirDescriptorsAndImages)
{
    PickerCatalogue catalogue;
    TLumFieldTree tree;
    tree.GroupFields = true;
    FillFieldTree(tree, *PickerCatalogue::TableList({"Book"}));

    // The tree always has one top node; each table hangs under it as a child.
    const QTreeWidgetItem* top = tree.TopNode();
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(TLumFieldTree::NodeImage(top), TLumFieldTree::imgTop);
    ASSERT_EQ(top->childCount(), 1);
    const QTreeWidgetItem* books = top->child(0);
    EXPECT_EQ(TLumFieldTree::NodeImage(books), TLumFieldTree::imgTable);
    // A table node carries its table descriptor and no field; group nodes likewise carry no field.
    EXPECT_EQ(TLumFieldTree::NodeTable(books), &catalogue.book);
    EXPECT_EQ(TLumFieldTree::NodeField(books), nullptr);
    // Table nodes open expanded, while group nodes stay collapsed.
    EXPECT_TRUE(books->isExpanded());

    // Index 1 is the Publishing group because, in descriptor order with groups, Title is the only
    // node before it.
    const QTreeWidgetItem* publishing = books->child(1);
    EXPECT_EQ(TLumFieldTree::NodeImage(publishing), TLumFieldTree::imgGroup);
    EXPECT_EQ(TLumFieldTree::NodeField(publishing), nullptr);
    EXPECT_FALSE(publishing->isExpanded());
    EXPECT_EQ(TLumFieldTree::NodeImage(publishing->child(0)), TLumFieldTree::imgField);
    EXPECT_EQ(TLumFieldTree::NodeField(publishing->child(0)), &catalogue.Field("Book", "PublisherID"));

    // The role field is offered under its caption and carries itself.
    const QTreeWidgetItem* people = books->child(6);
    ASSERT_EQ(people->text(0), "People");
    EXPECT_EQ(people->child(0)->text(0), "Editor");
    EXPECT_EQ(TLumFieldTree::NodeField(people->child(0)), &catalogue.Field("Book", "Editor"));
    // The node's field must be the lookup-role descriptor itself, not a plain field standing in
    // for it.
    EXPECT_NE(dynamic_cast<TDBFieldLookupRole*>(TLumFieldTree::NodeField(people->child(0))), nullptr);
}

TEST(LumFieldTree, FilterEventRenamesRegroupsAndRefuses)
{
    PickerCatalogue catalogue;
    TLumFieldTree tree;
    tree.GroupFields = true;
    tree.SortFields = true;
    std::vector<QString> asked;
    // The handler may change the caption or the group through its references, or refuse the field
    // by clearing accept. The tree passes itself as sender.
    tree.OnFilterField = [&](QObject* sender, TDBField* field, QString& caption, QString& group, bool& accept) {
        EXPECT_EQ(sender, &tree);
        asked.push_back(field->Name() + "=" + caption + "/" + group);
        if (field->Name() == "Title")
            caption = "Book Title";
        else if (field->Name() == "ISBN")
            group = "Codes";
        else if (field->Name() == "Comments")
            accept = false;
    };
    FillFieldTree(tree, *PickerCatalogue::TableList({"Book"}));

    // The renamed caption is the one sorted and shown. ISBN now sits in its own Codes group, and
    // Remarks is gone because Comments was refused.
    EXPECT_EQ(DumpFieldTree(tree),
              "Books{Book Title, On Loan, Record Key, Codes(ISBN), People(Editor), publishing(Date Published, "
              "Publisher)}");
    // Only offered fields are asked about, with their own caption and group.
    EXPECT_EQ(asked, (std::vector<QString>{"Title=Title/", "PublisherID=Publisher/Publishing", "ISBN=ISBN/",
                                           "PublishDate=Date Published/publishing", "LoanFlag=On Loan/",
                                           "RecordKey=Record Key/",
                                           "_AUTHOR_{33333333-3333-3333-3333-333333333333}_Editor=Editor/People",
                                           "Comments=Remarks/"}));
    // Seven entries remain: the eight offered fields minus the refused Comments. Each entry's text
    // is the caption followed by the table caption in parentheses, and the entries are sorted, so
    // Book Title comes first and Record Key last.
    ASSERT_EQ(tree.SearchList.size(), 7u);
    EXPECT_EQ(tree.SearchList.back().Text, "Record Key (Books)");
    EXPECT_EQ(tree.SearchList.front().Text, "Book Title (Books)");
}

TEST(LumFieldTree, SearchListHoldsEveryOfferedFieldSortedWithoutCase)
{
    PickerCatalogue catalogue;
    TLumFieldTree tree;
    // exfSort hides On Loan. With Person passed first, Record Key and Book Count are not offered
    // either, which leaves nine fields.
    tree.Exclude = exfSort;
    // A lower-case caption still sorts first ("alias" before "Born") because the comparison
    // ignores case.
    catalogue.Field("Person", "Alias").DefaultCaption = "alias";
    FillFieldTree(tree, *PickerCatalogue::TableList({"Person", "Book"}));

    QStringList texts;
    for (const TFieldSearchEntry& entry : tree.SearchList)
        texts << entry.Text;
    EXPECT_EQ(texts, (QStringList{"alias (People)", "Born (People)", "Date Published (Books)", "Editor (Books)",
                                  "ISBN (Books)", "Name (People)", "Publisher (Books)", "Remarks (Books)",
                                  "Title (Books)"}));
    // Entries point at the catalogue's descriptors. Entry 7, "Remarks (Books)", is the Comments
    // field, found through its caption rather than its name.
    EXPECT_EQ(tree.SearchList[1].Field, &catalogue.Field("Person", "Born"));
    EXPECT_EQ(tree.SearchList[7].Field, &catalogue.Field("Book", "Comments"));
}

TEST(LumFieldTree, RefillReplacesTheNodesButKeepsTheFirstTables)
{
    PickerCatalogue catalogue;
    TLumFieldTree tree;
    FillFieldTree(tree, *PickerCatalogue::TableList({"Loan"}));
    // The second fill replaces the nodes and the search list, but the table list set by the first
    // fill is kept, as the checks on Tables() show.
    FillFieldTree(tree, *PickerCatalogue::TableList({"Person"}));

    EXPECT_EQ(DumpFieldTree(tree), "People{Name, Born, Also Known As}");
    EXPECT_EQ(tree.SearchList.size(), 3u);
    ASSERT_EQ(tree.Tables().Count(), 1);
    EXPECT_EQ(tree.Tables().Items(0).Name(), "Loan");
}

TEST(LumFieldTree, UnknownTableRaisesAndLeavesTheTreeAsItWas)
{
    PickerCatalogue catalogue;
    TLumFieldTree tree;
    FillFieldTree(tree, *PickerCatalogue::TableList({"Loan"}));
    // Person is valid but Shelf is not. The throw leaves nothing of Person behind, and the Loan
    // fill's nodes and search list survive intact.
    EXPECT_THROW(FillFieldTree(tree, *PickerCatalogue::TableList({"Person", "Shelf"})), ELumListError);
    EXPECT_EQ(DumpFieldTree(tree), "Loans{Borrower}");
    EXPECT_EQ(tree.SearchList.size(), 1u);
}

TEST(LumFieldTree, ClearingKeepsOnlyTheTopNodeAndSelectsIt)
{
    PickerCatalogue catalogue;
    TLumFieldTree tree;
    tree.GroupFields = true;
    FillFieldTree(tree, *PickerCatalogue::TableList({"Book", "Person"}));
    // A node two levels below the top is made current, so clearing has to move the selection.
    tree.setCurrentItem(tree.TopNode()->child(1)->child(0));

    // Clearing resets FillFlag, removes every node except the top one, and makes the top node
    // current.
    ClearFieldTree(tree);
    EXPECT_FALSE(tree.FillFlag);
    EXPECT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.TopNode()->childCount(), 0);
    EXPECT_EQ(tree.currentItem(), tree.TopNode());
}
