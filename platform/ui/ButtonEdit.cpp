/*
 * A QLineEdit that owns a child QToolButton and keeps it pinned inside its right frame. The
 * constructor wires the button's click to ButtonClick, and PlaceButton reruns on every resize and
 * every width change.
 */
#include "platform/ui/ButtonEdit.h"

#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <algorithm>

TRzButtonEdit::TRzButtonEdit(QWidget* parent)
    : QLineEdit(parent)
    , FButton(new QToolButton(this))
{
    FButton->setAutoRaise(true);
    // NoFocus keeps a click on the button from taking the focus away from the text.
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->setCursor(Qt::ArrowCursor);
    FButton->setText(QStringLiteral("\u2026"));
    FButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(FButton, &QToolButton::clicked, this, [this] { ButtonClick(); });
    PlaceButton();
}

void TRzButtonEdit::SetButtonWidth(int width)
{
    FButtonWidth = width;
    PlaceButton();
}

void TRzButtonEdit::ButtonClick()
{
    if (OnButtonClick)
        OnButtonClick(this);
}

void TRzButtonEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    PlaceButton();
}

void TRzButtonEdit::PlaceButton()
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    // Clamped at 0 so that a very short edit never gives the button a negative height.
    const int inner = std::max(0, height() - 2 * frame);
    FButton->setGeometry(width() - frame - FButtonWidth, frame, FButtonWidth, inner);
    // The right margin equals the button width, so typed text stops where the button starts; a
    // width of 15 reserves 15 pixels.
    setTextMargins(0, 0, FButtonWidth, 0);
}
