/*
 * Tests TTomeConfig and the registry helpers it uses: its constructed values, its clamping and
 * text setters, and LoadFromRegistry and SaveToRegistry against a registry store that
 * SettingsFixture redirects into a file inside a temporary folder. Most load tests clear the
 * product key, write raw values under Key, load a fresh config and compare one field, so that each
 * case sees only its own values. Some tests check that old values are moved into newer ones and
 * then deleted. Others cover margins kept as 8-byte binaries, the numbered file-viewer lists and
 * the TRegIniFile text conversions. Tests without the fixture run with no application object and
 * expect loading and saving to throw.
 */
#include "foundation/FileViewerApps.h"
#include "foundation/LumCommonBase.h"
#include "foundation/LumRegistry.h"
#include "foundation/TomeApp.h"
#include "foundation/TomeConfig.h"
#include "foundation/TomeUtils.h"
#include "platform/registry/RegistryStore.h"
#include "platform/shell/ShellFolders.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The Config section under the product key that SetUp gives the app;
// TLumRegIniFile("Software\\Lum\\TestProduct") with section "Config" reaches the same place, so
// raw store writes here are what LoadFromRegistry reads.
const QString Key = "Software\\Lum\\TestProduct\\Config";

// A settings file, documents folders and a data folder of their own, and an
// application object whose settings live there.
class SettingsFixture : public ::testing::Test {
protected:
    // The store and the folders are redirected before CreateConfig and ResolveDataFolder run, so
    // anything those calls read or write lands in the temporary tree.
    void SetUp() override
    {
        // Stops the test before any global is pointed at a folder that does not exist.
        ASSERT_TRUE(tree.isValid());
        // Every RegistryStore::currentUser read and write now goes to registry.ini in this test's
        // own temporary folder, so each test starts from an empty store.
        RegistryStore::setCurrentUserFile(tree.filePath("registry.ini"));
        setDocumentsFolder(tree.filePath("Documents"));
        setCommonDocumentsFolder(tree.filePath("Common"));
        app.ProductKeyName = "TestProduct";
        app.DataFolderSetting = tree.filePath("Data");
        // Created ahead of ResolveDataFolder so that the folder it resolves exists on disk.
        QDir().mkpath(app.DataFolderSetting);
        app.CreateConfig();
        // The expected paths in the load tests are appended straight to this value, so those tests
        // rely on it ending with a separator.
        dataFolder = app.ResolveDataFolder(true, true);
    }

    // The three redirections are global; clearing them keeps later tests away from a folder that
    // is deleted along with the fixture.
    void TearDown() override
    {
        RegistryStore::setCurrentUserFile({});
        setDocumentsFolder({});
        setCommonDocumentsFolder({});
    }

    // Shorthand for the redirected current-user store that the tests write raw values into and
    // check afterwards.
    RegistryStore& store() { return RegistryStore::currentUser(); }

    // Declared before app, so members are destroyed in reverse order and the application object is
    // gone before the folder is removed.
    QTemporaryDir tree;
    TTomeApp app;
    QString dataFolder;
};

// Turns integer fields into text so that integer and string cases share one QString comparison in
// the load table.
QString text(int value)
{
    return QString::number(value);
}

}  // namespace

// Apart from ReportUnits (2) and the FileViewerApps root key, a constructed config holds zero,
// false or empty; the defaults seen in the load tests come from LoadFromRegistry, not from the
// constructor.
TEST(TTomeConfig, ConstructedValuesAreZeroFalseOrEmpty)
{
    const TTomeConfig config;
    EXPECT_EQ(config.ReportUnits, 2);
    EXPECT_EQ(config.Margins.Left, 0.0f);
    EXPECT_EQ(config.Margins.Top, 0.0f);
    EXPECT_EQ(config.Margins.Right, 0.0f);
    EXPECT_EQ(config.Margins.Bottom, 0.0f);
    EXPECT_EQ(config.AutoBackupMaxBackups(), 0);
    EXPECT_EQ(config.MaxDropDown(), 0);
    EXPECT_EQ(config.NewRecordPeriod(), 0);
    EXPECT_FALSE(config.AutoComplete());
    EXPECT_FALSE(config.CapitalizeAuto());
    EXPECT_EQ(config.CapitalizeType(), 0);
    EXPECT_EQ(config.TwainSource, 0);
    EXPECT_EQ(config.SearchToolbar, 0);
    EXPECT_TRUE(config.TextBool_Checked().isEmpty());
    EXPECT_TRUE(config.SpTBXSkin().isEmpty());
    EXPECT_TRUE(config.DoNotCapitalize.isEmpty());
    EXPECT_TRUE(config.WebBrowser.isEmpty());
    EXPECT_EQ(config.MemoDefaultTextColor, 0);
    EXPECT_EQ(config.FileViewerApps.Count(), 0);
    EXPECT_EQ(config.FileViewerApps.RootKey(), "Software\\Lum\\Multimedia");
}

