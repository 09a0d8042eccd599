#include "framework/LumComboFieldTree.h"

#include "foundation/LumCommonBase.h"
#include "foundation/TomeApp.h"
#include "framework/TomeDB.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const int DropDownMinWidth = 250;
const int DropDownHeight = 300;

// The locale's upper case, one code unit at a time.
QString upperText(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper)
        c = c.toUpper();
    return upper;
}

bool sameText(const QString& a, const QString& b) { return upperText(a) == upperText(b); }

// The hourglass for as long as the tree is being filled, also when that fails.
class WaitState {
public:
    WaitState()
    {
        if (TomeApplication)
            TomeApplication->BeginWait();
    }
    ~WaitState()
    {
        if (TomeApplication)
            TomeApplication->EndWait();
    }
    WaitState(const WaitState&) = delete;
    WaitState& operator=(const WaitState&) = delete;
};

// The node below the table node that carries the field: a field hangs right
// below its table or one level deeper, below its group.
QTreeWidgetItem* findFieldNode(QTreeWidgetItem* tableNode, const TDBField* field)
{
    for (int i = 0; i < tableNode->childCount(); ++i) {
        QTreeWidgetItem* child = tableNode->child(i);
        if (TLumFieldTree::NodeField(child) == field)
            return child;
        for (int k = 0; k < child->childCount(); ++k)
            if (TLumFieldTree::NodeField(child->child(k)) == field)
                return child->child(k);
    }
    return nullptr;
}

// A node for a field the tree does not offer (one that is not Visible): below
// its group's node when there is one, else below the table, before the first
// field whose caption sorts after its own.
QTreeWidgetItem* insertFieldNode(TLumFieldTree& tree, QTreeWidgetItem* tableNode, TDBField* field)
{
    QTreeWidgetItem* parent = tableNode;
    if (!field->Group.isEmpty())
        for (int i = 0; i < tableNode->childCount(); ++i) {
            QTreeWidgetItem* child = tableNode->child(i);
            if (TLumFieldTree::NodeImage(child) == TLumFieldTree::imgGroup && sameText(child->text(0), field->Group)) {
                parent = child;
                break;
            }
        }
    const QString caption = field->Caption();
    int index = parent->childCount();
    for (int i = 0; i < parent->childCount(); ++i)
        if (const TDBField* other = TLumFieldTree::NodeField(parent->child(i));
            other && other->Caption().compare(caption) > 0) {
            index = i;
            break;
        }
    return tree.AddFieldNode(parent, caption, field, index);
}

}  // namespace

TLumComboFieldTree::TLumComboFieldTree(QWidget* parent)
    : TRzButtonEdit(parent),
      FTables(std::make_unique<TFieldTreeTables>()),
      FPendingTables(std::make_unique<TFieldTreeTables>()),
      // A window of its own that never takes the focus, so the edit keeps it
      // (and with it the keys) while the tree is down.
      FDropDown(new QFrame(this, Qt::ToolTip | Qt::FramelessWindowHint)),
      FFieldTree(new TLumFieldTree(FDropDown))
{
    Button()->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Button()->setArrowType(Qt::DownArrow);
    OnButtonClick = [this](QObject*) { ToggleDropDown(); };

    FDropDown->setAttribute(Qt::WA_ShowWithoutActivating);
    FDropDown->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(FDropDown);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(FFieldTree);
    FFieldTree->setFocusPolicy(Qt::NoFocus);
    connect(FFieldTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        if (TLumFieldTree::NodeField(node))
            TakeNode(node);
    });
}

TLumComboFieldTree::~TLumComboFieldTree() { CloseDropDown(); }

void TLumComboFieldTree::SetTables(const TLumList& tables)
{
    FTables->Assign(tables);
    FPendingTables->Assign(tables);
}

void TLumComboFieldTree::FillIfPending()
{
    if (FPendingTables->Count() == 0)
        return;
    WaitState wait;
    RefreshVisibleForms();
    FillFieldTree(*FFieldTree, *FPendingTables);
    FPendingTables->Clear();
}

