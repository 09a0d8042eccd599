// The base dialog: the first activation takes the selection away from the
// focused edit, later ones keep it; the window's close command is recorded
// until the dialog is activated again.
#include "foundation/LumForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

class EditDialog : public TfrmLumForm {
public:
    EditDialog()
    {
        edit = new QLineEdit("Some text", this);
        edit->setFocus();
        AfterConstruction();
    }
    QLineEdit* edit;
};

void activate(QWidget* window)
{
    QApplication::processEvents();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}

void sendWindowSystemClose(QWidget* window)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    // Delivered as the window system delivers it (sendEvent would clear the flag).
    QApplication::instance()->notify(window, &close);
}

}

TEST(LumForm, FirstActivationClearsTheEditSelectionLaterOnesKeepIt)
{
    QWidget elsewhere;
    elsewhere.show();
    EditDialog dialog;
    dialog.edit->selectAll();
    dialog.show();
    activate(&dialog);
    ASSERT_TRUE(dialog.isActiveWindow());
    EXPECT_FALSE(dialog.edit->hasSelectedText());
    EXPECT_EQ(dialog.edit->cursorPosition(), 0);

    dialog.edit->setSelection(5, 4);
    activate(&elsewhere);
    activate(&dialog);
    EXPECT_EQ(dialog.edit->selectedText(), "text");
}

TEST(LumForm, TheCloseCommandIsRecordedUntilTheNextActivation)
{
    QWidget elsewhere;
    elsewhere.show();
    EditDialog dialog;
    dialog.show();
    activate(&dialog);
    EXPECT_FALSE(dialog.ClosedByCloseCommand());

    dialog.close();
    EXPECT_FALSE(dialog.ClosedByCloseCommand()) << "a close the program asks for is not the close command";

    dialog.show();
    activate(&dialog);
    sendWindowSystemClose(&dialog);
    EXPECT_TRUE(dialog.ClosedByCloseCommand());

    dialog.show();
    activate(&elsewhere);
    activate(&dialog);
    EXPECT_FALSE(dialog.ClosedByCloseCommand());
}

TEST(LumForm, OnCreateRunsOnceWhenConstructionEnds)
{
    struct Dialog : TfrmLumForm {
        int creates = 0;
        Dialog()
        {
            OnCreate = [this](QObject* sender) {
                FormCreate(sender);
                ++creates;
            };
            AfterConstruction();
        }
    } dialog;
    EXPECT_EQ(dialog.creates, 1);
    EXPECT_EQ(dialog.Name(), "frmLumForm");
    EXPECT_EQ(dialog.BorderStyle(), TFormBorderStyle::bsDialog);
}

// --- Enter and Escape while a drop-down is open ---------------------------------

namespace {

// An edit with a drop-down that records the dialog keys offered to it.
class DropDownEdit : public QLineEdit, public ILumDialogKeyControl {
public:
    using QLineEdit::QLineEdit;
    bool droppedDown = false;
    bool uses = true;
    std::vector<int> offered;

    bool IsDroppedDown() const override { return droppedDown; }
    bool HandleDialogKey(int Key) override
    {
        offered.push_back(Key);
        if (uses)
            droppedDown = false;
        return uses;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Like the field picker: the dialog keys go on to the dialog while open.
        if (droppedDown && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Escape)) {
            event->ignore();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

// A dialog with a default button (Enter) and a cancel button (Escape), both
// counting their presses.
class ButtonsDialog : public TfrmLumForm {
public:
    ButtonsDialog()
    {
        edit = new DropDownEdit(this);
        auto* ok = new QPushButton("OK", this);
        ok->setDefault(true);
        ok->move(0, 40);
        // A cancel button's Escape (a button's own shortcut clicks only after
        // a delay, so the shortcut stands for it).
        auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(ok, &QPushButton::clicked, this, [this] { ++okPresses; });
        connect(cancel, &QShortcut::activated, this, [this] { ++cancelPresses; });
        edit->setFocus();
        AfterConstruction();
    }
    DropDownEdit* edit;
    int okPresses = 0;
    int cancelPresses = 0;
};

}  // namespace

TEST(LumForm, EnterAndEscapeGoToAnOpenDropDownBeforeTheButtons)
{
    struct Case {
        const char* name;
        bool droppedDown;
        bool uses;
        Qt::Key key;
        std::vector<int> offered;
        int ok;
        int cancel;
    };
    const Case cases[] = {
        {"Enter, open", true, true, Qt::Key_Return, {13}, 0, 0},
        {"keypad Enter, open", true, true, Qt::Key_Enter, {13}, 0, 0},
        {"Escape, open", true, true, Qt::Key_Escape, {27}, 0, 0},
        {"Enter, closed", false, true, Qt::Key_Return, {}, 1, 0},
        {"Escape, closed", false, true, Qt::Key_Escape, {}, 0, 1},
        {"Enter, open, refused", true, false, Qt::Key_Return, {13}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonsDialog dialog;
        dialog.show();
        activate(&dialog);
        ASSERT_EQ(QApplication::focusWidget(), dialog.edit);
        dialog.edit->droppedDown = c.droppedDown;
        dialog.edit->uses = c.uses;

        QTest::keyClick(dialog.edit, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(dialog.edit->offered, c.offered);
        EXPECT_EQ(dialog.okPresses, c.ok);
        EXPECT_EQ(dialog.cancelPresses, c.cancel);
    }
}

TEST(LumForm, OnlyEnterAndEscapeAreOffered)
{
    ButtonsDialog dialog;
    dialog.edit->droppedDown = true;
    EXPECT_FALSE(dialog.DialogKey(9));
    EXPECT_TRUE(dialog.edit->offered.empty());
    EXPECT_TRUE(dialog.DialogKey(27));
    EXPECT_EQ(dialog.edit->offered, std::vector<int>{27});

    // A plain edit has the focus: nothing qualifies.
    auto* plain = new QLineEdit(&dialog);
    plain->setFocus();
    EXPECT_FALSE(dialog.DialogKey(13));
}
