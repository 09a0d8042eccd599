/*
 * Tests XmlDocument loading and the XmlNode searches and steps built on it: depth-first FindNode
 * and FindNodes, child-only NodeByName, siblings, parents, attributes and null handles. Names are
 * compared without regard to case, including non-ASCII names. A random-tree helper builds
 * documents together with their expected parent links, and every search is checked against a plain
 * walk of those links. Other tests cover very deep nesting, the byte encodings a file may arrive
 * in, and load errors, which must name the file and the line. They also check that a document
 * object can be loaded again after a failed load.
 */
#include "platform/rtl/AnsiCodec.h"
#include "platform/xml/XmlDocument.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {
// The first book holds a "Title" nested in mainsection before its own direct "title" child. This
// lets the depth-first search and the child-only lookup give different answers. It also carries an
// entity and a CDATA section, whose text must come back decoded and verbatim.
const char* const sample = R"(<?xml version="1.0" encoding="UTF-8"?>
<bookinfo>
  <bookList>
    <book id="1" Kind="hard">
      <mainsection><Title>First &amp; Best</Title></mainsection>
      <plot><![CDATA[<b>bold</b> plot]]></plot>
      <title>outer</title>
    </book>
    <book id="2"><MainSection><title>Second</title></MainSection></book>
  </bookList>
</bookinfo>)";
}

TEST(XmlDocument, FindsTheFirstElementBelowDepthFirstWithoutRegardToCase)
{
    XmlDocument doc;
    doc.LoadFromBytes(sample);
    const XmlNode root = doc.Root();
    ASSERT_TRUE(root);
    EXPECT_EQ(root.Name(), QStringLiteral("bookinfo"));

    // The first "title" in document order is inside mainsection, not the later direct child.
    const XmlNode book = root.FindNode(QStringLiteral("BOOK"));
    ASSERT_TRUE(book);
    // The depth-first search reaches mainsection's "Title" before the later direct child, and it
    // decodes "&amp;" to "&".
    EXPECT_EQ(book.FindNode(QStringLiteral("title")).Value(), QStringLiteral("First & Best"));
    // NodeByName looks only at direct children, so it skips the nested "Title" and returns
    // "outer".
    EXPECT_EQ(book.NodeByName(QStringLiteral("TITLE")).Value(), QStringLiteral("outer"));
    // The CDATA content comes back as plain text, with its markup left as it stands.
    EXPECT_EQ(book.ReadString(QStringLiteral("plot")), QStringLiteral("<b>bold</b> plot"));
    // When no element matches, the second argument is returned.
    EXPECT_EQ(book.ReadString(QStringLiteral("missing"), QStringLiteral("-")), QStringLiteral("-"));
    // The search starts below the node, so a book never finds itself.
    EXPECT_FALSE(book.FindNode(QStringLiteral("book")));
    EXPECT_FALSE(root.FindNode(QStringLiteral("bookinfo")));

    EXPECT_EQ(book.AttributeByName(QStringLiteral("ID")), QStringLiteral("1"));
    EXPECT_TRUE(book.HasAttribute(QStringLiteral("kind")));
    // Attribute names keep their spelling and their order in the document.
    EXPECT_EQ(book.AttributeNames(), (QStringList{QStringLiteral("id"), QStringLiteral("Kind")}));

    const XmlNode list = root.NodeByName(QStringLiteral("booklist"));
    ASSERT_EQ(list.ElementCount(), 2);
    const std::vector<XmlNode> books = list.Elements();
    EXPECT_EQ(books[1].AttributeByName(QStringLiteral("id")), QStringLiteral("2"));
    // NextElement steps over the whitespace text between the two books.
    EXPECT_EQ(books[0].NextElement(), books[1]);
    EXPECT_EQ(books[1].Parent(), list);
    EXPECT_EQ(books[1].FindNode(QStringLiteral("title")).Value(), QStringLiteral("Second"));

    // A null handle answers with nothing.
    const XmlNode none;
    // A default-built node is null, and every query on it returns empty or null instead of
    // failing.
    EXPECT_TRUE(none.IsNull());
    EXPECT_TRUE(none.Value().isEmpty());
    EXPECT_FALSE(none.FindNode(QStringLiteral("x")));
    EXPECT_TRUE(none.Elements().empty());
}

TEST(XmlDocument, FindsEveryElementOfANameBelowInDocumentOrder)
{
    XmlDocument doc;
    // Genre 2 lies inside genre 1, and genre 3 lies deeper inside x. The four names use three
    // spellings, so a match needs both case-blind comparison and nesting order.
    doc.LoadFromBytes(R"(<r><genre id="1"><Genre id="2"/><x><genre id="3"/></x></genre><y/><GENRE id="4"/></r>)");
    const XmlNode root = doc.Root();
    QStringList ids;
    for (const XmlNode& node : root.FindNodes(QStringLiteral("genre")))
        ids << node.AttributeByName(QStringLiteral("id"));
    // An element comes before the elements inside it; the start itself is never found.
    EXPECT_EQ(ids, (QStringList{"1", "2", "3", "4"}));
    // The document element is named "r" but is the start of the search, so nothing is found.
    EXPECT_TRUE(root.FindNodes(QStringLiteral("r")).empty());
    EXPECT_TRUE(root.FindNodes(QStringLiteral("none")).empty());
    EXPECT_TRUE(XmlNode().FindNodes(QStringLiteral("genre")).empty());
    // Starting at x limits the search to x's subtree, which holds only genre 3.
    EXPECT_EQ(root.FindNode(QStringLiteral("x")).FindNodes(QStringLiteral("genre")).size(), 1u);
}

