// The XML reader: a document loaded whole from a file, and light handles to
// its elements.
//
// Element and attribute names are compared without regard to case. An
// element's text value is the text of its own text and CDATA children joined,
// with entities and character references decoded. Node handles stay valid
// while their document lives; a null handle answers every question with
// nothing (no name, no text, no children).
//
// A loaded document numbers its elements in document order, so that finding
// the elements of a name below an element is a binary search among the
// elements of that name (listed by one pass over the document the first time
// the name is asked for), not a walk through everything below it: reading
// the values of every element of a deeply nested document stays in
// proportion to the document. Nothing recurses, so any depth is read without
// exhausting the stack.
//
// A file with a byte-order mark is read in the encoding it names (UTF-8,
// UTF-16, UTF-32). Without one it is Windows-1252 when its declaration names
// a one-byte Western encoding (ISO-8859-1, Latin-1, Windows-1252) or when its
// bytes are not valid UTF-8; otherwise UTF-8.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace pugi {
class xml_document;
}

class XmlElementIndex;

// The reader's exception: a file that cannot be read or is not well-formed XML.
class EXmlError : public std::runtime_error {
public:
    explicit EXmlError(const QString& message);
    QString message() const;
};

class XmlNode {
public:
    XmlNode() = default;

    bool IsNull() const { return FIndex == nullptr; }
    explicit operator bool() const { return FIndex != nullptr; }

    QString Name() const;
    QString Value() const;

    // The first element of that name anywhere below this one, in document
    // order: each child is tested, and when it does not match its own
    // subtree is searched before the next child.
    XmlNode FindNode(const QString& name) const;
    // Every element of that name anywhere below this one, in the same order
    // (an element before the elements inside it).
    std::vector<XmlNode> FindNodes(const QString& name) const;
    // The first child element of that name.
    XmlNode NodeByName(const QString& name) const;
    // The text value of the first child element of that name; the default
    // when there is no such child.
    QString ReadString(const QString& name, const QString& defaultValue = {}) const;

    // Child elements, in document order.
    std::vector<XmlNode> Elements() const;
    int ElementCount() const;
    XmlNode FirstElement() const;
    XmlNode NextElement() const;
    XmlNode Parent() const;

    bool HasAttribute(const QString& name) const;
    QString AttributeByName(const QString& name, const QString& defaultValue = {}) const;
    QStringList AttributeNames() const;

    bool operator==(const XmlNode& other) const { return FIndex == other.FIndex && FNumber == other.FNumber; }

private:
    friend class XmlDocument;
    XmlNode(const XmlElementIndex* index, std::uint32_t number) : FIndex(index), FNumber(number) {}
    XmlNode Numbered(std::uint32_t number) const { return XmlNode(FIndex, number); }

    // The element is number FNumber of its document's elements in document
    // order; a null handle has no index.
    const XmlElementIndex* FIndex = nullptr;
    std::uint32_t FNumber = 0;
};

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Replaces the content by the file's. Raises EXmlError
    // ("Cannot open file "<path>". <reason>" or
    // "Invalid XML in "<path>" at line L, column C: <what is wrong>");
    // the document is then empty.
    void LoadFromFile(const QString& path);
    // The same for XML text in memory (no file name in the messages).
    void LoadFromBytes(const QByteArray& bytes);

    // The document element (null for an empty document).
    XmlNode Root() const;

private:
    void Clear();
    void Load(const QByteArray& bytes, const QString& sourceName);

    std::unique_ptr<pugi::xml_document> FDocument;
    // The loaded document's elements; none while the document is empty.
    std::unique_ptr<XmlElementIndex> FIndex;
};
