#include "foundation/LumForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// 13 for Enter, 27 for Escape (from either Enter key, without Shift, Ctrl or
// Alt), 0 for every other key.
int dialogKeyOf(const QKeyEvent& event)
{
    if (event.modifiers() & ~Qt::KeypadModifier)
        return 0;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    default:
        return 0;
    }
}

ILumDialogKeyControl* openDropDown(QWidget* control)
{
    auto* dropDown = dynamic_cast<ILumDialogKeyControl*>(control);
    return dropDown && dropDown->IsDroppedDown() ? dropDown : nullptr;
}

}  // namespace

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
    FClosedByCloseCommand = false;
}

void TfrmLumForm::FormCreate(QObject* /*Sender*/)
{
}

void TfrmLumForm::FormActivate(QObject* /*Sender*/)
{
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

bool TfrmLumForm::DialogKey(int Key)
{
    if (Key != 13 && Key != 27)
        return false;
    ILumDialogKeyControl* dropDown = openDropDown(focusWidget());
    return dropDown && dropDown->HandleDialogKey(Key);
}

bool TfrmLumForm::event(QEvent* event)
{
    // Shortcuts (a cancel button's Escape) are matched before any control sees
    // the key; while an open drop-down will take the key, none may match.
    if (event->type() == QEvent::ShortcutOverride && dialogKeyOf(*static_cast<QKeyEvent*>(event))
        && openDropDown(focusWidget())) {
        event->accept();
        return true;
    }
    return TForm::event(event);
}

void TfrmLumForm::keyPressEvent(QKeyEvent* event)
{
    // The focused control passed the key on; the drop-down has the first say,
    // the default and cancel buttons the next.
    if (const int key = dialogKeyOf(*event); key && DialogKey(key)) {
        event->accept();
        return;
    }
    TForm::keyPressEvent(event);
}

void TfrmLumForm::changeEvent(QEvent* event)
{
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
