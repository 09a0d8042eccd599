// TLumListBox: a list box that draws each item in columns (the item's text
// split at DelimChar, or texts a handler supplies), with a themed selection
// look, and lets the user rearrange its items by dragging them or with
// Ctrl+Up and Ctrl+Down. TLumCols holds its columns, TLumCol is one column.
//
// Like every control of a form, the list box is set up by its form and then
// Loaded() runs: it takes the item height from the font and the colour to
// return to after ReadOnly, and scales the column widths to the font (see
// TextHeight).
#pragma once

#include "platform/ui/VclTypes.h"

#include <QListWidget>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TLumListBox;
class TLumCols;

class TLumCol {
public:
    explicit TLumCol(TLumCols* collection);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    // The list box does not draw the cell's text; OnDrawCell does.
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool value);
    // In pixels.
    int Width() const { return FWidth; }
    void SetWidth(int value);

    void Assign(const TLumCol& source);

private:
    void Changed();

    TLumCols* FCollection;
    TAlignment FAlignment = TAlignment::taLeftJustify;
    bool FOwnerDraw = false;
    int FWidth = 150;
};

class TLumCols {
public:
    explicit TLumCols(TLumListBox* listBox);
    TLumCols(const TLumCols&) = delete;
    TLumCols& operator=(const TLumCols&) = delete;

    TLumListBox* ListBox() const { return FListBox; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TLumCol* Items(int index) const { return FItems.at(index).get(); }
    TLumCol* Add();
    void Delete(int index);
    void Clear();
    // Replaces the columns by copies of the source's.
    void Assign(const TLumCols& source);

    // Changes between the two update the list box once, at the end.
    void BeginUpdate();
    void EndUpdate();
    // Runs after every change: the list box's horizontal extent and a repaint.
    void Update();

private:
    TLumListBox* FListBox;
    std::vector<std::unique_ptr<TLumCol>> FItems;
    int FUpdateCount = 0;
};

class TLumListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TLumListBox(QWidget* parent = nullptr);
    ~TLumListBox() override;

    // --- events -------------------------------------------------------------
    // Called before an item is drawn, with the painter it is drawn with.
    std::function<void(QObject* Sender, QPainter& Canvas, int Index)> OnBeforeDraw;
    // Draws the cell of an owner-drawn column.
    std::function<void(QObject* Sender, QPainter& Canvas, int Index, int Col, const QRect& Rect,
                       TOwnerDrawState State)>
        OnDrawCell;
    // Supplies the text of a column cell.
    std::function<void(QObject* Sender, int Index, int Col, QString& Text)> OnGetColText;
    // Supplies an item's text when there are no columns.
    std::function<void(QObject* Sender, int Index, QString& Text)> OnGetText;
    // An item moved from Index1 to Index2.
    std::function<void(QObject* Sender, int Index1, int Index2)> OnRearranged;
    TNotifyEvent OnDblClick;
    // A drag from another control over the list (Source: the dragging widget, when known).
    std::function<void(QObject* Sender, QObject* Source, int X, int Y, bool& Accept)> OnDragOver;
    std::function<void(QObject* Sender, QObject* Source, int X, int Y)> OnDragDrop;

