/*
 * Implements the column list box. Each column change goes through TLumCols::Update, which
 * recomputes the list's horizontal extent and repaints, unless a BeginUpdate/EndUpdate bracket is
 * open. Painting runs through a private delegate that turns Qt's item state into owner-draw flags
 * and calls DrawItem. DrawItem fills the background, then draws either the whole item text or one
 * cell per column through CellText. Rearranging is a drag built by hand from mouse press, move and
 * release: the press records the origin item, moving past the start-drag distance begins the drag,
 * RearrangeDragOver marks the target row and asks CanDropAt, and the release moves the item step
 * by step. Drags from other widgets arrive as Qt drag events and are left to OnDragOver and
 * OnDragDrop.
 */
#include "foundation/LumListBox.h"

#include "foundation/LumCommonBase.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>

#include <cmath>

namespace {

// Colours are given as the window system's colour values: blue in the high byte.
QColor fromColorRef(unsigned value)
{
    // The low byte is red, the next green and the third blue; bits above these are ignored. For
    // example, 0x0000FF gives QColor(255, 0, 0).
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The themed selection: a vertical gradient framed by a line whose corner
// pixels are left out.
struct SelectionLook {
    // Colour values as read by fromColorRef, for the gradient's top, its bottom and the frame
    // line.
    unsigned top, bottom, frame;
};
// Used while the item has focus or AlwaysHighlightSelection is set; unfocusedLook is used
// otherwise.
constexpr SelectionLook focusedLook{0xFFF8F2, 0xFFE5D0, 0xDDAC84};
constexpr SelectionLook unfocusedLook{0xFBFAFA, 0xDFDFDF, 0xCFCFCF};

// Fills the whole rectangle with the gradient, then frames it. Each frame line stops one pixel
// short of the corners, so the four corner pixels keep the gradient colour. The painter's pen and
// brush are saved and restored, so the caller's pen survives.
void drawSelectionLook(QPainter& canvas, const QRect& rect, const SelectionLook& look)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, fromColorRef(look.top));
    gradient.setColorAt(1, fromColorRef(look.bottom));
    canvas.fillRect(rect, gradient);
    canvas.save();
    canvas.setPen(fromColorRef(look.frame));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawLine(rect.left() + 1, rect.top(), rect.right() - 1, rect.top());
    canvas.drawLine(rect.left() + 1, rect.bottom(), rect.right() - 1, rect.bottom());
    canvas.drawLine(rect.left(), rect.top() + 1, rect.left(), rect.bottom() - 1);
    canvas.drawLine(rect.right(), rect.top() + 1, rect.right(), rect.bottom() - 1);
    canvas.restore();
}

// Maps a column alignment to a horizontal Qt flag; taLeftJustify and any unlisted value fall
// through to AlignLeft.
Qt::Alignment alignmentFlags(TAlignment alignment)
{
    switch (alignment) {
    case TAlignment::taRightJustify: return Qt::AlignRight;
    case TAlignment::taCenter: return Qt::AlignHCenter;
    case TAlignment::taLeftJustify: break;
    }
    return Qt::AlignLeft;
}

// Every text is vertically centred and kept to one line; the horizontal alignment is or-ed in at
// each call.
constexpr int textFlags = Qt::AlignVCenter | Qt::TextSingleLine;

// Paints every item through the list box's DrawItem, at the list's item height.
class TLumListBoxDelegate : public QStyledItemDelegate {
public:
    explicit TLumListBoxDelegate(TLumListBox* listBox)
        : QStyledItemDelegate(listBox)
        , FListBox(listBox)
    {
    }