// Each case sets a start value and then the value under test on a fresh config. For example,
// AutoBackupMaxBackups goes from 5 to 0 and comes back as 1, and 5 to 100 comes back as 99, so it
// is held between 1 and 99.
TEST(TTomeConfig, ClampingSetters)
{
    struct Case {
        int start;
        int value;
        int expected;
    };
    // A value equal to the current one is taken as it is.
    for (const Case& c : {Case{0, 0, 0}, Case{5, 0, 1}, Case{5, -7, 1}, Case{5, 100, 99}, Case{5, 99, 99},
                          Case{5, 42, 42}}) {
        // A new config for each case, so the start value is the only earlier state the setter
        // sees.
        TTomeConfig config;
        config.SetAutoBackupMaxBackups(c.start);
        config.SetAutoBackupMaxBackups(c.value);
        EXPECT_EQ(config.AutoBackupMaxBackups(), c.expected) << c.start << " " << c.value;
    }
    // The table expects 300 to give 44, 256 to give 4 and 260 to give 4, as if the value were cut
    // to its low byte before being held between 4 and 60; 200 and 61 are held at 60, and 2 is
    // raised to 4.
    for (const Case& c : {Case{0, 0, 0}, Case{16, 300, 44}, Case{16, 2, 4}, Case{16, 200, 60}, Case{16, 256, 4},
                          Case{4, 260, 4}, Case{16, 61, 60}}) {
        TTomeConfig config;
        config.SetMaxDropDown(c.start);
        config.SetMaxDropDown(c.value);
        EXPECT_EQ(config.MaxDropDown(), c.expected) << c.start << " " << c.value;
    }
    // NewRecordPeriod has a lower bound of 1 and no upper bound within these cases: 500 stays 500.
    for (const Case& c : {Case{0, 0, 0}, Case{60, 0, 1}, Case{60, -1, 1}, Case{60, 500, 500}}) {
        TTomeConfig config;
        config.SetNewRecordPeriod(c.start);
        config.SetNewRecordPeriod(c.value);
        EXPECT_EQ(config.NewRecordPeriod(), c.expected) << c.start << " " << c.value;
    }
}

// Text values are trimmed, and a blank one falls back on "Yes", "No" or DefaultSkinName(). Folder
// setters drop one trailing separator of either kind, and an empty folder stays empty.
TEST(TTomeConfig, TextSetters)
{
    TTomeConfig config;
    config.SetTextBool_Checked("   ");
    EXPECT_EQ(config.TextBool_Checked(), "Yes");
    config.SetTextBool_Checked(" Ja ");
    EXPECT_EQ(config.TextBool_Checked(), "Ja");
    config.SetTextBool_Unchecked("");
    EXPECT_EQ(config.TextBool_Unchecked(), "No");
    config.SetSpTBXSkin("");
    EXPECT_EQ(config.SpTBXSkin(), DefaultSkinName());
    config.SetSpTBXSkin("Aluminum");
    EXPECT_EQ(config.SpTBXSkin(), "Aluminum");
    config.SetDefaultFolderImage("/srv/pictures/");
    EXPECT_EQ(config.DefaultFolderImage(), "/srv/pictures");
    config.SetDefaultFolderAudio("C:\\Music\\");
    EXPECT_EQ(config.DefaultFolderAudio(), "C:\\Music");
    config.SetDefaultFolderVideo("");
    EXPECT_EQ(config.DefaultFolderVideo(), "");
    // The capitalisation setters also set the process-wide values that GlobalCapitalizeType and
    // GlobalCapitalizeAuto return.
    config.SetCapitalizeType(1);
    config.SetCapitalizeAuto(true);
    EXPECT_EQ(GlobalCapitalizeType(), 1);
    EXPECT_TRUE(GlobalCapitalizeAuto());
}

