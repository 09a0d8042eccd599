#include "framework/HTMLParser.h"
#include "framework/htmlmisc.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Parses a text and records the element events (name, and "/" for an empty
// element) and the warnings in the order they came.
struct ParseRun {
    explicit ParseRun(const QString& text)
    {
        parser.OnHTMLTag = [this](TObject*, TTagNode* node) {
            events.push_back(node->Name.toStdString() + (node->EmptyElement ? "/" : ""));
        };
        parser.OnSyntaxWarning = [this](TObject*, const QString& w) { warnings.push_back(w.toStdString()); };
        parser.Parse(text);
    }
    TTagNode* root() const { return parser.Root(); }
    TTagNode* child(int i) const { return static_cast<TTagNode*>(root()->GetChild(i)); }

    THTMLParser parser;
    std::vector<std::string> events;
    std::vector<std::string> warnings;
};

// The tree as text: name(children), text nodes as 'text'.
std::string shape(const THierarchyNode& node)
{
    std::string out;
    for (const THierarchyNode* child : node.Children) {
        if (!out.empty())
            out += ' ';
        if (child->NodeType == ntText)
            out += '\'' + child->Text.toStdString() + '\'';
        else
            out += child->Name.toStdString();
        if (!child->Children.empty())
            out += '(' + shape(*child) + ')';
    }
    return out;
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(HTMLParser, EventOrderAndImplicitClosing)
{
    struct Case {
        const char* html;
        const char* tree;
        Strings events;
    };
    const Case cases[] = {
        // A second li closes the first without an event; the end tag of the
        // list fires the open li, then the list.
        {"<ul><li>a<li>b</ul>", "ul(li('a') li('b'))", {"li", "ul"}},
        // A block start tag takes an open p off the stack without an event.
        {"<p>x<div>y</div>", "p('x') div('y')", {"div"}},
        {"<p>x<ul><li>y</ul>", "p('x') ul(li('y'))", {"li", "ul"}},
        {"<p>x<h6>y</h6>", "p('x') h6('y')", {"h6"}},
        {"<P>a<P>b</P>", "P('a') P('b')", {"P"}},
        // Inline elements stay inside the p.
        {"<p>x<b>y</b></p>", "p('x' b('y'))", {"b", "p"}},
        // Empty elements fire at once and are never pushed.
        {"<br><b>t</b>", "br b('t')", {"br/", "b"}},
        {"<a href=x/><i>t</i>", "a i('t')", {"a/", "i"}},
        {"<img src=\"a.png\"><hr>z", "img hr", {"img/", "hr/"}},
        // An end tag closes every element above its own, innermost first.
        {"<div><span><b>x</div>", "div(span(b('x')))", {"b", "span", "div"}},
        // Only the same element closes an open one: a tr start tag leaves the
        // open td open.
        {"<table><tr><td>1<td>2<tr><td>3</table>", "table(tr(td('1') td('2' tr(td('3')))))",
         {"td", "tr", "td", "tr", "table"}},
        // Text after the last tag is not added; a last ">" closes its tag.
        {"<b>x</b>tail", "b('x')", {"b"}},
    };
    for (const Case& c : cases) {
        ParseRun run(c.html);
        EXPECT_EQ(shape(*run.root()), c.tree) << c.html;
        EXPECT_EQ(run.events, c.events) << c.html;
        EXPECT_TRUE(run.warnings.empty()) << c.html;
    }
}

TEST(HTMLParser, CommentsDeclarationsAndCData)
{
    struct Case {
        const char* html;
        int type;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"<!-- a > b -->", ntComment, "!", "a > b"},
        {"<!---->", ntComment, "!", ""},
        {"<!DOCTYPE html>", ntDeclaration, "!DOCTYPE", "html"},
        {"<!doctype>", ntDeclaration, "!doctype", ""},
        {"<?xml version=\"1.0\"?>", ntDeclaration, "!xml", "version=\"1.0\"?"},
        {"<![CDATA[x]]>", ntCData, "CDATA", "x"},
        {"<![CDATA[a>b]]>", ntCData, "CDATA", "a>b"},
        {"<!>", ntNone, "", ""},
    };
    for (const Case& c : cases) {
        ParseRun run(c.html);
        ASSERT_EQ(run.root()->ChildCount(), 1) << c.html;
        EXPECT_EQ(run.child(0)->NodeType, c.type) << c.html;
        EXPECT_EQ(run.child(0)->Name.toStdString(), c.name) << c.html;
        EXPECT_EQ(run.child(0)->Text.toStdString(), c.text) << c.html;
        EXPECT_TRUE(run.events.empty()) << c.html;
        EXPECT_TRUE(run.warnings.empty()) << c.html;
    }
}

