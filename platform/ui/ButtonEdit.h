// TRzButtonEdit: a one-line edit with a small flat button inside its right
// edge. Pressing the button fires OnButtonClick;
// the path edits of the importer's forms browse for a file with it.
//
// The button is ButtonWidth pixels wide (15 unless changed) and as high as
// the edit's inner area; the text never runs under it.
#pragma once

#include <QLineEdit>

#include <functional>

class QToolButton;

class TRzButtonEdit : public QLineEdit {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;

    explicit TRzButtonEdit(QWidget* parent = nullptr);

    // Fired with the edit as the sender.
    TNotifyEvent OnButtonClick;

    QString Text() const { return text(); }
    void SetText(const QString& value) { setText(value); }

    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int width);

    // The button, for tests and for the form's tab order (it takes no focus).
    QToolButton* Button() const { return FButton; }

    // What a press of the button does.
    void ButtonClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceButton();

    QToolButton* FButton;
    int FButtonWidth = 15;
};