// Both calls throw std::logic_error before any store access when no application object exists.
TEST(TTomeConfig, LoadingOrSavingWithoutTheApplicationObjectFailsCleanly)
{
    // Guards against an application object left registered by an earlier fixture test, which would
    // make this test pass for the wrong reason.
    ASSERT_EQ(TomeApplication, nullptr);
    TTomeConfig config;
    EXPECT_THROW(config.LoadFromRegistry(), std::logic_error);
    EXPECT_THROW(config.SaveToRegistry(), std::logic_error);
}

// Only fields still at 0 are filled in: BitmapSizeMenu keeps its 20. The toolbar size may be 16 or
// 24, so the test accepts either.
TEST(TTomeConfig, FixBitmapSizesFillsOnlyZeros)
{
    TTomeConfig config;
    config.BitmapSizeMenu = 20;
    config.FixBitmapSizes();
    EXPECT_EQ(config.BitmapSizeMenu, 20);
    EXPECT_EQ(config.BitmapSizeDataEntry, 16);
    EXPECT_TRUE(config.BitmapSizeToolbar == 16 || config.BitmapSizeToolbar == 24);
}

// One stored value (absent when null) and the field it loads into.
struct LoadCase {
    // The value name under Key that is written before loading.
    const char* name;
    // Null means the value is not written at all, while "" writes an empty string; the two can
    // load differently, as the ImagePlaceholderPersonalRating cases show.
    const char* stored;
    // Reads the loaded field back as text so that every case compares QStrings.
    std::function<QString(const TTomeConfig&)> field;
    // Takes the resolved data folder because some defaults and stored relative paths expand under
    // it.
    std::function<QString(const QString& dataFolder)> expected;
};

// Builds a QString from the UTF-8 literals in the table.
QString fixed(const char* value)
{
    return QString::fromUtf8(value);
}

