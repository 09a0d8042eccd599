// Any bytes as an XML document: refused with the reader's own error or
// loaded, and then every step and search agrees with a walk of the elements.
// The walk goes down, along and up from the document element; each step down
// or along lands on an element whose parent is the one it should be. For the
// document element and every name the document uses, and for the first
// elements of the walk and the names of the first elements (in other letter
// cases too), the elements of a name found below an element are exactly those
// the walk meets inside it, in its order; the first found is the first of
// them, and the child found by name is the first of them one level down.
#include "platform/xml/XmlDocument.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct TStep {
    XmlNode Node;
    int Depth;
};

// Every element in document order with its depth; aborts on a step that
// lands where it should not.
std::vector<TStep> Walk(const XmlNode& root)
{
    std::vector<TStep> walk;
    XmlNode node = root;
    int depth = 0;
    while (node) {
        walk.push_back({node, depth});
        if (const XmlNode child = node.FirstElement()) {
            if (!(child.Parent() == node))
                std::abort();
            node = child;
            ++depth;
            continue;
        }
        while (node && !node.NextElement()) {
            node = node.Parent();
            --depth;
        }
        if (node) {
            const XmlNode next = node.NextElement();
            if (!(next.Parent() == node.Parent()))
                std::abort();
            node = next;
        }
    }
    if (depth != -1)
        std::abort();
    return walk;
}

// The names asked for: those of the first elements, each also in upper and
// lower case, and one no element has.
QStringList Names(const std::vector<TStep>& walk)
{
    QSet<QString> names{QStringLiteral("no such element")};
    for (std::size_t i = 0; i < walk.size() && names.size() < 16; ++i) {
        const QString name = walk[i].Node.Name();
        names << name << name.toUpper() << name.toLower();
    }
    return names.values();
}

void CheckSearches(const std::vector<TStep>& walk, std::size_t at, const QString& name)
{
    const TStep& start = walk[at];
    std::vector<XmlNode> expected;
    XmlNode child;
    for (std::size_t i = at + 1; i < walk.size() && walk[i].Depth > start.Depth; ++i)
        if (walk[i].Node.Name().compare(name, Qt::CaseInsensitive) == 0) {
            expected.push_back(walk[i].Node);
            if (!child && walk[i].Depth == start.Depth + 1)
                child = walk[i].Node;
        }
    if (start.Node.FindNodes(name) != expected)
        std::abort();
    if (!(start.Node.FindNode(name) == (expected.empty() ? XmlNode() : expected.front())))
        std::abort();
    if (!(start.Node.NodeByName(name) == child))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    XmlDocument document;
    try {
        document.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const EXmlError&) {
        if (document.Root())
            std::abort();
        return 0;
    }
    if (!document.Root())
        return 0;
    const std::vector<TStep> walk = Walk(document.Root());
    QSet<QString> everyName;
    for (const TStep& step : walk)
        everyName << step.Node.Name();
    for (const QString& name : everyName)
        CheckSearches(walk, 0, name);
    const QStringList names = Names(walk);
    for (std::size_t at = 0; at < walk.size() && at < 64; ++at)
        for (const QString& name : names)
            CheckSearches(walk, at, name);
    return 0;
}
