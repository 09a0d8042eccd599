// The button edit and the seams for modal showing, open dialogs and help.
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/HelpSystem.h"
#include "platform/ui/ModalForm.h"
#include "platform/ui/OpenDialog.h"
#include "support/HelpRecorder.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModalRecorder.h"
#include "support/OpenDialogRecorder.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// The button stays 15 pixels wide within 4 pixels of the right edge, and the text margin reserves
// the same width so text does not run under it.
TEST(ButtonEdit, ButtonSitsInsideTheRightEdgeAndFiresTheEventWithTheEditAsSender)
{
    TRzButtonEdit edit;
    edit.resize(402, 21);
    edit.show();
    QToolButton* button = edit.Button();
    EXPECT_EQ(button->width(), 15);
    EXPECT_LE(button->geometry().right(), edit.width() - 1);
    EXPECT_GE(button->geometry().left(), edit.width() - 15 - 4);
    EXPECT_EQ(edit.textMargins().right(), 15);

    QObject* sender = nullptr;
    int clicks = 0;
    edit.OnButtonClick = [&](QObject* s) {
        sender = s;
        ++clicks;
    };
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // The handler receives the edit, not the button, as sender.
    EXPECT_EQ(sender, &edit);
    // The button is left out of the tab order.
    EXPECT_FALSE(edit.Button()->focusPolicy() & Qt::TabFocus);

    edit.SetButtonWidth(20);
    EXPECT_EQ(button->width(), 20);
    edit.SetText(QStringLiteral("C:\\x.mdb"));
    EXPECT_EQ(edit.Text(), QStringLiteral("C:\\x.mdb"));
}

TEST(ButtonEdit, WithoutAHandlerAClickDoesNothing)
{
    TRzButtonEdit edit;
    // With no handler set, a programmatic click must simply return.
    edit.ButtonClick();
    SUCCEED();
}

namespace {
// A form that may refuse to close, with one OK button.
class ProbeForm : public QDialog {
public:
    ProbeForm()
    {
        ok = new QPushButton(QStringLiteral("OK"), this);
        // OK accepts the dialog, which ShowModal reports as mrOk.
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        setWindowTitle(QStringLiteral("Probe"));
    }
    QPushButton* ok;
    // When true, closeEvent ignores the close, as a form refusing to close would.
    bool refuseClose = false;
    // Counts show events, so a test can check that one ShowModal shows the form once.
    int shown = 0;

protected:
    void showEvent(QShowEvent* e) override
    {
        ++shown;
        QDialog::showEvent(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (refuseClose)
            e->ignore();
        else
            QDialog::closeEvent(e);
    }
};
}  // namespace

TEST(ModalForm, ResponderSeesTheShownFormAndItsResultComesBack)
{
    ModalRecorder modal;
    // The queued action runs while the form is shown modally, standing in for the user.
    modal.queueAction([](QDialog& form) {
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.isModal());
        static_cast<ProbeForm&>(form).ok->click();
    });
    ProbeForm form;
    EXPECT_EQ(ShowModal(form), mrOk);
    // The form was shown exactly once and is hidden again after the modal run.
    EXPECT_EQ(form.shown, 1);
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(modal.count(), 1u);
    // The recorder logs the window title as the caption.
    EXPECT_EQ(modal.last().caption, QStringLiteral("Probe"));

    // No action: the seam closes the form as the user would.
    EXPECT_EQ(ShowModal(form), mrCancel);
    EXPECT_FALSE(form.isVisible());

    // A form that refuses to close is still hidden, with the cancel result.
    form.refuseClose = true;
    EXPECT_EQ(ShowModal(form), mrCancel);
    EXPECT_FALSE(form.isVisible());

    // A result set through done() is returned unchanged by ShowModal, here 7.
    modal.queueAction([](QDialog& f) { f.done(7); });
    form.refuseClose = false;
    EXPECT_EQ(ShowModal(form), 7);
}

TEST(OpenDialog, FilterTextBecomesQtNameFilters)
{
    // Each Name|patterns pair becomes "Name (patterns)". A ';' between patterns becomes a space
    // and *.* becomes *.
    EXPECT_EQ(openDialogNameFilters(QStringLiteral("CSV File|*.csv;*.tab|All Files|*.*")),
              (QStringList{QStringLiteral("CSV File (*.csv *.tab)"), QStringLiteral("All Files (*)")}));
    EXPECT_EQ(openDialogNameFilters(QStringLiteral("Volarix Databases|*.mdb")),
              QStringList{QStringLiteral("Volarix Databases (*.mdb)")});
    // An empty filter gives no name filters.
    EXPECT_TRUE(openDialogNameFilters(QString()).isEmpty());
}