// Each case: wipe the product key, write at most one value, load into a new config and compare.
// For example, a missing MaxDropDown loads as 16, SearchToolbar "5" or "0" loads as 1, and
// "\\Custom\\Out.rpt" expands to dataFolder + "Custom/Out.rpt".
TEST_F(SettingsFixture, LoadReadsEachValueWithItsDefaultAndRule)
{
    // Builds an expectation that ignores the data folder and always returns the given literal.
    auto is = [](const char* value) { return [value](const QString&) { return fixed(value); }; };
    // Unparsable text such as "not a number" loads the default, here 1 for AutoComplete. A stored
    // empty ImagePlaceholderPersonalRating stays empty, while a missing one gets the path under
    // the data folder.
    const LoadCase cases[] = {
        {"MaxDropDown", "300", [](auto& c) { return text(c.MaxDropDown()); }, is("44")},
        {"MaxDropDown", "2", [](auto& c) { return text(c.MaxDropDown()); }, is("4")},
        {"MaxDropDown", "200", [](auto& c) { return text(c.MaxDropDown()); }, is("60")},
        {"MaxDropDown", nullptr, [](auto& c) { return text(c.MaxDropDown()); }, is("16")},
        // Equal to the constructed 0, so the setter keeps it.
        {"AutoBackupMaxBackups", "0", [](auto& c) { return text(c.AutoBackupMaxBackups()); }, is("0")},
        {"AutoBackupMaxBackups", "150", [](auto& c) { return text(c.AutoBackupMaxBackups()); }, is("99")},
        {"AutoBackupMaxBackups", nullptr, [](auto& c) { return text(c.AutoBackupMaxBackups()); }, is("5")},
        {"NewRecordPeriod", "-5", [](auto& c) { return text(c.NewRecordPeriod()); }, is("1")},
        {"NewRecordPeriod", nullptr, [](auto& c) { return text(c.NewRecordPeriod()); }, is("60")},
        {"SearchToolbar", "5", [](auto& c) { return text(c.SearchToolbar); }, is("1")},
        {"SearchToolbar", "0", [](auto& c) { return text(c.SearchToolbar); }, is("1")},
        {"SearchToolbar", "3", [](auto& c) { return text(c.SearchToolbar); }, is("3")},
        {"SearchToolbar", "260", [](auto& c) { return text(c.SearchToolbar); }, is("4")},
        {"SearchToolbar", nullptr, [](auto& c) { return text(c.SearchToolbar); }, is("1")},
        {"TextBool_Checked", "", [](auto& c) { return c.TextBool_Checked(); }, is("Yes")},
        {"TextBool_Checked", "   ", [](auto& c) { return c.TextBool_Checked(); }, is("Yes")},
        {"TextBool_Checked", " Oui ", [](auto& c) { return c.TextBool_Checked(); }, is("Oui")},
        {"TextBool_Unchecked", nullptr, [](auto& c) { return c.TextBool_Unchecked(); }, is("No")},
        {"SpTBXSkin", "", [](auto& c) { return c.SpTBXSkin(); }, [](const QString&) { return DefaultSkinName(); }},
        {"DefaultFolderImage", "/srv/pictures/", [](auto& c) { return c.DefaultFolderImage(); },
         is("/srv/pictures")},
        {"DefaultFolderAudio", nullptr, [](auto& c) { return c.DefaultFolderAudio(); }, is("")},
        {"ReportUnits", nullptr, [](auto& c) { return text(c.ReportUnits); }, is("2")},
        {"ReportUnits", "1", [](auto& c) { return text(c.ReportUnits); }, is("1")},
        {"TwainSource", nullptr, [](auto& c) { return text(c.TwainSource); }, is("-1")},
        {"TwainMaxY", nullptr, [](auto& c) { return text(c.TwainMaxY); }, is("600")},
        {"MemoDefaultTextColor", nullptr, [](auto& c) { return text(c.MemoDefaultTextColor); }, is("-2147483640")},
        {"ColorCodeOnLoanColor", nullptr, [](auto& c) { return text(c.ColorCodeOnLoanColor); }, is("445958")},
        {"ColorCodeOverdueColor", nullptr, [](auto& c) { return text(c.ColorCodeOverdueColor); }, is("6184698")},
        {"MemoDefaultFontName", nullptr, [](auto& c) { return c.MemoDefaultFontName; },
         [](const QString&) { return DefaultFontName(); }},
        {"BitmapSizeMenu", "0", [](auto& c) { return text(c.BitmapSizeMenu); }, is("16")},
        {"BitmapSizeMenu", "32", [](auto& c) { return text(c.BitmapSizeMenu); }, is("32")},
        {"CapitalizeAuto", nullptr, [](auto& c) { return text(c.CapitalizeAuto()); }, is("1")},
        {"CapitalizeType", nullptr, [](auto&) { return text(GlobalCapitalizeType()); }, is("2")},
        {"AutoComplete", "not a number", [](auto& c) { return text(c.AutoComplete()); }, is("1")},
        {"AutoDropDown", "1", [](auto& c) { return text(c.AutoDropDown()); }, is("1")},
        {"ConfirmCancel", nullptr, [](auto& c) { return text(c.ConfirmCancel); }, is("1")},
        {"LogFilePeriod", nullptr, [](auto& c) { return text(c.LogFilePeriod); }, is("30")},
        {"DefaultView", nullptr, [](auto& c) { return text(c.DefaultView); }, is("1")},
        {"Separator1", nullptr, [](auto& c) { return c.Separator1; }, is(", ")},
        {"Separator2", nullptr, [](auto& c) { return c.Separator2; }, is(" & ")},
        {"SortByMoveEnd", nullptr, [](auto& c) { return c.SortByMoveEnd; }, is("the|a|an")},
        {"DoNotCapitalize", nullptr, [](auto& c) { return c.DoNotCapitalize; },
         is("the|it|a|am|by|an|and|at|of|or|in|as|to|on|of|if|with|it's|for|is|van|I|II|III|IV|V|VI|VII|VIII|IX|X")},
        {"LoanCheckInReceiptReport", nullptr, [](auto& c) { return c.LoanCheckInReceiptReport; },
         [](const QString& data) { return data + "Reports/Loan/ReceiptCheckIn.rpt"; }},
        {"LoanCheckOutReceiptReport", "\\Custom\\Out.rpt", [](auto& c) { return c.LoanCheckOutReceiptReport; },
         [](const QString& data) { return data + "Custom/Out.rpt"; }},
        {"ImagePlaceholderPersonalRating", nullptr, [](auto& c) { return c.ImagePlaceholderPersonalRating; },
         [](const QString& data) { return data + "Rating Images/stars0.gif"; }},
        {"ImagePlaceholderPersonalRating", "\\Stars\\s.gif",
         [](auto& c) { return c.ImagePlaceholderPersonalRating; },
         [](const QString& data) { return data + "Stars/s.gif"; }},
        {"ImagePlaceholderPersonalRating", "", [](auto& c) { return c.ImagePlaceholderPersonalRating; }, is("")},
        {"SMTPUsername", nullptr, [](auto& c) { return c.SMTPUsername; }, is("")},
    };
    for (const LoadCase& c : cases) {
        // Deleting the parent key removes the previous case's value and anything the load wrote,
        // such as migrated values.
        store().deleteKey("Software\\Lum\\TestProduct");
        if (c.stored)
            store().writeString(Key, c.name, QString::fromUtf8(c.stored));
        TTomeConfig config;
        config.LoadFromRegistry();
        // The failure message names the value and what was stored, or "(none)".
        EXPECT_EQ(c.field(config), c.expected(dataFolder)) << c.name << " = " << (c.stored ? c.stored : "(none)");
    }
}

