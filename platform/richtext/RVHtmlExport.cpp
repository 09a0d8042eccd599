// The HTML export of a rich-text document with CSS classes: the middle of a
// page (no html, head or body elements), one element per line. The layout of
// the lines is what the explorer pages rely on when they merge a fragment into
// a page: a paragraph is one line "<p>...</p>", an empty one "<p><br></p>",
// text of style n > 0 sits in <span class=rvtsn> (style 0 is the fragment's
// base style and has no element of its own), and a bullet list opens with
// '<ul style="text-indent: 0px; margin-left: 20px; list-style-position: outside;">'
// for the standard bullet style. Paragraph styles are written inline, so two
// fragments on one page never share a paragraph class.
#include "platform/richtext/RichView.h"

#include "platform/rtl/AnsiCodec.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <vector>

// Walks a TRichView's text document frame by frame and collects the HTML lines in FOut. Write must
// run first, because it fills FFirstItem, which every block lookup needs.
class TRVHtmlWriter {
public:
    TRVHtmlWriter(TRichView& view, unsigned options) : FView(view), FOptions(options) {}

    QString Write()
    {
        const auto items = FView.Items();
        FFirstItem.assign(std::size_t(FView.document()->blockCount()), 0);
        // The loop runs backwards, so each block ends up holding its lowest item index that is not
        // a list marker. Example: items 0 (marker), 1 and 2, all in block 0, give FFirstItem[0] =
        // 1. Blocks without such items keep 0.
        for (std::size_t i = items.size(); i-- > 0;)
            if (items[i].StyleNo != rvsListMarker)
                FFirstItem[std::size_t(items[i].Block)] = int(i);
        WriteFrame(FView.document()->rootFrame());
        return FOut;
    }

private:
    TRichView& FView;
    unsigned FOptions;
    QString FOut;
    // -1 means no list element is open.
    int FOpenListNo = -1;
    QString FOpenListTag;
    std::vector<int> FFirstItem;  // the first item (after a list marker) of each block

    // Every line ends in CRLF.
    void Line(const QString& text) { FOut += text + QStringLiteral("\r\n"); }

    const TRVStyle& Sheet() const { return *FView.Style(); }