    // --- properties ---------------------------------------------------------
    bool AlwaysHighlightSelection() const { return FAlwaysHighlightSelection; }
    void SetAlwaysHighlightSelection(bool value);
    bool AutoScale() const { return FAutoScale; }
    void SetAutoScale(bool value) { FAutoScale = value; }
    TLumCols& Cols() { return *FCols; }
    void SetCols(const TLumCols& value) { FCols->Assign(value); }
    QChar DelimChar() const { return FDelimChar; }
    void SetDelimChar(QChar value);
    bool FocusDrag() const { return FFocusDrag; }
    void SetFocusDrag(bool value) { FFocusDrag = value; }
    bool HScrollBar() const { return FHScrollBar; }
    void SetHScrollBar(bool value);
    int ItemHeightExtra() const { return FItemHeightExtra; }
    void SetItemHeightExtra(int value) { FItemHeightExtra = value; }
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }
    bool NoSelection() const { return FNoSelection; }
    void SetNoSelection(bool value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    bool Rearrange() const { return FRearrange; }
    void SetRearrange(bool value) { FRearrange = value; }
    bool RightClickSelect() const { return FRightClickSelect; }
    void SetRightClickSelect(bool value) { FRightClickSelect = value; }
    // Gap between columns, 0 to 9; other values are ignored.
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value);
    // The height of "0" in the list's font when the form was designed.
    int TextHeight() const { return FTextHeight; }
    void SetTextHeight(int value) { FTextHeight = value; }

    // --- the usual list box ones --------------------------------------------
    QColor Color() const;
    void SetColor(const QColor& value);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int value);
    bool Sorted() const { return FSorted; }
    // Sorted lists keep their items in alphabetical order, ignoring case.
    void SetSorted(bool value);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool value);
    int Count() const { return count(); }
    // The selected item (in a multi-select list: the item with the caret), -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int index);
    int TopIndex() const;
    // Adds an item, at its place in the order when Sorted; returns its index.
    int AddItem(const QString& text, const QVariant& object = {});
    QString ItemText(int index) const;
    QVariant ItemObject(int index) const;
    // The item under a point of the list, -1 for none.
    int ItemAtPos(QPoint pos) const;
    // The horizontal extent the list last set (0: none).
    int HorizontalExtent() const { return FHorizontalExtent; }

    // --- operations ---------------------------------------------------------
    void Loaded();
    bool MoveItemDown();
    bool MoveItemUp();
    void DeleteSelected();
    QRect GetRowRect(int index) const;
    void UpdateHorizontalExtent();
    void UpdateReadOnlyColor();

    // Draws one item into Rect; the list's delegate calls it for every visible item.
    virtual void DrawItem(QPainter& Canvas, int Index, const QRect& Rect, TOwnerDrawState State);

protected:
    // The text of a cell: OnGetColText's, else field Col + 1 of the item's
    // text split at DelimChar, quotes taken as plain characters.
    QString CellText(int Index, int Col);

    virtual bool CanDropAt(int fromIndex, int toIndex);
    virtual bool CanStartDrag();
    virtual int DropRectInset();
    virtual void DoRearranged(int fromIndex, int toIndex);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class TDragState { dsDragEnter, dsDragLeave, dsDragMove };

    void SetItemHeightFromFont();
    bool RearrangeDragOver(QPoint pos, TDragState state);
    void RearrangeDragDrop(QPoint pos);
    void MarkDropRect(const QRect& rect);
    void UnmarkDropRect();
    void EndRearrangeDrag();
    void MoveItem(int fromIndex, int toIndex);

    std::unique_ptr<TLumCols> FCols;
    bool FLoading = true;
    bool FAlwaysHighlightSelection = false;
    bool FAutoScale = true;
    QChar FDelimChar = QChar('\t');
    bool FFocusDrag = false;
    bool FHScrollBar = false;
    int FItemHeightExtra = 3;
    bool FModified = false;
    bool FNoSelection = false;
    bool FReadOnly = false;
    bool FRearrange = false;
    bool FRightClickSelect = true;
    int FSpacing = 2;
    int FTextHeight = 0;
    int FItemHeight = 16;
    bool FSorted = false;
    bool FMultiSelect = false;
    int FHorizontalExtent = 0;
    QColor FSavedColor;

    // The rearranging drag: where the press was and which item it picked, the
    // drop index and rectangle, whether a mark is showing.
    QPoint FPressPos;
    int FDragOrigin = -1;
    bool FDragPending = false;
    bool FDragging = false;
    bool FDragInside = false;
    bool FDropAccepted = false;
    int FDropIndex = -1;
    QRect FDropRect;
    bool FDropMarked = false;
    QRect FMarkedRect;
};
