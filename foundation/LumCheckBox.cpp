/*
 * Sends every user toggle through nextCheckState into Toggle, and swallows clicks, the space bar
 * and the accelerator while read-only. SetCaption doubles each "&" when accelerators are hidden.
 */
#include "foundation/LumCheckBox.h"

#include <QEvent>
#include <QKeyEvent>

TLumCheckBox::TLumCheckBox(QWidget* parent)
    : QCheckBox(parent)
{
}

TLumCheckBox::TLumCheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(parent)
{
    SetCaption(caption);
}

void TLumCheckBox::SetCaption(const QString& caption)
{
    setText(caption);
    if (FShowAccelChar || FRewritingCaption)
        return;
    FRewritingCaption = true;
    QString doubled = caption;
    // The index steps past each inserted "&", so "A&B" becomes "A&&B" and no "&" is doubled twice.
    for (int i = 0; i < doubled.size(); ++i)
        if (doubled.at(i) == QLatin1Char('&'))
            doubled.insert(++i, QLatin1Char('&'));
    setText(doubled);
    FRewritingCaption = false;
}

void TLumCheckBox::Toggle()
{
    // The base class flips the state first, so OnChange sees the new state.
    QCheckBox::nextCheckState();
    if (OnChange)
        OnChange(this);
}

void TLumCheckBox::nextCheckState()
{
    if (!FReadOnly)
        Toggle();
}

bool TLumCheckBox::hitButton(const QPoint& pos) const
{
    // Returning false while read-only makes every click miss the button.
    return !FReadOnly && QCheckBox::hitButton(pos);
}

bool TLumCheckBox::event(QEvent* event)
{
    // The caption's accelerator.
    if (event->type() == QEvent::Shortcut && FReadOnly) {
        event->accept();
        return true;
    }
    return QCheckBox::event(event);
}

void TLumCheckBox::keyPressEvent(QKeyEvent* event)
{
    // Both press and release of space are swallowed, so space cannot toggle a read-only box.
    if (FReadOnly && event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    QCheckBox::keyPressEvent(event);
}

void TLumCheckBox::keyReleaseEvent(QKeyEvent* event)
{
    if (FReadOnly && event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    QCheckBox::keyReleaseEvent(event);
}