// With no SMTPUsername the load takes the old SMTPUserID, which is not deleted afterwards; once
// SMTPUsername exists, it wins on the next load.
TEST_F(SettingsFixture, SmtpUsernameFallsBackOnTheOldValue)
{
    store().writeString(Key, "SMTPUserID", "olduser");
    TTomeConfig config;
    config.LoadFromRegistry();
    EXPECT_EQ(config.SMTPUsername, "olduser");
    EXPECT_TRUE(store().valueExists(Key, "SMTPUserID"));
    store().writeString(Key, "SMTPUsername", "newuser");
    config.LoadFromRegistry();
    EXPECT_EQ(config.SMTPUsername, "newuser");
}

// AutoCapitalize2 overrides the CapitalizeAuto=1 and CapitalizeType=0 stored beside it: 1 gives
// off and type 2, 2 gives on and type 1, and any other number gives on and type 2. The old value
// is deleted after each load.
TEST_F(SettingsFixture, MigratesTheSecondCapitalisationSetting)
{
    struct Case {
        int stored;
        bool capitalizeAuto;
        int capitalizeType;
    };
    for (const Case& c : {Case{1, false, 2}, Case{2, true, 1}, Case{0, true, 2}, Case{7, true, 2}}) {
        store().deleteKey("Software\\Lum\\TestProduct");
        // Written as text, the same form the load reads for these settings.
        store().writeString(Key, "AutoCapitalize2", text(c.stored));
        store().writeString(Key, "CapitalizeAuto", "1");
        store().writeString(Key, "CapitalizeType", "0");
        TTomeConfig config;
        config.LoadFromRegistry();
        EXPECT_EQ(config.CapitalizeAuto(), c.capitalizeAuto) << c.stored;
        EXPECT_EQ(config.CapitalizeType(), c.capitalizeType) << c.stored;
        EXPECT_FALSE(store().valueExists(Key, "AutoCapitalize2"));
        // No AutoCapitalize: the default folders default to empty.
        EXPECT_EQ(config.DefaultFolderAudio(), "");
    }
}

// AutoCapitalize "0" turns automatic capitalisation off with type 2, and it sets the audio,
// file-link and image folders to the program folder without its trailing separator. The video
// folder that is already stored is kept, and AutoCapitalize is then deleted.
TEST_F(SettingsFixture, MigratesTheFirstCapitalisationSettingAndTheFolders)
{
    store().writeString(Key, "AutoCapitalize", "0");
    store().writeString(Key, "DefaultFolderVideo", "/srv/video");
    TTomeConfig config;
    config.LoadFromRegistry();
    EXPECT_FALSE(config.CapitalizeAuto());
    EXPECT_EQ(config.CapitalizeType(), 2);
    // ProgramFolder() ends with a separator that the folder setters drop, so one character is
    // chopped to match.
    const QString program = ProgramFolder().chopped(1);
    EXPECT_EQ(config.DefaultFolderAudio(), program);
    EXPECT_EQ(config.DefaultFolderFileLink(), program);
    EXPECT_EQ(config.DefaultFolderImage(), program);
    EXPECT_EQ(config.DefaultFolderVideo(), "/srv/video");
    EXPECT_FALSE(store().valueExists(Key, "AutoCapitalize"));

    // Writing the old value again makes the next load of the same object migrate it again.
    store().writeString(Key, "AutoCapitalize", "1");
    config.LoadFromRegistry();
    EXPECT_TRUE(config.CapitalizeAuto());
}

