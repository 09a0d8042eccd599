// The field tree: a tree view of catalogue tables, field groups and fields
// from which the user picks one field.
//
// The tree keeps one permanent top node (image 0). Filling hangs a node per
// table below it (image 1, the table descriptor as its data), optional group
// nodes (image 2) and a node per offered field (image 3, the field descriptor
// as its data). Clearing removes everything below the top node. Which fields
// are offered depends on the tree's picker context (Exclude), its options and
// the OnFilterField event; see FillFieldTree.
//
// Descriptors are not owned: the tree points into the catalogue-database
// object's tables, so it is cleared or refilled whenever those change.
#pragma once

#include "framework/LumList.h"

#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDBField;
class TDBTable;

// Picker contexts, the numbers a field's HiddenIn set is indexed by. exfNone
// lies above 31, so no HiddenIn set holds it and it hides nothing.
enum TExcludeFrom : std::uint8_t {
    exfSort = 0,
    exfBrowse = 1,
    exfStat = 2,
    exfSearchSry = 3,
    exfNone = 255,
};

// The tables a tree or picker offers: items naming catalogue tables by Name.
class TFieldTreeTables : public TLumList {
public:
    TFieldTreeTables();
    QString ClassName() const override { return "TFieldTreeTables"; }

    TLumListItem& Add(const QString& tableName);
};

// May change the caption and group a field is offered under, or refuse it.
using TFilterFieldEvent =
    std::function<void(QObject* Sender, TDBField* Field, QString& Caption, QString& Group, bool& Accept)>;

// One entry of the search list: caption + " (" + table caption + ")".
struct TFieldSearchEntry {
    QString Text;
    TDBField* Field = nullptr;
};

class TLumFieldTree : public QTreeWidget {
    Q_OBJECT
public:
    // Image numbers of the nodes.
    enum : int { imgTop = 0, imgTable = 1, imgGroup = 2, imgField = 3 };

    explicit TLumFieldTree(QWidget* parent = nullptr);
    ~TLumFieldTree() override;

    std::uint8_t Exclude = exfNone;  // a field hidden in this context is not offered
    bool GroupFields = false;        // fields hang below group nodes named by their Group
    bool ShowAllFields = false;      // fields that are not Visible are offered too
    bool SortFields = false;         // fields sorted by group, then caption
    bool SortTables = false;         // tables sorted by caption
    TFilterFieldEvent OnFilterField;
    std::vector<TFieldSearchEntry> SearchList;  // one entry per offered field, sorted by text
    TFieldTreeTables& Tables() const { return *tables_; }  // what the tree was last filled from
    bool FillFlag = false;  // True once filled; False whenever cleared

    // The permanent top node; table nodes hang below it.
    QTreeWidgetItem* TopNode() const { return topLevelItem(0); }

    // A node's image number, and the descriptor it carries (nullptr for a
    // node of another kind).
    static int NodeImage(const QTreeWidgetItem* node);
    static TDBTable* NodeTable(const QTreeWidgetItem* node);
    static TDBField* NodeField(const QTreeWidgetItem* node);

    // A new node with the text, image and descriptor below parent, at the
    // end or at position index.
    QTreeWidgetItem* AddTableNode(const QString& text, TDBTable* table);
    QTreeWidgetItem* AddGroupNode(QTreeWidgetItem* parent, const QString& text);
    QTreeWidgetItem* AddFieldNode(QTreeWidgetItem* parent, const QString& text, TDBField* field, int index = -1);

    // The table node carrying the table; nullptr when there is none.
    QTreeWidgetItem* FindTableNode(const TDBTable* table) const;

private:
    std::unique_ptr<TFieldTreeTables> tables_;
};

// Fills the tree from the tables (each item names a table of the catalogue
// database). ELumListError for a name the catalogue does not hold, before
// anything in the tree changes.
void FillFieldTree(TLumFieldTree& Tree, const TLumList& Tables);
// FillFlag False; every node below the top node removed and the top node selected.
void ClearFieldTree(TLumFieldTree& Tree);