void TLumComboFieldTree::SetFieldByText(const QString& TableText, const QString& FieldText, bool Notify)
{
    FillIfPending();

    QString tableText = TableText;
    QString fieldText = FieldText;
    if (fieldText.isEmpty()) {
        const QString typed = text().trimmed();
        setText(typed);
        if (const int dot = typed.indexOf('.'); dot >= 0) {
            tableText = typed.left(dot).trimmed();
            fieldText = typed.mid(dot + 1).trimmed();
        } else {
            tableText = FTables->Count() > 0 ? TomeDatabase().TableByKey(Variant(FTables->Items(0).Name())).Caption()
                                             : QString();
            fieldText = typed;
        }
    }
    if (tableText.isEmpty() || fieldText.isEmpty()) {
        ClearSelection();
        return;
    }

    TTomeDatabase& database = TomeDatabase();
    for (int i = 0; i < FTables->Count(); ++i) {
        const TDBTable& table = database.TableByKey(Variant(FTables->Items(i).Name()));
        if (!sameText(table.Caption(), tableText) && !sameText(table.Name(), tableText))
            continue;
        for (int k = 0; k < table.Fields().Count(); ++k) {
            TDBField& field = table.Fields().Items(k);
            if (sameText(field.Caption(), fieldText) || sameText(field.Name(), fieldText)) {
                SelectedField = &field;
                SyncTreeToField();
                ShowField(Notify);
                return;
            }
        }
    }
    ShowField(false);
}

void TLumComboFieldTree::ClearSelection()
{
    if (FFieldTree->topLevelItemCount() > 0)
        FFieldTree->setCurrentItem(FFieldTree->topLevelItem(0));
    SelectedField = nullptr;
    setText(QString());
}

void TLumComboFieldTree::DropDownTree()
{
    if (IsDroppedDown())
        return;
    FillIfPending();
    SyncTreeToField();
    PlaceDropDown();
    FDropDown->show();
    // Watches for clicks elsewhere and for the window moving away.
    qApp->installEventFilter(this);
}

void TLumComboFieldTree::CloseDropDown()
{
    if (!IsDroppedDown())
        return;
    qApp->removeEventFilter(this);
    FDropDown->hide();
}

bool TLumComboFieldTree::IsDroppedDown() const { return FDropDown->isVisible(); }

void TLumComboFieldTree::ShowField(bool Notify)
{
    if (!SelectedField) {
        setText(QString());
        return;
    }
    const QString shown = ShownText();
    setText(shown);
    setSelection(shown.size(), -shown.size());
    if (Notify) {
        RefreshVisibleForms();
        if (OnFieldSelected)
            OnFieldSelected(this, SelectedField);
    }
}

bool TLumComboFieldTree::SyncTreeToField()
{
    if (!SelectedField)
        return false;
    FillIfPending();
    try {
        TDBField* field = SelectedField;
        const TDBTable* table = field->FieldTable();
        if (table && !IsOfferedTable(table)) {
            setText(ShownText());
            return false;
        }
        QTreeWidgetItem* tableNode = FFieldTree->FindTableNode(table);
        QTreeWidgetItem* node = tableNode ? findFieldNode(tableNode, field) : nullptr;
        // A field the tree leaves out as not Visible can still be chosen.
        if (!node && tableNode && !field->Visible)
            node = insertFieldNode(*FFieldTree, tableNode, field);
        if (node && FFieldTree->currentItem() == node)
            return true;
        if (node) {
            setText(ShownText());
            FFieldTree->setCurrentItem(node);
            FFieldTree->scrollToItem(node);
            SelectedField = TLumFieldTree::NodeField(node);
            return true;
        }
    } catch (const std::exception&) {
        // Whatever failed, the picker is left without a field.
    }
    SelectedField = nullptr;
    ClearSelection();
    return false;
}

