/*
 * Reads an XML file or byte buffer into a pugixml document after converting its bytes to UTF-8,
 * and reports parse failures as EXmlError with line and column. The conversion goes by byte-order
 * mark, by a bare UTF-16 pattern, by a declared Western encoding or by invalid UTF-8. After a
 * load, an XmlElementIndex numbers every element. An XmlNode is just an index pointer plus a
 * number, so navigation and name searches run on the index's arrays instead of the tree. Clear or
 * a new load frees the index, so XmlNode values must not be used past the load they came from.
 */
#include "platform/xml/XmlDocument.h"

#include "platform/rtl/AnsiCodec.h"
#include "platform/rtl/Utf8.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

namespace {

// Any byte at or above 0x80 belongs to a multi-byte UTF-8 sequence and rules out the byte-by-byte
// comparison.
bool isAscii(const char* text)
{
    for (; *text; ++text)
        if (static_cast<unsigned char>(*text) >= 0x80)
            return false;
    return true;
}

// Names without regard to case: ASCII names (nearly all) without a
// conversion, others through QString's case folding.
class NameMatcher {
public:
    // FAscii is worked out once, so each matches() call only has to scan the candidate.
    explicit NameMatcher(const QString& name)
        : FName(name)
        , FUtf8(name.toUtf8())
        , FAscii(isAscii(FUtf8.constData()))
    {
    }

    // The byte loop lowers only A to Z, and both strings must end together; e.g. "Row" matches
    // "ROW" but not "Rows".
    bool matches(const char* candidate) const
    {
        if (FAscii && isAscii(candidate)) {
            const char* a = FUtf8.constData();
            const char* b = candidate;
            for (; *a && *b; ++a, ++b)
                if (lower(*a) != lower(*b))
                    return false;
            return *a == 0 && *b == 0;
        }
        // A non-ASCII side goes through a full Unicode case-insensitive QString comparison,
        // converting the candidate on every call.
        return QString::fromUtf8(candidate).compare(FName, Qt::CaseInsensitive) == 0;
    }

private:
    static char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

    QString FName;
    QByteArray FUtf8;
    bool FAscii;
};

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Looks only at an XML declaration at the very start, within the first 256 bytes read as Latin-1.
// The encoding name comes back trimmed and lower-cased, or empty when there is none.
QString declaredEncoding(const QByteArray& bytes)
{
    static const QRegularExpression declaration(
        QStringLiteral(R"(^\s*<\?xml[^>]*\bencoding\s*=\s*["']([^"']*)["'])"));
    const QRegularExpressionMatch match = declaration.match(QString::fromLatin1(bytes.left(256)));
    return match.hasMatch() ? match.captured(1).trimmed().toLower() : QString();
}

// The document's bytes as UTF-8 without a byte-order mark.
QByteArray toUtf8Buffer(const QByteArray& bytes)
{
    // Decodes everything after the mark in one stateless call; malformed sequences become
    // replacement characters instead of failing the load.
    auto decodeWith = [&](QStringConverter::Encoding encoding, qsizetype bomSize) {
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
        return QString(decoder(bytes.mid(bomSize))).toUtf8();
    };
    const auto starts = [&](std::initializer_list<unsigned char> prefix) {
        if (bytes.size() < qsizetype(prefix.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char b : prefix)
            if (static_cast<unsigned char>(bytes.at(i++)) != b)
                return false;
        return true;
    };
    // A UTF-8 mark is only stripped; the rest is passed on without validation.
    if (starts({0xEF, 0xBB, 0xBF}))
        return bytes.mid(3);
    // UTF-32LE is tested before UTF-16LE because its mark FF FE 00 00 also begins with FF FE.
    if (starts({0xFF, 0xFE, 0x00, 0x00}))
        return decodeWith(QStringConverter::Utf32LE, 4);
    if (starts({0x00, 0x00, 0xFE, 0xFF}))
        return decodeWith(QStringConverter::Utf32BE, 4);
    if (starts({0xFF, 0xFE}))
        return decodeWith(QStringConverter::Utf16LE, 2);
    if (starts({0xFE, 0xFF}))
        return decodeWith(QStringConverter::Utf16BE, 2);
    // Without a mark, a '<' next to a zero byte is taken as UTF-16 in that byte order.
    if (starts({'<', 0x00}))
        return decodeWith(QStringConverter::Utf16LE, 0);
    if (starts({0x00, '<'}))
        return decodeWith(QStringConverter::Utf16BE, 0);

    static const QStringList westernOneByte{QStringLiteral("iso-8859-1"), QStringLiteral("iso8859-1"),
                                             QStringLiteral("latin1"),     QStringLiteral("latin-1"),
                                             QStringLiteral("windows-1252"), QStringLiteral("cp1252")};
    // A declared Western one-byte encoding, or bytes that are not valid UTF-8, go through
    // fromAnsi. Anything else is used as UTF-8 unchanged, whatever other encoding the declaration
    // names.
    if (westernOneByte.contains(declaredEncoding(bytes)) || !isValidUtf8(bytes))
        return fromAnsi(bytes).toUtf8();
    return bytes;
}

}  // namespace