    // previousSpace tells whether the text follows a blank or the start of
    // its paragraph, where a blank would vanish in HTML; it is kept up to date.
    static QString Escape(const QString& text, bool attribute, bool& previousSpace)
    {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar ch = text.at(i);
            const bool space = ch == u' ';
            // A blank that follows a blank, or that starts the paragraph, becomes "&nbsp;".
            // Example: "a  b" gives "a &nbsp;b". Blanks in attributes stay as they are.
            if (ch == u'&')
                out += QStringLiteral("&amp;");
            else if (ch == u'<')
                out += QStringLiteral("&lt;");
            else if (ch == u'>')
                out += QStringLiteral("&gt;");
            else if (ch == u'"')
                out += QStringLiteral("&quot;");
            else if (space && previousSpace && !attribute)
                out += QStringLiteral("&nbsp;");
            else if (ch == QChar::LineSeparator && !attribute)
                out += QStringLiteral("<br>");
            else if (ch.unicode() < 0x20 && ch != u'\t')
                ;  // control characters have no place in HTML
            else if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                // Example: U+1F600 becomes "&#128512;". Both halves of the pair are consumed.
                out += QStringLiteral("&#%1;").arg(QChar::surrogateToUcs4(ch, text.at(i + 1)));
                ++i;
            } else if (ch.unicode() >= 0x80 && (ch.isSurrogate() || fromAnsi(toAnsi(QString(ch))) != QString(ch)))
                out += QStringLiteral("&#%1;").arg(ch.unicode());
            else
                out += ch;
            previousSpace = space;
        }
        return out;
    }

    static QString EscapeAttribute(const QString& text)
    {
        bool previousSpace = false;
        return Escape(text, true, previousSpace);
    }

    QString ParaStyleAttribute(int paraNo) const
    {
        // A paragraph number outside the sheet gives no attribute at all.
        if (paraNo < 0 || paraNo >= int(Sheet().ParaStyles.size()))
            return {};
        const TParaInfo& para = Sheet().ParaStyles[std::size_t(paraNo)];
        QStringList rules;
        switch (para.Alignment) {
        case TRVAlignment::rvaCenter:
            rules << QStringLiteral("text-align: center");
            break;
        case TRVAlignment::rvaRight:
            rules << QStringLiteral("text-align: right");
            break;
        case TRVAlignment::rvaJustify:
            rules << QStringLiteral("text-align: justify");
            break;
        case TRVAlignment::rvaLeft:
            break;
        }
        if (para.LeftIndent != 0)
            rules << QStringLiteral("margin-left: %1px").arg(para.LeftIndent);
        if (para.RightIndent != 0)
            rules << QStringLiteral("margin-right: %1px").arg(para.RightIndent);
        if (para.FirstIndent != 0)
            rules << QStringLiteral("text-indent: %1px").arg(para.FirstIndent);
        if (para.SpaceBefore != 0)
            rules << QStringLiteral("margin-top: %1px").arg(para.SpaceBefore);
        if (para.SpaceAfter != 0)
            rules << QStringLiteral("margin-bottom: %1px").arg(para.SpaceAfter);
        if (para.BackgroundColor != clNone)
            rules << QStringLiteral("background-color: %1").arg(ColorToCss(para.BackgroundColor));
        // Example: centred text with a left indent of 10 gives ' style="text-align: center;
        // margin-left: 10px;"'. Left alignment and zero values add nothing.
        return rules.isEmpty() ? QString() : QStringLiteral(" style=\"%1;\"").arg(rules.join(QStringLiteral("; ")));
    }

    bool IsJumpStyle(int styleNo) const
    {
        return styleNo >= 0 && styleNo < int(Sheet().TextStyles.size()) &&
               Sheet().TextStyles[std::size_t(styleNo)].Jump;
    }

    QString BlockContent(const QTextBlock& block, int firstItemNo)
    {
        QString content;
        int itemNo = firstItemNo;
        bool any = false;
        bool previousSpace = true;
        // itemNo goes up by one for each text fragment and by one for each character of an image
        // fragment.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            any = true;
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                for (int i = 0; i < fragment.length(); ++i)
                    content += Picture(itemNo++);
                previousSpace = false;
                continue;
            }
            const int styleNo = TRichView::StyleNoOf(format);
            const QString text = Escape(fragment.text(), false, previousSpace);
            const QString className = TextStyleClassName(styleNo);
            // Jump styles become anchors whose href is the format's tag. OnWriteHyperlink may
            // rewrite the target and add extra attribute text after a blank.
            if (IsJumpStyle(styleNo)) {
                QString target = TRichView::TagOf(format);
                QString extras;
                if (FView.OnWriteHyperlink)
                    FView.OnWriteHyperlink(itemNo, target, extras);
                content += QStringLiteral("<a class=%1 href=\"%2\"%3>%4</a>")
                               .arg(className, EscapeAttribute(target),
                                    extras.isEmpty() ? QString() : QStringLiteral(" ") + extras, text);
            } else if (styleNo != 0) {
                content += QStringLiteral("<span class=%1>%2</span>").arg(className, text);
            } else {
                content += text;
            }
            ++itemNo;
        }
        // A block without fragments becomes "<br>", wrapped in its style's span when that style is
        // not 0, so an empty paragraph is written as "<p><br></p>".
        if (!any) {
            const int styleNo = TRichView::StyleNoOf(block.charFormat());
            content = styleNo == 0 ? QStringLiteral("<br>")
                                   : QStringLiteral("<span class=%1><br></span>").arg(TextStyleClassName(styleNo));
        }
        return content;
    }

    QString Picture(int itemNo)
    {
        const TGraphic* graphic = FView.GetItemGraphic(itemNo);
        // Nothing is written unless there is a graphic and an OnSaveImage2 handler, and the
        // handler must supply a location.
        if (!graphic || !FView.OnSaveImage2)
            return {};
        QString location;
        bool doDefault = true;
        FView.OnSaveImage2(*graphic, location, doDefault);
        if (location.isEmpty())
            return {};
        // Width and height are added only when rvsoImageSizes is set.
        const QString sizes = (FOptions & rvsoImageSizes)
                                  ? QStringLiteral(" width=%1 height=%2").arg(graphic->Width()).arg(graphic->Height())
                                  : QString();
        return QStringLiteral("<img alt=\"\"%1 src=\"%2\">").arg(sizes, EscapeAttribute(location));
    }

    void CloseList()
    {
        if (FOpenListNo >= 0)
            Line(QStringLiteral("</%1>").arg(FOpenListTag));
        FOpenListNo = -1;
    }

    void OpenList(const QTextList* list)
    {
        const int listNo = list->format().intProperty(RVFormatProperty::ListNo);
        // Consecutive items of the same list share one element. A different list closes the open
        // one first.
        if (listNo == FOpenListNo)
            return;
        CloseList();
        TRVListLevel level;
        // Only the list's first level is used. An unknown list, or one without levels, gets a
        // default level with a left indent of 20.
        if (listNo >= 0 && listNo < int(Sheet().ListStyles.size()) &&
            !Sheet().ListStyles[std::size_t(listNo)].Levels.empty())
            level = Sheet().ListStyles[std::size_t(listNo)].Levels.front();
        else
            level.LeftIndent = 20;
        FOpenListTag = IsNumberedListType(level.ListType) ? QStringLiteral("ol") : QStringLiteral("ul");
        Line(QStringLiteral("<%1 style=\"text-indent: %2px; margin-left: %3px; list-style-position: outside;\">")
                 .arg(FOpenListTag)
                 .arg(level.FirstIndent)
                 .arg(level.LeftIndent));
        FOpenListNo = listNo;
    }

    int FirstItemOf(const QTextBlock& block) const
    {
        // at() raises std::out_of_range for a block number beyond the table that Write built.
        return FFirstItem.at(std::size_t(block.blockNumber()));
    }

    void WriteBlock(const QTextBlock& block)
    {
        const int paraNo = block.blockFormat().intProperty(RVFormatProperty::ParaNo);
        // The content is built before the list is opened, but the lines are written only after
        // OpenList.
        const QString content = BlockContent(block, FirstItemOf(block));
        if (const QTextList* list = block.textList()) {
            OpenList(list);
            Line(QStringLiteral("<li%1>%2</li>").arg(ParaStyleAttribute(paraNo), content));
        } else {
            // Any block outside a list closes an open list.
            CloseList();
            Line(QStringLiteral("<p%1>%2</p>").arg(ParaStyleAttribute(paraNo), content));
        }
    }

    void WriteTable(QTextTable* table)
    {
        CloseList();
        const QTextTableFormat format = table->format();
        const QString borderColour = format.borderBrush().style() != Qt::NoBrush
                                         ? format.borderBrush().color().name()
                                         : QStringLiteral("#000000");
        Line(QStringLiteral("<table border=%1 cellpadding=%2 cellspacing=%3 style=\"border-color: %4;\">")
                 .arg(qRound(format.border()))
                 .arg(qRound(format.cellPadding()))
                 .arg(qRound(format.cellSpacing()))
                 .arg(borderColour));
        // An integer share per column, guarded against zero columns. Example: 3 columns give 33,
        // and a cell spanning 2 columns gets 66.
        const int width = table->columns() > 0 ? 100 / table->columns() : 100;
        for (int row = 0; row < table->rows(); ++row) {
            Line(QStringLiteral("<tr valign=top>"));
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                // cellAt returns the spanning cell for covered positions, and its origin differs
                // from the position asked for.
                if (cell.row() != row || cell.column() != column)
                    continue;  // covered by a spanning cell
                QString spans;
                if (cell.rowSpan() > 1)
                    spans += QStringLiteral(" rowspan=%1").arg(cell.rowSpan());
                if (cell.columnSpan() > 1)
                    spans += QStringLiteral(" colspan=%1").arg(cell.columnSpan());
                Line(QStringLiteral("<td width=\"%1%\"%2 style=\"border-color: %3;\">")
                         .arg(width * cell.columnSpan())
                         .arg(spans, borderColour));
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    if (QTextTable* inner = qobject_cast<QTextTable*>(it.currentFrame()))
                        WriteTable(inner);
                    else if (it.currentBlock().isValid())
                        WriteBlock(it.currentBlock());
                }
                // A list is closed before "</td>", so list elements never cross a cell boundary.
                CloseList();
                Line(QStringLiteral("</td>"));
            }
            Line(QStringLiteral("</tr>"));
        }
        Line(QStringLiteral("</table>"));
    }

    void WriteFrame(QTextFrame* frame)
    {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            // Frames that are not tables are flattened into the same output with no element of
            // their own.
            if (QTextFrame* child = it.currentFrame()) {
                if (QTextTable* table = qobject_cast<QTextTable*>(child))
                    WriteTable(table);
                else
                    WriteFrame(child);
            } else if (it.currentBlock().isValid()) {
                WriteBlock(it.currentBlock());
            }
        }
        // Closes any list left open at the end of the frame.
        CloseList();
    }
};

QByteArray TRichView::SaveHTMLEx(unsigned options)
{
    // Without a style sheet the result is empty.
    if (!FStyle)
        return {};
    // rvsoMiddleOnly is always added, whatever options the caller passes.
    TRVHtmlWriter writer(*this, options | rvsoMiddleOnly);
    return toAnsi(writer.Write());
}
