/*
 * Implements a rich-text viewer and editor on QTextEdit whose document stores style numbers rather
 * than looks. Char, block and list formats carry custom properties (style number, tag, paragraph
 * number, list number) that index into a shared TRVStyle. TextStyleFormat and ParaStyleFormat turn
 * a number back into a Qt format, RefreshStyles reapplies them after the sheet changes, and
 * NormaliseRange turns foreign content such as HTML or pasted fragments into numbered styles,
 * adding new ones to the sheet. Items flattens the document into numbered text runs, pictures and
 * list markers, and the item accessors rebuild that list on every call. TRichViewEdit adds style
 * conversion, insertion, lists and key hooks.
 */
#include "platform/richtext/RichView.h"

#include "platform/rtl/AnsiCodec.h"
#include "platform/rtl/TextFile.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <map>

namespace {

// Keys of the custom format properties: StyleNo and Tag sit on char formats, ParaNo on block
// formats and ListNo on list formats.
constexpr int StyleNoProperty = RVFormatProperty::StyleNo;
constexpr int TagProperty = RVFormatProperty::Tag;
constexpr int ParaNoProperty = RVFormatProperty::ParaNo;
constexpr int ListNoProperty = RVFormatProperty::ListNo;

// Prefix of the resource names AddPictureResource gives to pictures, e.g. "rvpicture:3".
const QString PictureScheme = QStringLiteral("rvpicture");

// One stretch of uniformly formatted text: absolute document position, length and its char format.
struct Run {
    int Position;
    int Length;
    QTextCharFormat Format;
};

// The text runs (not pictures) of the document between start and end, cut to that range.
std::vector<Run> TextRuns(QTextDocument* document, int start, int end)
{
    std::vector<Run> runs;
    // Visits blocks while they start at or before end and clips each fragment to the range, so a
    // fragment at 5 of length 10 with range 8..12 yields a run at 8 of length 4. Image fragments
    // are skipped, so callers restyling runs never overwrite a picture's image format.
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.charFormat().isImageFormat())
                continue;
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from < to)
                runs.push_back({from, to - from, fragment.charFormat()});
        }
    }
    return runs;
}

// Image-list counters display as decimal numbers; bullets, pictures and image lists all become
// discs.
QTextListFormat::Style QtListStyle(TRVListType type)
{
    switch (type) {
    case TRVListType::rvlstDecimal:
    case TRVListType::rvlstImageListCounter:
        return QTextListFormat::ListDecimal;
    case TRVListType::rvlstLowerAlpha:
        return QTextListFormat::ListLowerAlpha;
    case TRVListType::rvlstUpperAlpha:
        return QTextListFormat::ListUpperAlpha;
    case TRVListType::rvlstLowerRoman:
        return QTextListFormat::ListLowerRoman;
    case TRVListType::rvlstUpperRoman:
        return QTextListFormat::ListUpperRoman;
    default:
        return QTextListFormat::ListDisc;
    }
}

// Reverse mapping for imported lists: any Qt style without a numbered counterpart, circle and
// square included, becomes a bullet.
TRVListType ListTypeOf(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDecimal:
        return TRVListType::rvlstDecimal;
    case QTextListFormat::ListLowerAlpha:
        return TRVListType::rvlstLowerAlpha;
    case QTextListFormat::ListUpperAlpha:
        return TRVListType::rvlstUpperAlpha;
    case QTextListFormat::ListLowerRoman:
        return TRVListType::rvlstLowerRoman;
    case QTextListFormat::ListUpperRoman:
        return TRVListType::rvlstUpperRoman;
    default:
        return TRVListType::rvlstBullet;
    }
}

// Compares the levels only; name, Standard, OneLevelPreview and BaseStyleNo are ignored, so an
// imported list reuses a sheet entry whose levels match.
bool ListInfoEqual(const TRVListInfo& a, const TRVListInfo& b)
{
    if (a.Levels.size() != b.Levels.size())
        return false;
    for (std::size_t i = 0; i < a.Levels.size(); ++i) {
        const TRVListLevel& x = a.Levels[i];
        const TRVListLevel& y = b.Levels[i];
        if (x.ListType != y.ListType || x.FirstIndent != y.FirstIndent || x.MarkerIndent != y.MarkerIndent ||
            x.LeftIndent != y.LeftIndent || x.FontName != y.FontName || x.FontSize != y.FontSize)
            return false;
    }
    return true;
}

// Maps a clipboard format name to its MIME types in order of preference; an unknown name is used
// as the MIME type itself.
QStringList MimeTypesOf(const QString& formatName)
{
    if (formatName == QLatin1String("Rich Text Format"))
        return {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")};
    if (formatName == QLatin1String("HTML Format"))
        return {QStringLiteral("text/html")};
    if (formatName == QLatin1String("RichView Format"))
        return {QStringLiteral("application/x-richview")};
    return {formatName};
}

}  // namespace

// --- clipboard and keys --------------------------------------------------------

QString ClipboardFormatMime(const QString& formatName)
{
    // The preferred type, e.g. "text/rtf" for "Rich Text Format".
    return MimeTypesOf(formatName).constFirst();
}

bool ClipboardHasFormat(const QString& formatName)
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // The clipboard can hold no data at all, which counts as the format being absent.
    if (!data)
        return false;
    for (const QString& mime : MimeTypesOf(formatName))
        if (data->hasFormat(mime))
            return true;
    return false;
}

QByteArray ClipboardFormatData(const QString& formatName)
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return {};
    // Returns the data of the first listed type present, so RTF prefers text/rtf over
    // application/rtf.
    for (const QString& mime : MimeTypesOf(formatName))
        if (data->hasFormat(mime))
            return data->data(mime);
    return {};
}

qsizetype ClipboardFormatSize(const QString& formatName)
{
    // Fetches the full data to measure it; an absent format gives 0.
    return ClipboardFormatData(formatName).size();
}