// With 200000 open elements, a recursive search would probably run out of stack, so passing here
// shows the searches do not recurse per level.
TEST(XmlDocument, DeepNestingIsSearchedWithoutRecursion)
{
    QByteArray deep;
    const int depth = 200000;
    for (int i = 0; i < depth; ++i)
        deep += "<a>";
    deep += "<b>x</b>";
    for (int i = 0; i < depth; ++i)
        deep += "</a>";
    XmlDocument doc;
    doc.LoadFromBytes(deep);
    EXPECT_EQ(doc.Root().FindNode(QStringLiteral("b")).Value(), QStringLiteral("x"));
    // The outermost "a" is the root and is excluded from its own search, which leaves depth - 1
    // matches.
    EXPECT_EQ(doc.Root().FindNodes(QStringLiteral("a")).size(), std::size_t(depth - 1));
}

namespace {

// A tree of elements made at random, numbered in document order, and the
// document written from it: each element carries its number in "n", text
// and CDATA lie between the elements, and the names come in several
// spellings of a few words. Each step goes up at most maxUp levels before the
// next element: 1 makes deep chains, 3 wide trees.
struct TRandomTree {
    QStringList names;         // by number
    std::vector<int> parents;  // by number; -1 for the document element
    QByteArray xml;

    // Numbers follow document order, so every element's number is larger than those of its
    // ancestors. Below and Children depend on that.
    TRandomTree(unsigned seed, int elements, int maxUp)
    {
        static const char* const kSpellings[] = {"book", "BOOK", "Book", "title", "Title",
                                                 "link", "x",    "\u00E9t\u00E9", "\u00C9T\u00C9"};
        std::mt19937 random(seed);
        // Returns a value in [0, n). For example, with maxUp 3, below(4) gives 0 to 3 levels to go
        // up.
        const auto below = [&](int n) { return int(random() % unsigned(n)); };
        std::vector<int> open;  // the elements open in xml, innermost last
        const auto close = [&] {
            xml += "</" + names[open.back()].toUtf8() + ">";
            open.pop_back();
        };
        for (int n = 0; n < elements; ++n) {
            // The document element is never closed early, so the whole tree has exactly one root.
            for (int up = below(maxUp + 1); up > 0 && open.size() > 1; --up)
                close();
            // Text and CDATA are written only inside an open element, never before the document
            // element.
            if (!open.empty() && below(2) == 0)
                xml += below(2) == 0 ? "text " : "<![CDATA[<b>cdata</b>]]>";
            names << QString::fromUtf8(kSpellings[below(9)]);
            parents.push_back(open.empty() ? -1 : open.back());
            xml += "<" + names.last().toUtf8() + " n=\"" + QByteArray::number(n) + "\">";
            open.push_back(n);
        }
        // Closes whatever is still open, innermost first, so the tags nest properly.
        while (!open.empty())
            close();
    }

    // The number's ancestors include ancestor.
    bool IsBelow(int number, int ancestor) const
    {
        // Walks the parent links up to -1. A number is not counted as its own ancestor.
        for (int p = parents[std::size_t(number)]; p >= 0; p = parents[std::size_t(p)])
            if (p == ancestor)
                return true;
        return false;
    }

    // What a walk of everything below number finds: the numbers of the elements
    // named name without regard to case, in document order.
    QStringList Below(int number, const QString& name) const
    {
        QStringList found;
        for (int n = number + 1; n < names.size(); ++n)
            if (IsBelow(n, number) && names[n].compare(name, Qt::CaseInsensitive) == 0)
                found << QString::number(n);
        return found;
    }

    QStringList Children(int number) const
    {
        QStringList found;
        for (int n = number + 1; n < names.size(); ++n)
            if (parents[std::size_t(n)] == number)
                found << QString::number(n);
        return found;
    }
};

// Maps nodes to their "n" attributes, so results can be compared with the tree's numbers.
QStringList Numbers(const std::vector<XmlNode>& nodes)
{
    QStringList numbers;
    for (const XmlNode& node : nodes)
        numbers << node.AttributeByName(QStringLiteral("n"));
    return numbers;
}

}  // namespace

