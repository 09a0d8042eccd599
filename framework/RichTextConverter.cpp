/*
 * Turns a stored document into an HTML fragment through a hidden editor made by EditorControl.
 * ConvertRichTextToHtml loads the stream and calls DocumentToHtml, which writes the style sheet to
 * a temporary file, gives its span classes this conversion's own prefix in sheet and markup alike,
 * and reshapes the export line by line with FixLine. The editor's picture and hyperlink events run
 * SavePicture and WriteHyperlink during the export. The converter's file lists grow with each
 * conversion until Reset.
 */
#include "framework/RichTextConverter.h"

#include "foundation/LumCommonBase.h"
#include "foundation/TomeUtils.h"
#include "framework/LumRichEdit.h"
#include "platform/rtl/AnsiCodec.h"
#include "platform/rtl/TextFile.h"
#include "platform/ui/Application.h"

#include <QBuffer>
#include <QFile>

#include <stdexcept>

namespace {

// Export options: the middle of a page only, picture sizes, checkpoint names.
constexpr unsigned HtmlSaveOptions = 0x144;

// A temporary file created exclusively, so that nothing else can have put a
// file in its place.
void WriteNewFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    // NewOnly makes the open fail when the name already exists; a short write raises as well, with
    // the name and Qt's error text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()).toStdString());
}

void RewriteFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    // ExistingOnly requires the file that WriteNewFile made; its old contents are truncated before
    // the new bytes go in.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::ExistingOnly) ||
        file.write(bytes) != bytes.size())
        throw std::runtime_error(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()).toStdString());
}

// The position of the first of the characters at or after from; -1 when none.
qsizetype IndexOfAny(const QString& text, const QString& characters, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i)
        if (characters.contains(text.at(i)))
            return i;
    return -1;
}

// The border width of a table line: the number after its first "border=" up
// to the next blank; 1 when there is none.
int TableBorderWidth(const QString& line)
{
    const qsizetype at = line.indexOf(QLatin1String("border="));
    if (at < 0)
        return 1;
    const qsizetype start = at + 7;
    const qsizetype space = line.indexOf(u' ', start);
    if (space < 0)
        return 1;
    bool ok = false;
    // For "<table border=2 style=..." the text between "border=" and the blank is "2"; a quoted or
    // non-numeric value fails toInt and gives 1.
    const int width = line.mid(start, space - start).toInt(&ok);
    return ok ? width : 1;
}

QString FixLine(QString line)
{
    // A paragraph becomes a line ended by <br/>: an empty one is the break alone,
    // "<p>X<br></span></p>" loses its 3-character opening and 15-character ending to give
    // "X</span><br/>", and "<p>X</p>" gives "X<br/>".
    if (line == QLatin1String("<p><br></p>")) {
        line = QStringLiteral("<br/>");
    } else if (line.startsWith(QLatin1String("<p>"))) {
        if (line.endsWith(QLatin1String("<br></span></p>")))
            line = line.mid(3, line.size() - 3 - 15) + QStringLiteral("</span><br/>");
        else if (line.endsWith(QLatin1String("</p>")))
            line = line.mid(3, line.size() - 3 - 4) + QStringLiteral("<br/>");
    }
    // A table line with a border colour gets a solid border style inserted before "border-color:",
    // plus the width of its border attribute when no width is written.
    if (line.contains(QLatin1String("<table ")) && line.contains(QLatin1String("border-color:"))) {
        QString addition = QStringLiteral("border-style: solid; ");
        if (!line.contains(QLatin1String("border-width")))
            addition += QStringLiteral("border-width : %1px; ").arg(TableBorderWidth(line));
        line.insert(line.indexOf(QLatin1String("border-color:")), addition);
    }
    // A cell's addition goes right after the 7 characters of style=" and, when no width is
    // written, fixes the width at 1 pixel.
    if (line.contains(QLatin1String("<td width")) && line.contains(QLatin1String("style=\""))) {
        QString addition = QStringLiteral("border-style: solid; ");
        if (!line.contains(QLatin1String("border-width")))
            addition += QStringLiteral("border-width : 1px; ");
        line.insert(line.indexOf(QLatin1String("style=\"")) + 7, addition);
    }
    return line;
}

}  // namespace

TRichTextConverter::~TRichTextConverter()
{
    // QPointer turns null when the main form has already destroyed the editor, and deleting null
    // does nothing.
    delete Editor.data();
}

void TRichTextConverter::Reset()
{
    CssFiles.clear();
    PictureFiles.clear();
    RemoveTemplateLinks = false;
}

TLumRichEdit& TRichTextConverter::EditorControl()
{
    if (!Editor) {
        QWidget* mainForm = applicationMainForm();
        Editor = new TLumRichEdit(mainForm);
        Editor->hide();
        Editor->OnSaveImage2 = [this](const TGraphic& graphic, QString& location, bool& doDefault) {
            SavePicture(graphic, location, doDefault);
        };
        Editor->OnWriteHyperlink = [this](int itemNo, QString& target, QString& extras) {
            WriteHyperlink(itemNo, target, extras);
        };
    }
    return *Editor;
}

void TRichTextConverter::SavePicture(const TGraphic& graphic, QString& location, bool& doDefault)
{
    const QString className = graphic.ClassName();
    const QString extension = className == QLatin1String("TBitmap")     ? QStringLiteral("bmp")
                              : className == QLatin1String("TGIFImage") ? QStringLiteral("gif")
                              : className == QLatin1String("TPngImage") ? QStringLiteral("png")
                              : className == QLatin1String("TMetafile") ? QStringLiteral("wmf")
                                                                        : QStringLiteral("jpg");
    const QString fileName = MakeTempFileName(extension);
    WriteNewFile(fileName, graphic.EncodedData());
    PictureFiles << fileName;
    location = fileName;
    doDefault = false;
}

