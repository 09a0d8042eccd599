// The placement component on real forms: its key and error, the scaling of
// its sizes, the order of the form's show handler and the placement, saving
// and restoring through the settings store, the window state at the first
// activation, centring over the main form, and the hooks given back.
#include "foundation/LumFormEnh.h"

#include "foundation/TomeApp.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScreenCursor.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// The key that makeForm gives every component. SetUp points the current-user store at a temporary
// file, so the key never touches real settings.
const QString formsKey = QStringLiteral("Software\\LUM\\Test\\Forms");

class LumFormEnhTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary directory, so it starts with no saved placement. Expected
    // centred positions are computed from the primary screen's available area, as (area size -
    // form size) / 2 + area origin.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        RegistryStore::setCurrentUserFile(dir.filePath("registry.ini"));
        workArea = QGuiApplication::primaryScreen()->availableGeometry();
    }
    void TearDown() override
    {
        // Clears the main form one test may set, since that form is a local destroyed when the
        // test ends, and detaches the store from the temporary file.
        setApplicationMainForm(nullptr);
        RegistryStore::setCurrentUserFile({});
    }

    // A form named frmTest of 300 x 200 with its component, not yet loaded.
    std::unique_ptr<TForm> makeForm(TLumFormEnh*& enh)
    {
        auto form = std::make_unique<TForm>();
        form->SetName("frmTest");
        form->resize(300, 200);
        // The component is not deleted here. TheFormMayGoFirst shows that it goes with the form.
        enh = new TLumFormEnh(form.get());
        enh->RegistryKey = formsKey;
        return form;
    }

    // The window state is applied at the first activation, so showing alone is not enough.
    // processEvents delivers the activation.
    void showAndActivate(TForm& form)
    {
        form.show();
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
    }

    QTemporaryDir dir;
    QRect workArea;
};

}

// With no application object, no key and SaveSize set, Loaded throws a runtime_error with this
// exact message. A component that saves nothing loads without a key, and its key stays empty.
TEST_F(LumFormEnhTest, SavingWithoutAKeyOrApplicationObjectFailsToLoad)
{
    ASSERT_EQ(TomeApplication, nullptr);
    TForm form;
    auto* enh = new TLumFormEnh(&form);
    enh->SaveSize = true;
    try {
        enh->Loaded();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "RegistryKey not set!");
    }

    auto* quiet = new TLumFormEnh(&form);
    EXPECT_NO_THROW(quiet->Loaded()) << "without saving no key is needed";
    EXPECT_EQ(quiet->RegistryKey, "");
}

// While an application object exists, the key is built from its ProductKeyName. A key set before
// Loaded is kept as given.
TEST_F(LumFormEnhTest, TheKeyComesFromTheApplicationObjectsProductKeyName)
{
    TTomeApp app;
    app.ProductKeyName = "Volarix";
    TForm form;
    auto* enh = new TLumFormEnh(&form);
    enh->SavePosition = true;
    enh->Loaded();
    EXPECT_EQ(enh->RegistryKey, "Software\\LUM\\Volarix\\Forms");

    auto* given = new TLumFormEnh(&form);
    given->RegistryKey = "Software\\Other";
    given->Loaded();
    EXPECT_EQ(given->RegistryKey, "Software\\Other");
}