int VirtualKeyOf(const QKeyEvent& event)
{
    const int key = event.key();
    // Letters and digits keep their Qt key codes, which equal their upper-case ASCII codes; other
    // keys go through the table below, and unlisted keys give 0, which keyPressEvent treats as no
    // key.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;  // 'A'..'Z'
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key;
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

// --- TRichView -------------------------------------------------------------------

TRichView::TRichView(QWidget* parent) : QTextEdit(parent)
{
    // Pasted or dropped content is not taken as rich text; the editor's insertFromMimeData uses
    // only its plain text.
    setAcceptRichText(false);
    ApplyRootMargins();
    ApplyPalette();
}

TRichView::~TRichView() = default;

void TRichView::SetStyle(TRVStyle* style)
{
    // The sheet is not owned here. Setting it restyles every block and run at once; a null sheet
    // leaves the document as it is.
    FStyle = style;
    RefreshStyles();
}

void TRichView::SetLeftMargin(int value)
{
    // FMargins holds left, top, right and bottom, in that order.
    FMargins[0] = value;
    ApplyRootMargins();
}

void TRichView::SetTopMargin(int value)
{
    FMargins[1] = value;
    ApplyRootMargins();
}

void TRichView::SetRightMargin(int value)
{
    FMargins[2] = value;
    ApplyRootMargins();
}

void TRichView::SetBottomMargin(int value)
{
    FMargins[3] = value;
    ApplyRootMargins();
}

void TRichView::ApplyRootMargins()
{
    QTextFrameFormat format = document()->rootFrame()->frameFormat();
    // The overall margin is zeroed first so that only the four sides set below take effect.
    format.setMargin(0);
    format.setLeftMargin(FMargins[0]);
    format.setTopMargin(FMargins[1]);
    format.setRightMargin(FMargins[2]);
    format.setBottomMargin(FMargins[3]);
    document()->rootFrame()->setFrameFormat(format);
}

void TRichView::SetColor(TColor value)
{
    // As with every control, only a change of colour is announced.
    if (value == FColor)
        return;
    FColor = value;
    ApplyPalette();
    CMColorChanged();
}

void TRichView::SetFontColor(TColor value)
{
    FFontColor = value;
    ApplyPalette();
}

void TRichView::ApplyPalette()
{
    // A colour that converts to an invalid QColor leaves the palette's current Base or Text role
    // untouched.
    QPalette colours = palette();
    const QColor background = ColorToQColor(FColor);
    if (background.isValid())
        colours.setColor(QPalette::Base, background);
    const QColor text = ColorToQColor(FFontColor);
    if (text.isValid())
        colours.setColor(QPalette::Text, text);
    setPalette(colours);
}

// Notification hooks with empty bodies; changeEvent calls the enabled and font ones after
// QTextEdit has handled the event.
void TRichView::CMColorChanged() {}
void TRichView::CMEnabledChanged() {}
void TRichView::CMFontChanged() {}

void TRichView::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        CMEnabledChanged();
    else if (event->type() == QEvent::FontChange)
        CMFontChanged();
}

int TRichView::StyleNoOf(const QTextCharFormat& format)
{
    // Text without the property counts as style 0.
    return format.hasProperty(StyleNoProperty) ? format.intProperty(StyleNoProperty) : 0;
}

QString TRichView::TagOf(const QTextCharFormat& format)
{
    return format.stringProperty(TagProperty);
}

QTextCharFormat TRichView::TextStyleFormat(int styleNo, const QString& tag) const
{
    // Builds a complete char format from the sheet. A number outside the sheet, or no sheet, gives
    // the default TFontInfo (Arial 10) but still records that number. A size of zero or less falls
    // back to 10 points. Hyperlink styles become anchors whose href is the tag, and the tag
    // property is stored only when non-empty.
    QTextCharFormat format;
    TFontInfo font;
    if (FStyle && styleNo >= 0 && styleNo < int(FStyle->TextStyles.size()))
        font = FStyle->TextStyles[std::size_t(styleNo)];
    format.setFontFamilies(QStringList{font.FontName});
    format.setFontPointSize(font.Size > 0 ? font.Size : 10);
    format.setFontWeight((font.Style & fsBold) ? QFont::Bold : QFont::Normal);
    format.setFontItalic(font.Style & fsItalic);
    format.setFontUnderline(font.Style & fsUnderline);
    format.setFontStrikeOut(font.Style & fsStrikeOut);
    const QColor colour = ColorToQColor(font.Color);
    if (colour.isValid())
        format.setForeground(colour);
    const QColor back = ColorToQColor(font.BackColor);
    if (back.isValid())
        format.setBackground(back);
    if (font.Jump) {
        format.setAnchor(true);
        format.setAnchorHref(tag);
    }
    format.setProperty(StyleNoProperty, styleNo);
    if (!tag.isEmpty())
        format.setProperty(TagProperty, tag);
    return format;
}

QTextBlockFormat TRichView::ParaStyleFormat(int paraNo) const
{
    // Same fallback as for text styles. Left and right carry AlignAbsolute, so they are not
    // mirrored in right-to-left text.
    QTextBlockFormat format;
    TParaInfo para;
    if (FStyle && paraNo >= 0 && paraNo < int(FStyle->ParaStyles.size()))
        para = FStyle->ParaStyles[std::size_t(paraNo)];
    switch (para.Alignment) {
    case TRVAlignment::rvaLeft:
        format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    case TRVAlignment::rvaRight:
        format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case TRVAlignment::rvaCenter:
        format.setAlignment(Qt::AlignHCenter);
        break;
    case TRVAlignment::rvaJustify:
        format.setAlignment(Qt::AlignJustify);
        break;
    }
    format.setLeftMargin(para.LeftIndent);
    format.setRightMargin(para.RightIndent);
    format.setTextIndent(para.FirstIndent);
    format.setTopMargin(para.SpaceBefore);
    format.setBottomMargin(para.SpaceAfter);
    const QColor back = ColorToQColor(para.BackgroundColor);
    if (back.isValid())
        format.setBackground(back);
    format.setProperty(ParaNoProperty, paraNo);
    return format;
}

