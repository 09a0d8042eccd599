// A general tree node: a parent, an ordered list of children, a name, a text,
// a free integer value and a list of attributes.
//
// A node belongs to its parent: freeing a node frees its children, and a
// node that is freed first leaves its parent's list. A node without a parent
// belongs to whoever made it. RemoveChild hands the node back to the caller
// unfreed.
#pragma once

#include "framework/RuntimeClasses.h"

#include <QString>
#include <QStringList>

#include <vector>

// What a node stands for in a parsed document.
enum : int {
    ntNone = 0,
    ntElement = 1,
    ntText = 2,
    ntComment = 3,
    ntDeclaration = 4,
    ntCData = 5,
};

class THierarchyNode : public TObject {
public:
    THierarchyNode() = default;
    ~THierarchyNode() override;
    QString ClassName() const override { return "THierarchyNode"; }

    virtual THierarchyNode* GetParent() const;
    // Moves the node to the end of node's children (or out of its parent for
    // nullptr). Nothing happens for the current parent or the node itself;
    // making a node its own descendant is not checked.
    virtual void SetParent(THierarchyNode* node);
    virtual THierarchyNode* GetChild(int index) const;  // EListError outside the list
    virtual void AddChild(THierarchyNode* node);
    virtual void InsertChild(int index, THierarchyNode* node);
    // A new plain node with that text and value, added last and returned.
    virtual THierarchyNode* AddChild(const QString& text, int value);
    // Takes the node out; it is not freed.
    virtual void RemoveChild(THierarchyNode* node);

    int ChildCount() const { return static_cast<int>(Children.size()); }
    // Position in the parent's children, -1 without a parent.
    int Index() const;
    void SetIndex(int newIndex);
    // Frees the children, the last first.
    void DeleteChildren();
    // Children freed, attributes, text, type and value emptied; the parent
    // reference is dropped without leaving the parent's list; Name stays.
    void Clear();

    std::vector<THierarchyNode*> Children;  // owned
    QString Name;
    QString Text;
    int Value = 0;
    QStringList Attributes;
    int NodeType = ntNone;

protected:
    THierarchyNode* Parent = nullptr;
};