// A ">" ends a comment only where the text before it, trailing blanks and
// control characters left out, ends in "--"; every other ">" stays in the
// comment, however many there are.
TEST(HTMLParser, ACommentEndsAtTheFirstGreaterThanAfterItsDashes)
{
    // The top nodes: a comment as !{text}, a text as 'text', an element by name.
    const auto top = [](const ParseRun& run) {
        std::string out;
        for (const THierarchyNode* node : run.root()->Children) {
            if (!out.empty())
                out += ' ';
            if (node->NodeType == ntComment)
                out += node->Name.toStdString() + '{' + node->Text.toStdString() + '}';
            else if (node->NodeType == ntText)
                out += '\'' + node->Text.toStdString() + '\'';
            else
                out += node->Name.toStdString();
        }
        return out;
    };
    QString manyArrows = "<!-- ";
    for (int i = 0; i < 2000; ++i)
        manyArrows += "- >";
    struct Case {
        QString html;
        std::string top;
        Strings events;
        Strings warnings;
    };
    const Case cases[] = {
        {"<!-- a - > b -->", "!{a - > b}", {}, {}},
        {"<!-- a -- b -->", "!{a -- b}", {}, {}},
        {"<!-- a --->", "!{a -}", {}, {}},
        {"<!-->", "!{}", {}, {}},
        {"<!--->", "!{-}", {}, {}},
        // blanks and control characters between the dashes and the ">"
        {"<!-- a -- >", "!{a}", {}, {}},
        {"<!-- a --\t\r\n\x01>", "!{a}", {}, {}},
        {QString("<!-- a --") + QChar(0xA0) + "><b>", "", {}, {}},  // no blank: the comment stays open
        // a "-->" inside ends the comment; what follows is read as text
        {"<!-- a -->b-->", "!{a}", {}, {"Unexpected \">\" encountered [Row:1,Col:14]"}},
        {"<!-- a -->-->\n>", "!{a}", {}, {"Unexpected \">\" encountered [Row:1,Col:13]",
                                          "Unexpected \">\" encountered [Row:2,Col:1]"}},
        // tags inside a comment are its text
        {"<!-- <b>x</b> --><i>y</i>", "!{<b>x</b>} i", {"i"}, {}},
        {"<p><!-- x -- >y</p>", "p", {"p"}, {}},
        // rows and columns go on counting inside a comment
        {"<!--\n- >\n-- >\n>", "!{- >}", {}, {"Unexpected \">\" encountered [Row:4,Col:1]"}},
        // a comment that never ends swallows the rest
        {"<!-- a - > b", "", {}, {}},
        {"<!-- a -- b > <i>x</i>", "", {}, {}},
        {manyArrows, "", {}, {}},
        {manyArrows + "-->", "!{" + manyArrows.mid(5).toStdString() + "}", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html.left(40).toStdString());
        ParseRun run(c.html);
        EXPECT_EQ(top(run), c.top);
        EXPECT_EQ(run.events, c.events);
        EXPECT_EQ(run.warnings, c.warnings);
    }
}

TEST(HTMLParser, TextNodesKeepTheirTextAsWritten)
{
    ParseRun run("<p>  a &amp; b\n</p>");
    ASSERT_EQ(run.child(0)->ChildCount(), 1);
    const auto* text = run.child(0)->Children[0];
    EXPECT_EQ(text->Name, "PCDATA");
    EXPECT_EQ(text->Text, "  a &amp; b\n");
}

TEST(HTMLParser, MalformedDocumentsWarnWithRowAndColumnAndGoOn)
{
    struct Case {
        QString html;
        Strings warnings;
        const char* tree;
    };
    const Case cases[] = {
        // An end tag with nothing open.
        {"</b>", {"End tag found without matching start tag: b [Row:1,Col:4]"}, ""},
        {"<i>x</B>y</i>", {"End tag found without matching start tag: B [Row:1,Col:8]"}, "i('x' 'y')"},
        // A ">" in text: the text stays whole.
        {"ab>cd<p>", {"Unexpected \">\" encountered [Row:1,Col:3]"}, "'ab>cd' p"},
        {"x\n\n>", {"Unexpected \">\" encountered [Row:3,Col:1]"}, ""},
        // A "<" inside a start tag.
        {"<a<b>t</a<b>", {"Unexpected \"<\" encountered [Row:1,Col:3]"}, "a<b('t' 'a' b)"},
        // A ">" inside a "--" part of a declaration.
        {"<!ENTITY x -- a > b -- \"y\">", {"Unexpected \">\" encountered [Row:1,Col:17]"}, "!ENTITY"},
        // Elements never closed stay in the tree without an event; text
        // after the last tag is not added.
        {"<html><body><div>x", {}, "html(body(div))"},
        // A comment that never ends swallows the rest.
        {"<!-- open <b>x</b>", {}, ""},
        // A tag that never ends is not added.
        {"<p>x<b", {}, "p('x')"},
    };
    for (const Case& c : cases) {
        ParseRun run(c.html);
        EXPECT_EQ(run.warnings, c.warnings) << c.html.toStdString();
        EXPECT_EQ(shape(*run.root()), c.tree) << c.html.toStdString();
    }
}

