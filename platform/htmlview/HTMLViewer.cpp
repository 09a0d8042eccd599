/*
 * Shows an HTML page in a QTextBrowser and builds edit boxes for the page's text inputs.
 * LoadFromFile decodes the file and keeps its text in source_. It hands the browser a copy in
 * which WithImageTokens has rewritten every quoted picture source to an "image:<n>" token, then
 * rebuilds the form controls from source_. When the browser asks for a picture, PageBrowser maps
 * the token back to the source as written through ImageSource, and ImageData fetches its bytes
 * from OnImageRequest or from a file. imageSources_ therefore matches only the page last passed
 * through WithImageTokens.
 */
#include "platform/htmlview/HTMLViewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

// The page itself: pictures come from the owner's image request first, then
// from files (absolute, or relative to the base folder).
class THTMLViewer::PageBrowser : public QTextBrowser {
public:
    PageBrowser(THTMLViewer& viewer, QWidget* parent) : QTextBrowser(parent), viewer_(viewer)
    {
        // With both off, a click on a link navigates nowhere; the browser only emits anchorClicked
        // for the owner to act on.
        setOpenLinks(false);
        setOpenExternalLinks(false);
    }

    // Pictures go token to source to bytes. No bytes, or bytes QImage cannot decode, give an empty
    // QVariant, so the picture stays blank instead of falling back to the browser's own lookup.
    // Other kinds of resource go to QTextBrowser, which searches the paths SetServerRoot sets.
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type == QTextDocument::ImageResource) {
            const QByteArray data = viewer_.ImageData(viewer_.ImageSource(name));
            QImage image;
            if (!data.isEmpty() && image.loadFromData(data))
                return image;
            return QVariant();
        }
        return QTextBrowser::loadResource(type, name);
    }

private:
    THTMLViewer& viewer_;
};

namespace {

// encodingForData only recognises a byte-order mark; bytes without one are decoded as UTF-8.
QString decodePageBytes(const QByteArray& bytes)
{
    auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}

// Finds the first attribute called `name` (any case) in the text of one tag and returns its value,
// whether double-quoted, single-quoted or bare; an empty string when the tag has no such
// attribute.
QString attributeValue(const QString& tag, const QString& name)
{
    static const QRegularExpression attribute(
        QStringLiteral("\\b([A-Za-z_:][-A-Za-z0-9_:.]*)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"));
    for (auto it = attribute.globalMatch(tag); it.hasNext();) {
        const auto match = it.next();
        // The pattern needs an "=", so the tag's own name (such as "input") is never taken for an
        // attribute.
        if (match.captured(1).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QString value = match.captured(2);
        if (value.isEmpty())
            value = match.captured(3);
        if (value.isEmpty())
            value = match.captured(4);
        // Entities in the value are decoded by parsing it as HTML: "a&amp;b" gives "a&b".
        return QTextDocumentFragment::fromHtml(value).toPlainText();
    }
    return QString();
}

}  // namespace

// The browser gets stretch 1, so the form panel keeps its natural height below it. The panel's
// QFormLayout is made here and cast back in BuildFormControls. Focus given to the viewer passes to
// the page.
THTMLViewer::THTMLViewer(QWidget* parent)
    : QWidget(parent), browser_(new PageBrowser(*this, this)), formPanel_(new QWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_, 1);
    layout->addWidget(formPanel_);
    new QFormLayout(formPanel_);
    formPanel_->hide();
    setFocusProxy(browser_);
}

THTMLViewer::~THTMLViewer() = default;

void THTMLViewer::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    // Throws before any member changes, so the page shown before stays, with its file, text and
    // controls.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot open file \"%1\".").arg(fileName).toStdString());
    const QString text = decodePageBytes(file.readAll());
    // source_ must be set before BuildFormControls, which scans it. The browser gets the token
    // form, while source_ keeps the text as read.
    currentFile_ = fileName;
    source_ = text;
    browser_->setHtml(WithImageTokens(text));
    BuildFormControls();
}

void THTMLViewer::SetServerRoot(const QString& folder)
{
    // ImageData joins relative picture paths to serverRoot_; an empty folder clears the browser's
    // search paths.
    serverRoot_ = folder;
    // Relative references are resolved here (see ImageData), not by the
    // document, so that sources such as "*IMAGELIST:0" reach the owner as written.
    browser_->setSearchPaths(folder.isEmpty() ? QStringList() : QStringList{folder});
}

// The vertical scroll bar's value; QScrollBar clamps whatever SetPosition gives to its range.
int THTMLViewer::Position() const { return browser_->verticalScrollBar()->value(); }

void THTMLViewer::SetPosition(int value) { browser_->verticalScrollBar()->setValue(value); }

