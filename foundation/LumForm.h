// TfrmLumForm: the base of the framework's dialogs. On its first activation
// it takes the text selection away from the focused edit, so the caret does
// not sit in a selected text; and it records whether the user closed it with
// the window's close command (the title bar's close button or the window
// menu), which a later activation forgets again.
//
// While the focused control is a drop-down picker that is open (the
// framework's field-tree edit), Enter and Escape go to the picker first: it
// takes the highlighted choice or closes, and the dialog's default and cancel
// buttons do not act on that key.
//
// A dialog derived from it builds its controls in its constructor and ends
// with AfterConstruction() (see TForm).
#pragma once

#include "platform/ui/Form.h"

// A control with a drop-down that wants the dialog keys while it is open.
// The framework's field-tree edit is one; the dialog knows it only by this.
class ILumDialogKeyControl {
public:
    virtual ~ILumDialogKeyControl() = default;
    virtual bool IsDroppedDown() const = 0;
    // Key is 13 (Enter) or 27 (Escape); True when the control used it.
    virtual bool HandleDialogKey(int Key) = 0;
};

class TfrmLumForm : public TForm {
    Q_OBJECT
public:
    explicit TfrmLumForm(QWidget* parent = nullptr);

    // True after the user closed the dialog with the window's close command,
    // until the dialog is activated again.
    bool ClosedByCloseCommand() const { return FClosedByCloseCommand; }

    void FormActivate(QObject* Sender);
    void FormCreate(QObject* Sender);
    void DeselectActiveControl();

    // Offers Enter (13) or Escape (27) to the focused control when it is an
    // open drop-down picker; True when the picker used the key, which then
    // goes no further.
    bool DialogKey(int Key);

protected:
    void DoCreate() override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool FCreated = false;
    bool FActivated = false;
    bool FClosedByCloseCommand = false;
};