TEST(HTMLParser, ALineEndsAfterColumn257)
{
    ParseRun run(QString(256, 'x') + ">>");
    EXPECT_EQ(run.warnings, (Strings{"Unexpected \">\" encountered [Row:1,Col:257]",
                                     "Unexpected \">\" encountered [Row:2,Col:1]"}));
}

TEST(HTMLParser, FindTagsAndGetText)
{
    ParseRun run("<html><head><Title>My <b>own</b> page</Title></head><body><title>x</title></body></html>");
    TTagNodeList list;
    run.root()->FindTags("TITLE", &list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0)->GetText(), "My own page");
    EXPECT_EQ(list.Items(1)->GetText(), "x");
    EXPECT_EQ(list.Items(2), nullptr);

    run.root()->FindTags("*", &list);
    Strings names;
    for (int i = 0; i < list.Count(); ++i)
        names.push_back(list.Items(i)->Name.toStdString());
    EXPECT_EQ(names, (Strings{"html", "head", "Title", "PCDATA", "b", "PCDATA", "PCDATA", "body", "title",
                              "PCDATA"}));
    run.child(0)->FindTags("", &list);
    EXPECT_EQ(list.Count(), 9);
    run.root()->FindTags("title", nullptr);  // no list, nothing to do

    list.Delete(99);
    list.Delete(0);
    EXPECT_EQ(list.Items(0)->Name, "Title");
}