EXmlError::EXmlError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QString EXmlError::message() const
{
    return QString::fromStdString(what());
}

// --- XmlElementIndex -----------------------------------------------------------

// The elements of a loaded document numbered in document order (an element
// before the elements inside it), with each one's parent and the number of
// the last element inside it: the elements below element n are exactly the
// numbers n + 1 to Last[n]. With the numbers of the elements of a name in
// order, those below an element are a range found by binary search.
class XmlElementIndex {
public:
    // Returned wherever no parent, first child or next sibling exists.
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    explicit XmlElementIndex(pugi::xml_node root);

    // No bounds check: number must be below the element count.
    pugi::xml_node Element(std::uint32_t number) const { return pugi::xml_node(FElements[number]); }
    // kNone where there is no such element.
    std::uint32_t Parent(std::uint32_t number) const { return FParent[number]; }
    // An element without child elements has Last equal to its own number, so it has no first
    // child.
    std::uint32_t FirstChild(std::uint32_t number) const { return FLast[number] > number ? number + 1 : kNone; }
    std::uint32_t NextSibling(std::uint32_t number) const;

    // The numbers of the elements named like name (without regard to case)
    // below element number, in document order.
    std::span<const std::uint32_t> Below(std::uint32_t number, const QString& name) const;

private:
    const std::vector<std::uint32_t>& Named(const QString& name) const;

    // Indexed by element number; the three vectors always hold one entry per element.
    std::vector<pugi::xml_node_struct*> FElements;
    std::vector<std::uint32_t> FParent;
    std::vector<std::uint32_t> FLast;
    // The numbers of the elements of each name asked for, found by one pass
    // over all elements at the first question for that name (a document is
    // read by one thread at a time).
    mutable std::unordered_map<QString, std::vector<std::uint32_t>> FNamed;
};

namespace {

pugi::xml_node nextSiblingElement(pugi::xml_node node)
{
    for (node = node.next_sibling(); node; node = node.next_sibling())
        if (node.type() == pugi::node_element)
            return node;
    return {};
}

pugi::xml_node firstChildElement(pugi::xml_node node)
{
    for (node = node.first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_element)
            return node;
    return {};
}

}  // namespace

// E.g. for <r><a><c/></a><b/></r> the numbers are r 0, a 1, c 2, b 3; parents none, 0, 1, 0; Last
// 3, 2, 2, 3.
XmlElementIndex::XmlElementIndex(pugi::xml_node root)
{
    // The walk goes down first, then along, then up and along, and keeps the
    // numbers of the elements it is inside on a list of its own instead of
    // recursing, so that no depth exhausts the stack.
    std::vector<std::uint32_t> open;
    pugi::xml_node node = root;
    for (;;) {
        const auto number = static_cast<std::uint32_t>(FElements.size());
        FElements.push_back(node.internal_object());
        FParent.push_back(open.empty() ? kNone : open.back());
        // Provisional: an element with children gets this raised when the walk climbs out of it.
        FLast.push_back(number);

        if (const pugi::xml_node child = firstChildElement(node)) {
            open.push_back(number);
            node = child;
            continue;
        }
        // Climbs until an ancestor has a following sibling element; reaching root means every
        // element has been numbered.
        while (node != root) {
            if (const pugi::xml_node sibling = nextSiblingElement(node)) {
                node = sibling;
                break;
            }
            // Everything inside the parent has its number now.
            FLast[open.back()] = static_cast<std::uint32_t>(FElements.size() - 1);
            open.pop_back();
            node = node.parent();
        }
        // The climb either reached root or stopped on a sibling that the next pass numbers.
        if (node == root)
            return;
    }
}

