/*
 * Implements TForm on top of QDialog. Qt's show, activation, close and key handlers are overridden
 * to fire the form's events. The border-style and window-state setters translate the runtime's
 * enumerations into Qt window flags and states. OnCreate fires only when code calls
 * AfterConstruction, and Destroying is emitted from the destructor.
 */
#include "platform/ui/Form.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>

TForm::TForm(QWidget* parent)
    : QDialog(parent)
{
}

TForm::~TForm()
{
    // When this base destructor runs, the destructor of any derived class has already finished.
    emit Destroying();
}

void TForm::AfterConstruction()
{
    // Goes through the virtual DoCreate, so a descendant's override runs.
    DoCreate();
}

void TForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    FBorderStyle = style;
    // Flags start empty and each style replaces them whole, so flags from an earlier call never
    // carry over.
    Qt::WindowFlags flags;
    switch (style) {
    case TFormBorderStyle::bsNone:
        flags = Qt::Window | Qt::FramelessWindowHint;
        break;
    case TFormBorderStyle::bsSizeable:
        flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
              | Qt::WindowCloseButtonHint;
        break;
    case TFormBorderStyle::bsSizeToolWin:
        flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    case TFormBorderStyle::bsToolWindow:
        flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
        break;
    case TFormBorderStyle::bsSingle:
    // Single and dialog borders get the same fixed-size dialog frame.
    case TFormBorderStyle::bsDialog:
        flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
              | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
        break;
    }
    // setWindowFlags hides a visible window in Qt, which is why this belongs before the first
    // show.
    setWindowFlags(flags);
}

TWindowState TForm::WindowState() const
{
    // Minimized is checked first, so a form that is both minimized and maximized reports
    // wsMinimized.
    if (isMinimized())
        return TWindowState::wsMinimized;
    if (isMaximized())
        return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

void TForm::SetWindowState(TWindowState state)
{
    // Only the minimized and maximized bits are cleared, so other state bits such as full screen
    // or active are kept.
    Qt::WindowStates states = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == TWindowState::wsMinimized)
        states |= Qt::WindowMinimized;
    else if (state == TWindowState::wsMaximized)
        states |= Qt::WindowMaximized;
    setWindowState(states);
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    move(left, top);
    resize(width, height);
}

void TForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show is the window coming back from the task bar, not the
    // form being shown.
    if (!event->spontaneous() && OnShow)
        OnShow(this);
}

void TForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // ActivationChange arrives both when the window gains activation and when it loses it;
    // isActiveWindow keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && OnActivate)
        OnActivate(this);
}

void TForm::closeEvent(QCloseEvent* event)
{
    // CanClose starts true, so a form without OnCloseQuery closes.
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    if (!canClose) {
        // Ignoring the event keeps the window open.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    // A form closes on Escape only through a button that asks for it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // This skips QDialog's handler, which would reject the dialog on Escape; QWidget's handler
        // leaves the key unaccepted.
        QWidget::keyPressEvent(event);
        return;
    }
    QDialog::keyPressEvent(event);
}