TEST(HTMLParser, SplitTag)
{
    struct Case {
        QString tag;
        const char* name;
        Strings attributes;
    };
    const Case cases[] = {
        {"<a href=\"http://x.org/a b\" target='_blank'>", "a", {"href=http://x.org/a b", "target=_blank"}},
        {"a href = \"x\"", "a", {"href", "=x"}},
        {"img\tsrc=\r\nx.png  alt=\"it's\"", "img", {"src=x.png", "alt=it's"}},
        {"td\nclass=c", "tdclass=c", {}},
        {"p title='say \"hi\"'", "p", {"title=say \"hi\""}},
        {"<", "<", {}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        QStringList attributes;
        QString name = "old";
        SplitTag(c.tag, attributes, name);
        EXPECT_EQ(name.toStdString(), c.name) << c.tag.toStdString();
        Strings got;
        for (const QString& a : attributes)
            got.push_back(a.toStdString());
        EXPECT_EQ(got, c.attributes) << c.tag.toStdString();
    }
}

TEST(HTMLParser, ParseFromAHandlerIsIgnoredAndAHandlerErrorEndsTheParse)
{
    THTMLParser parser;
    int events = 0;
    parser.OnHTMLTag = [&](TObject*, TTagNode*) {
        ++events;
        parser.Parse("<i>ignored</i>");
    };
    parser.Parse("<b>1</b><br>");
    EXPECT_EQ(events, 2);
    EXPECT_EQ(shape(*parser.Root()), "b('1') br");

    parser.OnHTMLTag = [](TObject*, TTagNode*) { throw std::runtime_error("stop"); };
    EXPECT_THROW(parser.Parse("<br><hr>"), std::runtime_error);
    EXPECT_FALSE(parser.Busy());
    EXPECT_EQ(shape(*parser.Root()), "br");

    parser.OnHTMLTag = nullptr;
    parser.Parse("<u>again</u>");
    EXPECT_EQ(shape(*parser.Root()), "u('again')");
    parser.Clear();
    EXPECT_EQ(parser.Root()->ChildCount(), 0);
}

TEST(HierarchyNode, ParentsChildrenAndIndexes)
{
    THierarchyNode root;
    auto* a = root.AddChild("a", 1);
    auto* b = root.AddChild("b", 2);
    auto* c = new THierarchyNode;
    root.InsertChild(0, c);
    EXPECT_EQ(root.ChildCount(), 3);
    EXPECT_EQ(c->Index(), 0);
    EXPECT_EQ(a->Index(), 1);
    EXPECT_EQ(b->GetParent(), &root);
    EXPECT_EQ(b->Value, 2);
    EXPECT_THROW(root.GetChild(3), EListError);

    b->SetParent(a);  // moves under a
    EXPECT_EQ(root.ChildCount(), 2);
    EXPECT_EQ(a->GetChild(0), b);
    a->SetParent(a);  // a node is never its own parent
    EXPECT_EQ(a->GetParent(), &root);

    root.RemoveChild(c);
    EXPECT_EQ(c->GetParent(), nullptr);
    EXPECT_EQ(c->Index(), -1);
    delete c;

    delete b;  // leaves its parent's list
    EXPECT_EQ(a->ChildCount(), 0);

    auto* d = a->AddChild("d", 0);
    d->Clear();  // drops the parent reference but stays in the list
    EXPECT_EQ(a->ChildCount(), 1);
    root.DeleteChildren();
    EXPECT_EQ(root.ChildCount(), 0);
}

TEST(HierarchyNode, AVeryDeepTreeIsFreed)
{
    auto root = std::make_unique<THierarchyNode>();
    THierarchyNode* deepest = root.get();
    for (int i = 0; i < 150000; ++i)
        deepest = deepest->AddChild("level", i);
    deepest->AddChild("leaf", -1);
    root->AddChild("sibling", 0);

    deepest->GetParent()->DeleteChildren();  // the deepest node and its leaf go
    EXPECT_EQ(root->GetChild(0)->ChildCount(), 1);
    root.reset();
}

TEST(HTMLParser, DeeplyNestedTagsAreSearchedAndFreed)
{
    constexpr int Depth = 150000;
    QString html;
    html.reserve(Depth * 8 + 64);
    for (int i = 0; i < Depth; ++i)
        html += i % 2 ? "<b>" : "<i>";
    html += "<title>Deep</title>";
    for (int i = Depth - 1; i >= 0; --i)
        html += i % 2 ? "</b>" : "</i>";

    auto run = std::make_unique<ParseRun>(html);
    EXPECT_TRUE(run->warnings.empty());
    ASSERT_EQ(run->events.size(), std::size_t(Depth + 1));
    EXPECT_EQ(run->events.front(), "title");
    EXPECT_EQ(run->events.back(), "i");

    TTagNodeList list;
    run->root()->FindTags("TITLE", &list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->GetText(), "Deep");
    EXPECT_EQ(run->root()->GetText(), "Deep");
    run->root()->FindTags("b", &list);
    ASSERT_EQ(list.Count(), Depth / 2);
    // In document order: each found node lies below the one before it.
    EXPECT_EQ(list.Items(1)->GetParent()->GetParent(), list.Items(0));
    run->root()->FindTags("*", &list);
    EXPECT_EQ(list.Count(), Depth + 2);
    EXPECT_EQ(list.Items(Depth + 1)->Text, "Deep");

    run->parser.Parse("<p>again</p>");  // the deep tree is freed first
    EXPECT_EQ(shape(*run->root()), "p('again')");
    run->parser.Parse(html);
    run.reset();  // and with the parser
}

TEST(HTMLParser, UnmatchedEndTagsUnderManyOpenElements)
{
    // Many open elements, then end tags that match none of them, then one
    // that closes them all.
    constexpr int Open = 40000;
    QString html;
    for (int i = 0; i < Open; ++i)
        html += "<div>";
    for (int i = 0; i < Open; ++i)
        html += "</span>";
    html += "<p>x</p></DIV>";

    ParseRun run(html);
    ASSERT_EQ(run.warnings.size(), std::size_t(Open));
    EXPECT_EQ(run.warnings.front(), "End tag found without matching start tag: span [Row:779,Col:61]");
    // The events: the p, then the innermost div alone (its end tag closes only it).
    EXPECT_EQ(run.events, (Strings{"p", "div"}));
}

TEST(HTMLParser, TheStackKnowsWhichNamesAreOpen)
{
    TTagNode div1;
    TTagNode p;
    TTagNode div2;
    TStack stack;
    stack.Push("div", &div1);
    stack.Push("p", &p);
    stack.Push("div", &div2);
    EXPECT_TRUE(stack.Contains("DIV"));
    EXPECT_EQ(stack.Pop(), "div");
    EXPECT_TRUE(stack.Contains("div"));  // the outer one is still open
    EXPECT_EQ(stack.TopNode(), &p);
    EXPECT_EQ(stack.Pop(), "p");
    EXPECT_FALSE(stack.Contains("p"));
    EXPECT_EQ(stack.Pop(), "div");
    EXPECT_FALSE(stack.Contains("div"));
    EXPECT_EQ(stack.Pop(), "");
    EXPECT_EQ(stack.Peek(), "");
    EXPECT_EQ(stack.TopNode(), nullptr);
    EXPECT_EQ(stack.Count(), 0);
}