    // Turns the view's option state into TOwnerDrawState bits, so DrawItem sees the same selected,
    // focused and disabled flags under any style. The painter is saved around DrawItem, so pen or
    // font changes made there or in its handlers do not reach the focus frame or the next item.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TOwnerDrawState state = 0;
        if (option.state & QStyle::State_Selected)
            state |= odSelected;
        if (option.state & QStyle::State_HasFocus)
            state |= odFocused;
        if (!(option.state & QStyle::State_Enabled))
            state |= odDisabled;
        painter->save();
        painter->setFont(FListBox->font());
        FListBox->DrawItem(*painter, index.row(), option.rect, state);
        painter->restore();
        // The style's focus frame is drawn after DrawItem, on top of whatever the item painted.
        if (state & odFocused) {
            QStyleOptionFocusRect focus;
            focus.initFrom(FListBox);
            focus.rect = option.rect;
            FListBox->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, FListBox);
        }
    }

    // Height is ItemHeight and width is HorizontalExtent, which stays 0 unless HScrollBar is on.
    // The constructor turns on uniform item sizes, so this one size stands for every row.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(FListBox->HorizontalExtent(), FListBox->ItemHeight());
    }

private:
    // Not owned; the delegate is created as a child of this list box.
    TLumListBox* FListBox;
};

}

// --- TLumCol -------------------------------------------------------------------

TLumCol::TLumCol(TLumCols* collection)
    : FCollection(collection)
{
}

// Only a real change notifies the collection, so setting the same value again causes no relayout
// or repaint.
void TLumCol::SetAlignment(TAlignment value)
{
    if (value != FAlignment) {
        FAlignment = value;
        Changed();
    }
}

void TLumCol::SetOwnerDraw(bool value)
{
    if (value != FOwnerDraw) {
        FOwnerDraw = value;
        Changed();
    }
}

void TLumCol::SetWidth(int value)
{
    if (value != FWidth) {
        FWidth = value;
        Changed();
    }
}

// Copies all three settings and notifies once, instead of going through the three setters.
void TLumCol::Assign(const TLumCol& source)
{
    FAlignment = source.FAlignment;
    FOwnerDraw = source.FOwnerDraw;
    FWidth = source.FWidth;
    Changed();
}

// A column without a collection changes silently.
void TLumCol::Changed()
{
    if (FCollection)
        FCollection->Update();
}

// --- TLumCols ------------------------------------------------------------------

TLumCols::TLumCols(TLumListBox* listBox)
    : FListBox(listBox)
{
}

// The collection owns each column; the returned pointer stays valid until Delete or Clear removes
// it. New columns take TLumCol's defaults: left aligned, 150 pixels wide.
TLumCol* TLumCols::Add()
{
    FItems.push_back(std::make_unique<TLumCol>(this));
    Update();
    return FItems.back().get();
}

// Precondition: 0 <= index < Count().
void TLumCols::Delete(int index)
{
    FItems.erase(FItems.begin() + index);
    Update();
}

void TLumCols::Clear()
{
    FItems.clear();
    Update();
}

// Assigning to itself returns at once; otherwise clearing first would destroy the very columns
// being copied. The bracket turns all the Add and Assign notifications into one Update at
// EndUpdate.
void TLumCols::Assign(const TLumCols& source)
{
    if (&source == this)
        return;
    BeginUpdate();
    FItems.clear();
    for (const auto& col : source.FItems)
        Add()->Assign(*col);
    EndUpdate();
}

void TLumCols::BeginUpdate()
{
    ++FUpdateCount;
}

// Extra EndUpdate calls are ignored once the count is 0; only the call that takes it from 1 to 0
// runs Update.
void TLumCols::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Update();
}

// Skipped while a bracket is open, or when the collection has no list box.
void TLumCols::Update()
{
    if (FUpdateCount > 0 || !FListBox)
        return;
    FListBox->UpdateHorizontalExtent();
    FListBox->viewport()->update();
}

// --- TLumListBox ---------------------------------------------------------------

TLumListBox::TLumListBox(QWidget* parent)
    : QListWidget(parent)
    , FCols(std::make_unique<TLumCols>(this))
{
    // Uniform sizes match DrawItem's fixed row height. Scrolling by item lets TopIndex read the
    // scroll bar's value as a row. Qt's own drag-and-drop stays off because rearranging is handled
    // in the mouse handlers, but drops stay accepted for drags from other widgets.
    setItemDelegate(new TLumListBoxDelegate(this));
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setAcceptDrops(true);
    // The first item added sets the horizontal extent, as the list had none before.
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] {
        if (count() == 1)
            UpdateHorizontalExtent();
    });
}

TLumListBox::~TLumListBox() = default;

