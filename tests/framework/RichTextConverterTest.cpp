/*
 * Drives the rich-text converter through its editor and through stored byte streams, and checks
 * the HTML text, the CSS files and the picture files it writes. Each conversion prefixes its style
 * classes with "lum" plus a per-converter counter, so the first conversion of a fresh converter
 * yields lum1_rvts0 for the base style. Tests either fill the converter's editor and call
 * DocumentToHtml, or hand bytes to ConvertRichTextToHtml through a buffer. The fixture deletes the
 * files its own converter lists on teardown, and tests that build a local converter delete that
 * converter's files themselves.
 */
#include "framework/RichTextConverter.h"

#include "framework/LumRichEdit.h"
#include "platform/rtl/AnsiCodec.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextCursor>
#include <QRegularExpression>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

QString Convert(TRichTextConverter& converter, const QByteArray& stored)
{
    // Works on a copy because the conversion empties the stream it reads, as the plain-text test
    // checks, so the caller's array stays whole.
    QByteArray bytes = stored;
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadWrite);
    return ConvertRichTextToHtml(converter, stream);
}

// Lines joined with CR LF, as the fragments are; as a standard string so that
// a failure shows the text.
std::string Lines(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n")).toStdString();
}

QString ReadUtf8(const QString& path)
{
    QFile file(path);
    // EXPECT rather than ASSERT: a missing file records a failure and yields an empty string, so
    // the checks that follow fail instead of the test stopping here.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The converter's editor holding a fresh document to build on.
TLumRichEdit& FreshEditor(TRichTextConverter& converter)
{
    TLumRichEdit& editor = converter.EditorControl();
    editor.ResetStyles();
    editor.Clear();
    return editor;
}

int BoldStyle(TLumRichEdit& editor, bool italic)
{
    // Starts from style 0, the base style, so only weight and slant differ. FindOrAddTextStyle
    // gives back the existing index on a repeat, so two calls with the same flag give the same
    // class.
    TFontInfo style = editor.OwnStyle->TextStyles[0];
    style.Style = fsBold | (italic ? fsItalic : 0u);
    style.Standard = false;
    return editor.OwnStyle->FindOrAddTextStyle(style);
}

class ConverterTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Covers only the fixture's converter. Tests that shadow it with a local converter remove
        // that one's files in their own loop.
        for (const QString& file : converter.CssFiles + converter.PictureFiles)
            QFile::remove(file);
    }
    TRichTextConverter converter;
};

}  // namespace

TEST_F(ConverterTest, PlainTextBecomesLinesOfTheBaseStyle)
{
    QByteArray bytes = "Hello\r\n\r\nWorld & <friends>";
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadWrite);
    const QString html = ConvertRichTextToHtml(converter, stream);
    EXPECT_EQ(html.toStdString(), Lines({"<span class=\"lum1_rvts0\">", "Hello<br/>", "<br/>", "World &amp; &lt;friends&gt;<br/>",
                           "</span>"}));
    EXPECT_EQ(bytes.size(), 0);  // the stream is emptied

    // Each conversion writes one CSS file, which opens with the text-styles header and then the
    // base class rule.
    ASSERT_EQ(converter.CssFiles.size(), 1);
    const QString css = ReadUtf8(converter.CssFiles[0]);
    const QStringList cssLines = css.split("\r\n");
    ASSERT_GE(cssLines.size(), 2);
    EXPECT_EQ(cssLines[0], "/* text styles */");
    EXPECT_TRUE(cssLines[1].startsWith("span.lum1_rvts0 { font-family: '")) << cssLines[1].toStdString();
    EXPECT_TRUE(QFileInfo(converter.CssFiles[0]).fileName().endsWith(".css"));
}

TEST_F(ConverterTest, StoredFormsAreShownAsText)
{
    struct Case {
        QByteArray stored;
        QString body;
    };
    const Case cases[] = {
        {"caf\xe9 \x80 50", QString::fromUtf8("caf\u00e9 \u20ac 50<br/>")},  // ANSI text
        {QByteArray("\x00\x01{\\rtf1}\x02 <b>", 14), "{\\rtf1} &lt;b&gt;<br/>"},  // anything else: its text
        {"  two blanks", "&nbsp;&nbsp;two blanks<br/>"},
    };
    for (const Case& c : cases) {
        // A converter per case keeps the prefix at lum1, where a shared one would give lum2, lum3
        // and so on to later cases.
        TRichTextConverter converter;
        const QString html = Convert(converter, c.stored);
        EXPECT_EQ(html.toStdString(), Lines({"<span class=\"lum1_rvts0\">", c.body, "</span>"})) << html.toStdString();
        for (const QString& file : converter.CssFiles)
            QFile::remove(file);
    }
    // Empty input gives empty HTML and writes no CSS file at all.
    TRichTextConverter empty;
    EXPECT_EQ(Convert(empty, QByteArray()), "");
    EXPECT_TRUE(empty.CssFiles.isEmpty());
}

