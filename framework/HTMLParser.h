// A forgiving HTML parser. It turns a text into a tree of element, text,
// comment and declaration nodes under one nameless root, closes elements
// whose end tag may be left out (a second li closes the first, a block start
// tag closes an open p), and reports syntax problems with their row and
// column without stopping.
//
// Events: OnHTMLTag fires for an element when it is complete - at once for
// an empty element (br, img, a tag closed by "/>"), at its end tag otherwise,
// and for every element an end tag closes on its way (innermost first).
// Elements closed implicitly, and elements still open at the end, get no
// event. OnSyntaxWarning carries one of three texts:
//   Unexpected "<" encountered [Row:r,Col:c]
//   Unexpected ">" encountered [Row:r,Col:c]
//   End tag found without matching start tag: name [Row:r,Col:c]
// Rows count line feeds; a line also ends after column 257.
//
// The tree and the nodes handed to the events belong to the parser and live
// until the next Parse or Clear.
#pragma once

#include "framework/hierarchy.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TTagNode : public THierarchyNode {
public:
    QString ClassName() const override { return "TTagNode"; }

    // The text of every text node at or below this one, in document order.
    QString GetText() const;
    // Empties list and fills it with every descendant (not this node) whose
    // Name equals name ignoring case - every descendant for "" or "*" - in
    // document order, a node before its descendants. Nothing for nullptr.
    void FindTags(const QString& name, class TTagNodeList* list) const;

    // An element without content and end tag.
    bool EmptyElement = false;
};

// A list of nodes it does not own.
class TTagNodeList : public TObject {
public:
    QString ClassName() const override { return "TTagNodeList"; }

    void Clear();
    void Add(TTagNode* node);
    void Delete(int index);           // ignored outside the list
    TTagNode* Items(int index) const;  // nullptr outside the list
    int Count() const { return static_cast<int>(nodes_.size()); }

private:
    std::vector<TTagNode*> nodes_;
};

// The open elements: lower-cased names with their nodes; the last is the top.
class TStack : public TObject {
public:
    QString ClassName() const override { return "TStack"; }

    void Push(const QString& name, TTagNode* node);
    QString Peek() const;       // "" when empty
    QString Pop();              // "" when empty
    TTagNode* TopNode() const;  // nullptr when empty
    // Some entry equals name lower-cased; answered without a search, so
    // matching every end tag of a page costs no more than reading it.
    bool Contains(const QString& name) const;
    int Count() const { return static_cast<int>(entries_.size()); }

private:
    std::vector<std::pair<QString, TTagNode*>> entries_;
    QHash<QString, int> openCounts_;  // the entries per name
};

using THTMLTagNotifyEvent = std::function<void(TObject* sender, TTagNode* node)>;
using TSyntaxNotifyEvent = std::function<void(TObject* sender, const QString& text)>;

class THTMLParser : public TPersistent {
public:
    THTMLParser();
    QString ClassName() const override { return "THTMLParser"; }

    // Builds the tree under Root. A call made while a parse runs (from an
    // event handler) returns at once. An exception from a handler ends the
    // parse and reaches the caller; the parser is usable again afterwards.
    void Parse(const QString& text);
    void Clear();

    TTagNode* Root() const { return root_.get(); }
    bool Busy() const { return busy_; }

    THTMLTagNotifyEvent OnHTMLTag;
    TSyntaxNotifyEvent OnSyntaxWarning;

protected:
    void DoHTMLTag(TTagNode* node);
    void DoSyntaxWarning(const QString& text);

private:
    bool busy_ = false;
    std::unique_ptr<TTagNode> root_;
};