std::uint32_t XmlElementIndex::NextSibling(std::uint32_t number) const
{
    const std::uint32_t parent = FParent[number];
    // The next sibling, if any, is the number right after everything inside this one, provided it
    // is still inside the parent; in the example above a (Last 2) gives 3, which is b, while b
    // gives none because the parent's Last is 3.
    const std::uint32_t next = FLast[number] + 1;
    return parent != kNone && next <= FLast[parent] ? next : kNone;
}

std::span<const std::uint32_t> XmlElementIndex::Below(std::uint32_t number, const QString& name) const
{
    const std::vector<std::uint32_t>& named = Named(name);
    // Elements below number have numbers above it and at most Last[number]; two upper_bound
    // searches cut that slice out of the sorted list, leaving the element itself out.
    const auto first = std::upper_bound(named.begin(), named.end(), number);
    const auto last = std::upper_bound(first, named.end(), FLast[number]);
    return {first, last};
}

const std::vector<std::uint32_t>& XmlElementIndex::Named(const QString& name) const
{
    // Cached under the name as given, so "Row" and "ROW" each build their own list, with the same
    // contents.
    const auto known = FNamed.find(name);
    if (known != FNamed.end())
        return known->second;
    const NameMatcher matcher(name);
    std::vector<std::uint32_t> numbers;
    // Numbers are pushed in increasing order, which keeps each list sorted for Below's binary
    // search.
    for (std::uint32_t number = 0; number < FElements.size(); ++number)
        if (matcher.matches(Element(number).name()))
            numbers.push_back(number);
    // The returned reference stays valid after later insertions, since unordered_map does not move
    // its elements; the spans Below returns rely on that.
    return FNamed.emplace(name, std::move(numbers)).first->second;
}

// --- XmlNode -----------------------------------------------------------------

namespace {

// A default XmlNode has no index, so its accessors work on an empty pugixml node, which has no
// children or attributes.
pugi::xml_node elementOf(const XmlElementIndex* index, std::uint32_t number)
{
    return index ? index->Element(number) : pugi::xml_node();
}

}  // namespace

QString XmlNode::Name() const
{
    return text(elementOf(FIndex, FNumber).name());
}

