// TLumCheckBox: a check box that can be made read-only, can show the "&"
// characters of its caption as they are, and reports each change the user
// makes through OnChange.
//
// Read-only means the user cannot change it: clicks, the space bar and the
// caption's accelerator do nothing. Code still sets the state with
// setChecked, which does not fire OnChange.
#pragma once

#include "platform/ui/VclTypes.h"

#include <QCheckBox>

class TLumCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TLumCheckBox(QWidget* parent = nullptr);
    TLumCheckBox(const QString& caption, QWidget* parent = nullptr);

    // Fired after each change the user makes.
    TNotifyEvent OnChange;

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    // When false, every later caption is stored with its "&" doubled, so each
    // shows as a character instead of marking an accelerator. The current
    // caption stays as it is.
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool value) { FShowAccelChar = value; }

    // The caption as stored ("&&" shows one "&").
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);

protected:
    // The user's toggle: the check box's own, then OnChange.
    virtual void Toggle();

    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool FReadOnly = false;
    bool FShowAccelChar = true;
    bool FRewritingCaption = false;
};