// Sizes are scaled by the current font height divided by the stored text height, only when that is
// greater than 1, and truncated to int. For example, a factor of 1.333 turns 70 into 93. Percent
// default sizes keep their values, while the Max and Min sizes still grow. A zero maximum stays
// zero. The ASSERT keeps h * 3 / 4 and h / 2 positive and below h.
TEST_F(LumFormEnhTest, SizesGrowWithATallerFontAndNeverShrink)
{
    TForm form;
    const int h = QFontMetrics(form.font()).height();
    ASSERT_GT(h, 3);
    struct Case {
        const char* name;
        int storedTextHeight;
        bool percent;
        double factor;  // 0: nothing scaled
    };
    const Case cases[] = {
        {"a third taller", h * 3 / 4, false, double(h) / (h * 3 / 4)},
        {"percent sizes keep their percentages", h / 2, true, double(h) / (h / 2)},
        {"designed taller: nothing shrinks", h + 4, false, 0},
        {"same height", h, false, 0},
        {"no stored height", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* enh = new TLumFormEnh(&form);
        enh->SetTextHeight(c.storedTextHeight);
        enh->DefWinSizePercent = c.percent;
        enh->DefWinSizeX = 70;
        enh->DefWinSizeY = 333;
        enh->DefWinSizeXMax = 801;
        enh->DefWinSizeYMax = 0;
        enh->MinSizeX = 101;
        enh->MinSizeY = 53;
        enh->MaxSizeX = 1001;
        enh->MaxSizeY = 999;
        enh->Loaded();
        const auto grown = [&](int size) { return c.factor > 0 ? static_cast<int>(size * c.factor) : size; };
        EXPECT_EQ(enh->DefWinSizeX, c.percent ? 70 : grown(70));
        EXPECT_EQ(enh->DefWinSizeY, c.percent ? 333 : grown(333));
        EXPECT_EQ(enh->DefWinSizeXMax, grown(801));
        EXPECT_EQ(enh->DefWinSizeYMax, 0);
        EXPECT_EQ(enh->MinSizeX, grown(101));
        EXPECT_EQ(enh->MinSizeY, grown(53));
        EXPECT_EQ(enh->MaxSizeX, grown(1001));
        EXPECT_EQ(enh->MaxSizeY, grown(999));
        delete enh;
    }
}

// The form's OnShow is set before Loaded, and the component still runs it first. The placement
// then centres the 200 x 100 size that handler chose, not the original 300 x 200. The order list
// shows the component adds no entry of its own.
TEST_F(LumFormEnhTest, TheFormsShowHandlerRunsBeforeThePlacement)
{
    TLumFormEnh* enh = nullptr;
    auto form = makeForm(enh);
    QStringList order;
    form->OnShow = [&](QObject* sender) {
        EXPECT_EQ(sender, form.get());
        order << "form";
        form->resize(200, 100);
    };
    enh->Loaded();
    form->show();
    // Centred with the size the form's own handler gave it.
    EXPECT_EQ(order, QStringList{"form"});
    EXPECT_EQ(form->size(), QSize(200, 100));
    EXPECT_EQ(form->pos(), QPoint((workArea.width() - 200) / 2 + workArea.x(),
                                  (workArea.height() - 100) / 2 + workArea.y()));
}

// Closing writes Left, Top, Width, Height and WindowState as text under the form's name, with
// state 0 for a normal window. A new form with the same name then shows at the saved position and
// size.
TEST_F(LumFormEnhTest, PlacementIsSavedOnCloseAndRestoredOnShow)
{
    {
        TLumFormEnh* enh = nullptr;
        auto form = makeForm(enh);
        form->SetBorderStyle(TFormBorderStyle::bsSizeable);
        enh->SavePosition = enh->SaveSize = true;
        enh->Loaded();
        showAndActivate(*form);
        form->move(workArea.x() + 30, workArea.y() + 40);
        form->resize(320, 210);
        EXPECT_TRUE(form->close());
    }
    const TRegIniFile registry(formsKey);
    EXPECT_EQ(registry.ReadString("frmTest", "Left", ""), QString::number(workArea.x() + 30));
    EXPECT_EQ(registry.ReadString("frmTest", "Top", ""), QString::number(workArea.y() + 40));
    EXPECT_EQ(registry.ReadString("frmTest", "Width", ""), "320");
    EXPECT_EQ(registry.ReadString("frmTest", "Height", ""), "210");
    EXPECT_EQ(registry.ReadString("frmTest", "WindowState", ""), "0");

    TLumFormEnh* enh = nullptr;
    auto form = makeForm(enh);
    enh->SavePosition = enh->SaveSize = true;
    enh->Loaded();
    form->show();
    EXPECT_EQ(form->pos(), QPoint(workArea.x() + 30, workArea.y() + 40));
    EXPECT_EQ(form->size(), QSize(320, 210));
}

// While OnCloseQuery refuses, nothing is written and the section does not exist. Once it allows
// the close, the position is saved.
TEST_F(LumFormEnhTest, ARefusedCloseSavesNothing)
{
    TLumFormEnh* enh = nullptr;
    auto form = makeForm(enh);
    bool allow = false;
    form->OnCloseQuery = [&](QObject*, bool& canClose) { canClose = allow; };
    enh->SavePosition = true;
    enh->Loaded();
    showAndActivate(*form);
    EXPECT_FALSE(form->close());
    EXPECT_FALSE(TRegIniFile(formsKey).SectionExists("frmTest"));
    allow = true;
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(TRegIniFile(formsKey).ValueExists("frmTest", "Left"));
}

// A stored Left of -999999 counts as no saved position, so the form is centred even though Top is
// stored.
TEST_F(LumFormEnhTest, TheSentinelLeftCountsAsNotSaved)
{
    TRegIniFile registry(formsKey);
    registry.WriteInteger("frmTest", "Left", -999999);
    registry.WriteInteger("frmTest", "Top", 5);
    TLumFormEnh* enh = nullptr;
    auto form = makeForm(enh);
    enh->SavePosition = true;
    enh->Loaded();
    form->show();
    EXPECT_EQ(form->pos(), QPoint((workArea.width() - 300) / 2 + workArea.x(),
                                  (workArea.height() - 200) / 2 + workArea.y()));
}

// A stored WindowState of 2 does not maximise the form on show. The form is maximised at
// activation, and only when AllowMaximized is set. The form's own OnActivate still runs in both
// cases.
TEST_F(LumFormEnhTest, TheWindowStateIsAppliedAtTheFirstActivation)
{
    TRegIniFile registry(formsKey);
    registry.WriteInteger("frmTest", "Width", 320);
    registry.WriteInteger("frmTest", "Height", 210);
    registry.WriteInteger("frmTest", "WindowState", 2);
    for (const bool allow : {true, false}) {
        SCOPED_TRACE(allow ? "maximizing allowed" : "maximizing not allowed");
        TLumFormEnh* enh = nullptr;
        auto form = makeForm(enh);
        form->SetBorderStyle(TFormBorderStyle::bsSizeable);
        enh->SaveSize = true;
        enh->AllowMaximized = allow;
        int activations = 0;
        form->OnActivate = [&](QObject*) { ++activations; };
        enh->Loaded();
        form->show();
        EXPECT_FALSE(form->isMaximized()) << "not before the activation";
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
        EXPECT_EQ(form->isMaximized(), allow);
        EXPECT_GE(activations, 1) << "the form's own handler still runs";
    }
}

// The main form is centred on the work area because no main form is set yet when it loads. The
// dialog is centred over the moved main form. With the main form at (100, 60) and 400 x 300, a 200
// x 100 dialog lands at 100 + 100 = 200 and 60 + 100 = 160.
TEST_F(LumFormEnhTest, ADialogOpensCentredOverTheMainForm)
{
    TForm mainForm;
    auto* mainEnh = new TLumFormEnh(&mainForm);
    mainEnh->Loaded();
    mainForm.resize(400, 300);
    setApplicationMainForm(&mainForm);
    mainForm.show();
    EXPECT_EQ(mainForm.pos(), QPoint((workArea.width() - 400) / 2 + workArea.x(),
                                     (workArea.height() - 300) / 2 + workArea.y()));
    mainForm.move(workArea.x() + 100, workArea.y() + 60);

    TLumFormEnh* enh = nullptr;
    auto dialog = makeForm(enh);
    dialog->resize(200, 100);
    enh->Loaded();
    dialog->show();
    EXPECT_EQ(dialog->pos(), QPoint(workArea.x() + 200, workArea.y() + 160));
}

// Deleting the component restores the form's OnShow, which was set before Loaded. OnActivate and
// OnCloseQuery, which were empty, are left empty.
TEST_F(LumFormEnhTest, TheOwnersHandlersAreGivenBackWhenTheComponentGoes)
{
    TForm form;
    int shows = 0;
    form.OnShow = [&](QObject*) { ++shows; };
    auto* enh = new TLumFormEnh(&form);
    enh->Loaded();
    delete enh;
    ASSERT_TRUE(form.OnShow);
    form.OnShow(&form);
    EXPECT_EQ(shows, 1);
    EXPECT_FALSE(form.OnActivate);
    EXPECT_FALSE(form.OnCloseQuery);
}

// Destroying the form destroys the component with it. The test passes if that teardown completes
// without the component using the form.
TEST_F(LumFormEnhTest, TheFormMayGoFirst)
{
    auto form = std::make_unique<TForm>();
    auto* enh = new TLumFormEnh(form.get());
    enh->SavePosition = true;
    enh->RegistryKey = formsKey;
    enh->Loaded();
    form.reset();  // the component goes with it and must not touch it
    SUCCEED();
}

// Start-up registers a bitmap cursor under crTomeDragCopy, and finalising removes it, so a lookup
// falls back to the arrow cursor.
TEST(LumFormEnhUnit, StartUpRegistersTheDragCopyCursor)
{
    InitLumFormEnhUnit();
    EXPECT_EQ(Screen.Cursors(crTomeDragCopy).shape(), Qt::BitmapCursor);
    FinalizeLumFormEnhUnit();
    EXPECT_EQ(Screen.Cursors(crTomeDragCopy).shape(), Qt::ArrowCursor);
}
