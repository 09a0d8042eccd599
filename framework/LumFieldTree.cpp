/*
 * Builds and clears the field picker's tree. FillFieldTree looks up each named table in the tome
 * database and optionally sorts the tables. It clears the old nodes and, with repaints held back
 * by UpdateBatch, lets fillTable add a table node, any group nodes and the offered fields for each
 * table, filling SearchList as it goes. Each node keeps its kind under ImageRole and, for tables
 * and fields, a raw descriptor address under DataRole. NodeTable and NodeField read that address
 * back only after checking the kind. FillFlag is set last, so it stays false from ClearFieldTree
 * until a fill has finished.
 */
#include "framework/LumFieldTree.h"

#include "framework/TomeDB.h"

#include <QStyle>

#include <algorithm>

namespace {

// Data roles of column 0: ImageRole holds the node kind (imgTop to imgField), and DataRole holds
// the descriptor's address as a quintptr.
const int ImageRole = Qt::UserRole;
const int DataRole = Qt::UserRole + 1;

// The locale's upper case, one code unit at a time, so texts keep their length.
QString upperText(const QString& text)
{
    // Mapping each QChar on its own keeps the length, unlike QString::toUpper, which applies full
    // case mapping and may turn one character into two.
    QString upper = text;
    for (QChar& c : upper)
        c = c.toUpper();
    return upper;
}

// Compares without case, as the tree's lists are sorted.
int compareText(const QString& a, const QString& b) { return upperText(a).compare(upperText(b)); }

// The tree repaints once when a fill is over, not for every node.
class UpdateBatch {
public:
    // The previous updatesEnabled state is kept, so a widget that was already frozen stays frozen
    // when this batch ends.
    explicit UpdateBatch(QWidget& widget) : widget_(widget), enabled_(widget.updatesEnabled())
    {
        widget_.setUpdatesEnabled(false);
    }
    ~UpdateBatch() { widget_.setUpdatesEnabled(enabled_); }
    // Not copyable: a copy would restore the saved flag a second time.
    UpdateBatch(const UpdateBatch&) = delete;
    UpdateBatch& operator=(const UpdateBatch&) = delete;

private:
    QWidget& widget_;
    bool enabled_;
};

// One offered field, with the caption and group as OnFilterField left them.
struct FieldEntry {
    QString group;
    QString caption;
    TDBField* field;
};

// Three tests, in order: a record-table-only field needs the record table to be the first
// requested table; an invisible field needs ShowAllFields; and the field's HiddenIn bit for
// Exclude must be clear. An Exclude above 31 (exfNone is 255) skips the bit test, because shifting
// 1u by 32 or more is undefined.
bool isOffered(const TLumFieldTree& tree, const TDBField& field, bool recordTableFirst)
{
    if (field.RecordTableOnly && !recordTableFirst)
        return false;
    if (!field.Visible && !tree.ShowAllFields)
        return false;
    // Example: Exclude 2 tests mask 4; a HiddenIn of 5 has that bit set, so the field is not
    // offered.
    return tree.Exclude > 31 || (field.HiddenIn & (1u << tree.Exclude)) == 0;
}

void fillTable(TLumFieldTree& tree, TDBTable& table, bool recordTableFirst)
{
    // The table node is added even when none of its fields is offered.
    QTreeWidgetItem* tableNode = tree.AddTableNode(table.Caption(), &table);

    std::vector<FieldEntry> entries;
    for (int i = 0; i < table.Fields().Count(); ++i) {
        TDBField& field = table.Fields().Items(i);
        if (!isOffered(tree, field, recordTableFirst))
            continue;
        QString caption = field.Caption();
        QString group = field.Group;
        bool accept = true;
        // The event receives the field's caption and group and may rewrite both or clear accept;
        // when no handler is set, every field that passes isOffered is kept.
        if (tree.OnFilterField)
            tree.OnFilterField(&tree, &field, caption, group, accept);
        if (!accept)
            continue;
        // Emptying the group here makes the sort below order by caption alone when groups are not
        // shown.
        if (!tree.GroupFields)
            group.clear();
        entries.push_back({group, caption, &field});
    }
    if (tree.SortFields)
        std::stable_sort(entries.begin(), entries.end(), [](const FieldEntry& a, const FieldEntry& b) {
            if (const int byGroup = compareText(a.group, b.group))
                return byGroup < 0;
            return compareText(a.caption, b.caption) < 0;
        });

    QTreeWidgetItem* parent = tableNode;
    QString previousGroup;
    for (const FieldEntry& entry : entries) {
        // Group changes are detected without case, matching the sort, and each change makes a new
        // group node; unsorted entries of group A, then B, then A again give three group nodes.
        if (tree.GroupFields && upperText(entry.group) != upperText(previousGroup)) {
            // A field without group always hangs right below its table, where
            // the picker looks for it; only named groups get a node.
            parent = entry.group.isEmpty() ? tableNode : tree.AddGroupNode(tableNode, entry.group);
            previousGroup = entry.group;
        }
        tree.AddFieldNode(parent, entry.caption, entry.field);
        // Example: caption Title in table Books gives the search text "Title (Books)".
        tree.SearchList.push_back({entry.caption + " (" + table.Caption() + ")", entry.field});
    }
    tableNode->setExpanded(true);
}

}  // namespace

TFieldTreeTables::TFieldTreeTables() : TLumList(TLumList::ItemClass<TLumListItem>()) {}

TLumListItem& TFieldTreeTables::Add(const QString& tableName)
{
    TLumListItem& item = TLumList::Add();
    item.SetName(tableName);
    return item;
}

