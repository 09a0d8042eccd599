// The check box driven as a user would: mouse clicks, the space bar and the
// caption's accelerator; read-only against all three, code still setting it.
#include "foundation/LumCheckBox.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The fixture opens a real window holding a plain check box and the tested box; keyboard input and
// accelerators reach a widget only in a shown, active window, hence the show and processEvents
// before any test.
class LumCheckBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        // The other box is only somewhere else for the focus to sit, so the accelerator test can
        // tell whether the tested box took the focus.
        other = new QCheckBox("&Other", window.get());
        layout->addWidget(other);
        box = new TLumCheckBox("&Use genre", window.get());
        layout->addWidget(box);
        // Counts each OnChange call and keeps its sender, so tests can check that only user
        // actions fire it.
        box->OnChange = [this](QObject* sender) {
            ++changes;
            lastSender = sender;
        };
        window->show();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
    }

    void click() { QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center()); }
    void space()
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
    }
    void accelerator()
    {
        // The focus is moved away first so that Alt+U really goes through the caption's
        // accelerator and not through the focused box.
        other->setFocus();
        QTest::keyClick(window.get(), Qt::Key_U, Qt::AltModifier);
        // The accelerator presses the button and lets it go a moment later.
        while (box->isDown())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    std::unique_ptr<QWidget> window;
    QCheckBox* other = nullptr;
    TLumCheckBox* box = nullptr;
    int changes = 0;
    QObject* lastSender = nullptr;
};

}

TEST_F(LumCheckBoxTest, UserTogglesChangeTheStateAndFireOnChangeEachTime)
{
    click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(lastSender, box);
    space();
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(changes, 2);
    accelerator();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(changes, 3);
}

// Read-only is tried against all three inputs both while unchecked and while checked, so a toggle
// in either direction would show; code's setChecked still works in between.
TEST_F(LumCheckBoxTest, ReadOnlyIgnoresClicksSpaceAndTheAccelerator)
{
    box->SetReadOnly(true);
    click();
    space();
    accelerator();
    EXPECT_FALSE(box->isChecked());
    box->setChecked(true);
    click();
    space();
    accelerator();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(changes, 0);
    EXPECT_NE(QApplication::focusWidget(), box) << "the accelerator must not even take the focus";
}

TEST_F(LumCheckBoxTest, CodeSetsTheStateWithoutOnChange)
{
    box->setChecked(true);
    box->setChecked(false);
    EXPECT_EQ(changes, 0);
    box->SetReadOnly(true);
    box->setChecked(true);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(changes, 0);
}

// Each caption set while ShowAccelChar is off has every ampersand doubled, including ones already
// doubled: "&&a&" becomes "&&&&a&&". The caption set before the switch is left as it was.
TEST(LumCheckBox, ShowAccelCharOffDoublesEveryAmpersandOfEachNewCaption)
{
    TLumCheckBox box;
    box.SetCaption("Tom & Jerry");
    EXPECT_EQ(box.Caption(), "Tom & Jerry");
    box.SetShowAccelChar(false);
    EXPECT_EQ(box.Caption(), "Tom & Jerry") << "changing the setting leaves the caption alone";
    box.SetCaption("Tom & Jerry");
    EXPECT_EQ(box.Caption(), "Tom && Jerry");
    box.SetCaption("Tom & Jerry");
    EXPECT_EQ(box.Caption(), "Tom && Jerry");
    box.SetCaption("&&a&");
    EXPECT_EQ(box.Caption(), "&&&&a&&");
}
