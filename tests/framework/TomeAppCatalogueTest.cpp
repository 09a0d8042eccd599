// The application object's catalogue services against a real catalogue-database
// object on a real catalogue: engine messages in error details, lookup values
// the catalogue holds, and the main caption.
#include "foundation/TomeApp.h"

#include "foundation/OpDAO3x.h"
#include "platform/ui/Application.h"
#include "support/ExplorerCatalogue.h"

#include <QWidget>

#include <gtest/gtest.h>

// Shelf is not a table of the catalogue, so opening it raises EDAOError. FAIL() is reached only if
// it does not.
TEST(TomeAppWithACatalogue, ErrorDetailsCarryTheEnginesMessages)
{
    ExplorerCatalogue cat;
    try {
        cat.db->Database->OpenRecordset("SELECT Title FROM Shelf", Variant(4), MissingParam);
        FAIL() << "opened a table the catalogue does not have";
    } catch (const EDAOError& error) {
        const QString details = cat.app.DAOErrorDetails(error, true);
        // The details come wrapped in double quotes and carry the engine's message, which names
        // the table.
        EXPECT_TRUE(details.startsWith('"') && details.endsWith('"')) << details.toStdString();
        EXPECT_TRUE(details.contains("Shelf")) << details.toStdString();
    }
}

TEST(TomeAppWithACatalogue, LookupValuesTheCatalogueHoldsAreNotNew)
{
    ExplorerCatalogue cat;
    // Only values the lookup table holds count as known, and they are compared without regard to
    // case.
    EXPECT_FALSE(cat.app.IsNewLookupValue({true, 1, "Publisher"}, "Penguin"));
    EXPECT_FALSE(cat.app.IsNewLookupValue({true, 2, "Publisher"}, "faber"));  // case does not count
    EXPECT_TRUE(cat.app.IsNewLookupValue({true, 1, "Publisher"}, "Nobody"));
    EXPECT_TRUE(cat.app.IsNewLookupValue({false, 1, "Publisher"}, "Penguin"));  // not checked

    // With the catalogue object gone, every value counts as new.
    cat.db.reset();
    EXPECT_TRUE(cat.app.IsNewLookupValue({true, 1, "Publisher"}, "Penguin"));  // no catalogue any more
}

TEST(TomeAppWithACatalogue, TheMainCaptionNamesTheCatalogue)
{
    ExplorerCatalogue cat;
    // The expected titles show only the major version, "v3" from "3.1", and the file path relative
    // to the data folder.
    cat.app.ProductTitle = "Volarix";
    cat.app.VersionText = "3.1";
    cat.app.DataFolderSetting = cat.dir.path();
    cat.app.DataFolderCache.clear();
    cat.db->DatabaseFileName = cat.dir.filePath("MyBooks.mdb");
    QWidget form;
    setApplicationMainForm(&form);

    cat.app.UpdateMainCaption();
    EXPECT_EQ(form.windowTitle().toStdString(), "Volarix v3 - \\MyBooks.mdb");
    // Guest mode appends a marker. CaptionWithoutFile then drops the file part and the marker too.
    cat.db->GuestMode = true;
    cat.app.UpdateMainCaption();
    EXPECT_EQ(form.windowTitle().toStdString(), "Volarix v3 - \\MyBooks.mdb [Read-Only Guest Mode]");
    cat.db->CaptionWithoutFile = true;
    cat.app.UpdateMainCaption();
    EXPECT_EQ(form.windowTitle().toStdString(), "Volarix v3");

    cat.db->CaptionWithoutFile = false;
    // With no catalogue object the caption is the title and version alone.
    cat.db.reset();
    cat.app.UpdateMainCaption();
    EXPECT_EQ(form.windowTitle().toStdString(), "Volarix v3");
    // Unregisters the local widget before it is destroyed.
    setApplicationMainForm(nullptr);
}
