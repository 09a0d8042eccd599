/*
 * Adapts the rich text editor for the program. It keeps its own style sheet with one bullet list
 * style, greys out when read-only or disabled, and runs commands chosen by the sender's tag. It
 * turns a typed word into a hyperlink when Enter or Space is pressed, inserts the date and time on
 * Ctrl+D and Ctrl+T, pastes HTML through a hidden view, and inserts pictures. Style commands set a
 * Cmd value and pass a conversion number; the conversion handlers derive the changed style and
 * return its number, reusing an equal style when one exists. A single picture dialog is shared by
 * all editors; it is built on first use and saved and freed by LumRichEditFinalization.
 */
#include "framework/LumRichEdit.h"

#include "foundation/LumCommonBase.h"
#include "foundation/TomeApp.h"
#include "foundation/TomeConfig.h"
#include "foundation/TomeUtils.h"
#include "platform/registry/RegIniFile.h"
#include "platform/rtl/TextFileRule.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OpenDialog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QTextTable>

namespace {

// The shared picture dialog: made on first use, kept to the end of the
// program, its folder and filter saved by the unit's exit code under the
// product name it was made for.
std::unique_ptr<TOpenDialog> PictureDialog;
// Set once the dialog exists; LumRichEditInitialization clears it, so the next use builds a new
// dialog.
bool PictureDialogCreated = false;
// The product key the settings were read under, kept so the same key is written at exit.
QString PictureDialogProductKeyName;
// The dialog was made while an application object existed, so its settings
// have a key to live under.
bool PictureDialogHasSettings = false;

// Example: product key name Tome gives Software\Lum\Tome\RichEdit.
QString RichEditKey(const QString& productKeyName)
{
    return QStringLiteral("Software\\Lum\\") + productKeyName + QStringLiteral("\\RichEdit");
}

const QString SettingsSection = QStringLiteral("Settings");

TTomeConfig* Settings()
{
    // Null without an application object, in which case callers skip the configured defaults.
    return TomeApplication ? TomeApplication->Config.get() : nullptr;
}

// The folder part of a path, with its trailing separator; empty without one.
QString FolderOf(const QString& path)
{
    // Takes the later of the two separators. With neither, -1 + 1 gives left(0), which is empty.
    // Example: C:\Pics\a.png gives C:\Pics\.
    return path.left(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
}

}  // namespace

TLumRichEdit::TLumRichEdit(QWidget* owner) : TRichViewEdit(owner)
{
    // rvoTagsArePChars makes item tags text; DetectLink checks it before storing a link target as
    // a tag.
    Options |= rvoTagsArePChars;
    // Styles read from RTF are added to the sheet only when no equal style exists.
    RTFReadProperties.ParaStyleMode = TRVReaderStyleMode::rvrsAddIfNeeded;
    RTFReadProperties.TextStyleMode = TRVReaderStyleMode::rvrsAddIfNeeded;
    RVFOptions = rvfoSavePicturesBody | rvfoSaveControlsBody | rvfoIgnoreUnknownPicFmt | rvfoIgnoreUnknownCtrls |
                 rvfoConvUnknownStylesToZero | rvfoConvLargeImageIdxToZero | rvfoSaveBinary | rvfoSaveBack |
                 rvfoLoadBack | rvfoSaveTextStyles | rvfoSaveParaStyles | rvfoSaveLayout | rvfoLoadLayout;
    // The editor owns this sheet; OwnTextStyle, OwnParaStyle and the conversion handlers read and
    // extend it.
    OwnStyle = std::make_unique<TRVStyle>();
    SetStyle(OwnStyle.get());
    SetLeftMargin(1);
    SetRightMargin(1);
    SetTopMargin(1);
    SetBottomMargin(1);
    OnJump = [this](int id) { HandleJump(id); };
    OnStyleConversion = [this](int styleNo, int userData) { return HandleStyleConversion(styleNo, userData); };
    OnParaStyleConversion = [this](int styleNo, int userData) {
        return HandleParaStyleConversion(styleNo, userData);
    };
    OnReadHyperlink = [this](const QString& target, QString& tag) { HandleReadHyperlink(target, tag); };
    OnImportPicture = [this](const QString& location, std::unique_ptr<TGraphic>& graphic) {
        HandleImportPicture(location, graphic);
    };
    // Starts with an empty document, the configured base font and the bullet list style.
    Clear();
    ResetStyles();
}

TLumRichEdit::~TLumRichEdit()
{
    // The view must not paint with a sheet that is gone.
    SetStyle(nullptr);
}

void TLumRichEdit::SetReadOnly(bool value)
{
    TRichViewEdit::SetReadOnly(value);
    // Colours are recomputed because read-only editors show button-face colour.
    UpdateColors();
}

void TLumRichEdit::CustomCommand() {}

void TLumRichEdit::ReservedHook() {}

void TLumRichEdit::Loaded()
{
    // Link detection on Enter and Space is wired only here, so it is not active before Loaded
    // runs.
    OnKeyDown = [this](QObject* sender, int& key, Qt::KeyboardModifiers shift) {
        HandleKeyDownEvent(sender, key, shift);
    };
    // The first text style takes the widget's font and FontColor; clearing rvoWantTabs stops Tab
    // from being typed as text.
    TFontInfo& base = OwnStyle->TextStyles.front();
    TFont font;
    font.AssignQFont(this->font());
    base.FontName = font.Name;
    base.Size = font.Size;
    base.Style = font.Style;
    base.Color = FontColor();
    EditorOptions &= ~rvoWantTabs;
    Format();
}

// --- commands ----------------------------------------------------------------------

void TLumRichEdit::ExecuteCommand(QObject* sender)
{
    if (!sender)
        return;
    // The command number is the sender's Tag property; a sender without one reads as 0 and nothing
    // happens.
    switch (sender->property("Tag").toInt()) {
    case 1:
        CutDef();
        break;
    case 2:
        CopyDef();
        break;
    case 3:
        PasteSpecial();
        break;
    case 4:
        SelectAllText();
        break;
    case 10:
        CustomCommand();
        break;
    case 11:
        ChooseFont();
        break;
    // Commands 12 to 15 pass conversions 1 to 4: left, centred, right and justified alignment.
    case 12:
        ApplyParaStyleConversion(1);
        break;
    case 13:
        ApplyParaStyleConversion(2);
        break;
    case 14:
        ApplyParaStyleConversion(3);
        break;
    case 15:
        ApplyParaStyleConversion(4);
        break;
    // Toggles the list: it removes lists inside a bullet list and otherwise applies list style 0,
    // the Bullets style made by ResetStyles.
    case 16:
        if (IsInBulletList())
            RemoveLists(false);
        else
            ApplyListStyle(0, 0, 1, false, false);
        break;
    case 17:
        InsertPictureFromFile();
        break;
    case 18:
        PastePlainText();
        break;
    case 19:
        // A command for the table the caret stands in; it has no effect here.
        break;
    case 20:
        InsertTableRowBelow();
        break;
    default:
        break;
    }
}

void TLumRichEdit::SelectAllText()
{
    selectAll();
    // The viewport is repainted so the new selection shows at once.
    viewport()->update();
}

bool TLumRichEdit::IsDocumentEmpty() const
{
    const int count = ItemCount();
    // A single text item (style 0 or above) with no text also counts as empty; negative style
    // numbers mark non-text items.
    return count == 0 || (count == 1 && GetItemStyle(0) >= 0 && GetItemText(0).isEmpty());
}

void TLumRichEdit::PastePlainText()
{
    // Pasting into an empty document first resets the styles, so the text takes the configured
    // base font rather than leftover styles.
    if (IsDocumentEmpty()) {
        Clear();
        ResetStyles();
    }
    PasteText();
}

void TLumRichEdit::InsertTableRowBelow()
{
    int row = 0;
    int column = 0;
    // row and column receive the caret's cell; outside a table nothing happens.
    QTextTable* table = CurrentTable(row, column);
    if (!table)
        return;
    QTextCursor cursor = textCursor();
    // The row is inserted in one edit block, so it undoes as one step. On failure the block is
    // still closed and the document marked modified before the error is rethrown.
    cursor.beginEditBlock();
    try {
        table->insertRows(row + 1, 1);
    } catch (...) {
        cursor.endEditBlock();
        SetModified(true);
        throw;
    }
    cursor.endEditBlock();
    SetModified(true);
    // The caret moves to the first cell of the new row.
    StartCellEditing(table, row + 1, 0);
}

// --- styles ------------------------------------------------------------------------

void TLumRichEdit::ResetStyles()
{
    DeleteUnusedStyles(true, true, true);
    // Without settings, the base text style keeps its current font.
    if (const TTomeConfig* config = Settings()) {
        TFontInfo& base = OwnStyle->TextStyles.front();
        base.FontName = config->MemoDefaultFontName;
        base.Size = config->MemoDefaultFontSize;
        base.Color = config->MemoDefaultTextColor;
    }
    OwnStyle->ListStyles.clear();
    // One standard bullet list with a single level: the marker at indent 8 and the text at 20, in
    // Symbol size 10.
    TRVListInfo bullets;
    bullets.BaseStyleNo = -1;
    bullets.OneLevelPreview = false;
    bullets.Standard = true;
    bullets.StyleName = QStringLiteral("Bullets");
    TRVListLevel level;
    level.FirstIndent = 0;
    level.MarkerIndent = 8;
    level.LeftIndent = 20;
    level.ListType = TRVListType::rvlstBullet;
    level.FontName = QStringLiteral("Symbol");
    level.FontSize = 10;
    bullets.Levels.push_back(level);
    OwnStyle->ListStyles.push_back(bullets);
    RefreshStyles();
}

TFontInfo TLumRichEdit::OwnTextStyle(int styleNo) const
{
    const auto& styles = OwnStyle->TextStyles;
    // Any number outside the sheet, negative ones included, falls back to style 0.
    return styleNo >= 0 && styleNo < int(styles.size()) ? styles[std::size_t(styleNo)] : styles.front();
}

TParaInfo TLumRichEdit::OwnParaStyle(int styleNo) const
{
    const auto& styles = OwnStyle->ParaStyles;
    return styleNo >= 0 && styleNo < int(styles.size()) ? styles[std::size_t(styleNo)] : styles.front();
}

// Turning a link on adds underline, blue and the jump cursor; turning it off removes the underline
// and sets window text colour. An equal existing style is reused; otherwise a non-standard style
// is appended and its new number returned.
int TLumRichEdit::LinkStyleConversion(int oldStyleNo, bool toHyperlink)
{
    TFontInfo style = OwnTextStyle(oldStyleNo);
    style.Jump = toHyperlink;
    if (toHyperlink) {
        style.Style |= fsUnderline;
        style.Color = clBlue;
        style.JumpCursor = crJump;
    } else {
        style.Style &= ~unsigned(fsUnderline);
        style.Color = clWindowText;
    }
    const int found = OwnStyle->FindTextStyle(style);
    if (found >= 0)
        return found;
    style.Standard = false;
    return OwnStyle->AddTextStyle(style);
}

int TLumRichEdit::HandleStyleConversion(int styleNo, int userData)
{
    TFontInfo style = OwnTextStyle(styleNo);
    // Conversion 100 strips the link look. Conversions 1 to 3 set or clear bold, italic or
    // underline from CmdBold, CmdItalic and CmdUnderline, 4 to 8 copy the matching Cmd value, and
    // 99 resets to the default font in black with no background. Any other number returns an equal
    // style.
    if (userData == 100) {
        style.Color = clWindowText;
        style.Style &= ~unsigned(fsUnderline);
        style.Jump = false;
    } else {
        switch (userData) {
        case 1:
            style.Style = CmdBold ? (style.Style | fsBold) : (style.Style & ~unsigned(fsBold));
            break;
        case 2:
            style.Style = CmdItalic ? (style.Style | fsItalic) : (style.Style & ~unsigned(fsItalic));
            break;
        case 3:
            style.Style = CmdUnderline ? (style.Style | fsUnderline) : (style.Style & ~unsigned(fsUnderline));
            break;
        case 4:
            style.FontName = CmdFontName;
            break;
        case 5:
            style.FontName = CmdFont.Name;
            style.Size = CmdFont.Size;
            style.Style = CmdFont.Style;
            style.Color = CmdFont.Color;
            break;
        case 6:
            style.Size = CmdFontSize;
            break;
        case 7:
            style.Color = CmdTextColor;
            break;
        case 8:
            style.BackColor = CmdBackColor;
            break;
        case 99:
            style.Style = 0;
            style.FontName = DefaultFontName();
            style.Size = DefaultFontSize();
            style.Color = clBlack;
            style.BackColor = clNone;
            break;
        default:
            break;
        }
    }
    // Looking up before adding keeps repeated commands from growing the sheet.
    const int found = OwnStyle->FindTextStyle(style);
    if (found >= 0)
        return found;
    style.Standard = false;
    return OwnStyle->AddTextStyle(style);
}

int TLumRichEdit::HandleParaStyleConversion(int styleNo, int userData)
{
    TParaInfo style = OwnParaStyle(styleNo);
    switch (userData) {
    case 1:
        style.Alignment = TRVAlignment::rvaLeft;
        break;
    case 2:
        style.Alignment = TRVAlignment::rvaCenter;
        break;
    case 3:
        style.Alignment = TRVAlignment::rvaRight;
        break;
    case 4:
        style.Alignment = TRVAlignment::rvaJustify;
        break;
    case 5:
        // Window colour counts as no background, so a plain paragraph gets clNone rather than a
        // fixed colour.
        style.BackgroundColor = CmdParaColor == clWindow ? clNone : CmdParaColor;
        break;
    case 6:
        // The indent moves in steps of 20 within 0 to 200. Example: 190 + 20 gives 200, and 10 -
        // 20 gives 0.
        style.LeftIndent = std::min(style.LeftIndent + 20, 200);
        break;
    case 7:
        style.LeftIndent = std::max(style.LeftIndent - 20, 0);
        break;
    case 99:
        style.Alignment = TRVAlignment::rvaLeft;
        style.BackgroundColor = clNone;
        style.LeftIndent = 0;
        break;
    default:
        break;
    }
    const int found = OwnStyle->FindParaStyle(style);
    if (found >= 0)
        return found;
    style.Standard = false;
    return OwnStyle->AddParaStyle(style);
}

bool TLumRichEdit::IsInBulletList() const
{
    int item = CurItemNo();
    if (item < 0)
        return false;
    // Walks back from the caret's item to the start of its paragraph, where a list marker would
    // stand.
    while (item > 0 && !IsParaStart(item))
        --item;
    if (GetItemStyle(item) != rvsListMarker)
        return false;
    const int listNo = GetListMarkerListNo(item);
    if (listNo < 0 || listNo >= int(OwnStyle->ListStyles.size()))
        return false;
    // A list with any numbered level is not a bullet list.
    for (const TRVListLevel& level : OwnStyle->ListStyles[std::size_t(listNo)].Levels)
        if (IsNumberedListType(level.ListType))
            return false;
    return true;
}

void TLumRichEdit::ChooseFont()
{
    // The current style number is clamped to the sheet's range; without a sheet, style 0 of the
    // editor's own sheet is used.
    const TFontInfo current = Style() ? Style()->TextStyles.at(std::size_t(std::clamp(
                                            CurTextStyleNo(), 0, int(Style()->TextStyles.size()) - 1)))
                                      : OwnTextStyle(0);
    FFontDialog.Font.Name = current.FontName;
    FFontDialog.Font.Size = current.Size;
    FFontDialog.Font.Style = current.Style;
    FFontDialog.Font.Color = current.Color;
    if (!FFontDialog.Execute())
        return;
    // Conversion 5 copies name, size, style and colour onto the selected styles; RecolorLinks then
    // gives every link style its blue underline again.
    CmdFont = FFontDialog.Font;
    ApplyStyleConversion(5);
    RecolorLinks();
}

void TLumRichEdit::RecolorLinks()
{
    if (!Style())
        return;
    for (TFontInfo& style : Style()->TextStyles)
        if (style.Jump) {
            style.Color = clBlue;
            style.Style |= fsUnderline;
        }
    SetModified(true);
    Format();
}

// --- colours and font ----------------------------------------------------------------

void TLumRichEdit::UpdateColors()
{
    SetColor(ReadOnly() || !isEnabled() ? clBtnFace : clWindow);
}

void TLumRichEdit::CMColorChanged()
{
    // The base handler runs first, and then the read-only or disabled colour is applied over it.
    TRichViewEdit::CMColorChanged();
    UpdateColors();
}

void TLumRichEdit::CMEnabledChanged()
{
    UpdateColors();
    TRichViewEdit::CMEnabledChanged();
}

void TLumRichEdit::CMFontChanged()
{
    TRichViewEdit::CMFontChanged();
    const TTomeConfig* config = Settings();
    if (!config || FApplyingFont)
        return;
    // Setting the font announces a font change again; that one is ours.
    FApplyingFont = true;
    TFont font;
    // Whatever font is set, the configured memo font replaces it; an empty name or a size of 0 or
    // less keeps the widget's current family or size, and the style becomes plain.
    font.Name = config->MemoDefaultFontName.isEmpty() ? this->font().family() : config->MemoDefaultFontName;
    font.Size = config->MemoDefaultFontSize > 0 ? config->MemoDefaultFontSize : this->font().pointSize();
    font.Style = 0;
    setFont(font.ToQFont());
    SetFontColor(config->MemoDefaultTextColor);
    FApplyingFont = false;
}

// --- keys ------------------------------------------------------------------------------

void TLumRichEdit::keyPressEvent(QKeyEvent* event)
{
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_V) {
        // Pasted once the key has been dealt with, as the paste message
        // follows the key message.
        QMetaObject::invokeMethod(this, [this] { Paste(); }, Qt::QueuedConnection);
        // Accepting the event keeps the base editor from pasting as well.
        event->accept();
        return;
    }
    TRichViewEdit::keyPressEvent(event);
}