// Rebuilds controls_ from source_ in page order. Each "<form" tag starts the next form number, and
// each input belongs to the form opened last, or to form 0 before any. For example, "<input
// name=a><form><input name=b><form><input name=c>" puts a and b in form 0 and c in form 1. Closing
// tags start with "</" and never match.
void THTMLViewer::BuildFormControls()
{
    // Old edit boxes are deleted and their rows removed, so a page reloaded later never shows the
    // previous page's inputs.
    for (const FormControl& control : controls_)
        delete control.edit;
    controls_.clear();
    auto* form = static_cast<QFormLayout*>(formPanel_->layout());
    while (form->rowCount() > 0)
        form->removeRow(0);

    static const QRegularExpression tags(QStringLiteral("<(form|input)\\b[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    int formCount = 0;
    for (auto it = tags.globalMatch(source_); it.hasNext();) {
        const auto match = it.next();
        const QString tag = match.captured(0);
        if (match.captured(1).compare(QLatin1String("form"), Qt::CaseInsensitive) == 0) {
            ++formCount;
            continue;
        }
        const QString type = attributeValue(tag, QStringLiteral("type")).toLower();
        // Inputs with no type are text inputs; every other type except password and search, such
        // as checkbox or submit, gets no edit box.
        if (!type.isEmpty() && type != QLatin1String("text") && type != QLatin1String("password")
            && type != QLatin1String("search"))
            continue;
        FormControl control;
        control.form = formCount > 0 ? formCount - 1 : 0;
        control.name = attributeValue(tag, QStringLiteral("name"));
        control.edit = new QLineEdit(formPanel_);
        // The object name lets callers find the edit box by the input's name as written in the
        // page.
        control.edit->setObjectName(control.name);
        control.edit->setText(attributeValue(tag, QStringLiteral("value")));
        if (type == QLatin1String("password"))
            control.edit->setEchoMode(QLineEdit::Password);
        form->addRow(control.name, control.edit);
        controls_.push_back(control);
    }
    // The panel is shown only when the page has at least one text input.
    formPanel_->setVisible(!controls_.empty());
}

// Index n of the result is form n. Lower forms without controls get empty lists, so controls only
// in form 2 give two empty lists and then form 2's. Forms after the last one with a control get no
// entry.
QList<QStringList> THTMLViewer::FormData() const
{
    QList<QStringList> data;
    for (const FormControl& control : controls_) {
        while (data.size() <= control.form)
            data.append(QStringList());
        data[control.form].append(control.name + QLatin1Char('=') + control.edit->text());
    }
    return data;
}

void THTMLViewer::SetFormData(const QList<QStringList>& data)
{
    for (qsizetype form = 0; form < data.size(); ++form) {
        for (const QString& line : data[form]) {
            // Split at the first "=", so a value may itself hold "=", as in "q=a=b", which gives q
            // the value "a=b".
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals < 0)
                continue;
            const QString name = line.left(equals);
            // Every control of that form with a matching name, in any case, gets the value.
            for (const FormControl& control : controls_)
                if (control.form == form && control.name.compare(name, Qt::CaseInsensitive) == 0)
                    control.edit->setText(line.mid(equals + 1));
        }
    }
}

// The first control of that name in page order, in any form.
QWidget* THTMLViewer::FindFormControl(const QString& name) const
{
    for (const FormControl& control : controls_)
        if (control.name.compare(name, Qt::CaseInsensitive) == 0)
            return control.edit;
    return nullptr;
}

bool THTMLViewer::CanFocus() const { return isVisible() && isEnabled(); }

// Only quoted src attributes of img tags are rewritten; a bare src stays as written. For example,
// <img src="*IMAGELIST:0"> becomes <img src="image:0"> and imageSources_[0] holds "*IMAGELIST:0",
// with entities decoded. The list is cleared first, so token n is the nth picture of this page
// only.
QString THTMLViewer::WithImageTokens(const QString& text)
{
    static const QRegularExpression imageSource(QStringLiteral("(<img\\b[^>]*?\\bsrc\\s*=\\s*)(\"([^\"]*)\"|'([^']*)')"),
                                                QRegularExpression::CaseInsensitiveOption);
    imageSources_.clear();
    QString result;
    qsizetype done = 0;
    for (auto it = imageSource.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        const QString source = match.captured(3).isEmpty() ? match.captured(4) : match.captured(3);
        result += QStringView(text).mid(done, match.capturedStart(0) - done);
        result += match.captured(1) + QStringLiteral("\"image:%1\"").arg(imageSources_.size());
        imageSources_.append(QTextDocumentFragment::fromHtml(source).toPlainText());
        done = match.capturedEnd(0);
    }
    result += QStringView(text).mid(done);
    return result;
}

// "image:3" has the path "3". A token that is not a number, or lies past this page's pictures, and
// every other URL, come back as the URL's own text.
QString THTMLViewer::ImageSource(const QUrl& name) const
{
    if (name.scheme() == QLatin1String("image")) {
        bool ok = false;
        const int index = name.path().toInt(&ok);
        if (ok && index >= 0 && index < imageSources_.size())
            return imageSources_.at(index);
    }
    return name.toString();
}

// A non-empty answer from the owner wins. Otherwise a file: URL becomes its local path, and a
// relative path is joined to the server root when one is set. A path that is no regular file, or
// cannot be opened, gives an empty array, which loadResource shows as no picture.
QByteArray THTMLViewer::ImageData(const QString& source) const
{
    if (OnImageRequest) {
        const QByteArray data = OnImageRequest(source);
        if (!data.isEmpty())
            return data;
    }
    QString path = source;
    const QUrl url(source);
    if (url.isLocalFile())
        path = url.toLocalFile();
    if (QFileInfo(path).isRelative() && !serverRoot_.isEmpty())
        path = QDir(serverRoot_).filePath(path);
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}