// Both keys hold the same old values, so the test checks only where they are deleted: from the
// registry-name key, not the display-name key.
TEST_F(SettingsFixture, MigratedValuesAreDeletedUnderTheRegistryProductName)
{
    // The settings live under the name the product shows; the old values go
    // under its registry name.
    app.ProductDisplayName = "Shown Product";
    // The key built from ProductDisplayName rather than from ProductKeyName.
    const QString shownKey = "Software\\Lum\\Shown Product\\Config";
    for (const QString& key : {shownKey, Key}) {
        store().writeString(key, "AutoCapitalize2", "2");
        store().writeString(key, "AutoCapitalize", "1");
        store().writeString(key, "DragImageFromBrowser", "1");
    }
    TTomeConfig config;
    config.LoadFromRegistry();
    EXPECT_EQ(config.CapitalizeType(), 1);
    for (const char* name : {"AutoCapitalize2", "AutoCapitalize", "DragImageFromBrowser"}) {
        EXPECT_FALSE(store().valueExists(Key, name)) << name;
        EXPECT_TRUE(store().valueExists(shownKey, name)) << name;
    }
}

// DragImageFromBrowser "1" turns into ImageLocation 0, and any other value into 1, replacing the
// stored 7. The result is written back to ImageLocation and the old value is deleted. Without the
// old value, a stored ImageLocation is read as it is.
TEST_F(SettingsFixture, MigratesThePictureLocation)
{
    struct Case {
        const char* stored;
        int expected;
    };
    for (const Case& c : {Case{"1", 0}, Case{"0", 1}, Case{"5", 1}}) {
        store().deleteKey("Software\\Lum\\TestProduct");
        store().writeString(Key, "DragImageFromBrowser", c.stored);
        store().writeString(Key, "ImageLocation", "7");
        TTomeConfig config;
        config.LoadFromRegistry();
        EXPECT_EQ(config.ImageLocation, c.expected) << c.stored;
        EXPECT_FALSE(store().valueExists(Key, "DragImageFromBrowser"));
        EXPECT_EQ(store().readString(Key, "ImageLocation"), text(c.expected));
    }
    store().deleteKey("Software\\Lum\\TestProduct");
    store().writeString(Key, "ImageLocation", "1");
    TTomeConfig config;
    config.LoadFromRegistry();
    EXPECT_EQ(config.ImageLocation, 1);
}

// With nothing stored, every margin loads as 567. Margins are read in the order Left, Top, Right,
// Bottom: a text value in Top stops the load, which leaves Left as read and the rest at the
// constructed 0.
TEST_F(SettingsFixture, MarginsAreEightByteDoublesAndABadOneStopsTheRest)
{
    TTomeConfig config;
    config.LoadFromRegistry();
    EXPECT_EQ(config.Margins.Left, 567.0f);
    EXPECT_EQ(config.Margins.Bottom, 567.0f);

    TLumRegIniFile reg("Software\\Lum\\TestProduct");
    reg.WriteFloat("Config", "DefaultLeftMargin", 100.25);
    // WriteFloat stores the double as an 8-byte binary value, not as text.
    EXPECT_EQ(store().readBinary(Key, "DefaultLeftMargin").size(), 8);
    store().writeString(Key, "DefaultTopMargin", "200");
    TTomeConfig damaged;
    damaged.LoadFromRegistry();
    EXPECT_EQ(damaged.Margins.Left, 100.25f);
    EXPECT_EQ(damaged.Margins.Top, 0.0f);
    EXPECT_EQ(damaged.Margins.Right, 0.0f);
    EXPECT_EQ(damaged.Margins.Bottom, 0.0f);

    // A 4-byte binary is the wrong size for a double, so ReadFloat throws instead of returning the
    // default; only a missing value gives the default.
    store().writeBinary(Key, "DefaultTopMargin", QByteArray(4, '\0'));
    EXPECT_THROW(reg.ReadFloat("Config", "DefaultTopMargin", 1.0), ERegistryException);
    EXPECT_EQ(reg.ReadFloat("Missing", "DefaultTopMargin", 1.5), 1.5);
}