void TLumListBox::SetAlwaysHighlightSelection(bool value)
{
    FAlwaysHighlightSelection = value;
    viewport()->update();
}

void TLumListBox::SetDelimChar(QChar value)
{
    if (value != FDelimChar) {
        FDelimChar = value;
        viewport()->update();
    }
}

void TLumListBox::SetHScrollBar(bool value)
{
    if (value != FHScrollBar) {
        FHScrollBar = value;
        UpdateHorizontalExtent();
    }
}

void TLumListBox::SetNoSelection(bool value)
{
    FNoSelection = value;
    viewport()->update();
}

// ReadOnly and Rearrange are coupled: turning ReadOnly on forbids rearranging, and turning it off
// allows it, whatever Rearrange was before.
void TLumListBox::SetReadOnly(bool value)
{
    if (value != FReadOnly) {
        FReadOnly = value;
        FRearrange = !value;
        UpdateReadOnlyColor();
    }
}

void TLumListBox::SetSpacing(int value)
{
    // For example, SetSpacing(10) or SetSpacing(-1) leaves the spacing unchanged.
    if (value < 0 || value > 9 || value == FSpacing)
        return;
    FSpacing = value;
    viewport()->update();
    UpdateHorizontalExtent();
}

QColor TLumListBox::Color() const
{
    return palette().color(QPalette::Base);
}

void TLumListBox::SetColor(const QColor& value)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, value);
    setPalette(p);
}

void TLumListBox::SetItemHeight(int value)
{
    // Zero or negative heights are ignored. The delayed layout makes the view ask the delegate's
    // sizeHint again.
    if (value > 0 && value != FItemHeight) {
        FItemHeight = value;
        scheduleDelayedItemsLayout();
        viewport()->update();
    }
}

// Re-sorts by taking every item out and inserting each one back after all items that do not sort
// behind it. This is an insertion sort, so equal texts keep their old order. Turning Sorted off
// keeps the current order.
void TLumListBox::SetSorted(bool value)
{
    if (value == FSorted)
        return;
    FSorted = value;
    if (!FSorted || count() < 2)
        return;
    std::vector<QListWidgetItem*> items;
    while (count() > 0)
        items.push_back(takeItem(0));
    for (QListWidgetItem* item : items) {
        const QString text = item->text();
        int at = count();
        for (int i = 0; i < count(); ++i)
            if (QString::localeAwareCompare(text.toCaseFolded(), this->item(i)->text().toCaseFolded()) < 0) {
                at = i;
                break;
            }
        insertItem(at, item);
    }
}

