#include "platform/xml/XmlDocument.h"

#include "platform/rtl/AnsiCodec.h"
#include "platform/rtl/Utf8.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

#include <pugixml.hpp>

namespace {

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
    explicit NameMatcher(const QString& name)
        : FName(name)
        , FUtf8(name.toUtf8())
        , FAscii(isAscii(FUtf8.constData()))
    {
    }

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
        return QString::fromUtf8(candidate).compare(FName, Qt::CaseInsensitive) == 0;
    }

private:
    static char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

    QString FName;
    QByteArray FUtf8;
    bool FAscii;
};

pugi::xml_node nodeOf(pugi::xml_node_struct* node)
{
    return pugi::xml_node(node);
}

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

pugi::xml_node firstChildElement(pugi::xml_node node, const NameMatcher& name)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && name.matches(child.name()))
            return child;
    return {};
}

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
    if (starts({0xEF, 0xBB, 0xBF}))
        return bytes.mid(3);
    if (starts({0xFF, 0xFE, 0x00, 0x00}))
        return decodeWith(QStringConverter::Utf32LE, 4);
    if (starts({0x00, 0x00, 0xFE, 0xFF}))
        return decodeWith(QStringConverter::Utf32BE, 4);
    if (starts({0xFF, 0xFE}))
        return decodeWith(QStringConverter::Utf16LE, 2);
    if (starts({0xFE, 0xFF}))
        return decodeWith(QStringConverter::Utf16BE, 2);
    if (starts({'<', 0x00}))
        return decodeWith(QStringConverter::Utf16LE, 0);
    if (starts({0x00, '<'}))
        return decodeWith(QStringConverter::Utf16BE, 0);

    static const QStringList westernOneByte{QStringLiteral("iso-8859-1"), QStringLiteral("iso8859-1"),
                                             QStringLiteral("latin1"),     QStringLiteral("latin-1"),
                                             QStringLiteral("windows-1252"), QStringLiteral("cp1252")};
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

// --- XmlNode -----------------------------------------------------------------

QString XmlNode::Name() const
{
    return text(nodeOf(FNode).name());
}

QString XmlNode::Value() const
{
    QByteArray value;
    for (pugi::xml_node child = nodeOf(FNode).first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            value += child.value();
    return QString::fromUtf8(value);
}

namespace {

// The node after node in document order below start (down first, then along,
// then up and along); null after the last one. No recursion, so a deeply
// nested document cannot exhaust the stack.
pugi::xml_node nextBelow(pugi::xml_node node, pugi::xml_node start)
{
    if (node.first_child())
        return node.first_child();
    while (node && node != start && !node.next_sibling())
        node = node.parent();
    if (!node || node == start)
        return {};
    return node.next_sibling();
}

}  // namespace

XmlNode XmlNode::FindNode(const QString& name) const
{
    const pugi::xml_node start = nodeOf(FNode);
    if (!start)
        return {};
    const NameMatcher matcher(name);
    for (pugi::xml_node node = start.first_child(); node; node = nextBelow(node, start))
        if (node.type() == pugi::node_element && matcher.matches(node.name()))
            return XmlNode(node.internal_object());
    return {};
}

std::vector<XmlNode> XmlNode::FindNodes(const QString& name) const
{
    std::vector<XmlNode> found;
    const pugi::xml_node start = nodeOf(FNode);
    if (!start)
        return found;
    const NameMatcher matcher(name);
    for (pugi::xml_node node = start.first_child(); node; node = nextBelow(node, start))
        if (node.type() == pugi::node_element && matcher.matches(node.name()))
            found.push_back(XmlNode(node.internal_object()));
    return found;
}

XmlNode XmlNode::NodeByName(const QString& name) const
{
    if (!FNode)
        return {};
    return XmlNode(firstChildElement(nodeOf(FNode), NameMatcher(name)).internal_object());
}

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
    if (!FNode)
        return {};
    return XmlNode(nodeOf(FNode).find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; })
                       .internal_object());
}

XmlNode XmlNode::NextElement() const
{
    if (!FNode)
        return {};
    for (pugi::xml_node next = nodeOf(FNode).next_sibling(); next; next = next.next_sibling())
        if (next.type() == pugi::node_element)
            return XmlNode(next.internal_object());
    return {};
}

XmlNode XmlNode::Parent() const
{
    if (!FNode)
        return {};
    const pugi::xml_node parent = nodeOf(FNode).parent();
    return parent.type() == pugi::node_element ? XmlNode(parent.internal_object()) : XmlNode();
}

bool XmlNode::HasAttribute(const QString& name) const
{
    if (!FNode)
        return false;
    const NameMatcher matcher(name);
    for (pugi::xml_attribute a = nodeOf(FNode).first_attribute(); a; a = a.next_attribute())
        if (matcher.matches(a.name()))
            return true;
    return false;
}

QString XmlNode::AttributeByName(const QString& name, const QString& defaultValue) const
{
    if (!FNode)
        return defaultValue;
    const NameMatcher matcher(name);
    for (pugi::xml_attribute a = nodeOf(FNode).first_attribute(); a; a = a.next_attribute())
        if (matcher.matches(a.name()))
            return text(a.value());
    return defaultValue;
}

QStringList XmlNode::AttributeNames() const
{
    QStringList names;
    if (FNode)
        for (pugi::xml_attribute a = nodeOf(FNode).first_attribute(); a; a = a.next_attribute())
            names << text(a.name());
    return names;
}

// --- XmlDocument -------------------------------------------------------------

XmlDocument::XmlDocument()
    : FDocument(std::make_unique<pugi::xml_document>())
{
}

XmlDocument::~XmlDocument() = default;

void XmlDocument::LoadFromFile(const QString& path)
{
    FDocument->reset();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EXmlError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EXmlError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    Load(bytes, QStringLiteral(" in \"%1\"").arg(path));
}

void XmlDocument::LoadFromBytes(const QByteArray& bytes)
{
    FDocument->reset();
    Load(bytes, QString());
}

void XmlDocument::Load(const QByteArray& bytes, const QString& sourceName)
{
    const QByteArray buffer = toUtf8Buffer(bytes);
    const pugi::xml_parse_result result = FDocument->load_buffer(
        buffer.constData(), static_cast<size_t>(buffer.size()), pugi::parse_default, pugi::encoding_utf8);
    if (result)
        return;
    FDocument->reset();
    const qsizetype offset = std::clamp<qsizetype>(result.offset, 0, buffer.size());
    const QByteArray before = buffer.left(offset);
    const qsizetype line = before.count('\n') + 1;
    const qsizetype column = QString::fromUtf8(before.mid(before.lastIndexOf('\n') + 1)).size() + 1;
    throw EXmlError(QStringLiteral("Invalid XML%1 at line %2, column %3: %4")
                        .arg(sourceName)
                        .arg(line)
                        .arg(column)
                        .arg(QString::fromUtf8(result.description())));
}

XmlNode XmlDocument::Root() const
{
    return XmlNode(FDocument->document_element().internal_object());
}