// Loads first so that the saved config starts from the loaded defaults, changes a spread of
// fields, saves, and then checks both the raw stored form and a fresh load.
TEST_F(SettingsFixture, SaveThenLoadGivesTheSettingsBack)
{
    TTomeConfig saved;
    saved.LoadFromRegistry();
    saved.AutoBackupFolder = "/srv/backup";
    saved.SetAutoBackupMaxBackups(12);
    saved.SetCapitalizeAuto(false);
    saved.SetCapitalizeType(1);
    saved.ColorCodeOnLoanColor = 0x123456;
    saved.DateDue = 14;
    saved.SetDefaultFolderImage("/srv/pictures");
    saved.Margins = {10.5f, 20.25f, 30.0f, 40.75f};
    saved.SetMaxDropDown(33);
    saved.SearchToolbar = 3;
    saved.ReportUnits = 0;
    saved.Separator1 = " ; ";
    saved.LoanCheckInReceiptReport = dataFolder + "Reports/Mine/In.rpt";
    saved.ImagePlaceholderPersonalRating = dataFolder + "Rating Images/stars0.gif";
    saved.ProxyPassword = QString::fromUtf8("pässwörd ✓ секрет");
    saved.SMTPPassword = QString::fromUtf8("pässwörd ✓");
    saved.SetTextBool_Checked("Ja");
    saved.WebBrowser = "/usr/bin/firefox";
    saved.SaveToRegistry();

    // Relative paths are stored in their stored form, passwords scrambled.
    EXPECT_EQ(store().readString(Key, "LoanCheckInReceiptReport"), "\\Reports\\Mine\\In.rpt");
    // The proxy password is not stored as the plain text.
    EXPECT_NE(store().readString(Key, "ProxyPassword"), saved.ProxyPassword);
    // The plain substring "sswo" must not appear in the stored SMTP password.
    EXPECT_FALSE(store().readString(Key, "SMTPPassword").contains("sswo"));
    // Integers are stored as decimal text.
    EXPECT_EQ(store().readString(Key, "DateDue"), "14");

    // A new object, so every value comes from the store and none from the saved object's memory.
    TTomeConfig loaded;
    loaded.LoadFromRegistry();
    EXPECT_EQ(loaded.AutoBackupFolder, "/srv/backup");
    EXPECT_EQ(loaded.AutoBackupMaxBackups(), 12);
    EXPECT_FALSE(loaded.CapitalizeAuto());
    EXPECT_EQ(loaded.CapitalizeType(), 1);
    EXPECT_EQ(loaded.ColorCodeOnLoanColor, 0x123456);
    EXPECT_EQ(loaded.DefaultFolderImage(), "/srv/pictures");
    EXPECT_EQ(loaded.Margins.Left, 10.5f);
    EXPECT_EQ(loaded.Margins.Top, 20.25f);
    EXPECT_EQ(loaded.Margins.Right, 30.0f);
    EXPECT_EQ(loaded.Margins.Bottom, 40.75f);
    EXPECT_EQ(loaded.MaxDropDown(), 33);
    EXPECT_EQ(loaded.SearchToolbar, 3);
    EXPECT_EQ(loaded.ReportUnits, 0);
    EXPECT_EQ(loaded.Separator1, " ; ");
    EXPECT_EQ(loaded.LoanCheckInReceiptReport, dataFolder + "Reports/Mine/In.rpt");
    EXPECT_EQ(loaded.ImagePlaceholderPersonalRating, saved.ImagePlaceholderPersonalRating);
    // The proxy password comes back with all of its Unicode characters, unlike the e-mail password
    // below.
    EXPECT_EQ(loaded.ProxyPassword, saved.ProxyPassword);
    // The e-mail password keeps only what Windows-1252 holds.
    EXPECT_EQ(loaded.SMTPPassword, QString::fromUtf8("pässwörd ?"));
    EXPECT_EQ(loaded.TextBool_Checked(), "Ja");
    EXPECT_EQ(loaded.WebBrowser, "/usr/bin/firefox");
    EXPECT_EQ(loaded.DoNotCapitalize, saved.DoNotCapitalize);
    EXPECT_EQ(loaded.MemoDefaultTextColor, saved.MemoDefaultTextColor);
    // Never set on the saved object, so this is the loaded default surviving a save.
    EXPECT_EQ(loaded.TwainSource, -1);
    // Saving writes no migration values.
    EXPECT_FALSE(store().valueExists(Key, "AutoCapitalize"));
    EXPECT_FALSE(store().valueExists(Key, "AutoCapitalize2"));
    EXPECT_FALSE(store().valueExists(Key, "DragImageFromBrowser"));
}