TLumFieldTree::TLumFieldTree(QWidget* parent)
    : QTreeWidget(parent), tables_(std::make_unique<TFieldTreeTables>())
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // This top node is never deleted; ClearFieldTree only takes its children, and TopNode relies
    // on it being top-level item 0.
    auto* top = new QTreeWidgetItem(this, QStringList(tr("Tables")));
    top->setData(0, ImageRole, imgTop);
    top->setIcon(0, style()->standardIcon(QStyle::SP_DriveHDIcon));
    top->setExpanded(true);
}

TLumFieldTree::~TLumFieldTree() = default;

// A null node gives -1, which matches no image number; a node without ImageRole data reads as 0,
// the top image.
int TLumFieldTree::NodeImage(const QTreeWidgetItem* node)
{
    return node ? node->data(0, ImageRole).toInt() : -1;
}

TDBTable* TLumFieldTree::NodeTable(const QTreeWidgetItem* node)
{
    if (NodeImage(node) != imgTable)
        return nullptr;
    // The address was stored by AddTableNode and points into the database's table, so it is only
    // good while that table exists.
    return reinterpret_cast<TDBTable*>(node->data(0, DataRole).value<quintptr>());
}

TDBField* TLumFieldTree::NodeField(const QTreeWidgetItem* node)
{
    if (NodeImage(node) != imgField)
        return nullptr;
    return reinterpret_cast<TDBField*>(node->data(0, DataRole).value<quintptr>());
}

QTreeWidgetItem* TLumFieldTree::AddTableNode(const QString& text, TDBTable* table)
{
    auto* node = new QTreeWidgetItem(TopNode(), QStringList(text));
    node->setData(0, ImageRole, imgTable);
    node->setData(0, DataRole, QVariant::fromValue(reinterpret_cast<quintptr>(table)));
    node->setIcon(0, style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    return node;
}

QTreeWidgetItem* TLumFieldTree::AddGroupNode(QTreeWidgetItem* parent, const QString& text)
{
    auto* node = new QTreeWidgetItem(parent, QStringList(text));
    node->setData(0, ImageRole, imgGroup);
    node->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    return node;
}

QTreeWidgetItem* TLumFieldTree::AddFieldNode(QTreeWidgetItem* parent, const QString& text, TDBField* field,
                                             int index)
{
    // The node is made without a parent so that it can be inserted at index. An index outside 0 to
    // childCount appends it: with 3 children, index 0 puts it first, while 3 or 5 append it.
    auto* node = new QTreeWidgetItem(QStringList(text));
    node->setData(0, ImageRole, imgField);
    node->setData(0, DataRole, QVariant::fromValue(reinterpret_cast<quintptr>(field)));
    node->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    if (index < 0 || index > parent->childCount())
        parent->addChild(node);
    else
        parent->insertChild(index, node);
    return node;
}

QTreeWidgetItem* TLumFieldTree::FindTableNode(const TDBTable* table) const
{
    QTreeWidgetItem* top = TopNode();
    if (!top || !table)
        return nullptr;
    // Only direct children of the top node are searched, since AddTableNode places table nodes
    // nowhere else.
    for (int i = 0; i < top->childCount(); ++i)
        if (NodeTable(top->child(i)) == table)
            return top->child(i);
    return nullptr;
}

void FillFieldTree(TLumFieldTree& Tree, const TLumList& Tables)
{
    // Tables are copied into the tree only while its list is empty, and never from the tree's own
    // list; a later fill from other tables leaves the stored list unchanged.
    if (Tree.Tables().Count() == 0 && &Tree.Tables() != &Tables)
        Tree.Tables().Assign(Tables);

    TTomeDatabase& database = TomeDatabase();
    std::vector<TDBTable*> tables;
    // Every name is looked up before the tree is touched, so an exception from TableByKey leaves
    // the old nodes and SearchList as they were.
    for (int i = 0; i < Tables.Count(); ++i)
        tables.push_back(&database.TableByKey(Variant(Tables.Items(i).Name())));
    // Record-table-only fields belong to the tree whose first table is the
    // record table, whatever order the tables are shown in.
    const bool recordTableFirst = !tables.empty() && tables.front()->Name() == database.RecordTableName;
    // Tables with equal captions keep the caller's order.
    if (Tree.SortTables)
        std::stable_sort(tables.begin(), tables.end(),
                         [](const TDBTable* a, const TDBTable* b) { return compareText(a->Caption(), b->Caption()) < 0; });

    // SearchList is emptied here, refilled by fillTable across all tables, and sorted once at the
    // end.
    Tree.SearchList.clear();
    ClearFieldTree(Tree);
    {
        UpdateBatch batch(Tree);
        for (TDBTable* table : tables)
            fillTable(Tree, *table, recordTableFirst);
    }

    // This sort compares lower-case text, unlike the upper-case comparisons used for the tree;
    // entries with equal text keep their tree order.
    std::stable_sort(Tree.SearchList.begin(), Tree.SearchList.end(),
                     [](const TFieldSearchEntry& a, const TFieldSearchEntry& b) {
                         return a.Text.toLower() < b.Text.toLower();
                     });
    // Scrolls to the first table node; nothing is scrolled when no table was filled.
    if (QTreeWidgetItem* top = Tree.TopNode(); top && top->childCount() > 0)
        Tree.scrollToItem(top->child(0));
    Tree.FillFlag = true;
}

void ClearFieldTree(TLumFieldTree& Tree)
{
    Tree.FillFlag = false;
    if (Tree.topLevelItemCount() == 0)
        return;
    // Every top-level item loses its children, but the items themselves stay.
    for (int i = 0; i < Tree.topLevelItemCount(); ++i)
        qDeleteAll(Tree.topLevelItem(i)->takeChildren());
    Tree.setCurrentItem(Tree.topLevelItem(0));
}
