// The form every window of the system derives from: a dialog window with the
// events a form fires (OnCreate, OnShow, OnActivate, OnCloseQuery), its name,
// border style, window state and bounds.
//
// A form is built in code. Its constructor makes the components, sets their
// properties and the form's handlers, calls Loaded() on the components that
// have one, and ends with AfterConstruction(), which fires OnCreate (through
// DoCreate, which a descendant may override). The most derived class calls
// AfterConstruction(), so every override is in place when it runs.
//
// Showing fires OnShow right before the window becomes visible; becoming the
// active window fires OnActivate; a close asks OnCloseQuery, whose CanClose
// argument may refuse it. Escape does not close a form by itself.
#pragma once

#include "platform/ui/VclTypes.h"

#include <QDialog>

#include <functional>

class TForm : public QDialog {
    Q_OBJECT
public:
    using TCloseQueryEvent = std::function<void(QObject* Sender, bool& CanClose)>;

    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnActivate;
    TCloseQueryEvent OnCloseQuery;

    // Fires OnCreate; see the header comment.
    void AfterConstruction();

    // The form's name (its object name); placements are stored under it.
    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    // Sets the window decorations; call it before the form is first shown.
    void SetBorderStyle(TFormBorderStyle style);

    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);

    // Outer position and size of the window.
    void SetBounds(int left, int top, int width, int height);

    // Asks OnCloseQuery and hides the form when it may close.
    bool Close() { return close(); }

signals:
    // Sent at the start of destruction, while the form is still whole, so that
    // components holding its handlers can let go of them.
    void Destroying();

protected:
    virtual void DoCreate();

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
};
