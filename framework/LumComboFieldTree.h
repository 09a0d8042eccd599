// The field picker: a button edit that shows the chosen catalogue field as
// "<table caption>.<field caption>" and whose button drops a field tree
// (TLumFieldTree) down below it, or closes it again (the picker keeps
// OnButtonClick for that).
//
// The user picks a field in three ways: by clicking a field in the dropped
// tree; by moving through the tree with the arrow keys (the edit keeps the
// focus) and pressing Enter; or by typing "table.field" or just "field" (a
// field of the first table) and pressing Enter or leaving the edit. Tables
// and fields are matched by caption or name without regard to case. A text
// that matches nothing brings the previous field back.
//
// While the tree is dropped down, Enter and Escape belong to the picker: the
// base dialog (TfrmLumForm) hands them to HandleDialogKey before its default
// and cancel buttons see them, so the picker must sit on such a dialog.
//
// The tree is filled lazily: SetTables records the tables, and the next use
// (dropping down, a typed text, SyncTreeToField) fills the tree with the
// hourglass showing.
#pragma once

#include "foundation/LumForm.h"
#include "framework/LumFieldTree.h"
#include "platform/ui/ButtonEdit.h"

#include <functional>
#include <memory>

class QFrame;

class TLumComboFieldTree : public TRzButtonEdit, public ILumDialogKeyControl {
    Q_OBJECT
public:
    using TFieldSelectedEvent = std::function<void(QObject* Sender, TDBField* Field)>;

    explicit TLumComboFieldTree(QWidget* parent = nullptr);
    ~TLumComboFieldTree() override;

    TDBField* SelectedField = nullptr;  // the chosen field; nullptr for none
    TFieldSelectedEvent OnFieldSelected;

    // The tree in the drop-down window; set its options before its first fill.
    TLumFieldTree& FieldTree() const { return *FFieldTree; }
    // The drop-down window.
    QFrame* DropDown() const { return FDropDown; }
    // The tables offered (each item names a catalogue table).
    const TFieldTreeTables& Tables() const { return *FTables; }
    // Offers these tables; the tree is filled from them at its next use.
    void SetTables(const TLumList& tables);

    // Fills the tree from the tables set last, when that has not happened yet.
    // Raises ELumListError for a table the catalogue does not hold; the
    // hourglass goes in any case.
    void FillIfPending();
    // Chooses the field named by the texts, or by the edit's text when
    // FieldText is empty; see the header comment. With Notify a chosen field
    // is announced through OnFieldSelected.
    void SetFieldByText(const QString& TableText, const QString& FieldText, bool Notify);
    // No field: the tree's top node selected, the text empty.
    void ClearSelection();
    // Shows the tree below the edit, its selection on the chosen field.
    void DropDownTree();
    void CloseDropDown();
    bool IsDroppedDown() const override;
    // The text becomes "<table caption>.<field caption>" (all selected, the
    // caret at the start), or empty without a field. With Notify and a field,
    // the visible forms repaint and OnFieldSelected fires.
    void ShowField(bool Notify);
    // Selects the chosen field's node in the tree (adding a node for a field
    // that is not Visible); True when it is selected. A field of a table the
    // picker does not offer stays chosen and shown, with False; any other
    // failure leaves no field chosen.
    bool SyncTreeToField();
    // Enter (13) and Escape (27); True when the key was used. See the .cpp.
    bool HandleDialogKey(int Key) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ToggleDropDown();
    void PlaceDropDown();
    void TakeNode(QTreeWidgetItem* node);
    bool IsOfferedTable(const TDBTable* table) const;
    // What ShowField shows for the chosen field.
    QString ShownText() const;

    std::unique_ptr<TFieldTreeTables> FTables;
    std::unique_ptr<TFieldTreeTables> FPendingTables;
    QFrame* FDropDown;
    TLumFieldTree* FFieldTree;
};