// Joins only the direct text and CDATA children, in order; e.g. <a>x<b>y</b>z</a> gives "xz".
QString XmlNode::Value() const
{
    QByteArray value;
    for (pugi::xml_node child = elementOf(FIndex, FNumber).first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            value += child.value();
    return QString::fromUtf8(value);
}

// Searches the whole subtree, not only the children, and gives the first match in document order;
// the element itself is never a match.
XmlNode XmlNode::FindNode(const QString& name) const
{
    if (!FIndex)
        return {};
    const std::span<const std::uint32_t> found = FIndex->Below(FNumber, name);
    return found.empty() ? XmlNode() : Numbered(found.front());
}

// Copies the whole matching slice in document order.
std::vector<XmlNode> XmlNode::FindNodes(const QString& name) const
{
    std::vector<XmlNode> nodes;
    if (!FIndex)
        return nodes;
    const std::span<const std::uint32_t> found = FIndex->Below(FNumber, name);
    nodes.reserve(found.size());
    for (std::uint32_t number : found)
        nodes.push_back(Numbered(number));
    return nodes;
}

// Unlike FindNode, looks only at direct child elements; the first match wins.
XmlNode XmlNode::NodeByName(const QString& name) const
{
    const NameMatcher matcher(name);
    for (XmlNode child = FirstElement(); child; child = child.NextElement())
        if (matcher.matches(elementOf(FIndex, child.FNumber).name()))
            return child;
    return {};
}

// An element that exists but has no text gives an empty string, not defaultValue.
QString XmlNode::ReadString(const QString& name, const QString& defaultValue) const
{
    const XmlNode child = NodeByName(name);
    return child ? child.Value() : defaultValue;
}

std::vector<XmlNode> XmlNode::Elements() const
{
    std::vector<XmlNode> result;
    for (XmlNode child = FirstElement(); child; child = child.NextElement())
        result.push_back(child);
    return result;
}

int XmlNode::ElementCount() const
{
    int count = 0;
    for (XmlNode child = FirstElement(); child; child = child.NextElement())
        ++count;
    return count;
}

XmlNode XmlNode::FirstElement() const
{
    if (!FIndex)
        return {};
    const std::uint32_t child = FIndex->FirstChild(FNumber);
    return child == XmlElementIndex::kNone ? XmlNode() : Numbered(child);
}

XmlNode XmlNode::NextElement() const
{
    if (!FIndex)
        return {};
    const std::uint32_t next = FIndex->NextSibling(FNumber);
    return next == XmlElementIndex::kNone ? XmlNode() : Numbered(next);
}

// The document element's parent is kNone, so Root().Parent() is an empty node.
XmlNode XmlNode::Parent() const
{
    if (!FIndex)
        return {};
    const std::uint32_t parent = FIndex->Parent(FNumber);
    return parent == XmlElementIndex::kNone ? XmlNode() : Numbered(parent);
}

// Attribute names match without regard to case, like element names.
bool XmlNode::HasAttribute(const QString& name) const
{
    if (!FIndex)
        return false;
    const NameMatcher matcher(name);
    for (pugi::xml_attribute a = elementOf(FIndex, FNumber).first_attribute(); a; a = a.next_attribute())
        if (matcher.matches(a.name()))
            return true;
    return false;
}

QString XmlNode::AttributeByName(const QString& name, const QString& defaultValue) const
{
    if (!FIndex)
        return defaultValue;
    const NameMatcher matcher(name);
    for (pugi::xml_attribute a = elementOf(FIndex, FNumber).first_attribute(); a; a = a.next_attribute())
        if (matcher.matches(a.name()))
            return text(a.value());
    return defaultValue;
}

// Names come back as written in the document, in the document's order.
QStringList XmlNode::AttributeNames() const
{
    QStringList names;
    if (FIndex)
        for (pugi::xml_attribute a = elementOf(FIndex, FNumber).first_attribute(); a; a = a.next_attribute())
            names << text(a.name());
    return names;
}

// --- XmlDocument -------------------------------------------------------------

XmlDocument::XmlDocument()
    : FDocument(std::make_unique<pugi::xml_document>())
{
}

XmlDocument::~XmlDocument() = default;

// Clearing first means a failed open, read or parse leaves the document empty instead of holding
// the previous load.
void XmlDocument::LoadFromFile(const QString& path)
{
    Clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EXmlError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll can stop early on a read error; the file's error state tells that apart from an
    // empty file.
    if (file.error() != QFileDevice::NoError)
        throw EXmlError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    Load(bytes, QStringLiteral(" in \"%1\"").arg(path));
}

void XmlDocument::LoadFromBytes(const QByteArray& bytes)
{
    Clear();
    Load(bytes, QString());
}

void XmlDocument::Load(const QByteArray& bytes, const QString& sourceName)
{
    const QByteArray buffer = toUtf8Buffer(bytes);
    const pugi::xml_parse_result result = FDocument->load_buffer(
        buffer.constData(), static_cast<size_t>(buffer.size()), pugi::parse_default, pugi::encoding_utf8);
    if (result) {
        // FIndex stays null unless there is a document element, and Root() then gives an empty
        // node.
        if (const pugi::xml_node root = FDocument->document_element())
            FIndex = std::make_unique<XmlElementIndex>(root);
        return;
    }
    // Drops the partly parsed tree, so a failure leaves the document empty.
    FDocument->reset();
    // result.offset is a byte offset in the converted UTF-8 buffer, so line and column refer to
    // that text and not to a UTF-16 or one-byte file's own bytes.
    const qsizetype offset = std::clamp<qsizetype>(result.offset, 0, buffer.size());
    const QByteArray before = buffer.left(offset);
    const qsizetype line = before.count('\n') + 1;
    // The column counts characters, not bytes, after the last line feed; e.g. an error right after
    // "<a>é" on its line gives column 5.
    const qsizetype column = QString::fromUtf8(before.mid(before.lastIndexOf('\n') + 1)).size() + 1;
    throw EXmlError(QStringLiteral("Invalid XML%1 at line %2, column %3: %4")
                        .arg(sourceName)
                        .arg(line)
                        .arg(column)
                        .arg(QString::fromUtf8(result.description())));
}

void XmlDocument::Clear()
{
    // The index points into the document: it goes first.
    FIndex.reset();
    FDocument->reset();
}

XmlNode XmlDocument::Root() const
{
    // The document element is the first element in document order.
    return FIndex ? XmlNode(FIndex.get(), 0) : XmlNode();
}