void TRichTextConverter::WriteHyperlink(int itemNo, QString& target, QString& extras)
{
    target = EditorControl().GetItemTag(itemNo);
    // The tag is cut at its first NUL character, so nothing stored after it reaches the link.
    const qsizetype nul = target.indexOf(QChar(0));
    if (nul >= 0)
        target.truncate(nul);
    // The target is lowered for this test, so ".XSL" matches too, while MakeTemplateLinksPlain
    // looks for lower-case ".xsl" only.
    if (target.toLower().contains(QLatin1String(".xsl")))
        extras = QStringLiteral("target=\"_blank\"");
}

void TRichTextConverter::MakeTemplateLinksPlain()
{
    TLumRichEdit& editor = EditorControl();
    const TRVStyle* style = editor.Style();
    for (int i = 0; i < editor.ItemCount(); ++i) {
        const int styleNo = editor.GetItemStyle(i);
        // Only items whose style number indexes a text style marked Jump count as links; negative
        // numbers and numbers past the text styles are skipped.
        if (styleNo < 0 || styleNo >= int(style->TextStyles.size()) || !style->TextStyles[std::size_t(styleNo)].Jump)
            continue;
        if (!editor.GetItemTag(i).contains(QLatin1String(".xsl")))
            continue;
        editor.SetItemTag(i, QString());
        editor.SetItemStyle(i, 0);
    }
}

QString TRichTextConverter::DocumentToHtml()
{
    TLumRichEdit& editor = EditorControl();
    if (RemoveTemplateLinks)
        MakeTemplateLinksPlain();

    const QString cssFile = MakeTempFileName(QStringLiteral("css"));
    WriteNewFile(cssFile, editor.Style()->CSSText().toUtf8());

    QString html = StripTrailingCRLF(fromAnsi(editor.SaveHTMLEx(HtmlSaveOptions)));

    // The counter rises before renaming, so the first conversion uses 1. With n 3, "span.s0 {"
    // yields the name "s0", the line gets "lum3_s0", and every class=s0 in the HTML becomes
    // class=lum3_s0.
    const int n = ++ClassCounter;

    // This conversion's own class names, and the fragment wrapped in its base style.
    QStringList cssLines = textToLines(readTextFile(cssFile));
    bool wrapped = false;
    for (QString& line : cssLines) {
        const qsizetype at = line.indexOf(QLatin1String("span."));
        if (at < 0)
            continue;
        const qsizetype start = at + 5;
        // The name ends at the first blank or comma after "span."; with neither, it runs to the
        // line's end.
        const qsizetype end = IndexOfAny(line, QStringLiteral(" ,"), start);
        const QString name = line.mid(start, end < 0 ? -1 : end - start);
        if (name.isEmpty())
            continue;
        const QString newName = QStringLiteral("lum%1_%2").arg(n).arg(name);
        line.replace(name, newName);
        html.replace(QStringLiteral("class=") + name, QStringLiteral("class=") + newName);
        // Only the first renamed class wraps the fragment, so the base style is that of the
        // sheet's first span line.
        if (!wrapped) {
            html = StripTrailingCRLF(html);
            html = QStringLiteral("<span class=\"%1\">\r\n%2\r\n</span>").arg(newName, html);
            wrapped = true;
        }
    }
    RewriteFile(cssFile, (cssLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    CssFiles << cssFile;

    QStringList lines = html.split(QStringLiteral("\r\n"));
    for (QString& line : lines)
        line = FixLine(line);
    QString text = lines.join(QStringLiteral("\r\n"));

    text.replace(
        QLatin1String("<ul style=\"text-indent: 0px; margin-left: 20px; list-style-position: outside;\">"),
        QLatin1String("<ul style=\"text-indent: 0px; margin-left: 0px; list-style-position: outside;\">"));
    text.replace(QLatin1String("<br></span><br>"), QLatin1String("<br></span>"));

    lines = text.split(QStringLiteral("\r\n"));
    if (lines.size() >= 2 && lines[1].startsWith(QLatin1String("<br>")))
        lines[1].remove(0, 4);
    text = lines.join(QStringLiteral("\r\n"));

    // The two checks run in turn: 10 characters drop a closing "<br><br>" with its CRLF, then 6
    // drop one more "<br>" with its CRLF if the text still ends so.
    if (text.endsWith(QLatin1String("<br><br>\r\n")))
        text.chop(10);
    if (text.endsWith(QLatin1String("<br>\r\n")))
        text.chop(6);
    return text;
}

QString ConvertRichTextToHtml(TRichTextConverter& converter, QBuffer& stream)
{
    QString result;
    if (stream.size() == 0)
        return result;
    try {
        if (!stream.isOpen())
            stream.open(QIODevice::ReadWrite);
        TLumRichEdit& editor = converter.EditorControl();
        // Styles are reset before each load, and the stream's bytes are cleared only after the
        // document is in the editor.
        editor.ResetStyles();
        editor.LoadDocument(stream);
        stream.buffer().clear();
        stream.seek(0);
        result = converter.DocumentToHtml();
    } catch (...) {
        // A document that cannot be converted gives no fragment.
    }
    return result;
}