TFontInfo TRichView::FontInfoOfFormat(const QTextCharFormat& format) const
{
    // Reverse of TextStyleFormat for foreign formats. Family and size come from the format when
    // set and otherwise from the document's default font; weights from DemiBold up count as bold,
    // and an anchor without an href is not a link. The result is non-standard, so
    // DeleteUnusedStyles may remove it later.
    TFontInfo font;
    const QFont defaultFont = document()->defaultFont();
    font.FontName = (format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontFamily))
                        ? format.font().family()
                        : defaultFont.family();
    font.Size = format.hasProperty(QTextFormat::FontPointSize) ? qRound(format.fontPointSize())
                                                               : defaultFont.pointSize();
    if (font.Size <= 0)
        font.Size = 10;
    font.Style = (format.fontWeight() >= QFont::DemiBold ? fsBold : 0u) | (format.fontItalic() ? fsItalic : 0u) |
                 (format.fontUnderline() ? fsUnderline : 0u) | (format.fontStrikeOut() ? fsStrikeOut : 0u);
    font.Color = format.foreground().style() != Qt::NoBrush ? QColorToColor(format.foreground().color())
                                                            : clWindowText;
    font.BackColor = format.background().style() != Qt::NoBrush ? QColorToColor(format.background().color())
                                                                 : clNone;
    font.Jump = format.isAnchor() && !format.anchorHref().isEmpty();
    font.Standard = false;
    return font;
}

std::vector<TRichView::TItem> TRichView::Items() const
{
    // Flattens the document into items. A list block first gives a zero-length marker item, then
    // each text fragment gives one item and each picture character its own; a block without
    // fragments gives one zero-length item styled by its block char format, so empty paragraphs
    // still have an item. A list block "ab" followed by one picture yields marker, text of length
    // 2, picture.
    std::vector<TItem> items;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const int number = block.blockNumber();
        if (block.textList())
            items.push_back({number, block.position(), 0, rvsListMarker});
        bool any = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            any = true;
            if (fragment.charFormat().isImageFormat()) {
                for (int i = 0; i < fragment.length(); ++i)
                    items.push_back({number, fragment.position() + i, 1, rvsPicture});
            } else {
                items.push_back({number, fragment.position(), fragment.length(), StyleNoOf(fragment.charFormat())});
            }
        }
        if (!any)
            items.push_back({number, block.position(), 0, StyleNoOf(block.charFormat())});
    }
    return items;
}

int TRichView::ItemCount() const
{
    // This and the accessors below rebuild the item list on each call, so an item number stays
    // valid only until the document changes.
    return int(Items().size());
}

int TRichView::GetItemStyle(int itemNo) const
{
    const auto items = Items();
    return itemNo >= 0 && itemNo < int(items.size()) ? items[std::size_t(itemNo)].StyleNo : 0;
}

QString TRichView::GetItemText(int itemNo) const
{
    const auto items = Items();
    // Items with a negative style number are rejected and give empty text; a text item's offset in
    // its block comes from its absolute position minus the block's.
    if (itemNo < 0 || itemNo >= int(items.size()) || items[std::size_t(itemNo)].StyleNo < 0)
        return {};
    const TItem& item = items[std::size_t(itemNo)];
    const QTextBlock block = document()->findBlockByNumber(item.Block);
    return block.text().mid(item.Position - block.position(), item.Length);
}

QString TRichView::GetItemTag(int itemNo) const
{
    const auto items = Items();
    if (itemNo < 0 || itemNo >= int(items.size()) || items[std::size_t(itemNo)].StyleNo < 0)
        return {};
    const TItem& item = items[std::size_t(itemNo)];
    if (item.Length == 0)
        return TagOf(document()->findBlockByNumber(item.Block).charFormat());
    QTextCursor cursor(document());
    // A cursor reports the format of the character before it, so Position + 1 reads the item's
    // first character.
    cursor.setPosition(item.Position + 1);
    return TagOf(cursor.charFormat());
}

bool TRichView::IsParaStart(int itemNo) const
{
    const auto items = Items();
    if (itemNo <= 0 || itemNo >= int(items.size()))
        return itemNo == 0;
    return items[std::size_t(itemNo)].Block != items[std::size_t(itemNo) - 1].Block;
}

int TRichView::GetListMarkerListNo(int itemNo) const
{
    const auto items = Items();
    if (itemNo < 0 || itemNo >= int(items.size()) || items[std::size_t(itemNo)].StyleNo != rvsListMarker)
        return -1;
    const QTextList* list = document()->findBlockByNumber(items[std::size_t(itemNo)].Block).textList();
    // A list that has not been normalised has no ListNo and gives -1.
    return list && list->format().hasProperty(ListNoProperty) ? list->format().intProperty(ListNoProperty) : -1;
}

const TGraphic* TRichView::GetItemGraphic(int itemNo) const
{
    const auto items = Items();
    if (itemNo < 0 || itemNo >= int(items.size()) || items[std::size_t(itemNo)].StyleNo != rvsPicture)
        return nullptr;
    QTextCursor cursor(document());
    cursor.setPosition(items[std::size_t(itemNo)].Position + 1);
    // The image name is the key into FPictures; a picture whose graphic is not held here gives
    // null.
    const auto it = FPictures.find(cursor.charFormat().toImageFormat().name());
    return it != FPictures.end() ? it->second.get() : nullptr;
}

void TRichView::SetItemStyle(int itemNo, int styleNo)
{
    // Restyles the whole item and keeps the tag of its first character; an empty paragraph item
    // restyles its block char format.
    const auto items = Items();
    if (itemNo < 0 || itemNo >= int(items.size()) || items[std::size_t(itemNo)].StyleNo < 0)
        return;
    const TItem& item = items[std::size_t(itemNo)];
    QTextCursor cursor(document());
    if (item.Length == 0) {
        cursor.setPosition(item.Position);
        cursor.setBlockCharFormat(TextStyleFormat(styleNo, TagOf(cursor.blockCharFormat())));
        return;
    }
    cursor.setPosition(item.Position + 1);
    const QString tag = TagOf(cursor.charFormat());
    cursor.setPosition(item.Position);
    cursor.setPosition(item.Position + item.Length, QTextCursor::KeepAnchor);
    cursor.setCharFormat(TextStyleFormat(styleNo, tag));
}

