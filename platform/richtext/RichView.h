// The rich-text view and editor the framework's editor control stands on,
// over a QTextDocument.
//
// The document is read as a list of numbered items, the way the system's code
// addresses it: each paragraph holds, in order, a list marker when it belongs
// to a list, then its runs of text of one style and tag (one item each) and
// its pictures (one item each); an empty paragraph holds one empty text item.
// Paragraphs inside table cells take part in the same order. Text items carry
// the number of their text style (>= 0); other items carry a negative kind
// (rvsPicture, rvsListMarker). The caret stands in an item at a 1-based
// offset: 1 before its first character, length + 1 after its last. Between
// two items of one paragraph it belongs to the earlier one.
//
// Styles: every run of text carries its text style's number and its tag as
// properties of its character format, every paragraph its paragraph style's
// number, every list its list style's number; the look of each comes from the
// style sheet (TRVStyle), which the view does not own. Text that arrives from
// outside (HTML) is normalised: each run gets the style equal to its look,
// added to the sheet when there is none.
//
// The view's colour and font colour are properties of their own (Color,
// FontColor) painted through the widget's palette.
#pragma once

#include "platform/richtext/RVGraphic.h"
#include "platform/richtext/RVStyle.h"

#include <QIODevice>
#include <QTextCursor>
#include <QTextEdit>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTextTable;

// The properties of the document's formats that carry style numbers and tags.
namespace RVFormatProperty {
inline constexpr int StyleNo = QTextFormat::UserProperty + 1;
inline constexpr int Tag = QTextFormat::UserProperty + 2;
inline constexpr int ParaNo = QTextFormat::UserProperty + 3;
inline constexpr int ListNo = QTextFormat::UserProperty + 4;
}  // namespace RVFormatProperty

// Kinds of non-text items.
inline constexpr int rvsPicture = -3;
inline constexpr int rvsListMarker = -11;

// Options.
inline constexpr unsigned rvoTagsArePChars = 0x0001;
inline constexpr unsigned rvoCtrlJumps = 0x0002;
// EditorOptions.
inline constexpr unsigned rvoWantTabs = 0x0001;
// RVFOptions: how documents of the pack's own format are read and written.
// They are kept for the hosts that set them; no document of that format is
// read or written here.
enum TRVFOption : unsigned {
    rvfoSavePicturesBody = 1u << 0,
    rvfoSaveControlsBody = 1u << 1,
    rvfoIgnoreUnknownPicFmt = 1u << 2,
    rvfoIgnoreUnknownCtrls = 1u << 3,
    rvfoConvUnknownStylesToZero = 1u << 4,
    rvfoConvLargeImageIdxToZero = 1u << 5,
    rvfoSaveBinary = 1u << 6,
    rvfoSaveBack = 1u << 7,
    rvfoLoadBack = 1u << 8,
    rvfoSaveTextStyles = 1u << 9,
    rvfoSaveParaStyles = 1u << 10,
    rvfoSaveLayout = 1u << 11,
    rvfoLoadLayout = 1u << 12,
};

// How styles of text read from outside join the style sheet.
enum class TRVReaderStyleMode { rvrsUseSpecified, rvrsUseClosest, rvrsAddIfNeeded };
struct TRVRTFReadProperties {
    TRVReaderStyleMode ParaStyleMode = TRVReaderStyleMode::rvrsUseClosest;
    TRVReaderStyleMode TextStyleMode = TRVReaderStyleMode::rvrsUseClosest;
};

enum class TRVVAlign { rvvaBaseline, rvvaMiddle };

// HTML export options (bit numbers as the system names them).
inline constexpr unsigned rvsoMiddleOnly = 1u << 2;  // no html, head and body elements
inline constexpr unsigned rvsoImageSizes = 1u << 6;  // width and height of every picture
inline constexpr unsigned rvsoUseCheckpointsNames = 1u << 8;

// The clipboard formats the editor knows, by the names the system uses:
// "Rich Text Format", "HTML Format" and "RichView Format" (the pack's own).
bool ClipboardHasFormat(const QString& formatName);
// The size of the clipboard's data of the format; 0 when it has none.
qsizetype ClipboardFormatSize(const QString& formatName);
// The clipboard's data of the format.
QByteArray ClipboardFormatData(const QString& formatName);
// The MIME type that stands for the format here.
QString ClipboardFormatMime(const QString& formatName);

// The virtual-key number of a key event (13 Enter, 32 Space, 39 Right,
// 65..90 letters, ...); 0 for keys without one.
int VirtualKeyOf(const QKeyEvent& event);

class TRichView : public QTextEdit {
public:
    explicit TRichView(QWidget* parent = nullptr);
    ~TRichView() override;

