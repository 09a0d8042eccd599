// TfrmLumForm: the base of the framework's dialogs. On its first activation
// it takes the text selection away from the focused edit, so the caret does
// not sit in a selected text; and it records whether the user closed it with
// the window's close command (the title bar's close button or the window
// menu), which a later activation forgets again.
//
// A dialog derived from it builds its controls in its constructor and ends
// with AfterConstruction() (see TForm).
#pragma once

#include "platform/ui/Form.h"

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

protected:
    void DoCreate() override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool FCreated = false;
    bool FActivated = false;
    bool FClosedByCloseCommand = false;
};