void TRichView::SetItemTag(int itemNo, const QString& tag)
{
    // Keeps the item's style and replaces its tag; for a hyperlink style the new tag also becomes
    // the href.
    const auto items = Items();
    if (itemNo < 0 || itemNo >= int(items.size()) || items[std::size_t(itemNo)].StyleNo < 0)
        return;
    const TItem& item = items[std::size_t(itemNo)];
    QTextCursor cursor(document());
    if (item.Length == 0) {
        cursor.setPosition(item.Position);
        cursor.setBlockCharFormat(TextStyleFormat(item.StyleNo, tag));
        return;
    }
    cursor.setPosition(item.Position);
    cursor.setPosition(item.Position + item.Length, QTextCursor::KeepAnchor);
    cursor.setCharFormat(TextStyleFormat(item.StyleNo, tag));
}

int TRichView::GetJumpPointItemNo(int id) const
{
    // Hyperlinks are numbered in document order, counting only non-empty items whose style has
    // Jump set, with id 0 for the first. mouseReleaseEvent counts the same way, so the id it
    // passes to OnJump maps back to the same item here.
    const auto items = Items();
    int jump = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int style = items[i].StyleNo;
        if (style >= 0 && FStyle && style < int(FStyle->TextStyles.size()) &&
            FStyle->TextStyles[std::size_t(style)].Jump && items[i].Length > 0) {
            if (jump == id)
                return int(i);
            ++jump;
        }
    }
    return -1;
}

void TRichView::ItemAtPosition(int position, int& itemNo, int& offset) const
{
    // Takes the first item of the position's block that ends at or after it, skipping markers, so
    // a position on the boundary of two items belongs to the earlier one. Text offsets are
    // 1-based: for an item at 10 of length 4, position 10 gives offset 1 and 14 gives 5. Picture
    // offsets are 0 or 1. With no match, itemNo stays -1.
    const auto items = Items();
    const int block = document()->findBlock(position).blockNumber();
    itemNo = -1;
    offset = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TItem& item = items[i];
        if (item.Block != block || item.StyleNo == rvsListMarker)
            continue;
        if (position <= item.Position + item.Length) {
            itemNo = int(i);
            offset = item.StyleNo == rvsPicture ? position - item.Position : position - item.Position + 1;
            return;
        }
    }
}

int TRichView::ItemPosition(int itemNo, int offset) const
{
    const auto items = Items();
    // Inverse of ItemAtPosition with the offset clamped into the item: for an item at 10 of length
    // 4, offset 9 gives 14 and offset 0 gives 10. An invalid item number gives the caret's
    // position.
    if (itemNo < 0 || itemNo >= int(items.size()))
        return textCursor().position();
    const TItem& item = items[std::size_t(itemNo)];
    if (item.StyleNo == rvsListMarker)
        return item.Position;
    if (item.StyleNo == rvsPicture)
        return item.Position + std::clamp(offset, 0, 1);
    return item.Position + std::clamp(offset, 1, item.Length + 1) - 1;
}

int TRichView::CurItemNo() const
{
    int itemNo = 0;
    int offset = 0;
    // Both current-item getters resolve the caret through ItemAtPosition, so -1 means the caret
    // lies in no item.
    ItemAtPosition(textCursor().position(), itemNo, offset);
    return itemNo;
}

int TRichView::OffsetInCurItem() const
{
    int itemNo = 0;
    int offset = 0;
    ItemAtPosition(textCursor().position(), itemNo, offset);
    return offset;
}

bool TRichView::SelectionExists() const
{
    return textCursor().hasSelection();
}