void TLumListBox::SetMultiSelect(bool value)
{
    FMultiSelect = value;
    setSelectionMode(value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// In multi-select mode this returns the caret row, even when that row is not selected. In
// single-select mode it returns the first selected row, which can differ from currentRow.
int TLumListBox::ItemIndex() const
{
    if (FMultiSelect)
        return currentRow();
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

// An index out of range clears the caret, and in single-select mode also the selection. In
// multi-select mode a valid index only moves the caret and leaves the selection as it is.
void TLumListBox::SetItemIndex(int index)
{
    if (index < 0 || index >= count()) {
        if (!FMultiSelect)
            clearSelection();
        setCurrentRow(-1);
        return;
    }
    const QModelIndex modelIndex = model()->index(index, 0);
    selectionModel()->setCurrentIndex(modelIndex, FMultiSelect ? QItemSelectionModel::NoUpdate
                                                               : QItemSelectionModel::ClearAndSelect);
}

int TLumListBox::TopIndex() const
{
    // This works because scrolling is per item, so the scroll bar counts rows.
    return count() > 0 ? verticalScrollBar()->value() : 0;
}

// Compares case-folded texts with the locale's collation. For example, with items "apple" and
// "Cherry", adding "banana" stops at "Cherry" and returns 1. Unsorted lists append and return the
// old count. The object is stored under Qt::UserRole, where ItemObject reads it back.
int TLumListBox::AddItem(const QString& text, const QVariant& object)
{
    int at = count();
    if (FSorted) {
        // After every item that does not sort behind the new one.
        const QString key = text.toCaseFolded();
        for (int i = 0; i < count(); ++i)
            if (QString::localeAwareCompare(key, item(i)->text().toCaseFolded()) < 0) {
                at = i;
                break;
            }
    }
    auto* newItem = new QListWidgetItem(text);
    newItem->setData(Qt::UserRole, object);
    insertItem(at, newItem);
    return at;
}

// An index out of range gives an empty string rather than an error.
QString TLumListBox::ItemText(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

QVariant TLumListBox::ItemObject(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->data(Qt::UserRole) : QVariant();
}

int TLumListBox::ItemAtPos(QPoint pos) const
{
    const QModelIndex index = indexAt(pos);
    return index.isValid() ? index.row() : -1;
}

// The height is FontTextHeight of the sample text plus ItemHeightExtra; for example, 13 + 3 = 16
// with the default extra.
void TLumListBox::SetItemHeightFromFont()
{
    const QFont f = font();
    SetItemHeight(FontTextHeight(&f, QStringLiteral("jt")) + FItemHeightExtra);
}

// FLoading is cleared first so that later read-only colour switches take effect, and the colour
// they return to is saved here. Column widths scale by the font's current height over TextHeight.
// For example, designed at 13 and now 16, a 150-pixel column becomes nearbyint(184.6) = 185.
// Nothing scales when TextHeight is 0 or the height is unchanged.
void TLumListBox::Loaded()
{
    FLoading = false;
    SetItemHeightFromFont();
    FSavedColor = Color();
    if (FAutoScale) {
        const int h = QFontMetrics(font()).height();
        double ratio = 0;
        if (h != FTextHeight && FTextHeight > 0)
            ratio = static_cast<double>(h) / FTextHeight;
        if (ratio > 0) {
            // Halves go to the even neighbour.
            FCols->BeginUpdate();
            for (int i = 0; i < FCols->Count(); ++i)
                FCols->Items(i)->SetWidth(static_cast<int>(std::nearbyint(ratio * FCols->Items(i)->Width())));
            FCols->EndUpdate();
        }
    }
}

// Any drop onto an item is allowed; -1, meaning no item under the mouse, is refused. Subclasses
// can narrow this.
bool TLumListBox::CanDropAt(int /*fromIndex*/, int toIndex)
{
    return toIndex != -1;
}

// A subclass returning false keeps a press from ever turning into a drag.
bool TLumListBox::CanStartDrag()
{
    return true;
}

// Pixels cut from the right edge of the marked drop row.
int TLumListBox::DropRectInset()
{
    return 0;
}

// Modified is set before the handler runs, so the handler already sees it.
void TLumListBox::DoRearranged(int fromIndex, int toIndex)
{
    FModified = true;
    if (OnRearranged)
        OnRearranged(this, fromIndex, toIndex);
}

// The item is taken out and reinserted, so it keeps its data; toIndex counts positions after the
// removal.
void TLumListBox::MoveItem(int fromIndex, int toIndex)
{
    QListWidgetItem* moving = takeItem(fromIndex);
    insertItem(toIndex, moving);
}

// Fails when nothing is selected or the item is already last. Repaints are held off during the
// move, and the handler runs before the selection follows the item.
bool TLumListBox::MoveItemDown()
{
    const int i = ItemIndex();
    if (i < 0 || i >= count() - 1)
        return false;
    setUpdatesEnabled(false);
    MoveItem(i, i + 1);
    setUpdatesEnabled(true);
    DoRearranged(i, i + 1);
    SetItemIndex(i + 1);
    return true;
}

// Fails when nothing is selected or the item is already first.
bool TLumListBox::MoveItemUp()
{
    const int i = ItemIndex();
    if (i < 1)
        return false;
    setUpdatesEnabled(false);
    MoveItem(i, i - 1);
    setUpdatesEnabled(true);
    DoRearranged(i, i - 1);
    SetItemIndex(i - 1);
    return true;
}

// In single-select mode the selection stays at the same index, or moves to the new last item when
// the last one was deleted; for example, deleting index 4 of 5 selects index 3. In multi-select
// mode the caret's item is removed and nothing is reselected.
void TLumListBox::DeleteSelected()
{
    const int i = ItemIndex();
    if (i < 0)
        return;
    delete takeItem(i);
    if (!FMultiSelect && count() > 0)
        SetItemIndex(i < count() ? i : count() - 1);
}

// Computed from TopIndex and the fixed item height rather than from the view, so it also gives a
// rectangle for rows out of view. For example, row 7 with TopIndex 5 and height 16 spans y 32 to
// 47.
QRect TLumListBox::GetRowRect(int index) const
{
    const int top = (index - TopIndex()) * FItemHeight;
    return QRect(QPoint(0, top), QPoint(viewport()->width() - 1, top + FItemHeight - 1));
}

// The sum of the column widths with Spacing between them, plus 5. For example, two 150-pixel
// columns with spacing 2 give 150 + 2 + 150 + 5 = 307. With HScrollBar on but no columns, the
// result is 5 - Spacing.
void TLumListBox::UpdateHorizontalExtent()
{
    int extent = 0;
    if (FHScrollBar) {
        for (int i = 0; i < FCols->Count(); ++i)
            extent += FCols->Items(i)->Width() + FSpacing;
        extent = extent - FSpacing + 5;
    }
    FHorizontalExtent = extent;
    scheduleDelayedItemsLayout();
}

// Does nothing until Loaded has run. A read-only or disabled list takes the application's button
// colour; otherwise the colour saved at Loaded comes back, replacing any colour set by SetColor
// since then.
void TLumListBox::UpdateReadOnlyColor()
{
    if (FLoading)
        return;
    SetColor(FReadOnly || !isEnabled() ? QApplication::palette().color(QPalette::Button) : FSavedColor);
    viewport()->update();
}

// Selected items take the themed look with black text when IsVistaOrLater() is true, and the
// palette's highlight colours otherwise. NoSelection makes selected items look unselected. A
// disabled list always uses the disabled text colour. The pen is set before OnBeforeDraw, so that
// handler can still change it.
void TLumListBox::DrawItem(QPainter& Canvas, int Index, const QRect& Rect, TOwnerDrawState State)
{
    const bool selected = State & odSelected;
    QColor fontColor;
    if (selected && IsVistaOrLater() && !FNoSelection) {
        // Qt's styles always draw themed, so only the system's age decides.
        fontColor = Qt::black;
        const bool focused = (State & odFocused) || FAlwaysHighlightSelection;
        drawSelectionLook(Canvas, Rect, focused ? focusedLook : unfocusedLook);
    } else {
        const QPalette& p = palette();
        QColor brush;
        if (selected && !FNoSelection) {
            brush = p.color(QPalette::Active, QPalette::Highlight);
            fontColor = p.color(QPalette::Active, QPalette::HighlightedText);
        } else {
            brush = Color();
            fontColor = p.color(QPalette::Active, QPalette::Text);
        }
        Canvas.fillRect(Rect, brush);
    }
    if (!isEnabled())
        fontColor = palette().color(QPalette::Disabled, QPalette::Text);
    Canvas.setPen(fontColor);

    if (OnBeforeDraw)
        OnBeforeDraw(this, Canvas, Index);

    // Without columns, the text comes from OnGetText or is the item's own text, drawn left aligned
    // 2 pixels in.
    if (FCols->Count() == 0) {
        QRect textRect = Rect;
        textRect.setLeft(textRect.left() + 2);
        QString text;
        if (OnGetText)
            OnGetText(this, Index, text);
        else
            text = ItemText(Index);
        Canvas.drawText(textRect, textFlags | Qt::AlignLeft, text);
        return;
    }

    // x is relative to Rect's left edge. A column wider than 0 gets 2 pixels of padding before it,
    // and each next column starts Spacing pixels after the previous one ends. For example, widths
    // 100 and 50 with spacing 2 put the cells at 2 and 106.
    int x = 0;
    for (int i = 0; i < FCols->Count(); ++i) {
        const TLumCol* col = FCols->Items(i);
        const QString text = CellText(Index, i);
        if (col->Width() > 0)
            x += 2;
        const QRect cell(Rect.left() + x, Rect.top(), col->Width(), Rect.height());
        // For an owner-drawn column with no OnDrawCell set, nothing is drawn in the cell.
        if (!col->OwnerDraw())
            Canvas.drawText(cell, textFlags | alignmentFlags(col->Alignment()), text);
        else if (OnDrawCell)
            OnDrawCell(this, Canvas, Index, i, cell, State);
        x += col->Width() + FSpacing;
    }
}

// Column 0 reads field 1 of the item's text.
QString TLumListBox::CellText(int Index, int Col)
{
    QString text;
    if (OnGetColText)
        OnGetColText(this, Index, Col, text);
    else
        text = GetField(ItemText(Index), Col + 1, QString(FDelimChar), true);
    return text;
}

// --- mouse, keys and dragging ----------------------------------------------------

void TLumListBox::mousePressEvent(QMouseEvent* event)
{
    // The right button does not select by itself; RightClickSelect decides.
    if (event->button() != Qt::RightButton)
        QListWidget::mousePressEvent(event);
    // With RightClickSelect, the item under a right click becomes selected; a right click on empty
    // space changes nothing.
    if (event->button() == Qt::RightButton && FRightClickSelect) {
        const int index = ItemAtPos(event->position().toPoint());
        if (index >= 0)
            SetItemIndex(index);
    }
    // The origin is read after the base class has updated the selection, and only a left press can
    // start a rearranging drag.
    FDragOrigin = ItemIndex();
    FPressPos = event->position().toPoint();
    FDragPending = event->button() == Qt::LeftButton;
}

void TLumListBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // This drag is not a Qt drag and gets no drag events, so entering and leaving the viewport are
    // tracked here. The cursor shows whether a drop at this point would be accepted.
    if (FDragging) {
        const bool inside = viewport()->rect().contains(pos);
        if (inside && !FDragInside) {
            FDragInside = true;
            FDropAccepted = RearrangeDragOver(pos, TDragState::dsDragEnter);
        } else if (!inside && FDragInside) {
            FDragInside = false;
            RearrangeDragOver(pos, TDragState::dsDragLeave);
            FDropAccepted = false;
        } else if (inside) {
            FDropAccepted = RearrangeDragOver(pos, TDragState::dsDragMove);
        }
        viewport()->setCursor(FDropAccepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
        return;
    }
    // The drag begins only after the mouse has moved the platform's start-drag distance, measured
    // as Manhattan length, from the press point.
    if (FRearrange && FDragPending && (event->buttons() & Qt::LeftButton)) {
        // The item does not follow the mouse while it may become a drag.
        if (CanStartDrag() && (pos - FPressPos).manhattanLength() >= QApplication::startDragDistance()) {
            FDragPending = false;
            FDragging = true;
            FDragInside = true;
            FDropAccepted = RearrangeDragOver(pos, TDragState::dsDragEnter);
            viewport()->setCursor(FDropAccepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
        }
        return;
    }
    QListWidget::mouseMoveEvent(event);
}

void TLumListBox::mouseReleaseEvent(QMouseEvent* event)
{
    // A release during a drag ends the drag before dropping, so the flags and cursor are reset
    // even when the drop does nothing. The drop happens only if the mouse is inside and the last
    // check accepted it.
    FDragPending = false;
    if (FDragging && event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        const bool drop = FDragInside && FDropAccepted;
        if (FDragInside)
            RearrangeDragOver(pos, TDragState::dsDragLeave);
        EndRearrangeDrag();
        if (drop)
            RearrangeDragDrop(pos);
        return;
    }
    QListWidget::mouseReleaseEvent(event);
}

void TLumListBox::EndRearrangeDrag()
{
    FDragging = false;
    FDragInside = false;
    FDropAccepted = false;
    viewport()->unsetCursor();
}

void TLumListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    if (OnDblClick)
        OnDblClick(this);
}

// Enter marks the origin's row, which then stays unmarked because it equals the origin. Move takes
// the row under the mouse, or -1 when there is none. Leave keeps the last drop index. The result
// is CanDropAt for the current drop index.
bool TLumListBox::RearrangeDragOver(QPoint pos, TDragState state)
{
    const int index = ItemAtPos(pos);
    if (state == TDragState::dsDragEnter) {
        FDropRect = GetRowRect(FDragOrigin);
        FDropIndex = FDragOrigin;
    } else if (state == TDragState::dsDragMove) {
        FDropIndex = index;
        FDropRect = GetRowRect(index);
        FDropRect.setRight(FDropRect.right() - DropRectInset());
    }
    // The origin row is never marked; leaving takes the mark away.
    UnmarkDropRect();
    if (state != TDragState::dsDragLeave && FDropIndex != FDragOrigin)
        MarkDropRect(FDropRect);
    return CanDropAt(FDragOrigin, FDropIndex);
}

// Returns early when there is no target, the target is the origin, or there is no origin.
// Otherwise the item moves one position at a time, so dragging from 1 to 4 in A B C D E gives A C
// D E B. An exception restores painting and skips the handler and the selection change.
void TLumListBox::RearrangeDragDrop(QPoint pos)
{
    try {
        const int target = ItemAtPos(pos);
        if (target < 0 || target == FDragOrigin || FDragOrigin < 0)
            return;
        setUpdatesEnabled(false);
        // Adjacent swaps: the items between shift by one.
        const int step = target > FDragOrigin ? 1 : -1;
        for (int i = FDragOrigin; i != target; i += step)
            MoveItem(i, i + step);
        setUpdatesEnabled(true);
        DoRearranged(FDragOrigin, target);
        SetItemIndex(target);
    } catch (...) {
        setUpdatesEnabled(true);
    }
}

// Only one mark is kept; paintEvent draws it.
void TLumListBox::MarkDropRect(const QRect& rect)
{
    FMarkedRect = rect;
    FDropMarked = true;
    viewport()->update();
}

// Repaints only if a mark was showing.
void TLumListBox::UnmarkDropRect()
{
    if (FDropMarked) {
        FDropMarked = false;
        viewport()->update();
    }
}

// The drop mark is drawn after the items, as a style focus frame on the viewport.
void TLumListBox::paintEvent(QPaintEvent* event)
{
    QListWidget::paintEvent(event);
    if (FDropMarked) {
        QPainter painter(viewport());
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = FMarkedRect;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

// Ctrl+Down and Ctrl+Up move the selected item and keep it selected; a move past either end does
// nothing.
void TLumListBox::keyPressEvent(QKeyEvent* event)
{
    if (FRearrange && (event->modifiers() & Qt::ControlModifier)) {
        // Every Ctrl key is the list's while it can be rearranged.
        if (event->key() == Qt::Key_Down)
            MoveItemDown();
        else if (event->key() == Qt::Key_Up)
            MoveItemUp();
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// Enabling or disabling the list switches its background colour; a font change recomputes the item
// height.
void TLumListBox::changeEvent(QEvent* event)
{
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        UpdateReadOnlyColor();
    else if (event->type() == QEvent::FontChange)
        SetItemHeightFromFont();
}

// Drags from other controls: only marked with FocusDrag; OnDragOver decides.
void TLumListBox::dragEnterEvent(QDragEnterEvent* event)
{
    // Enter is handled like a move, so the first position is also marked and offered to
    // OnDragOver.
    dragMoveEvent(event);
}

// Without OnDragOver, every drag is refused. With FocusDrag, the row under the mouse is marked
// even when no item is there.
void TLumListBox::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (FFocusDrag) {
        UnmarkDropRect();
        MarkDropRect(GetRowRect(ItemAtPos(pos)));
    }
    bool accept = false;
    if (OnDragOver)
        OnDragOver(this, event->source(), pos.x(), pos.y(), accept);
    event->setAccepted(accept);
}

void TLumListBox::dragLeaveEvent(QDragLeaveEvent* event)
{
    UnmarkDropRect();
    event->accept();
}

// The proposed action is accepted whether or not OnDragDrop is set.
void TLumListBox::dropEvent(QDropEvent* event)
{
    UnmarkDropRect();
    const QPoint pos = event->position().toPoint();
    if (OnDragDrop)
        OnDragDrop(this, event->source(), pos.x(), pos.y());
    event->acceptProposedAction();
}