void TLumRichEdit::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // Ctrl+D and Ctrl+T only set a flag here; the insertion happens in KeyPress, where the typed
    // character can still be suppressed.
    if (key == 'D' && (shift & Qt::ControlModifier) && FInsertDateOK)
        FDateRequested = true;
    if (key == 'T' && (shift & Qt::ControlModifier) && FInsertTimeOK)
        FTimeRequested = true;
    TRichViewEdit::KeyDown(key, shift);
}

void TLumRichEdit::KeyPress(QChar& key)
{
    if (FDateRequested && !ReadOnly()) {
        InsertDate();
        // The key becomes a null character, so the pressed letter is not typed after the date.
        key = QChar();
        FDateRequested = false;
    }
    if (FTimeRequested && !ReadOnly()) {
        InsertTime();
        key = QChar();
        FTimeRequested = false;
    }
    TRichViewEdit::KeyPress(key);
}

void TLumRichEdit::InsertDate()
{
    // Uses the short date format of the format settings; InsertTime below uses the long time
    // format.
    InsertText(formatDateTimeWith(formatSettings().shortDateFormat, QDateTime::currentDateTime()));
}

void TLumRichEdit::InsertTime()
{
    InsertText(formatDateTimeWith(formatSettings().longTimeFormat, QDateTime::currentDateTime()));
}