void TRichView::SetSelectionBounds(int startItemNo, int startOffset, int endItemNo, int endOffset)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(ItemPosition(startItemNo, startOffset));
    cursor.setPosition(ItemPosition(endItemNo, endOffset), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

int TRichView::CurTextStyleNo() const
{
    return StyleNoOf(textCursor().charFormat());
}

void TRichView::SetCurTextStyleNo(int styleNo)
{
    // Sets the format for text typed next. A hyperlink style keeps the current tag and any other
    // style drops it. The selection is cleared first, so setCharFormat changes only the insertion
    // format, not selected text.
    QTextCursor cursor = textCursor();
    const QString tag = styleNo >= 0 && FStyle && styleNo < int(FStyle->TextStyles.size()) &&
                                FStyle->TextStyles[std::size_t(styleNo)].Jump
                            ? TagOf(cursor.charFormat())
                            : QString();
    if (cursor.hasSelection())
        cursor.clearSelection();
    cursor.setCharFormat(TextStyleFormat(styleNo, tag));
    setTextCursor(cursor);
}

int TRichView::CurParaStyleNo() const
{
    const QTextBlockFormat format = textCursor().blockFormat();
    return format.hasProperty(ParaNoProperty) ? format.intProperty(ParaNoProperty) : 0;
}

// --- document --------------------------------------------------------------------

void TRichView::Clear()
{
    // After the reset the margins are reapplied, and the single empty block gets paragraph style 0
    // and text style 0, both as block char format and as typing format.
    document()->clear();
    FPictures.clear();
    ApplyRootMargins();
    QTextCursor cursor(document());
    cursor.setBlockFormat(ParaStyleFormat(0));
    cursor.setBlockCharFormat(TextStyleFormat(0, {}));
    cursor.setCharFormat(TextStyleFormat(0, {}));
    setTextCursor(cursor);
}

void TRichView::Format()
{
    RefreshStyles();
    viewport()->update();
}

bool TRichView::LoadText(QIODevice& stream, int styleNo, int paraNo, bool asSingle)
{
    // Appends decoded lines at the end. In an empty document the first line fills the existing
    // block instead of opening a new one; later lines become new paragraphs, or line separators
    // within one paragraph when asSingle is set. The result is true in every case.
    const QStringList lines = textToLines(fromAnsi(stream.readAll()));
    const QTextCharFormat charFormat = TextStyleFormat(styleNo, {});
    const QTextBlockFormat blockFormat = ParaStyleFormat(paraNo);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // A fresh document holds one block containing only its terminating character, hence the count
    // of at most 1.
    const bool emptyDocument = document()->characterCount() <= 1 && document()->blockCount() == 1;
    bool first = true;
    for (const QString& line : lines) {
        if (first && emptyDocument) {
            cursor.setBlockFormat(blockFormat);
            cursor.setBlockCharFormat(charFormat);
        } else if (asSingle) {
            cursor.insertText(QString(QChar::LineSeparator), charFormat);
        } else {
            cursor.insertBlock(blockFormat, charFormat);
        }
        first = false;
        if (!line.isEmpty())
            cursor.insertText(line, charFormat);
    }
    return true;
}

void TRichView::RefreshStyles()
{
    if (!FStyle)
        return;
    // Re-derives every block format and text run from its stored numbers so that sheet edits show;
    // tags are carried over and pictures are left alone. A block without ParaNo reads as paragraph
    // style 0.
    QTextCursor cursor(document());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        cursor.setPosition(block.position());
        const QTextBlockFormat blockFormat = block.blockFormat();
        cursor.setBlockFormat(ParaStyleFormat(blockFormat.intProperty(ParaNoProperty)));
        const QTextCharFormat blockChar = block.charFormat();
        cursor.setBlockCharFormat(TextStyleFormat(StyleNoOf(blockChar), TagOf(blockChar)));
    }
    for (const Run& run : TextRuns(document(), 0, document()->characterCount())) {
        cursor.setPosition(run.Position);
        cursor.setPosition(run.Position + run.Length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(TextStyleFormat(StyleNoOf(run.Format), TagOf(run.Format)));
    }
    // The text typed next takes the new look too.
    if (!textCursor().hasSelection())
        SetCurTextStyleNo(CurTextStyleNo());
}

void TRichView::DeleteUnusedStyles(bool textStyles, bool paraStyles, bool listStyles)
{
    // Removes styles nothing refers to and renumbers the document to match. A style counts as used
    // when a block, block char format, text run or list refers to it, and the typing style also
    // counts.
    if (!FStyle)
        return;
    std::vector<bool> usedText(FStyle->TextStyles.size()), usedPara(FStyle->ParaStyles.size()),
        usedList(FStyle->ListStyles.size());
    auto mark = [](std::vector<bool>& used, int number) {
        if (number >= 0 && number < int(used.size()))
            used[std::size_t(number)] = true;
    };
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        mark(usedPara, block.blockFormat().intProperty(ParaNoProperty));
        mark(usedText, StyleNoOf(block.charFormat()));
        if (block.textList())
            mark(usedList, block.textList()->format().intProperty(ListNoProperty));
    }
    for (const Run& run : TextRuns(document(), 0, document()->characterCount()))
        mark(usedText, StyleNoOf(run.Format));
    mark(usedText, CurTextStyleNo());

    // New numbers of the kept styles, -1 for the deleted ones.
    auto renumber = [](auto& styles, std::vector<bool>& used, bool enabled) {
        std::vector<int> map(styles.size());
        int next = 0;
        for (std::size_t i = 0; i < styles.size(); ++i)
            map[i] = (!enabled || i == 0 || used[i] || styles[i].Standard) ? next++ : -1;
        // Erasing from the back keeps the indices of the entries still to be erased valid.
        for (std::size_t i = styles.size(); i-- > 0;)
            if (map[i] < 0)
                styles.erase(styles.begin() + std::ptrdiff_t(i));
        return map;
    };
    // Read before renumbering so that the typing style can be mapped afterwards.
    const int currentStyle = CurTextStyleNo();
    const auto textMap = renumber(FStyle->TextStyles, usedText, textStyles);
    const auto paraMap = renumber(FStyle->ParaStyles, usedPara, paraStyles);
    const auto listMap = renumber(FStyle->ListStyles, usedList, listStyles);
    // References to deleted or unknown numbers fall back to 0.
    auto mapped = [](const std::vector<int>& map, int number) {
        return number >= 0 && number < int(map.size()) && map[std::size_t(number)] >= 0 ? map[std::size_t(number)]
                                                                                          : 0;
    };

    QTextCursor cursor(document());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        cursor.setPosition(block.position());
        QTextBlockFormat blockFormat = block.blockFormat();
        blockFormat.setProperty(ParaNoProperty, mapped(paraMap, blockFormat.intProperty(ParaNoProperty)));
        cursor.setBlockFormat(blockFormat);
        QTextCharFormat blockChar = block.charFormat();
        blockChar.setProperty(StyleNoProperty, mapped(textMap, StyleNoOf(blockChar)));
        cursor.setBlockCharFormat(blockChar);
        if (QTextList* list = block.textList()) {
            QTextListFormat listFormat = list->format();
            // The list format is written only when its number changes; a QTextList is shared by
            // all its blocks, so the loop meets the same list once per block.
            if (listFormat.hasProperty(ListNoProperty) &&
                listFormat.intProperty(ListNoProperty) != mapped(listMap, listFormat.intProperty(ListNoProperty))) {
                listFormat.setProperty(ListNoProperty, mapped(listMap, listFormat.intProperty(ListNoProperty)));
                list->setFormat(listFormat);
            }
        }
    }
    for (const Run& run : TextRuns(document(), 0, document()->characterCount())) {
        QTextCharFormat format = run.Format;
        format.setProperty(StyleNoProperty, mapped(textMap, StyleNoOf(run.Format)));
        cursor.setPosition(run.Position);
        cursor.setPosition(run.Position + run.Length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
    if (!textCursor().hasSelection())
        SetCurTextStyleNo(mapped(textMap, currentStyle));
}

QString TRichView::AddPictureResource(std::unique_ptr<TGraphic> graphic)
{
    // A running counter makes names unique within the view, and Clear does not reset it. The
    // document holds the image for painting, while FPictures keeps the graphic for GetItemGraphic.
    const QString name = QStringLiteral("%1:%2").arg(PictureScheme).arg(++FPictureCount);
    document()->addResource(QTextDocument::ImageResource, QUrl(name), graphic->Image());
    FPictures[name] = std::shared_ptr<TGraphic>(std::move(graphic));
    return name;
}

void TRichView::NormaliseRange(int start, int end, const TRichView* from)
{
    // Converts the formats of [start, end] to numbered styles of this view's sheet in passes:
    // lists, paragraphs, text runs, empty blocks, then pictures. Content from another view takes
    // that view's styles by number, and anything else is rebuilt from its Qt format; equal entries
    // are reused and new ones appended as non-standard.
    if (!FStyle)
        return;
    const TRVStyle* fromStyle = from ? from->Style() : nullptr;
    QTextCursor cursor(document());

    // Lists first: their numbers decide nothing else.
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        QTextList* list = block.textList();
        if (!list)
            continue;
        QTextListFormat format = list->format();
        TRVListInfo info;
        const int number = format.hasProperty(ListNoProperty) ? format.intProperty(ListNoProperty) : -1;
        if (fromStyle && number >= 0 && number < int(fromStyle->ListStyles.size())) {
            info = fromStyle->ListStyles[std::size_t(number)];
        } else {
            // A foreign list becomes a single-level entry of the matching type with fixed marker
            // and left indents of 8 and 20.
            info.Standard = false;
            info.OneLevelPreview = false;
            TRVListLevel level;
            level.ListType = ListTypeOf(format.style());
            level.MarkerIndent = 8;
            level.LeftIndent = 20;
            info.Levels.push_back(level);
        }
        int found = -1;
        for (std::size_t i = 0; i < FStyle->ListStyles.size(); ++i)
            if (ListInfoEqual(FStyle->ListStyles[i], info)) {
                found = int(i);
                break;
            }
        if (found < 0) {
            FStyle->ListStyles.push_back(info);
            found = int(FStyle->ListStyles.size()) - 1;
        }
        if (format.intProperty(ListNoProperty) != found || !format.hasProperty(ListNoProperty)) {
            format.setProperty(ListNoProperty, found);
            list->setFormat(format);
        }
    }

    // Paragraphs.
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        const int number = format.hasProperty(ParaNoProperty) ? format.intProperty(ParaNoProperty) : -1;
        TParaInfo para;
        if (fromStyle && number >= 0 && number < int(fromStyle->ParaStyles.size())) {
            para = fromStyle->ParaStyles[std::size_t(number)];
        } else {
            // Only the horizontal bits are tested, centre first, then right, then justify;
            // anything else reads as left.
            const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
            para.Alignment = (align & Qt::AlignHCenter)   ? TRVAlignment::rvaCenter
                             : (align & Qt::AlignRight)   ? TRVAlignment::rvaRight
                             : (align & Qt::AlignJustify) ? TRVAlignment::rvaJustify
                                                          : TRVAlignment::rvaLeft;
            para.LeftIndent = qRound(format.leftMargin());
            para.RightIndent = qRound(format.rightMargin());
            para.FirstIndent = qRound(format.textIndent());
            para.SpaceBefore = qRound(format.topMargin());
            para.SpaceAfter = qRound(format.bottomMargin());
            para.BackgroundColor =
                format.background().style() != Qt::NoBrush ? QColorToColor(format.background().color()) : clNone;
            para.Standard = false;
        }
        const int paraNo = FStyle->FindOrAddParaStyle(para);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(ParaStyleFormat(paraNo));
    }

    // Text runs.
    auto styleOf = [&](const QTextCharFormat& format) {
        const int number = format.hasProperty(StyleNoProperty) ? format.intProperty(StyleNoProperty) : -1;
        if (fromStyle && number >= 0 && number < int(fromStyle->TextStyles.size())) {
            TFontInfo font = fromStyle->TextStyles[std::size_t(number)];
            // Within one sheet the stored number is already right and is kept as it is.
            if (fromStyle == FStyle)
                return number;
            // A style taken from another sheet is marked non-standard before lookup; equality
            // ignores Standard, so it still matches an existing copy.
            font.Standard = false;
            return FStyle->FindOrAddTextStyle(font);
        }
        return FStyle->FindOrAddTextStyle(FontInfoOfFormat(format));
    };
    // An explicit tag wins. Otherwise a link's href becomes the tag, and OnReadHyperlink may
    // rewrite it.
    auto tagOf = [&](const QTextCharFormat& format) {
        if (format.hasProperty(TagProperty))
            return TagOf(format);
        QString tag;
        if (format.isAnchor() && !format.anchorHref().isEmpty()) {
            tag = format.anchorHref();
            if (OnReadHyperlink)
                OnReadHyperlink(format.anchorHref(), tag);
        }
        return tag;
    };
    for (const Run& run : TextRuns(document(), start, end)) {
        cursor.setPosition(run.Position);
        cursor.setPosition(run.Position + run.Length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(TextStyleFormat(styleOf(run.Format), tagOf(run.Format)));
    }
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        // Only empty blocks, whose length of 1 is just the block separator, rely on their block
        // char format; it is restyled and its tag dropped.
        if (block.length() > 1)
            continue;
        cursor.setPosition(block.position());
        cursor.setBlockCharFormat(TextStyleFormat(styleOf(block.charFormat()), {}));
    }

    // Pictures: those of the source view come along; any other is asked for,
    // and left out when none is given. From the end, so positions stay valid.
    std::vector<std::pair<int, QString>> pictures;
    // Each picture character inside [start, end) is collected with its image name before any is
    // replaced.
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid() && it.fragment().charFormat().isImageFormat())
                for (int i = 0; i < it.fragment().length(); ++i)
                    if (it.fragment().position() + i >= start && it.fragment().position() + i < end)
                        pictures.emplace_back(it.fragment().position() + i,
                                              it.fragment().charFormat().toImageFormat().name());
    for (auto it = pictures.rbegin(); it != pictures.rend(); ++it) {
        const auto& [position, name] = *it;
        // Pictures this view already holds keep their resource.
        if (from == this && FPictures.count(name))
            continue;
        std::unique_ptr<TGraphic> graphic;
        // From another view, the graphic is copied into a new object of the same class; otherwise,
        // as for loaded HTML, OnImportPicture is asked for it.
        if (from && from != this) {
            const auto source = from->FPictures.find(name);
            if (source != from->FPictures.end()) {
                graphic = CreateGraphic(source->second->ClassName());
                if (graphic)
                    graphic->Assign(*source->second);
            }
        } else if (OnImportPicture) {
            OnImportPicture(name, graphic);
        }
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        // A missing or empty graphic removes the picture character.
        if (graphic && !graphic->Empty()) {
            const int width = graphic->Width();
            const int height = graphic->Height();
            QTextImageFormat format;
            format.setName(AddPictureResource(std::move(graphic)));
            format.setWidth(width);
            format.setHeight(height);
            format.setProperty(StyleNoProperty, rvsPicture);
            cursor.setCharFormat(format);
        } else {
            cursor.removeSelectedText();
        }
    }
}

