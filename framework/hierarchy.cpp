#include "framework/hierarchy.h"

#include <algorithm>

THierarchyNode::~THierarchyNode()
{
    SetParent(nullptr);
    DeleteChildren();
}

THierarchyNode* THierarchyNode::GetParent() const { return Parent; }

void THierarchyNode::SetParent(THierarchyNode* node)
{
    if (node == Parent || node == this)
        return;
    if (Parent) {
        auto& siblings = Parent->Children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    Parent = node;
    if (node)
        node->Children.push_back(this);
}

THierarchyNode* THierarchyNode::GetChild(int index) const
{
    if (index < 0 || index >= ChildCount())
        throw EListError(QString("List index out of bounds (%1)").arg(index));
    return Children[static_cast<std::size_t>(index)];
}

void THierarchyNode::AddChild(THierarchyNode* node) { node->SetParent(this); }

void THierarchyNode::InsertChild(int index, THierarchyNode* node)
{
    AddChild(node);
    node->SetIndex(index);
}

THierarchyNode* THierarchyNode::AddChild(const QString& text, int value)
{
    auto* node = new THierarchyNode;
    node->Text = text;
    node->Value = value;
    AddChild(node);
    return node;
}

void THierarchyNode::RemoveChild(THierarchyNode* node) { node->SetParent(nullptr); }

int THierarchyNode::Index() const
{
    if (!Parent)
        return -1;
    const auto& siblings = Parent->Children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void THierarchyNode::SetIndex(int newIndex)
{
    const int current = Index();
    if (current < 0 || current == newIndex)
        return;
    auto& siblings = Parent->Children;
    if (newIndex < 0 || newIndex >= static_cast<int>(siblings.size()))
        throw EListError(QString("List index out of bounds (%1)").arg(newIndex));
    siblings.erase(siblings.begin() + current);
    siblings.insert(siblings.begin() + newIndex, this);
}

void THierarchyNode::DeleteChildren()
{
    // Each node is taken out of its parent's list, and its own children out
    // of its list, before it is freed: its destructor then finds nothing
    // more to free, so a tree of any depth is freed without recursion, and a
    // child whose parent reference was dropped by Clear is still freed once.
    std::vector<THierarchyNode*> pending;
    pending.swap(Children);
    while (!pending.empty()) {
        THierarchyNode* node = pending.back();
        pending.pop_back();
        node->Parent = nullptr;
        pending.insert(pending.end(), node->Children.begin(), node->Children.end());
        node->Children.clear();
        delete node;
    }
}

void THierarchyNode::Clear()
{
    DeleteChildren();
    Attributes.clear();
    Text.clear();
    NodeType = ntNone;
    Parent = nullptr;
    Value = 0;
}
