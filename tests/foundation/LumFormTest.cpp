// The base dialog: the first activation takes the selection away from the
// focused edit, later ones keep it; the window's close command is recorded
// until the dialog is activated again.
#include "foundation/LumForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

namespace {

// Builds a dialog with one line edit that holds focus; AfterConstruction is called last, so the
// end-of-construction step runs with the edit already in place and focused.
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

// Pending events are processed before and after changing the active window, so show and activation
// events reach the dialog before the test reads its state.
void activate(QWidget* window)
{
    QApplication::processEvents();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}

void sendWindowSystemClose(QWidget* window)
{
    QCloseEvent close;
    // Marking the event spontaneous makes it look as if the window system sent it, which is what
    // sets it apart from a close() the program asks for.
    QSpontaneKeyEvent::setSpontaneous(&close);
    // Delivered as the window system delivers it (sendEvent would clear the flag).
    QApplication::instance()->notify(window, &close);
}

}

TEST(LumForm, FirstActivationClearsTheEditSelectionLaterOnesKeepIt)
{
    // A second shown window gives activation somewhere to go, so the dialog can lose activation
    // and get it back.
    QWidget elsewhere;
    elsewhere.show();
    EditDialog dialog;
    dialog.edit->selectAll();
    dialog.show();
    activate(&dialog);
    ASSERT_TRUE(dialog.isActiveWindow());
    EXPECT_FALSE(dialog.edit->hasSelectedText());
    EXPECT_EQ(dialog.edit->cursorPosition(), 0);

    // Position 5 with length 4 selects "text" in "Some text", so a kept selection can be checked
    // by its text.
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
    // Activating another window and then the dialog again clears the recorded close command.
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
            // The handler is set before AfterConstruction, so the single count shows the handler
            // runs exactly once, at that call.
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