    TRVStyle* Style() const { return FStyle; }
    // The sheet is not owned; the document's formats follow it.
    void SetStyle(TRVStyle* style);

    unsigned Options = rvoCtrlJumps;
    unsigned EditorOptions = rvoWantTabs;
    unsigned RVFOptions = 0;
    TRVRTFReadProperties RTFReadProperties;

    int LeftMargin() const { return FMargins[0]; }
    int TopMargin() const { return FMargins[1]; }
    int RightMargin() const { return FMargins[2]; }
    int BottomMargin() const { return FMargins[3]; }
    void SetLeftMargin(int value);
    void SetTopMargin(int value);
    void SetRightMargin(int value);
    void SetBottomMargin(int value);

    TColor Color() const { return FColor; }
    // A new colour is painted and announced (CMColorChanged); the same one is not.
    void SetColor(TColor value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor value);

    // --- events -------------------------------------------------------------
    // A hyperlink was clicked (in a read-only view, or with Ctrl held); the
    // argument is the jump's number (GetJumpPointItemNo finds its item).
    std::function<void(int id)> OnJump;
    // A text or paragraph style conversion: the style for styleNo under userData.
    std::function<int(int styleNo, int userData)> OnStyleConversion;
    std::function<int(int styleNo, int userData)> OnParaStyleConversion;
    // A hyperlink read from outside: the tag of its item from the target.
    std::function<void(const QString& target, QString& tag)> OnReadHyperlink;
    // A picture that text read from outside refers to: the graphic to show,
    // or none (the picture is then left out).
    std::function<void(const QString& location, std::unique_ptr<TGraphic>& graphic)> OnImportPicture;
    // The HTML export writes a picture: the handler saves it, gives the
    // location the page refers to, and clears doDefault.
    std::function<void(const TGraphic& graphic, QString& location, bool& doDefault)> OnSaveImage2;
    // The HTML export writes a hyperlink: the handler may change the target
    // and give extra attribute text for the link element.
    std::function<void(int itemNo, QString& target, QString& extras)> OnWriteHyperlink;
    // A key goes down: the handler sees the virtual key and may set it to 0
    // to keep it from the editor.
    std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)> OnKeyDown;

    // --- items --------------------------------------------------------------
    int ItemCount() const;
    int GetItemStyle(int itemNo) const;
    // A text item's text; empty for other items.
    QString GetItemText(int itemNo) const;
    QString GetItemTag(int itemNo) const;
    // The first item of a paragraph.
    bool IsParaStart(int itemNo) const;
    // The list style of a list marker item; -1 for other items.
    int GetListMarkerListNo(int itemNo) const;
    // The graphic of a picture item; nullptr for other items.
    const TGraphic* GetItemGraphic(int itemNo) const;
    // Changes a text item's style or tag (not an editing operation).
    void SetItemStyle(int itemNo, int styleNo);
    void SetItemTag(int itemNo, const QString& tag);
    // The item of the jump with that number (jumps are the hyperlink text
    // items, numbered from 0 in document order); -1 when there is none.
    int GetJumpPointItemNo(int id) const;

    // --- caret, selection, current styles -----------------------------------
    int CurItemNo() const;
    int OffsetInCurItem() const;
    bool SelectionExists() const;
    // Selects from the start item and offset to the end item and offset; the
    // caret goes to the end.
    void SetSelectionBounds(int startItemNo, int startOffset, int endItemNo, int endOffset);
    int CurTextStyleNo() const;
    // The style the next typed text gets.
    void SetCurTextStyleNo(int styleNo);
    int CurParaStyleNo() const;

    // --- document -----------------------------------------------------------
    // An empty document: one empty paragraph of style 0.
    void Clear();
    // Lays out the document and repaints.
    void Format();
    // Appends the stream's remaining bytes, text in the ANSI code page, with the
    // text and paragraph style given; each line its own paragraph unless
    // asSingle. Always True.
    bool LoadText(QIODevice& stream, int styleNo, int paraNo, bool asSingle);
    // Deletes the styles that no text uses (the first of each kind and the
    // standard ones stay) and renumbers the document's references.
    void DeleteUnusedStyles(bool textStyles, bool paraStyles, bool listStyles);
    // Re-applies every style's look to the text that uses it.
    void RefreshStyles();
    void SetModified(bool value) { document()->setModified(value); }

    // The document as HTML with CSS classes: each paragraph on its line as
    // <p>...</p>, text of style n > 0 as <span class=rvtsn>, hyperlinks as
    // <a class=rvtsn href="...">, bullet lists as <ul style="text-indent: ..;
    // margin-left: ..; list-style-position: outside;"> with one <li> per
    // paragraph, pictures as <img> (OnSaveImage2 decides where they go;
    // without it they are left out), tables as <table> with the cells' borders
    // in style attributes; every line ends with CR LF. The bytes are in the
    // ANSI code page, characters outside it as numeric references. Only the
    // middle of a page is written here (rvsoMiddleOnly is implied).
    QByteArray SaveHTMLEx(unsigned options);

    // Reads an HTML text as the whole document, normalising its styles into
    // the style sheet; hyperlinks go through OnReadHyperlink, pictures through
    // OnImportPicture. defaultFont is the font of text without one.
    void LoadHtml(const QString& html, const TFont& defaultFont);

    // The style of a run's character format (its number property; 0 when none).
    static int StyleNoOf(const QTextCharFormat& format);
    static QString TagOf(const QTextCharFormat& format);
    // The character format of a text style with a tag.
    QTextCharFormat TextStyleFormat(int styleNo, const QString& tag) const;