void TLumRichEdit::HandleKeyDownEvent(QObject* /*sender*/, int& key, Qt::KeyboardModifiers /*shift*/)
{
    // Key codes 13 and 32 are Enter and Space. The word before the caret is checked for a link,
    // and then the link style is closed so the next typed character is plain.
    if (key == 13 || key == 32) {
        const TLinkStyleConversion conversion = [this](int oldStyleNo, bool toHyperlink) {
            return LinkStyleConversion(oldStyleNo, toHyperlink);
        };
        DetectLink(true, conversion);
        CloseLink(conversion);
    }
}

// --- hyperlinks --------------------------------------------------------------------------

bool TLumRichEdit::IsLinkText(const QString& text)
{
    static const char* const prefixes[] = {"http://", "ftp://",  "file://", "gopher://", "mailto:", "https://",
                                           "news:",   "telnet:", "wais:",   "www.",      "ftp."};
    const QString lower = text.toLower();
    for (const char* prefix : prefixes)
        if (lower.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

bool TLumRichEdit::IsMailText(const QString& text)
{
    const qsizetype at = text.indexOf(u'@');
    const qsizetype dot = text.lastIndexOf(u'.');
    return at >= 0 && dot >= 0 && dot > at;
}

void TLumRichEdit::DetectLink(bool tagging, const TLinkStyleConversion& conversion)
{
    // Runs only with a plain caret in a text item that is not already a link, and at least two
    // characters into it.
    if (SelectionExists())
        return;
    const int item = CurItemNo();
    const int styleNo = GetItemStyle(item);
    if (item < 0 || styleNo < 0)
        return;
    if (Style() && styleNo < int(Style()->TextStyles.size()) && Style()->TextStyles[std::size_t(styleNo)].Jump)
        return;
    // Offsets are 1-based: d is the caret's offset, and the word runs from offset s to d - 1.
    const int d = OffsetInCurItem();
    if (d <= 1)
        return;

    const QString text = GetItemText(item);
    int s = d - 1;
    while (s > 1 && text.at(s - 2) != u' ')
        --s;
    QString word = text.mid(s - 1, d - s);

    static const QString opening = QStringLiteral("\"'(<[{\u2018\u2019\u201C\u201D");
    static const QString closing = QStringLiteral("\"'),:;>]}\u2018\u2019\u201C\u201D");
    if (!word.isEmpty() && opening.contains(word.front())) {
        word.remove(0, 1);
        ++s;
    }
    int end = d;
    bool trailingDropped = false;
    if (!word.isEmpty() && closing.contains(word.back())) {
        word.chop(1);
        end = d - 1;
        trailingDropped = true;
    }
    if (!IsMailText(word) && !IsLinkText(word))
        return;

    // The word's range is selected and restyled through the conversion, then tagged with its
    // target. The selection is then dropped and the caret's style restored, so typing continues
    // unlinked.
    const int remembered = CurTextStyleNo();
    SetSelectionBounds(item, s, item, end);
    ApplyTextStyle(conversion(styleNo, true));
    const QString target = !IsLinkText(word) && IsMailText(word) ? QStringLiteral("mailto:") + word : word;
    if (tagging && (Options & rvoTagsArePChars))
        SetCurrentTag(target);
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    setTextCursor(cursor);
    // Clearing the selection leaves the caret at the link's end, just before the dropped closing
    // mark; a Right key moves it back past the mark.
    if (trailingDropped) {
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &right);
    }
    SetCurTextStyleNo(remembered);
}

void TLumRichEdit::CloseLink(const TLinkStyleConversion& conversion)
{
    const int current = CurTextStyleNo();
    const int item = CurItemNo();
    // Acts only when the caret's current style is its item's style, nothing is selected, and that
    // style is a link.
    if (item < 0 || current != GetItemStyle(item) || SelectionExists())
        return;
    if (!Style() || current < 0 || current >= int(Style()->TextStyles.size()) ||
        !Style()->TextStyles[std::size_t(current)].Jump)
        return;
    // At the very end of the link item (offset length + 1), the current style becomes its non-link
    // counterpart, so the next typed text is not part of the link.
    if (OffsetInCurItem() >= GetItemText(item).size() + 1)
        SetCurTextStyleNo(conversion(current, false));
}

void TLumRichEdit::HandleJump(int id)
{
    const QString target = GetItemTag(GetJumpPointItemNo(id));
    // A target with .xsl anywhere in it, in any case, is refused.
    if (target.toLower().contains(QLatin1String(".xsl"))) {
        TaskMessageBox(QStringLiteral("You cannot execute an explorer template link from the editor window."),
                       QStringLiteral("Hyperlink"), MB_ICONERROR);
        return;
    }
    if (TomeApplication)
        TomeApplication->OpenLink(target, false);
}

void TLumRichEdit::HandleReadHyperlink(const QString& target, QString& tag)
{
    // Only the first occurrence of this text is cut out of the tag; the rest of the target is
    // kept.
    static const QString query = QStringLiteral("sql=1:/cg/avg.dll?p=avg&");
    tag = target;
    const qsizetype at = tag.indexOf(query);
    if (at >= 0)
        tag.remove(at, query.size());
}

void TLumRichEdit::HandleImportPicture(const QString& /*location*/, std::unique_ptr<TGraphic>& /*graphic*/) {}

// --- clipboard -------------------------------------------------------------------------------

bool TLumRichEdit::CanPasteHtml() const
{
    // HTML is used only when there is no RichView data and no RTF of zero size on the clipboard.
    if (!ClipboardHasFormat(QStringLiteral("HTML Format")) || ClipboardHasFormat(QStringLiteral("RichView Format")))
        return false;
    return !(ClipboardHasFormat(QStringLiteral("Rich Text Format")) &&
             ClipboardFormatSize(QStringLiteral("Rich Text Format")) == 0);
}

void TLumRichEdit::PasteSpecial()
{
    try {
        // RTF is tried first, then HTML, then plain Paste; any failure falls back to Paste.
        if (ClipboardHasFormat(QStringLiteral("Rich Text Format")))
            PasteRTF();
        else if (CanPasteHtml())
            PasteHtml();
        else
            Paste();
    } catch (...) {
        Paste();
    }
}

void TLumRichEdit::PasteHtml()
{
    if (ReadOnly())
        return;
    TFont defaultFont;
    defaultFont.AssignQFont(font());

    // A hidden view with copies of this editor's styles, options and handlers loads the HTML, so
    // the result uses styles and links this editor understands.
    TRVStyle style;
    style.ListStyles = Style()->ListStyles;
    style.TextStyles = Style()->TextStyles;
    style.ParaStyles = Style()->ParaStyles;
    TRichView view(parentWidget());
    view.hide();
    view.SetStyle(&style);
    view.Options = Options;
    view.RVFOptions = RVFOptions;
    view.OnJump = OnJump;
    view.OnStyleConversion = OnStyleConversion;
    view.OnParaStyleConversion = OnParaStyleConversion;
    view.OnReadHyperlink = OnReadHyperlink;
    view.OnImportPicture = OnImportPicture;

    // The fragment markers of the clipboard's HTML become two private
    // characters, so the copied part can be found in the document.
    constexpr char16_t fragmentStart = u'\uE000';
    constexpr char16_t fragmentEnd = u'\uE001';
    QString html = decodeTextFileBytes(ClipboardFormatData(QStringLiteral("HTML Format")));
    html.replace(QLatin1String("<!--StartFragment-->"), QString(QChar(fragmentStart)), Qt::CaseInsensitive);
    html.replace(QLatin1String("<!--EndFragment-->"), QString(QChar(fragmentEnd)), Qt::CaseInsensitive);
    view.LoadHtml(html, defaultFont);
    // A document holding only its final paragraph separator has a character count of 1, so nothing
    // was loaded.
    if (view.document()->characterCount() <= 1)
        return;

    view.Format();
    // start is the position just after the start marker, and end the position just before the end
    // marker, so both markers stay outside the selection. Unless both are found in that order, the
    // whole document is taken.
    const qsizetype start = view.document()->find(QString(QChar(fragmentStart))).position();
    const qsizetype end = view.document()->find(QString(QChar(fragmentEnd))).selectionStart();
    QTextCursor selection(view.document());
    if (start >= 0 && end > start) {
        selection.setPosition(int(start));
        selection.setPosition(int(end), QTextCursor::KeepAnchor);
    } else {
        selection.select(QTextCursor::Document);
    }
    view.setTextCursor(selection);
    InsertSelectionOf(view);
    // A marker outside the fragment may still stand in a whole-document paste.
    for (const char16_t marker : {fragmentStart, fragmentEnd}) {
        // Each search starts again from the top of the document until no marker is left.
        QTextCursor found = document()->find(QString(QChar(marker)));
        while (!found.isNull()) {
            found.removeSelectedText();
            found = document()->find(QString(QChar(marker)));
        }
    }
}

// --- pictures --------------------------------------------------------------------------------

void TLumRichEdit::InsertPictureFromFile()
{
    // First use builds the dialog with filter index 4, then reads the saved folder and filter
    // index; if the read throws, those defaults are kept.
    if (!PictureDialogCreated) {
        PictureDialog = std::make_unique<TOpenDialog>();
        PictureDialog->Filter = QStringLiteral(
            "BMP Files|*.bmp|GIF Files|*.gif|JPEG Files|*.jpg;*.jpeg|PNG Files|*.png|All Files|*.*");
        PictureDialog->Title = QStringLiteral("Insert Picture");
        PictureDialog->Options = ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofShareAware | ofEnableSizing;
        PictureDialog->FilterIndex = 4;
        if (TomeApplication) {
            PictureDialogProductKeyName = TomeApplication->ProductKeyName;
            PictureDialogHasSettings = true;
            try {
                const TRegIniFile settings(RichEditKey(PictureDialogProductKeyName));
                PictureDialog->InitialDir = settings.ReadString(SettingsSection, QStringLiteral("PictureFolder"), {});
                PictureDialog->FilterIndex =
                    settings.ReadInteger(SettingsSection, QStringLiteral("PictureFilterIndex"), 4);
            } catch (const std::exception&) {
                PictureDialog->InitialDir.clear();
                PictureDialog->FilterIndex = 4;
            }
        }
        PictureDialogCreated = true;
    } else {
        // Later uses start in the folder of the last chosen file.
        PictureDialog->InitialDir = FolderOf(PictureDialog->FileName);
    }

    // Cleared so the dialog opens without a preselected name.
    PictureDialog->FileName.clear();
    if (!PictureDialog->Execute())
        return;
    try {
        const std::unique_ptr<TGraphic> picture = LoadGraphicFromFile(PictureDialog->FileName);
        // A new graphic of the same class takes over the loaded picture; nothing is inserted for a
        // class that CreateGraphic returns no object for.
        std::unique_ptr<TGraphic> graphic = CreateGraphic(picture->ClassName());
        if (graphic) {
            graphic->Assign(*picture);
            InsertPicture(QString(), std::move(graphic), TRVVAlign::rvvaBaseline);
        }
    } catch (const std::exception& error) {
        // Without an application object the error goes to the caller; otherwise it is shown and
        // swallowed.
        if (!TomeApplication)
            throw;
        TomeApplication->ShowError(error, QStringLiteral("Insert Picture"), QString(), false);
    }
}

void SavePictureDialogSettings()
{
    if (!PictureDialog)
        return;
    // Written only when the dialog was built with an application object, under that product key;
    // the folder is taken from the last file name.
    if (PictureDialogHasSettings) {
        TRegIniFile settings(RichEditKey(PictureDialogProductKeyName));
        settings.WriteString(SettingsSection, QStringLiteral("PictureFolder"), FolderOf(PictureDialog->FileName));
        settings.WriteInteger(SettingsSection, QStringLiteral("PictureFilterIndex"), PictureDialog->FilterIndex);
    }
}

void LumRichEditInitialization()
{
    // Only the flag is reset; an existing dialog stays until finalization.
    PictureDialogCreated = false;
}

void LumRichEditFinalization()
{
    if (PictureDialog) {
        SavePictureDialogSettings();
        PictureDialog.reset();
        PictureDialogProductKeyName.clear();
        PictureDialogHasSettings = false;
    }
    PictureDialogCreated = false;
}

// --- documents -----------------------------------------------------------------------------

void TLumRichEdit::LoadDocument(QIODevice& stream)
{
    // The stream is read from its start whatever its position; Format then lays out the loaded
    // text.
    Clear();
    stream.seek(0);
    LoadText(stream, 0, 0, false);
    Format();
}