TEST(OpenDialog, ExecuteAsksTheResponderAndKeepsTheFileNameOnCancel)
{
    OpenDialogRecorder recorder;
    recorder.queueAnswer(QStringLiteral("/data/a.mdb"));
    // nullopt stands for the user cancelling the second dialog.
    recorder.queueAnswer(std::nullopt);

    TOpenDialog dialog;
    dialog.DefaultExt = QStringLiteral("mdb");
    dialog.Filter = QStringLiteral("Volarix Databases|*.mdb");
    dialog.Title = QStringLiteral("Volarix Database");
    dialog.InitialDir = QStringLiteral("/data");
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, QStringLiteral("/data/a.mdb"));
    ASSERT_EQ(recorder.count(), 1u);
    EXPECT_EQ(recorder.last().DefaultExt, QStringLiteral("mdb"));
    EXPECT_EQ(recorder.last().Filter, QStringLiteral("Volarix Databases|*.mdb"));
    EXPECT_EQ(recorder.last().Title, QStringLiteral("Volarix Database"));
    EXPECT_EQ(recorder.last().InitialDir, QStringLiteral("/data"));
    // The first request starts with no file name.
    EXPECT_TRUE(recorder.last().FileName.isEmpty());

    EXPECT_FALSE(dialog.Execute());
    // Cancelling keeps the earlier FileName, and that name is what the second request started
    // from.
    EXPECT_EQ(dialog.FileName, QStringLiteral("/data/a.mdb"));
    EXPECT_EQ(recorder.last().FileName, QStringLiteral("/data/a.mdb"));
}

TEST(HelpSystem, RequestsGoToTheHandlerWithTheApplicationsHelpFile)
{
    HelpRecorder help;
    SetApplicationHelpFile(QStringLiteral("/opt/volarix/importer.chm"));
    // Context-only help uses the file set by SetApplicationHelpFile; ShowHelpContext names its own
    // file.
    ApplicationHelpContext(100);
    ShowHelpContext(QStringLiteral("/x/other.chm"), 1500);
    ASSERT_EQ(help.count(), 2u);
    EXPECT_EQ(help.calls()[0].HelpFile, QStringLiteral("/opt/volarix/importer.chm"));
    EXPECT_EQ(help.calls()[0].Context, 100);
    EXPECT_EQ(help.last().HelpFile, QStringLiteral("/x/other.chm"));
    ASSERT_TRUE(LastHelpRequest());
    // The most recent request is kept for inspection until it is cleared.
    EXPECT_EQ(LastHelpRequest()->Context, 1500);
    // Both globals are reset so later tests start with no help file and no request.
    SetApplicationHelpFile(QString());
    ClearLastHelpRequest();
    EXPECT_FALSE(LastHelpRequest());
}

TEST(HelpSystem, DefaultHandlerReportsAMissingHelpFile)
{
    // No HelpRecorder here, so the default handler runs and its message box goes to this recorder.
    MessageBoxRecorder boxes;
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.chm"));
    ShowHelpContext(missing, 100);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.last().text.contains(missing));
    EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
    ASSERT_TRUE(LastHelpRequest());
    EXPECT_EQ(LastHelpRequest()->HelpFile, missing);
    // The request stays recorded even though the file was missing, so it is cleared here.
    ClearLastHelpRequest();
}

TEST(Fonts, TahomaOrASubstituteOfAboutItsWidth)
{
    const QFont font = TahomaFont(8);
    EXPECT_EQ(font.pointSize(), 8);
    // The family reported is Tahoma even where the system substitutes another font.
    EXPECT_EQ(font.family(), QStringLiteral("Tahoma"));
    // The sentence of the main form's widest label fits the width it has there.
    const QFontMetrics metrics(font);
    // The sentence must fit in 420 - 22 - 8 = 390 pixels.
    EXPECT_LE(metrics.horizontalAdvance(
                  QStringLiteral("Note: To create a new database, choose File->New Database in Volarix.")),
              420 - 22 - 8);
}