protected:
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    virtual void CMColorChanged();
    virtual void CMEnabledChanged();
    virtual void CMFontChanged();

    struct TItem {
        int Block;     // block number
        int Position;  // document position of the first character
        int Length;    // characters (0 for markers and empty paragraphs)
        int StyleNo;
    };
    std::vector<TItem> Items() const;
    // The item and 1-based offset of a document position.
    void ItemAtPosition(int position, int& itemNo, int& offset) const;
    int ItemPosition(int itemNo, int offset) const;
    // Gives every run of the range the style equal to its look (and every
    // paragraph and list likewise). `from` is the view the range came from: its
    // sheet gives the look of runs that carry a style number and its pictures
    // come along; nullptr for text read from outside.
    void NormaliseRange(int start, int end, const TRichView* from);
    TFontInfo FontInfoOfFormat(const QTextCharFormat& format) const;
    QTextBlockFormat ParaStyleFormat(int paraNo) const;
    void ApplyPalette();

private:
    TRVStyle* FStyle = nullptr;
    int FMargins[4] = {5, 5, 5, 5};
    TColor FColor = clWindow;
    TColor FFontColor = clWindowText;
    int FPictureCount = 0;
    // The pictures of the document by their resource names.
    std::map<QString, std::shared_ptr<TGraphic>> FPictures;

    friend class TRichViewEdit;
    friend class TRVHtmlWriter;
    QString AddPictureResource(std::unique_ptr<TGraphic> graphic);
    void ApplyRootMargins();
};

class TRichViewEdit : public TRichView {
public:
    explicit TRichViewEdit(QWidget* parent = nullptr);

    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool value) { setReadOnly(value); }

    // Applies a text style to the selection (tags stay), or makes it the
    // current text style when nothing is selected.
    void ApplyTextStyle(int styleNo);
    // Each style of the selection (or the current text style) becomes the
    // result of OnStyleConversion with the code.
    void ApplyStyleConversion(int userData);
    // Each paragraph of the selection takes the result of OnParaStyleConversion.
    void ApplyParaStyleConversion(int userData);
    // The tag of the caret's item.
    void SetCurrentTag(const QString& tag);
    // Inserts text at the caret in the current text style; CR LF, LF and CR
    // begin new paragraphs.
    void InsertText(const QString& text);
    // Inserts a picture at the caret. False when there is no graphic.
    bool InsertPicture(const QString& name, std::unique_ptr<TGraphic> graphic, TRVVAlign align);
    // Inserts the selection of another view (its styles joined to this sheet)
    // at the caret as one editing operation.
    void InsertSelectionOf(const TRichView& source);

    void CutDef();
    void CopyDef();
    // The standard paste: the clipboard's text in the current text style.
    void Paste();
    // Rich Text Format is not read here: the clipboard's text is pasted.
    void PasteRTF();
    void PasteText();

    // Makes the selected paragraphs (not those in tables) items of list
    // style listNo at the level.
    void ApplyListStyle(int listNo, int level, int startFrom, bool useStartFrom, bool recursive);
    void RemoveLists(bool recursive);

    // The table the caret stands in, with the row and column of its cell; nullptr when none.
    QTextTable* CurrentTable(int& row, int& column) const;
    // Puts the caret at the start of a cell.
    void StartCellEditing(QTextTable* table, int row, int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    // Key-down and key-press processing of the editor; a key or character set
    // to 0 is not processed further.
    virtual void KeyDown(int& key, Qt::KeyboardModifiers shift);
    virtual void KeyPress(QChar& key);
    void ConvertSelectedRuns(const std::function<int(int)>& convert);
};