// Enter with the tree down takes the field of its selected node (a table or
// group node opens or closes instead, and the tree stays down). Enter with
// the tree up chooses the field the typed text names; the key counts as used
// only when that changed the text, so an unchanged text leaves Enter to the
// dialog's default button. Escape with the tree down closes it and brings the
// chosen field's text back.
bool TLumComboFieldTree::HandleDialogKey(int Key)
{
    if (Key == 13) {
        if (IsDroppedDown()) {
            QTreeWidgetItem* node = FFieldTree->currentItem();
            if (TLumFieldTree::NodeField(node))
                TakeNode(node);
            else if (node && node->childCount() > 0)
                node->setExpanded(!node->isExpanded());
            return true;
        }
        const QString typed = text().trimmed();
        SetFieldByText(QString(), QString(), true);
        return text() != typed;
    }
    if (Key == 27 && IsDroppedDown()) {
        CloseDropDown();
        ShowField(false);
        return true;
    }
    return false;
}

void TLumComboFieldTree::ToggleDropDown()
{
    if (IsDroppedDown())
        CloseDropDown();
    else
        DropDownTree();
}

void TLumComboFieldTree::keyPressEvent(QKeyEvent* event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const int key = event->key();
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && IsDroppedDown()) {
        // The dialog hands these back through HandleDialogKey before its
        // buttons can act on them.
        event->ignore();
        return;
    }
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        if (HandleDialogKey(13)) {
            event->accept();
            return;
        }
        TRzButtonEdit::keyPressEvent(event);
        return;
    }
    if ((key == Qt::Key_F4 && plain)
        || ((key == Qt::Key_Down || key == Qt::Key_Up) && event->modifiers() == Qt::AltModifier)) {
        ToggleDropDown();
        event->accept();
        return;
    }
    if (plain && IsDroppedDown()
        && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
        // The edit keeps the focus; the arrows move through the tree.
        QKeyEvent forwarded(event->type(), key, event->modifiers(), event->text());
        QCoreApplication::sendEvent(FFieldTree, &forwarded);
        event->accept();
        return;
    }
    TRzButtonEdit::keyPressEvent(event);
}

void TLumComboFieldTree::focusOutEvent(QFocusEvent* event)
{
    CloseDropDown();
    // Leaving the edit with a typed text chooses what the text names, as
    // Enter does; the window losing the focus or a menu opening does not.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason
        && text().trimmed() != ShownText())
        SetFieldByText(QString(), QString(), true);
    TRzButtonEdit::focusOutEvent(event);
}

void TLumComboFieldTree::hideEvent(QHideEvent* event)
{
    CloseDropDown();
    TRzButtonEdit::hideEvent(event);
}

bool TLumComboFieldTree::eventFilter(QObject* watched, QEvent* event)
{
    if (!IsDroppedDown())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWidgetType()) {
            const bool inside =
                widget == this || widget == Button() || widget == FDropDown || FDropDown->isAncestorOf(widget);
            if (!inside)
                CloseDropDown();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Hide:
        if (watched == window())
            CloseDropDown();
        break;
    case QEvent::ApplicationDeactivate:
        CloseDropDown();
        break;
    default:
        break;
    }
    return false;
}

void TLumComboFieldTree::PlaceDropDown()
{
    const QSize size(std::max(width(), DropDownMinWidth), DropDownHeight);
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Above the edit when there is no room below it.
        if (at.y() + size.height() > area.bottom() && mapToGlobal(QPoint(0, 0)).y() - size.height() >= area.top())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
    }
    FDropDown->setGeometry(QRect(at, size));
}

void TLumComboFieldTree::TakeNode(QTreeWidgetItem* node)
{
    TDBField* field = TLumFieldTree::NodeField(node);
    const TDBTable* table = field ? field->FieldTable() : nullptr;
    CloseDropDown();
    if (table)
        SetFieldByText(table->Name(), field->Name(), true);
}

bool TLumComboFieldTree::IsOfferedTable(const TDBTable* table) const
{
    TTomeDatabase& database = TomeDatabase();
    for (int i = 0; i < FTables->Count(); ++i)
        if (&database.TableByKey(Variant(FTables->Items(i).Name())) == table)
            return true;
    return false;
}

QString TLumComboFieldTree::ShownText() const
{
    if (!SelectedField)
        return QString();
    const TDBTable* table = SelectedField->FieldTable();
    return (table ? table->Caption() : QString()) + "." + SelectedField->Caption();
}