// Numbered values are read from "01" upward and reading stops at the first missing number, so "04"
// is never reached after a missing "03". Parts are split on '|'; a quoted part keeps its '|', and
// a missing part is empty.
TEST_F(SettingsFixture, FileViewerAppsLoadUpToTheFirstGap)
{
    const QString section = "Software\\Lum\\Multimedia\\FileViewerApps";
    store().writeString(section, "01", "Viewer|/usr/bin/viewer|jpg");
    store().writeString(section, "02", "\"Two|Parts\"|x");
    store().writeString(section, "04", "Lost|after|gap");
    TTomeConfig config;
    config.LoadFromRegistry();
    ASSERT_EQ(config.FileViewerApps.Count(), 2);
    EXPECT_EQ(config.FileViewerApps.Items(0).Part1, "Viewer");
    EXPECT_EQ(config.FileViewerApps.Items(0).Part2, "/usr/bin/viewer");
    EXPECT_EQ(config.FileViewerApps.Items(0).Part3, "jpg");
    EXPECT_EQ(config.FileViewerApps.Items(1).Part1, "Two|Parts");
    EXPECT_EQ(config.FileViewerApps.Items(1).Part2, "x");
    EXPECT_EQ(config.FileViewerApps.Items(1).Part3, "");

    // The process-wide list lives under a different key, and an empty value also ends it, so "03"
    // is lost.
    store().writeString("Software\\Lum\\FileViewerApps", "01", "Global|one|");
    store().writeString("Software\\Lum\\FileViewerApps", "02", "");
    store().writeString("Software\\Lum\\FileViewerApps", "03", "Lost|after|empty");
    // InitFileViewerApps builds the list that GlobalFileViewerApps returns, and DoneFileViewerApps
    // frees it and sets it back to null, so the two are called in pairs.
    InitFileViewerApps();
    ASSERT_NE(GlobalFileViewerApps(), nullptr);
    EXPECT_EQ(GlobalFileViewerApps()->Count(), 1);
    EXPECT_EQ(GlobalFileViewerApps()->Items(0).Part1, "Global");
    DoneFileViewerApps();
    EXPECT_EQ(GlobalFileViewerApps(), nullptr);
}

// Integers and booleans are stored as text ("-42", "1"). An integer written straight into the
// store is still read, while a binary value gives the default for both integer and string reads.
TEST_F(SettingsFixture, RegIniFileStoresIntegersAndBooleansAsText)
{
    TRegIniFile reg("Software\\Lum\\TestProduct");
    reg.WriteInteger("Config", "Number", -42);
    reg.WriteBool("Config", "Flag", true);
    EXPECT_EQ(store().readString(Key, "Number"), "-42");
    EXPECT_EQ(store().readString(Key, "Flag"), "1");
    EXPECT_EQ(reg.ReadInteger("Config", "Number", 0), -42);
    EXPECT_TRUE(reg.ReadBool("Config", "Flag", false));
    store().writeInteger(Key, "Dword", 7);
    EXPECT_EQ(reg.ReadInteger("Config", "Dword", 0), 7);
    store().writeBinary(Key, "Bytes", "ab");
    EXPECT_EQ(reg.ReadInteger("Config", "Bytes", 9), 9);
    EXPECT_EQ(reg.ReadString("Config", "Bytes", "d"), "d");
    // Despite its name, DeleteKey with a section and a name removes one value, and the section
    // still exists afterwards.
    reg.DeleteKey("Config", "Number");
    EXPECT_FALSE(reg.ValueExists("Config", "Number"));
    EXPECT_TRUE(reg.SectionExists("Config"));
    EXPECT_FALSE(reg.SectionExists("Nothing"));
}