void TRichView::LoadHtml(const QString& html, const TFont& defaultFont)
{
    // Loads the HTML as a fresh document whose default font fills in family and size for unstyled
    // text in FontInfoOfFormat, then normalises all of it with no source view.
    document()->clear();
    FPictures.clear();
    document()->setDefaultFont(defaultFont.ToQFont());
    document()->setHtml(html);
    ApplyRootMargins();
    NormaliseRange(0, document()->characterCount(), nullptr);
}

void TRichView::mouseReleaseEvent(QMouseEvent* event)
{
    // Whether to follow a link is decided from the state before the base handler runs. Links are
    // followed in read-only mode, or on Ctrl+click when rvoCtrlJumps is set, and only for a plain
    // left click without a selection.
    const bool follow = event->button() == Qt::LeftButton && !textCursor().hasSelection() &&
                        (isReadOnly() || ((Options & rvoCtrlJumps) && (event->modifiers() & Qt::ControlModifier)));
    QTextEdit::mouseReleaseEvent(event);
    if (!follow || !OnJump || !FStyle)
        return;
    // The event position is in viewport coordinates; adding the scroll offsets gives document
    // coordinates for the layout hit test.
    const int position = document()->documentLayout()->hitTest(
        event->position() + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()), Qt::ExactHit);
    if (position < 0)
        return;
    const auto items = Items();
    int jump = 0;
    // Counts links exactly as GetJumpPointItemNo does, so the id passed to OnJump matches that
    // method's numbering.
    for (const TItem& item : items) {
        const bool isJump = item.StyleNo >= 0 && item.StyleNo < int(FStyle->TextStyles.size()) &&
                            FStyle->TextStyles[std::size_t(item.StyleNo)].Jump && item.Length > 0;
        if (!isJump)
            continue;
        if (position >= item.Position && position < item.Position + item.Length) {
            OnJump(jump);
            return;
        }
        ++jump;
    }
}