TEST_F(ConverterTest, EveryConversionHasItsOwnClassPrefix)
{
    const QString first = Convert(converter, "one");
    const QString second = Convert(converter, "two");
    EXPECT_TRUE(first.startsWith("<span class=\"lum1_rvts0\">"));
    EXPECT_TRUE(second.startsWith("<span class=\"lum2_rvts0\">"));
    EXPECT_EQ(converter.ClassCounter, 2);
    ASSERT_EQ(converter.CssFiles.size(), 2);
    EXPECT_TRUE(ReadUtf8(converter.CssFiles[1]).contains("span.lum2_rvts0 {"));

    // Set only so that the check after Reset shows Reset clears it.
    converter.RemoveTemplateLinks = true;
    // Reset empties CssFiles, so the list is saved here and put back at the end for TearDown to
    // delete.
    const QStringList css = converter.CssFiles;
    converter.Reset();
    EXPECT_TRUE(converter.CssFiles.isEmpty());
    EXPECT_FALSE(converter.RemoveTemplateLinks);
    // The counter survives Reset, so a third conversion would use lum3.
    EXPECT_EQ(converter.ClassCounter, 2);
    converter.CssFiles = css;  // deleted by the fixture
}

TEST_F(ConverterTest, BoldAndItalicTextSitsInSpansOfRenamedClasses)
{
    TLumRichEdit& editor = FreshEditor(converter);
    editor.InsertText("Plain ");
    // The first added style gets index 1, hence lum1_rvts1, and the bold italic style below gets
    // index 2.
    editor.SetCurTextStyleNo(BoldStyle(editor, false));
    editor.InsertText("bold");
    editor.SetCurTextStyleNo(0);
    editor.InsertText(" and ");
    editor.SetCurTextStyleNo(BoldStyle(editor, true));
    editor.InsertText("both");

    const QString html = converter.DocumentToHtml();
    // Inner spans carry unquoted class names, unlike the quoted outer span of the base style.
    EXPECT_EQ(html.toStdString(), Lines({"<span class=\"lum1_rvts0\">",
                           "Plain <span class=lum1_rvts1>bold</span> and <span class=lum1_rvts2>both</span><br/>",
                           "</span>"}));
    const QString css = ReadUtf8(converter.CssFiles.at(0));
    EXPECT_TRUE(css.contains(QRegularExpression("span\\.lum1_rvts1 \\{[^\\n]*font-weight: bold; font-style: normal;")))
        << css.toStdString();
    EXPECT_TRUE(css.contains(QRegularExpression("span\\.lum1_rvts2 \\{[^\\n]*font-weight: bold; font-style: italic;")));
}

TEST_F(ConverterTest, LinksToTemplatesOpenInANewWindowOrBecomeText)
{
    for (const bool removeTemplateLinks : {false, true}) {
        // This converter shadows the fixture's, so its CSS file is removed at the end of each
        // pass.
        TRichTextConverter converter;
        TLumRichEdit& editor = FreshEditor(converter);
        // The link style becomes class rvts1, which the CSS shares between a and span.
        const int link = editor.LinkStyleConversion(0, true);
        editor.InsertText("See ");
        editor.SetCurTextStyleNo(link);
        editor.InsertText("Books");
        editor.SetCurrentTag("Books.xsl?Author=Smith&Year=2000");
        editor.SetCurTextStyleNo(0);
        editor.InsertText(" or ");
        editor.SetCurTextStyleNo(link);
        editor.InsertText("the web");
        editor.SetCurrentTag("http://example.org/?a=1&b=2");

        converter.RemoveTemplateLinks = removeTemplateLinks;
        const QString html = converter.DocumentToHtml();
        // Only the link to Books.xsl changes between passes. It opens in a new window, or becomes
        // plain text when RemoveTemplateLinks is set, while the web link is the same in both
        // passes, with & written as &amp; in each href.
        const QString books = removeTemplateLinks
                                  ? QStringLiteral("Books")
                                  : QStringLiteral("<a class=lum1_rvts1 href=\"Books.xsl?Author=Smith&amp;Year=2000\" "
                                                   "target=\"_blank\">Books</a>");
        EXPECT_EQ(html.toStdString(), Lines({"<span class=\"lum1_rvts0\">",
                               "See " + books +
                                   " or <a class=lum1_rvts1 href=\"http://example.org/?a=1&amp;b=2\">the web</a><br/>",
                               "</span>"}))
            << removeTemplateLinks;
        EXPECT_TRUE(ReadUtf8(converter.CssFiles.at(0)).contains("a.lum1_rvts1, span.lum1_rvts1 {"));
        for (const QString& file : converter.CssFiles)
            QFile::remove(file);
    }
}

