/*
 * Implements the dialog base declared with it. The constructor routes the OnActivate and OnCreate
 * handlers to FormActivate and FormCreate. DoCreate marks the form as created, so that the first
 * activation after creation removes the text selection from the focused edit. The close-command
 * flag is set by a spontaneous close event, and it is cleared by DoCreate and by every activation
 * of the window.
 */
#include "foundation/LumForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>

TfrmLumForm::TfrmLumForm(QWidget* parent)
    : TForm(parent)
{
    SetName(QStringLiteral("frmLumForm"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    setWindowTitle(QStringLiteral("frmLumForm"));
    resize(231, 134);
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    OnActivate = [this](QObject* sender) { FormActivate(sender); };
    OnCreate = [this](QObject* sender) { FormCreate(sender); };
}

void TfrmLumForm::DoCreate()
{
    FCreated = true;
    TForm::DoCreate();
    // The flag is cleared after TForm::DoCreate has run, so the dialog starts out not closed by
    // the close command.
    FClosedByCloseCommand = false;
}

void TfrmLumForm::FormCreate(QObject* /*Sender*/)
{
}

void TfrmLumForm::FormActivate(QObject* /*Sender*/)
{
    // FActivated is set even when the form is not yet created, so an activation before DoCreate
    // uses up the single deselection.
    if (!FActivated && FCreated)
        DeselectActiveControl();
    FActivated = true;
}

void TfrmLumForm::DeselectActiveControl()
{
    // The caret stays where the selection began.
    QWidget* active = focusWidget();
    if (auto* edit = qobject_cast<QLineEdit*>(active)) {
        if (edit->hasSelectedText())
            edit->setSelection(edit->selectionStart(), 0);
    } else if (auto* combo = qobject_cast<QComboBox*>(active)) {
        if (QLineEdit* edit = combo->lineEdit(); edit && edit->hasSelectedText())
            edit->setSelection(edit->selectionStart(), 0);
    }
}

void TfrmLumForm::changeEvent(QEvent* event)
{
    // Only gaining activation clears the flag; losing it leaves the flag as it is.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FClosedByCloseCommand = false;
    TForm::changeEvent(event);
}

void TfrmLumForm::closeEvent(QCloseEvent* event)
{
    // A close that comes from the window system is the window's close command;
    // one the program asks for is not.
    if (event->spontaneous())
        FClosedByCloseCommand = true;
    TForm::closeEvent(event);
}