void TRichView::mouseMoveEvent(QMouseEvent* event)
{
    QTextEdit::mouseMoveEvent(event);
    const bool overLink = !anchorAt(event->position().toPoint()).isEmpty();
    const bool follows = isReadOnly() || ((Options & rvoCtrlJumps) && (event->modifiers() & Qt::ControlModifier));
    // The pointing hand shows only over a link a click would follow; otherwise the cursor is an
    // arrow when read-only and an I-beam when editable.
    viewport()->setCursor(overLink && follows ? Qt::PointingHandCursor
                                              : (isReadOnly() ? Qt::ArrowCursor : Qt::IBeamCursor));
}

// --- TRichViewEdit ---------------------------------------------------------------

TRichViewEdit::TRichViewEdit(QWidget* parent) : TRichView(parent) {}

void TRichViewEdit::ConvertSelectedRuns(const std::function<int(int)>& convert)
{
    // Restyles each text run of the selection through convert, keeping its tag; pictures are
    // skipped. Runs as one undo step and marks the document modified.
    const QTextCursor selection = textCursor();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (const Run& run : TextRuns(document(), selection.selectionStart(), selection.selectionEnd())) {
        cursor.setPosition(run.Position);
        cursor.setPosition(run.Position + run.Length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(TextStyleFormat(convert(StyleNoOf(run.Format)), TagOf(run.Format)));
    }
    cursor.endEditBlock();
    document()->setModified(true);
}

void TRichViewEdit::ApplyTextStyle(int styleNo)
{
    if (!SelectionExists()) {
        SetCurTextStyleNo(styleNo);
        return;
    }
    ConvertSelectedRuns([styleNo](int) { return styleNo; });
}

void TRichViewEdit::ApplyStyleConversion(int userData)
{
    if (!OnStyleConversion)
        return;
    // Without a selection only the typing style is converted.
    if (!SelectionExists()) {
        SetCurTextStyleNo(OnStyleConversion(CurTextStyleNo(), userData));
        return;
    }
    ConvertSelectedRuns([this, userData](int styleNo) { return OnStyleConversion(styleNo, userData); });
}

void TRichViewEdit::ApplyParaStyleConversion(int userData)
{
    if (!OnParaStyleConversion)
        return;
    const QTextCursor selection = textCursor();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    // Covers blocks from the selection start through the block holding its end, inclusive, passing
    // each paragraph number through OnParaStyleConversion.
    const QTextBlock last = document()->findBlock(selection.selectionEnd());
    for (QTextBlock block = document()->findBlock(selection.selectionStart()); block.isValid();
         block = block.next()) {
        const int paraNo = block.blockFormat().intProperty(ParaNoProperty);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(ParaStyleFormat(OnParaStyleConversion(paraNo, userData)));
        if (block == last)
            break;
    }
    cursor.endEditBlock();
    document()->setModified(true);
}

void TRichViewEdit::SetCurrentTag(const QString& tag)
{
    SetItemTag(CurItemNo(), tag);
}

void TRichViewEdit::InsertText(const QString& text)
{
    QTextCursor cursor = textCursor();
    const QTextCharFormat format = TextStyleFormat(CurTextStyleNo(), QString());
    const QTextBlockFormat blockFormat = ParaStyleFormat(CurParaStyleNo());
    cursor.beginEditBlock();
    // CRLF and lone CR both become LF, so "a\r\nb\rc" gives three lines; each line after the first
    // opens a paragraph in the current paragraph style. Text takes the current style without a tag
    // and replaces any selection, all as one undo step.
    const QStringList lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                  .replace(u'\r', u'\n')
                                  .split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(blockFormat, format);
        cursor.insertText(lines[i], format);
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
}

bool TRichViewEdit::InsertPicture(const QString& name, std::unique_ptr<TGraphic> graphic, TRVVAlign /*align*/)
{
    // The alignment argument is not used. The given name becomes the picture's tooltip, and the
    // resource name comes from AddPictureResource.
    if (!graphic || graphic->Empty())
        return false;
    const int width = graphic->Width();
    const int height = graphic->Height();
    QTextImageFormat format;
    format.setName(AddPictureResource(std::move(graphic)));
    format.setWidth(width);
    format.setHeight(height);
    format.setToolTip(name);
    format.setProperty(StyleNoProperty, rvsPicture);
    QTextCursor cursor = textCursor();
    cursor.insertImage(format);
    setTextCursor(cursor);
    return true;
}

void TRichViewEdit::InsertSelectionOf(const TRichView& source)
{
    // Copies the source view's selection over this view's selection, then normalises the inserted
    // range against the source's sheet and pictures, all as one undo step.
    const QTextDocumentFragment fragment(source.textCursor());
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const int start = cursor.position();
    cursor.insertFragment(fragment);
    const int end = cursor.position();
    NormaliseRange(start, end, &source);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void TRichViewEdit::CutDef()
{
    cut();
}

void TRichViewEdit::CopyDef()
{
    copy();
}

void TRichViewEdit::Paste()
{
    paste();
}

void TRichViewEdit::PasteRTF()
{
    // PasteRTF and PasteText both go through paste, which reaches insertFromMimeData and so
    // inserts plain text only.
    paste();
}

void TRichViewEdit::PasteText()
{
    paste();
}

void TRichViewEdit::insertFromMimeData(const QMimeData* source)
{
    // Only the plain-text part of clipboard or drop data is used, and nothing is inserted in
    // read-only mode.
    if (source && source->hasText() && !isReadOnly())
        InsertText(source->text());
}

void TRichViewEdit::ApplyListStyle(int listNo, int level, int /*startFrom*/, bool /*useStartFrom*/,
                                   bool /*recursive*/)
{
    // The level selects the list type, clamped into the entry's levels, and the Qt indent is level
    // + 1. The start number and recursion arguments are not used.
    if (!FStyle || listNo < 0 || listNo >= int(FStyle->ListStyles.size()))
        return;
    const TRVListInfo& info = FStyle->ListStyles[std::size_t(listNo)];
    QTextListFormat format;
    format.setStyle(info.Levels.empty() ? QTextListFormat::ListDisc
                                        : QtListStyle(info.Levels[std::size_t(std::clamp(
                                                          level, 0, int(info.Levels.size()) - 1))]
                                                          .ListType));
    format.setIndent(level + 1);
    format.setProperty(ListNoProperty, listNo);

    const QTextCursor selection = textCursor();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    QTextList* list = nullptr;
    const QTextBlock last = document()->findBlock(selection.selectionEnd());
    for (QTextBlock block = document()->findBlock(selection.selectionStart()); block.isValid();
         block = block.next()) {
        // Blocks inside tables are skipped. Each other block leaves its old list; the first one
        // creates the new list and the rest join it.
        cursor.setPosition(block.position());
        if (!cursor.currentTable()) {
            if (QTextList* old = block.textList())
                old->remove(block);
            if (list)
                list->add(block);
            else
                list = cursor.createList(format);
        }
        if (block == last)
            break;
    }
    cursor.endEditBlock();
    document()->setModified(true);
}

void TRichViewEdit::RemoveLists(bool /*recursive*/)
{
    const QTextCursor selection = textCursor();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    const QTextBlock last = document()->findBlock(selection.selectionEnd());
    for (QTextBlock block = document()->findBlock(selection.selectionStart()); block.isValid();
         block = block.next()) {
        if (QTextList* list = block.textList()) {
            list->remove(block);
            cursor.setPosition(block.position());
            QTextBlockFormat format = block.blockFormat();
            // A block leaving its list gets block indent 0.
            format.setIndent(0);
            cursor.setBlockFormat(format);
        }
        if (block == last)
            break;
    }
    cursor.endEditBlock();
    document()->setModified(true);
}

QTextTable* TRichViewEdit::CurrentTable(int& row, int& column) const
{
    const QTextCursor cursor = textCursor();
    QTextTable* table = cursor.currentTable();
    // Row and column are -1 when the caret is outside a table.
    row = column = -1;
    if (table) {
        const QTextTableCell cell = table->cellAt(cursor);
        row = cell.row();
        column = cell.column();
    }
    return table;
}

void TRichViewEdit::StartCellEditing(QTextTable* table, int row, int column)
{
    // An invalid table or cell leaves the caret where it is; otherwise the caret moves to the
    // start of the cell.
    if (!table || row < 0 || row >= table->rows() || column < 0 || column >= table->columns())
        return;
    setTextCursor(table->cellAt(row, column).firstCursorPosition());
}

void TRichViewEdit::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TRichViewEdit::KeyPress(QChar& /*key*/) {}

void TRichViewEdit::keyPressEvent(QKeyEvent* event)
{
    // The key is offered first to OnKeyDown, which can set it to 0 to swallow it, then the first
    // typed character to KeyPress, which can null it. Tab (9) moves focus instead of being typed
    // unless rvoWantTabs is set, and Shift+Tab moves backwards.
    int key = VirtualKeyOf(*event);
    if (key != 0) {
        KeyDown(key, event->modifiers());
        if (key == 0) {
            event->accept();
            return;
        }
    }
    const QString text = event->text();
    if (!text.isEmpty()) {
        QChar character = text.at(0);
        KeyPress(character);
        if (character.isNull()) {
            event->accept();
            return;
        }
    }
    if (key == 9 && !(EditorOptions & rvoWantTabs)) {
        event->ignore();
        focusNextPrevChild(!(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    TRichView::keyPressEvent(event);
}