// Every search and every step below, above and along, on every element of
// random trees, against what a walk of the tree finds.
TEST(XmlDocument, SearchesAndStepsAgreeWithAWalkOfTheTree)
{
    // The list mixes case against the generated spellings, with a mixed-case "été" and "none",
    // which is never generated.
    const QStringList asked{"book", "Book", "TITLE", "link", "x", "\u00C9t\u00E9", "none"};
    for (unsigned seed = 1; seed <= 20; ++seed) {
        // Odd seeds go up at most one level per element, which gives deep chains; even seeds go up
        // to three levels, which gives wide trees.
        const TRandomTree tree(seed, 150, seed % 2 ? 1 : 3);
        XmlDocument doc;
        doc.LoadFromBytes(tree.xml);
        // Every element: the document element and every word's elements below it.
        std::vector<XmlNode> elements{doc.Root()};
        // Each lower-case word matches every spelling of itself, and the five words cover all nine
        // spellings. Every element is therefore collected exactly once, and the assert below
        // checks that count.
        for (const QString& word : QStringList{"book", "title", "link", "x", "\u00E9t\u00E9"})
            for (const XmlNode& node : doc.Root().FindNodes(word))
                elements.push_back(node);
        ASSERT_EQ(int(elements.size()), int(tree.names.size())) << seed;
        EXPECT_FALSE(doc.Root().NextElement());

        for (const XmlNode& node : elements) {
            const int n = node.AttributeByName(QStringLiteral("n")).toInt();
            const std::string where = "seed " + std::to_string(seed) + ", element " + std::to_string(n);
            EXPECT_EQ(node.Name(), tree.names[n]) << where;
            EXPECT_EQ(Numbers(node.Elements()), tree.Children(n)) << where;
            EXPECT_EQ(node.ElementCount(), int(tree.Children(n).size())) << where;
            const int parent = tree.parents[std::size_t(n)];
            // The root's Parent is null, and a null node returns the default "none".
            EXPECT_EQ(node.Parent().AttributeByName(QStringLiteral("n"), QStringLiteral("none")),
                      parent < 0 ? QStringLiteral("none") : QString::number(parent))
                << where;
            for (const QString& name : asked) {
                const QStringList below = tree.Below(n, name);
                EXPECT_EQ(Numbers(node.FindNodes(name)), below) << where << " " << name.toStdString();
                EXPECT_EQ(node.FindNode(name).AttributeByName(QStringLiteral("n"), QStringLiteral("none")),
                          below.isEmpty() ? QStringLiteral("none") : below.first())
                    << where << " " << name.toStdString();
                // The expected NodeByName result is the first direct child, in document order,
                // whose name matches without regard to case.
                QString child = QStringLiteral("none");
                for (const QString& c : tree.Children(n))
                    if (tree.names[c.toInt()].compare(name, Qt::CaseInsensitive) == 0) {
                        child = c;
                        break;
                    }
                EXPECT_EQ(node.NodeByName(name).AttributeByName(QStringLiteral("n"), QStringLiteral("none")), child)
                    << where << " " << name.toStdString();
            }
        }
    }
}

TEST(XmlDocument, NonAsciiNamesCompareWithoutRegardToCase)
{
    XmlDocument doc;
    doc.LoadFromBytes(QStringLiteral("<r><a><\u00C9t\u00E9>x</\u00C9t\u00E9></a></r>").toUtf8());
    // Both É and é must fold in the comparison, not just ASCII letters.
    EXPECT_EQ(doc.Root().FindNode(QStringLiteral("\u00E9T\u00C9")).Value(), QStringLiteral("x"));
}

TEST(XmlDocument, ReadsTheEncodingsAFileMayCome)
{
    const QString text = QStringLiteral("<r><t>Caf\u00E9 \u20AC</t></r>");
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"utf8", text.toUtf8()},
        {"utf8 bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"utf16le bom", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)},
        {"declared latin1 but really 1252",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + toAnsi(text)},
        {"undeclared 1252", toAnsi(text)},
    };
    for (const Case& c : cases) {
        XmlDocument doc;
        doc.LoadFromBytes(c.bytes);
        EXPECT_EQ(doc.Root().FindNode(QStringLiteral("t")).Value(), QStringLiteral("Caf\u00E9 \u20AC")) << c.name;
    }
}

TEST(XmlDocument, LoadErrorsSayWhatAndWhere)
{
    QTemporaryDir dir;
    XmlDocument doc;
    const QString missing = dir.filePath(QStringLiteral("missing.xml"));
    try {
        doc.LoadFromFile(missing);
        FAIL() << "no exception";
    } catch (const EXmlError& e) {
        // Only the start of the message is fixed, and it must name the path.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot open file \"") + missing + "\"."));
    }

    const QString bad = dir.filePath(QStringLiteral("bad.xml"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<r>\n  <a></b>\n</r>");
    file.close();
    try {
        doc.LoadFromFile(bad);
        FAIL() << "no exception";
    } catch (const EXmlError& e) {
        // The column is left unchecked; only the file and the line are fixed.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Invalid XML in \"") + bad + "\" at line 2, column "))
            << e.message().toStdString();
    }
    // A failed load leaves no root behind from before.
    EXPECT_FALSE(doc.Root());

    // Empty input is an error, not an empty document.
    EXPECT_THROW(doc.LoadFromBytes(QByteArray()), EXmlError);

    // A good file after a bad one.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<r><a>1</a></r>");
    file.close();
    // The same object loads again after its failed loads.
    doc.LoadFromFile(bad);
    EXPECT_EQ(doc.Root().ReadString(QStringLiteral("a")), QStringLiteral("1"));
}
