// Image lists filled from bitmap resources, their 24-pixel twins, and the
// start-up resources: the clear-button glyph, the drag-copy cursor and the
// system image lists.
#include "foundation/LumClearButton.h"
#include "foundation/LumImage.h"
#include "foundation/LumImageList.h"

#include "platform/ui/Resources.h"
#include "platform/ui/ScreenCursor.h"

#include <QResource>

#include <gtest/gtest.h>

namespace {

// SAVE16 (16 x 16), SAVE24 and 24 (24 x 24): fuchsia ground, a square of ink.
const QString TwinResources = QStringLiteral(VOLARIX_FIXTURES_DIR "/bitmaps/twins.rcc");

// Registers the twins resource file before each test and unregisters it after, so the bitmap names
// resolve only while a test runs; list16 keeps the default size and list24 is 24 by 24.
class LumImageListTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QResource::registerResource(TwinResources)); }
    void TearDown() override { QResource::unregisterResource(TwinResources); }

    TLumImageList list16;
    TLumImageList list24{24, 24};
};

}  // namespace

TEST_F(LumImageListTest, AddsTheBitmapAndItsTwin)
{
    // Linking list24 as the twin list makes AddResourceBitmap add the 24-pixel bitmap there as
    // well.
    list16.Imagelist24 = &list24;
    list16.AddResourceBitmap(QStringLiteral("SAVE16"), clFuchsia);
    ASSERT_EQ(list16.Count(), 1);
    ASSERT_EQ(list24.Count(), 1);
    EXPECT_EQ(list16.Image(0).size(), QSize(16, 16));
    EXPECT_EQ(list24.Image(0).size(), QSize(24, 24));
    // the mask colour is transparent, the ink is not
    EXPECT_EQ(qAlpha(list16.Image(0).pixel(0, 0)), 0);
    // Point (8, 12) lies inside the ink square, so it keeps its colour with full alpha.
    EXPECT_EQ(list16.Image(0).pixel(8, 12), qRgb(0, 0, 160));
    EXPECT_EQ(qAlpha(list24.Image(0).pixel(0, 0)), 0);
}

TEST_F(LumImageListTest, WithoutTwinListOnlyThisListGrows)
{
    // No twin list is linked here, so list24 stays empty even though the bitmap is found.
    list16.AddResourceBitmap(QStringLiteral("save16"), clFuchsia);  // names compare without case
    EXPECT_EQ(list16.Count(), 1);
    EXPECT_EQ(list24.Count(), 0);
}

TEST_F(LumImageListTest, MissingResourceAddsNothingButStillFeedsTheTwin)
{
    list16.Imagelist24 = &list24;
    // "XY" has no bitmap; a name of two characters or fewer gives the twin "24".
    EXPECT_NO_THROW(list16.AddResourceBitmap(QStringLiteral("XY"), clFuchsia));
    EXPECT_EQ(list16.Count(), 0);
    ASSERT_EQ(list24.Count(), 1);
    EXPECT_EQ(list24.Image(0).pixel(12, 18), qRgb(0, 128, 0));

    // An empty name also falls under the two-character rule, so the twin "24" is added again and
    // list24 reaches two images.
    list16.AddResourceBitmap(QString(), clFuchsia);
    EXPECT_EQ(list16.Count(), 0);
    EXPECT_EQ(list24.Count(), 2);

    // Here neither the bitmap nor a twin is found, so neither list grows.
    list16.AddResourceBitmap(QStringLiteral("NOSUCH16"), clFuchsia);
    EXPECT_EQ(list16.Count(), 0);
    EXPECT_EQ(list24.Count(), 2);
}

TEST_F(LumImageListTest, TwinPassesTheImageOnToItsOwnTwin)
{
    TLumImageList further(24, 24);
    list16.Imagelist24 = &list24;
    // Giving list24 its own twin link makes the image travel one step further down the chain.
    list24.Imagelist24 = &further;
    list16.AddResourceBitmap(QStringLiteral("SAVE16"), clFuchsia);
    EXPECT_EQ(list24.Count(), 1);
    EXPECT_EQ(further.Count(), 1);  // SAVE24 again
}

TEST(LumStartupResources, ClearButtonGlyphIsLoadedAtStartUp)
{
    // Init creates ClearButtonImages holding the glyph, and Finalize sets the pointer back to
    // null.
    InitLumClearButtonUnit();
    ASSERT_NE(ClearButtonImages, nullptr);
    ASSERT_EQ(ClearButtonImages->Count(), 1);
    const QImage glyph = ClearButtonImages->Image(0);
    EXPECT_EQ(glyph.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(glyph.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(glyph.pixel(8, 3)), 255);
    FinalizeLumClearButtonUnit();
    EXPECT_EQ(ClearButtonImages, nullptr);
}

TEST(LumStartupResources, ClearButtonIsA256ColourBitmap)
{
    const QImage bitmap = LoadBitmapResource(QStringLiteral("CLEARBUTTON"));
    EXPECT_EQ(bitmap.size(), QSize(16, 16));
    EXPECT_EQ(bitmap.format(), QImage::Format_Indexed8);
    // For an indexed image, pixel() returns the colour-table entry, so the corner can be compared
    // with clFuchsia.
    EXPECT_EQ(bitmap.pixel(0, 0), clFuchsia);
}

TEST(LumStartupResources, DragCopyCursorCanBeGivenItsNumber)
{
    const QCursor cursor = LoadCursorResource(QStringLiteral("TOME_DRAG_COPY"));
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
    EXPECT_EQ(cursor.hotSpot(), QPoint(0, 0));

    // The cursor is stored under the negative slot -23; once it is removed, looking up that slot
    // gives the arrow shape.
    Screen.SetCursors(-23, cursor);
    EXPECT_EQ(Screen.Cursors(-23).shape(), Qt::BitmapCursor);
    Screen.RemoveCursors(-23);
    EXPECT_EQ(Screen.Cursors(-23).shape(), Qt::ArrowCursor);
}

TEST(LumStartupResources, MissingResourceNamesItself)
{
    // A try block is used instead of EXPECT_THROW so that the exception's message can be checked.
    try {
        LoadBitmapResource(QStringLiteral("NOPE"));
        FAIL() << "no exception";
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Resource NOPE not found"));
    }
    EXPECT_THROW(LoadCursorResource(QStringLiteral("NOPE")), EResNotFound);
}

TEST(LumStartupResources, UnitStartUpAndExit)
{
    InitLumImageUnit();
    ASSERT_NE(SysImageListLarge, nullptr);
    ASSERT_NE(SysImageListSmall, nullptr);
    EXPECT_EQ(SysImageListLarge->Width(), 32);
    EXPECT_EQ(SysImageListSmall->Width(), 16);
    FinalizeLumImageUnit();
    EXPECT_EQ(SysImageListLarge, nullptr);
    EXPECT_EQ(SysImageListSmall, nullptr);

    // Unlike the image unit, the image list unit leaves LumImages null both after start-up and
    // after exit.
    InitLumImageListUnit();
    EXPECT_EQ(LumImages, nullptr);
    FinalizeLumImageListUnit();
    EXPECT_EQ(LumImages, nullptr);
}