TEST_F(ConverterTest, BulletListsLoseTheirIndent)
{
    TLumRichEdit& editor = FreshEditor(converter);
    editor.InsertText("one\ntwo\nafter");
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(0);
    // Positions 0 to 5 run from the start of "one" into "two", so the first two paragraphs take
    // the list style and "after" stays outside it.
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    editor.ApplyListStyle(0, 0, 1, false, false);

    EXPECT_EQ(converter.DocumentToHtml().toStdString(),
              Lines({"<span class=\"lum1_rvts0\">",
                     "<ul style=\"text-indent: 0px; margin-left: 0px; list-style-position: outside;\">",
                     "<li>one</li>", "<li>two</li>", "</ul>", "after<br/>", "</span>"}));
}

TEST_F(ConverterTest, PicturesGoToTemporaryFilesOfTheirFormat)
{
    TLumRichEdit& editor = FreshEditor(converter);
    // A 3 by 2 picture, so the img tag's width=3 height=2 traces back to it.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    auto graphic = std::make_unique<TGraphic>("TPngImage");
    graphic->SetPicture(image, png);
    editor.InsertText("Cover: ");
    editor.InsertPicture(QString(), std::move(graphic), TRVVAlign::rvvaBaseline);

    const QString html = converter.DocumentToHtml();
    ASSERT_EQ(converter.PictureFiles.size(), 1);
    const QString file = converter.PictureFiles[0];
    EXPECT_TRUE(file.endsWith(".png"));
    EXPECT_EQ(html.toStdString(), Lines({"<span class=\"lum1_rvts0\">",
                           "Cover: <img alt=\"\" width=3 height=2 src=\"" + file + "\"><br/>", "</span>"}));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file holds the PNG bytes given to SetPicture, unchanged.
    EXPECT_EQ(saved.readAll(), png);

    // A second export writes the picture to a new file of its own.
    converter.DocumentToHtml();
    ASSERT_EQ(converter.PictureFiles.size(), 2);
    EXPECT_NE(converter.PictureFiles[1], file);
}

TEST_F(ConverterTest, CharactersOutsideTheCodePageAreReferences)
{
    TLumRichEdit& editor = FreshEditor(converter);
    editor.InsertText(QString::fromUtf8("\u0416 \u00e9 \U0001F600"));
    // Ж (U+0416) becomes &#1046; and é is kept as it is, while the emoji's surrogate pair becomes
    // one reference to code point 0x1F600, which is 128512.
    EXPECT_EQ(converter.DocumentToHtml().toStdString(),
              Lines({"<span class=\"lum1_rvts0\">", QString::fromUtf8("&#1046; \u00e9 &#128512;<br/>"), "</span>"}));
}

TEST_F(ConverterTest, TablesGetSolidBorders)
{
    TLumRichEdit& editor = FreshEditor(converter);
    QTextTableFormat format;
    format.setBorder(2);
    format.setCellPadding(1);
    format.setCellSpacing(0);
    QTextCursor cursor = editor.textCursor();
    // One row of two cells, so each cell is given width 50%.
    QTextTable* table = cursor.insertTable(1, 2, format);
    table->cellAt(0, 0).firstCursorPosition().insertText("a");
    table->cellAt(0, 1).firstCursorPosition().insertText("b");

    const QStringList lines = converter.DocumentToHtml().split("\r\n");
    const QStringList expected = {
        "<span class=\"lum1_rvts0\">",
        "<br/>",
        "<table border=2 cellpadding=1 cellspacing=0 style=\"border-style: solid; border-width : 2px; border-color: "
        "#808080;\">",
        "<tr valign=top>",
        "<td width=\"50%\" style=\"border-style: solid; border-width : 1px; border-color: #808080;\">",
        "a<br/>",
        "</td>",
        "<td width=\"50%\" style=\"border-style: solid; border-width : 1px; border-color: #808080;\">",
        "b<br/>",
        "</td>",
        "</tr>",
        "</table>",
        "<br/>",
        "</span>",
    };
    // A <br/> line stands before and after the table. The table's border is 2px as set, while each
    // cell's border is 1px.
    EXPECT_EQ(lines, expected) << lines.join('\n').toStdString();
}
