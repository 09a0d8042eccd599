/*
 * Builds a tree of TTagNode objects from HTML text in a single pass over its characters. Parse is
 * a state machine that collects a pending span of the input and turns it into a text, element,
 * comment, declaration or CDATA node when a "<" or ">" ends it. Open elements sit on a TStack,
 * whose top is the parent of each new node; end tags, and start tags that imply an end, pop it.
 * OnHTMLTag fires for an element when an end tag closes it, or at once for an empty element, and
 * OnSyntaxWarning fires for stray "<" and ">" and for unmatched end tags. TTagNode's queries walk
 * the finished tree without recursion.
 */
#include "framework/HTMLParser.h"

#include "platform/rtl/SysUtils.h"
#include "framework/htmlmisc.h"

namespace {
// Each list has "|" around every name, so only whole names match.
const QString OptionalEndTags = "|p|dt|dd|li|option|thead|tfoot|colgroup|tr|th|td|body|html|head|";
// Elements of these names never get an end tag: they are reported at once and never pushed.
const QString EmptyTags = "|basefont|br|area|link|img|param|hr|input|col|frame|isindex|base|meta|";
// A start tag of one of these names closes an open "p" on top of the stack.
const QString BlockTags =
    "|p|h1|h2|h3|h4|h5|h6|ul|ol|dir|menu|pre|dl|div|center|noscript|noframes|blockquote|form|isindex|hr|table|"
    "fieldset|address|";

// Example: "p" matches "|p|" but not the "p" inside "|pre|".
bool inList(const QString& list, const QString& name) { return list.contains('|' + name + '|'); }

// Where the scanner stands.
enum State {
    stText = 0,
    stStartTag = 1,
    stEndTag = 3,
    stComment = 4,
    stDeclaration = 5,    // also a processing instruction
    stDeclDashes = 6,     // inside a "--" part of a declaration
    stDeclBracket = 7,    // inside a "[" part of a declaration
};

bool isBlank(QChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether s[start, start + length), trailing blanks and control characters
// left out, ends in "--". Only the end is read: a comment that is still open
// is looked at again at every ">" in it.
bool endsInDashes(const QString& s, qsizetype start, qsizetype length)
{
    // Example: "-- note -- " drops its trailing blank and ends in "--", so the comment closes; "--
    // a " does not.
    qsizetype end = start + length;
    while (end > start && s[end - 1].unicode() <= 0x20)
        --end;
    return end - start >= 2 && s[end - 1] == '-' && s[end - 2] == '-';
}

std::unique_ptr<TTagNode> makeTextNode(const QString& text)
{
    auto node = std::make_unique<TTagNode>();
    node->NodeType = ntText;
    node->Name = "PCDATA";
    node->Text = text;
    return node;
}

// The text after "<!" of a comment, "--" included.
std::unique_ptr<TTagNode> makeCommentNode(const QString& text)
{
    auto node = std::make_unique<TTagNode>();
    node->NodeType = ntComment;
    QString body = Trim(text);
    // Given "-- note --", the name becomes "!" and the text "note"; text that does not start with
    // "--" leaves both empty.
    if (body.startsWith("--")) {
        node->Name = "!";
        body.remove(0, 2);
        if (body.endsWith("--"))
            body.chop(2);
        node->Text = Trim(body);
    }
    return node;
}

// The text after "<!" or "<?".
std::unique_ptr<TTagNode> makeDeclarationNode(const QString& text)
{
    auto node = std::make_unique<TTagNode>();
    QString body = Trim(text);
    // An empty "<!>" yields a node with an empty name and text.
    if (body.isEmpty())
        return node;
    // Trace for "<![CDATA[a>b]]>": the body is "[CDATA[a>b]]"; remove(0, 6) gives "[a>b]]",
    // chop(2) gives "[a>b", and mid(1) gives "a>b".
    if (body.startsWith("[CDATA")) {
        node->NodeType = ntCData;
        node->Name = "CDATA";
        body.remove(0, 6);
        body.chop(2);
        node->Text = Trim(body).mid(1);
        return node;
    }
    node->NodeType = ntDeclaration;
    // Example: "DOCTYPE html" gives the name "!DOCTYPE" and the text "html"; "<?xml v=1?>" gives
    // "!xml" and "v=1?", since the closing "?" is kept.
    const qsizetype blank = body.indexOf(' ');
    node->Name = '!' + (blank < 0 ? body : body.left(blank));
    node->Text = blank < 0 ? QString() : body.mid(blank + 1);
    return node;
}

// Visits every node below node (not node itself) in document order, a node
// before its descendants, without recursion, so no depth is too deep.
template <class Visit>
void visitDescendants(const THierarchyNode& node, Visit visit)
{
    // Children are pushed in reverse, so the first child is popped and visited first, and its
    // children are visited before its next sibling.
    std::vector<THierarchyNode*> pending(node.Children.rbegin(), node.Children.rend());
    while (!pending.empty()) {
        THierarchyNode* current = pending.back();
        pending.pop_back();
        visit(*current);
        pending.insert(pending.end(), current->Children.rbegin(), current->Children.rend());
    }
}
}  // namespace

QString TTagNode::GetText() const
{
    QString text = NodeType == ntText ? Text : QString();
    // Example: for <b>a<i>b</i>c</b> the text is "abc".
    visitDescendants(*this, [&text](const THierarchyNode& node) {
        if (node.NodeType == ntText)
            text += node.Text;
    });
    return text;
}

void TTagNode::FindTags(const QString& name, TTagNodeList* list) const
{
    // A null list is ignored; otherwise its earlier contents are cleared first.
    if (!list)
        return;
    list->Clear();
    // An empty name or "*" matches every tag, and names compare without regard to case; the node
    // itself is never added, only its descendants.
    const bool every = name.isEmpty() || name == "*";
    visitDescendants(*this, [&](THierarchyNode& node) {
        // Children that are not TTagNode objects are skipped.
        auto* tag = dynamic_cast<TTagNode*>(&node);
        if (tag && (every || QString::compare(tag->Name, name, Qt::CaseInsensitive) == 0))
            list->Add(tag);
    });
}

void TTagNodeList::Clear()
{
    while (!nodes_.empty())
        nodes_.pop_back();
}

void TTagNodeList::Add(TTagNode* node) { nodes_.push_back(node); }

// An index outside 0 to Count() - 1 is ignored.
void TTagNodeList::Delete(int index)
{
    if (index >= 0 && index < Count())
        nodes_.erase(nodes_.begin() + index);
}

// An index out of range gives nullptr.
TTagNode* TTagNodeList::Items(int index) const
{
    return index >= 0 && index < Count() ? nodes_[static_cast<std::size_t>(index)] : nullptr;
}

// openCounts_ counts the open entries of each name, so Contains is a lookup rather than a scan of
// entries_.
void TStack::Push(const QString& name, TTagNode* node)
{
    entries_.emplace_back(name, node);
    ++openCounts_[name];
}

QString TStack::Peek() const { return entries_.empty() ? QString() : entries_.back().first; }

QString TStack::Pop()
{
    if (entries_.empty())
        return {};
    QString name = entries_.back().first;
    entries_.pop_back();
    const auto open = openCounts_.find(name);
    // A name's count is erased when it reaches zero, so Contains turns false once the last entry
    // of that name is popped.
    if (--open.value() == 0)
        openCounts_.erase(open);
    return name;
}

TTagNode* TStack::TopNode() const { return entries_.empty() ? nullptr : entries_.back().second; }

// The argument is lowercased; Parse pushes only lowercased names, so "</UL>" finds an open "ul".
bool TStack::Contains(const QString& name) const { return openCounts_.contains(name.toLower()); }

THTMLParser::THTMLParser() : root_(std::make_unique<TTagNode>()) {}

void THTMLParser::Clear() { root_->Clear(); }

void THTMLParser::DoHTMLTag(TTagNode* node)
{
    if (OnHTMLTag)
        OnHTMLTag(this, node);
}

void THTMLParser::DoSyntaxWarning(const QString& text)
{
    if (OnSyntaxWarning)
        OnSyntaxWarning(this, text);
}

void THTMLParser::Parse(const QString& s)
{
    // A call made while parsing, for example from an OnHTMLTag or OnSyntaxWarning handler, returns
    // at once and leaves the tree being built alone.
    if (busy_)
        return;
    busy_ = true;
    // This resets busy_ on every exit, including an exception raised by a handler.
    struct BusyReset {
        bool& busy;
        ~BusyReset() { busy = false; }
    } busyReset{busy_};
    // The previous tree is dropped. The stack is local, so elements still open at the end stay in
    // the tree without an OnHTMLTag.
    Clear();
    TStack stack;

    int state = stText;
    QChar prev;  // none before the first character
    // The span of s not yet turned into a node, as a start index and a count of characters.
    qsizetype pendingStart = 0;
    qsizetype pendingLength = 0;
    // Row and column serve only to label warnings.
    int row = 1;
    int col = 1;

    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A null QChar is returned past the end, so the lookahead checks need no bounds test.
        const auto next = [&](qsizetype k) { return i + k < s.size() ? s[i + k] : QChar(); };
        // The next span starts after the current character, which keeps the delimiter out of it.
        const auto restart = [&] {
            pendingStart = i + 1;
            pendingLength = 0;
        };
        const auto take = [&] {
            const QString text = s.mid(pendingStart, pendingLength);
            restart();
            return text;
        };
        const auto count = [&] { ++pendingLength; };
        // The node goes under the innermost open element, or under the root when none is open.
        const auto addNode = [&](std::unique_ptr<TTagNode> node) {
            TTagNode* parent = stack.TopNode() ? stack.TopNode() : root_.get();
            TTagNode* added = node.release();
            parent->AddChild(added);
            return added;
        };
        const auto position = [&] { return QString(" [Row:%1,Col:%2]").arg(row).arg(col); };
        // This is true only for the character right after "<", where "!", "?" and "/" choose the
        // kind of tag.
        const bool afterOpen = state == stStartTag && prev == '<';

        if (c == '!') {
            if (afterOpen) {
                // "<!--" starts a comment; any other "<!", such as "<!DOCTYPE" or "<![CDATA[",
                // starts a declaration.
                state = next(1) == '-' && next(2) == '-' ? stComment : stDeclaration;
                restart();
            } else {
                count();
            }
        } else if (c == '?') {
            if (afterOpen) {
                state = stDeclaration;
                restart();
            } else {
                count();
            }
        } else if (c == '/') {
            if (afterOpen) {
                state = stEndTag;
                restart();
            } else if (state != stStartTag || next(1) != '>') {
                count();  // the "/" of "/>" is not part of the tag text
            }
        } else if (c == '-') {
            // In a declaration, a "--" after a blank opens a part in which "<" counts as text; the
            // next "--" closes that part.
            if (state == stDeclaration && isBlank(prev) && next(1) == '-')
                state = stDeclDashes;
            else if (state == stDeclDashes && next(1) == '-')
                state = stDeclaration;
            count();
        } else if (c == '[') {
            // Inside a bracket, ">" counts as text, so "<![CDATA[a>b]]>" stays one node; a "]"
            // right before ">" leaves the bracket.
            if (state == stDeclaration)
                state = stDeclBracket;
            count();
        } else if (c == ']') {
            if (state == stDeclBracket && next(1) == '>')
                state = stDeclaration;
            count();
        } else if (c == '<') {
            if (state == stStartTag) {
                DoSyntaxWarning("Unexpected \"<\" encountered" + position());
                count();  // kept where it stood, so the tag text stays whole
            } else if (state == stComment || state == stDeclDashes || state == stDeclBracket) {
                count();
            } else {
                // In any other state, the characters gathered so far become a text node; an empty
                // span makes none.
                if (pendingLength > 0)
                    addNode(makeTextNode(take()));
                else
                    restart();
                state = stStartTag;
            }
        } else if (c == '>') {
            switch (state) {
            case stStartTag: {
                auto node = std::make_unique<TTagNode>();
                node->NodeType = ntElement;
                SplitTag(take(), node->Attributes, node->Name);
                const QString name = node->Name.toLower();
                const QString top = stack.Peek();
                // Only the top of the stack is checked, and at most one element is popped:
                // "<li>a<li>b" closes the first li, and "<p>x<div>" closes the p before the div is
                // added.
                if (name == top && inList(OptionalEndTags, top))
                    stack.Pop();
                else if (top == "p" && inList(BlockTags, name))
                    stack.Pop();
                TTagNode* added = addNode(std::move(node));
                // prev is "/" for "<br/>", whose "/" was left out of the tag text.
                if (inList(EmptyTags, name) || prev == '/') {
                    added->EmptyElement = true;
                    DoHTMLTag(added);
                } else {
                    stack.Push(name, added);
                }
                state = stText;
                break;
            }
            case stEndTag: {
                const QString written = take();
                const QString name = written.toLower();
                // Pops down to the nearest open element of that name and reports each one: with ul
                // and li open, "</ul>" reports li, then ul.
                if (stack.Contains(name)) {
                    while (stack.Count() > 0) {
                        DoHTMLTag(stack.TopNode());
                        if (stack.Pop() == name)
                            break;
                    }
                } else {
                    // Nothing is popped for an unmatched end tag.
                    DoSyntaxWarning("End tag found without matching start tag: " + written + position());
                }
                state = stText;
                break;
            }
            case stComment:
                // A ">" inside a comment ends it only when the text before it ends in "--";
                // otherwise the ">" is counted as comment text.
                if (endsInDashes(s, pendingStart, pendingLength)) {
                    addNode(makeCommentNode(take()));
                    state = stText;
                } else {
                    count();
                }
                break;
            case stDeclaration:
                addNode(makeDeclarationNode(take()));
                state = stText;
                break;
            case stDeclBracket:
                count();
                break;
            default:  // text, or a "--" part of a declaration
                DoSyntaxWarning("Unexpected \">\" encountered" + position());
                count();  // kept where it stood, so the text stays whole
                break;
            }
        } else {
            count();
        }

        // Columns wrap after 257 characters, so a long line continues the count on the next row.
        if (c == '\n' || col > 256) {
            ++row;
            col = 1;
        } else {
            ++col;
        }
        // prev lets the next character see what came before it: "<" for afterOpen, "/" for "/>",
        // and a blank for "--".
        prev = c;
    }
}
