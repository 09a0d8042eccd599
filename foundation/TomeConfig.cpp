/*
 * Keeps the user's settings and loads and saves them in the registry, all in the "Config" section
 * under the key named after the application object's ProductName. The application object must
 * exist first, since every load and save asks it for that name. LoadFromRegistry also converts
 * values from older settings, writing the new form and deleting the old names under the product's
 * registry key name. The setters clamp or normalise what they store, so both a load and a direct
 * assignment through them keep the same ranges. The capitalisation setters also mirror their
 * values into file-level copies that GlobalCapitalizeAuto and GlobalCapitalizeType return without
 * needing a settings object.
 */
#include "foundation/TomeConfig.h"

#include "foundation/LumCommonBase.h"
#include "foundation/LumRegistry.h"
#include "foundation/TomeApp.h"
#include "foundation/TomeUtils.h"
#include "platform/rtl/AnsiCodec.h"

#include <QGuiApplication>
#include <QScreen>

#include <stdexcept>

namespace {

// The start keys of the two stored passwords. Stored passwords are readable
// only with the keys that wrote them: never change these.
constexpr std::uint16_t ProxyPasswordKey = 0x5A3C;
constexpr std::uint16_t SMTPPasswordKey = 0x2E97;

// The system colour of window text (clWindowText).
constexpr TColor WindowTextColor = static_cast<TColor>(0x80000008u);

// Every value this file reads, writes or deletes lives in this one section.
const QString Section = QStringLiteral("Config");

// Only SetCapitalizeAuto and SetCapitalizeType change these, so they follow the last call on any
// settings object; before one, they read false and 0.
bool capitalizeAutoCopy = false;
int capitalizeTypeCopy = 0;

QString withoutTrailingSeparator(const QString& folder)
{
    // Removes a single trailing separator: "C:\Music\" becomes "C:\Music", while a lone "\" or "/"
    // stays as it is.
    if (folder.size() > 1 && (folder.endsWith(u'\\') || folder.endsWith(u'/')))
        return folder.left(folder.size() - 1);
    return folder;
}

QString settingsKey()
{
    // Raises std::logic_error instead of reading the name of a missing application object.
    if (!TomeApplication)
        throw std::logic_error("The settings cannot be loaded or saved without the application object");
    // ProductName prefers the display name, so a product with one stores its settings under that
    // name.
    return QStringLiteral("Software\\Lum\\") + TomeApplication->ProductName();
}

// Where the old values that the migration reads are deleted: under the
// product's registry name, which ProductName falls back to.
QString migrationKey()
{
    return QStringLiteral("Software\\Lum\\") + TomeApplication->ProductKeyName;
}

QString unscrambledUtf8(const QString& stored)
{
    // The proxy password is decoded as UTF-8 after unscrambling, as SaveToRegistry encodes it; the
    // SMTP password below goes through the ANSI codec both ways instead.
    return QString::fromUtf8(UnscrambleText(toAnsi(stored), ProxyPasswordKey));
}

QString unscrambledAnsi(const QString& stored)
{
    return fromAnsi(UnscrambleText(toAnsi(stored), SMTPPasswordKey));
}

}  // namespace

bool GlobalCapitalizeAuto()
{
    return capitalizeAutoCopy;
}

int GlobalCapitalizeType()
{
    return capitalizeTypeCopy;
}

// The file viewer applications load from their own key, apart from the settings key.
TTomeConfig::TTomeConfig() : FileViewerApps(QStringLiteral("Software\\Lum\\Multimedia")) {}

TTomeConfig::~TTomeConfig() = default;

void TTomeConfig::SetAutoBackupMaxBackups(int value)
{
    if (value == FAutoBackupMaxBackups)
        return;
    // A value equal to the current one returns early; others are clamped to 1..99, so 0 gives 1
    // and 150 gives 99.
    FAutoBackupMaxBackups = value <= 0 ? 1 : value >= 100 ? 99 : value;
}

void TTomeConfig::SetCapitalizeAuto(bool value)
{
    FCapitalizeAuto = value;
    capitalizeAutoCopy = value;
}

void TTomeConfig::SetCapitalizeType(int value)
{
    FCapitalizeType = value;
    capitalizeTypeCopy = value;
}

void TTomeConfig::SetDefaultFolderAudio(const QString& value)
{
    // Folders are stored without a trailing separator whichever form they are given in.
    FDefaultFolderAudio = withoutTrailingSeparator(value);
}

void TTomeConfig::SetDefaultFolderFileLink(const QString& value)
{
    FDefaultFolderFileLink = withoutTrailingSeparator(value);
}

void TTomeConfig::SetDefaultFolderImage(const QString& value)
{
    FDefaultFolderImage = withoutTrailingSeparator(value);
}

void TTomeConfig::SetDefaultFolderVideo(const QString& value)
{
    FDefaultFolderVideo = withoutTrailingSeparator(value);
}

void TTomeConfig::SetMaxDropDown(int value)
{
    // Only the low byte counts and is then clamped to 4..60: 300 keeps 44, 260 keeps 4 and so
    // gives 4, and 511 keeps 255 and gives 60.
    const auto low = static_cast<std::uint8_t>(value & 0xFF);
    if (low == FMaxDropDown)
        return;
    FMaxDropDown = low < 4 ? 4 : low > 60 ? 60 : low;
}

void TTomeConfig::SetNewRecordPeriod(int value)
{
    if (value == FNewRecordPeriod)
        return;
    // Zero and negative periods become 1.
    FNewRecordPeriod = value <= 0 ? 1 : value;
}

void TTomeConfig::SetSpTBXSkin(const QString& value)
{
    // Visual themes are always on here, so an empty skin is the default one.
    FSpTBXSkin = value.isEmpty() ? DefaultSkinName() : value;
}

void TTomeConfig::SetTextBool_Checked(const QString& value)
{
    // Surrounding blanks are dropped, and a text left empty falls back to "Yes" (below, "No").
    FTextBool_Checked = value.trimmed();
    if (FTextBool_Checked.isEmpty())
        FTextBool_Checked = QStringLiteral("Yes");
}

void TTomeConfig::SetTextBool_Unchecked(const QString& value)
{
    FTextBool_Unchecked = value.trimmed();
    if (FTextBool_Unchecked.isEmpty())
        FTextBool_Unchecked = QStringLiteral("No");
}

void TTomeConfig::FixBitmapSizes()
{
    // Zero means unset; the menu and data entry sizes default to 16.
    if (BitmapSizeMenu == 0)
        BitmapSizeMenu = 16;
    if (BitmapSizeDataEntry == 0)
        BitmapSizeDataEntry = 16;
    if (BitmapSizeToolbar == 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Without a primary screen 96 pixels per inch is assumed, which leaves the decision to the
        // screen width.
        const double pixelsPerInch = screen ? screen->logicalDotsPerInch() : 96.0;
        if (pixelsPerInch >= 100.0)
            BitmapSizeToolbar = 24;
        else
            BitmapSizeToolbar = ScreenWidth() >= 1280 ? 24 : 16;
    }
}

void TTomeConfig::LoadFromRegistry()
{
    const QString key = settingsKey();
    TLumRegIniFile reg(key);
    // Each reader takes the entry's name and the default returned when it is absent.
    auto readInt = [&](const char* name, int def) { return reg.ReadInteger(Section, QLatin1String(name), def); };
    auto readBool = [&](const char* name, bool def) { return reg.ReadBool(Section, QLatin1String(name), def); };
    auto readStr = [&](const char* name, const QString& def) {
        return reg.ReadString(Section, QLatin1String(name), def);
    };
    // Keeps only the low byte of the stored integer: 257 gives 1.
    auto readByte = [&](const char* name, int def) { return static_cast<std::uint8_t>(readInt(name, def) & 0xFF); };
    // The old values go once they are migrated.
    auto deleteOld = [](const char* name) { DeleteRegistryValue(migrationKey(), Section, QLatin1String(name)); };

    // Capitalisation: two generations of an older single setting.
    const int autoCapitalize2 = readInt("AutoCapitalize2", -1);
    // The newest older form maps 1 to automatic off with type 2, 2 to automatic on with type 1,
    // and any other value to automatic on with type 2.
    if (autoCapitalize2 != -1) {
        SetCapitalizeAuto(autoCapitalize2 != 1);
        SetCapitalizeType(autoCapitalize2 == 2 ? 1 : 2);
        deleteOld("AutoCapitalize2");
    } else {
        // The oldest form only switches automatic capitalisation (any nonzero value turns it on)
        // and always sets type 2; its entry is deleted only after the folder defaults below.
        const int autoCapitalize = readInt("AutoCapitalize", -1);
        if (autoCapitalize != -1) {
            SetCapitalizeAuto(autoCapitalize != 0);
            SetCapitalizeType(2);
        } else {
            SetCapitalizeAuto(readBool("CapitalizeAuto", true));
            SetCapitalizeType(readInt("CapitalizeType", 2));
        }
    }

    // Default folders: settings that predate them used the program's folder.
    const QString folderDefault = readInt("AutoCapitalize", -1) == -1 ? QString() : ProgramFolder();
    SetDefaultFolderAudio(readStr("DefaultFolderAudio", folderDefault));
    SetDefaultFolderFileLink(readStr("DefaultFolderFileLink", folderDefault));
    SetDefaultFolderImage(readStr("DefaultFolderImage", folderDefault));
    SetDefaultFolderVideo(readStr("DefaultFolderVideo", folderDefault));
    deleteOld("AutoCapitalize");

    // Picture location, once a yes/no setting.
    const int dragImageFromBrowser = readInt("DragImageFromBrowser", -1);
    // The old yes/no maps 1 to location 0 and any other value to 1.
    if (dragImageFromBrowser == -1)
        ImageLocation = readByte("ImageLocation", 0);
    else
        ImageLocation = dragImageFromBrowser == 1 ? 0 : 1;
    // The result is written at once, so the new entry exists before the old one is deleted.
    reg.WriteInteger(Section, QStringLiteral("ImageLocation"), ImageLocation);
    deleteOld("DragImageFromBrowser");

    AutoBackupFolder = readStr("AutoBackupFolder", {});
    // Goes through the setter, so a stored 0 loads as 1 and a stored 500 as 99.
    SetAutoBackupMaxBackups(readInt("AutoBackupMaxBackups", 5));
    AutoBackupUse = readBool("AutoBackupUse", false);
    AutoCheckForUpdate = readInt("AutoCheckForUpdate", 2);
    SetAutoComplete(readBool("AutoComplete", true));
    SetAutoDropDown(readBool("AutoDropDown", false));
    AutoEdit = readBool("AutoEdit", true);
    SetAutoSearchLists(readBool("AutoSearchLists", true));
    BackupAddDateTime = readBool("BackupAddDateTime", false);
    // Zeros read here are resolved by FixBitmapSizes at the end.
    BitmapSizeDataEntry = readInt("BitmapSizeDataEntry", 0);
    BitmapSizeMenu = readInt("BitmapSizeMenu", 0);
    BitmapSizeToolbar = readInt("BitmapSizeToolbar", 0);
    BuyFromAmazonSite = readInt("BuyFromAmazonSite", 1);
    CapitalizeIgnoreWordsUpperCase = readBool("CapitalizeIgnoreWordsUpperCase", true);
    SetCapitalizeLowerCaseOnly(readBool("CapitalizeLowerCaseOnly", false));
    ColorCodeOnLoan = readBool("ColorCodeOnLoan", false);
    ColorCodeOnLoanColor = readInt("ColorCodeOnLoanColor", 0x06CE06);
    ColorCodeOverdue = readBool("ColorCodeOverdue", false);
    ColorCodeOverdueColor = readInt("ColorCodeOverdueColor", 0x5E5EFA);
    ColorCodeStatus = readBool("ColorCodeStatus", false);
    ConfirmCancel = readBool("ConfirmCancel", true);
    ConfirmRearrange = readBool("ConfirmRearrange", false);
    ConfirmSave = readBool("ConfirmSave", false);
    CreateDynamicRoleFields = readBool("CreateDynamicRoleFields", true);
    DataEntrySaveWindowPos = readBool("DataEntrySaveWindowPos", false);

    // A bad margin keeps its value and the ones after it.
    try {
        Margins.Left = static_cast<float>(reg.ReadFloat(Section, QStringLiteral("DefaultLeftMargin"), 567.0));
        Margins.Top = static_cast<float>(reg.ReadFloat(Section, QStringLiteral("DefaultTopMargin"), 567.0));
        Margins.Right = static_cast<float>(reg.ReadFloat(Section, QStringLiteral("DefaultRightMargin"), 567.0));
        Margins.Bottom = static_cast<float>(reg.ReadFloat(Section, QStringLiteral("DefaultBottomMargin"), 567.0));
    } catch (const std::exception&) {
    }

    DefaultPaperSize = readInt("DefaultPaperSize", 0);
    DefaultView = readByte("DefaultView", 1);
    DisableAltRowColor = readBool("DisableAltRowColor", false);
    DoNotCapitalize = readStr("DoNotCapitalize",
                              QStringLiteral("the|it|a|am|by|an|and|at|of|or|in|as|to|on|of|if|with|it's|for|is|"
                                             "van|I|II|III|IV|V|VI|VII|VIII|IX|X"));
    EMailApp = readStr("EMailApp", {});
    ExtImageViewer = readStr("ExtImageViewer", {});

    ImagePlaceholderPersonalRating = readStr("ImagePlaceholderPersonalRating", QStringLiteral("*"));
    // "*" stands for stars0.gif in the data folder's rating images folder; resolving the data
    // folder may create it. Other non-empty paths are expanded, and an empty one stays empty.
    if (ImagePlaceholderPersonalRating == QLatin1String("*"))
        ImagePlaceholderPersonalRating = TomeApplication->ResolveDataFolder(true, true)
                                         + TomeApplication->RatingImagesName + QStringLiteral("/stars0.gif");
    else if (!ImagePlaceholderPersonalRating.isEmpty())
        ImagePlaceholderPersonalRating = ExpandBasePath(ImagePlaceholderPersonalRating, 5, {}, true);
    ImagePlaceholderPersonalRatingUse = readBool("ImagePlaceholderPersonalRatingUse", true);
    InternetDLLAutoDownload = readBool("InternetDLLAutoDownload", true);

    // The default receipt reports are given as "Reports\Loan\" plus the file name and then
    // expanded like a stored path; SaveToRegistry writes them back through CompactBasePath.
    const QString loanFolder = TomeApplication->ReportsName + u'\\' + TomeApplication->LoanName + u'\\';
    LoanCheckInAutoPrint = readBool("LoanCheckInAutoPrint", false);
    LoanCheckInReceiptReport = ExpandBasePath(
        readStr("LoanCheckInReceiptReport", loanFolder + TomeApplication->ReceiptCheckInName), 5, {}, true);
    LoanCheckOutAutoPrint = readBool("LoanCheckOutAutoPrint", false);
    LoanCheckOutReceiptReport = ExpandBasePath(
        readStr("LoanCheckOutReceiptReport", loanFolder + TomeApplication->ReceiptCheckOutName), 5, {}, true);
    LoanOverdueWarning = readBool("LoanOverdueWarning", true);
    LogFilePeriod = readInt("LogFilePeriod", 30);
    SetMaxDropDown(readInt("MaxDropDown", 16));
    MemoDefaultFontName = readStr("MemoDefaultFontName", DefaultFontName());
    MemoDefaultFontSize = readInt("MemoDefaultFontSize", DefaultFontSize());
    MemoDefaultTextColor = readInt("MemoDefaultTextColor", WindowTextColor);
    NewRecordCheckReference = readBool("NewRecordCheckReference", true);
    SetNewRecordPeriod(readInt("NewRecordPeriod", 60));
    // An absent entry unscrambles an empty text.
    ProxyPassword = unscrambledUtf8(readStr("ProxyPassword", {}));
    ProxyServerName = readStr("ProxyServerName", {});
    ProxyServerPort = readInt("ProxyServerPort", 0);
    ProxyUse = readBool("ProxyUse", false);
    ProxyUsername = readStr("ProxyUsername", {});
    RecordLinks_AddBacklink = readBool("RecordLinks_AddBacklink", true);
    RecordLinks_RemoveBacklink = readBool("RecordLinks_RemoveBacklink", true);
    RefAutoNumbering = readBool("RefAutoNumbering", true);
    RefBaseOn = readInt("RefBaseOn", 1);
    RefDigits = readInt("RefDigits", 5);
    RefLetter = readBool("RefLetter", true);
    RefreshList = readBool("RefreshList", false);
    // The current value is the default, so without a stored entry ReportUnits keeps what it had.
    ReportUnits = readByte("ReportUnits", ReportUnits);
    RptFilter = readByte("RptFilter", 0);
    SaveActiveFilter = readBool("SaveActiveFilter", false);
    SaveActiveRecord = readBool("SaveActiveRecord", false);
    SearchToolbar = readByte("SearchToolbar", 1);
    // Only 1..4 are accepted; 0 or anything above 4 becomes 1.
    if (SearchToolbar == 0 || SearchToolbar > 4)
        SearchToolbar = 1;
    Separator1 = readStr("Separator1", QStringLiteral(", "));
    Separator2 = readStr("Separator2", QStringLiteral(" & "));
    SMTPHost = readStr("SMTPHost", {});
    SMTPPassword = unscrambledAnsi(readStr("SMTPPassword", {}));
    SMTPPort = readInt("SMTPPort", 0);
    SMTPUsername = readStr("SMTPUsername", {});
    // The older name is read only when the new one is empty or absent, and it is not deleted.
    if (SMTPUsername.isEmpty())
        SMTPUsername = readStr("SMTPUserID", {});
    SMTPUseTLS = readBool("SMTPUseTLS", false);
    SortByMoveEnd = readStr("SortByMoveEnd", QStringLiteral("the|a|an"));
    // An empty stored skin becomes the default skin through the setter.
    SetSpTBXSkin(readStr("SpTBXSkin", {}));
    SpTBXSkinFilename = readStr("SpTBXSkinFilename", {});
    SetTextBool_Checked(readStr("TextBool_Checked", QStringLiteral("Yes")));
    SetTextBool_Unchecked(readStr("TextBool_Unchecked", QStringLiteral("No")));
    TwainMaxY = readInt("TwainMaxY", 600);
    TwainSource = readInt("TwainSource", -1);
    UpdateTitleSort = readBool("UpdateTitleSort", true);
    WebBrowser = readStr("WebBrowser", {});
    XSLEditor = readStr("XSLEditor", {});

    FileViewerApps.LoadFromRegistry();
    // Comes last so the bitmap sizes read above as zero get their computed defaults.
    FixBitmapSizes();
}

void TTomeConfig::SaveToRegistry()
{
    // Writes through the getters, so the clamped and normalised values are what is stored; no
    // older entry names are written.
    TLumRegIniFile reg(settingsKey());
    auto writeInt = [&](const char* name, int value) { reg.WriteInteger(Section, QLatin1String(name), value); };
    auto writeBool = [&](const char* name, bool value) { reg.WriteBool(Section, QLatin1String(name), value); };
    auto writeStr = [&](const char* name, const QString& value) {
        reg.WriteString(Section, QLatin1String(name), value);
    };

    writeStr("AutoBackupFolder", AutoBackupFolder);
    writeInt("AutoBackupMaxBackups", AutoBackupMaxBackups());
    writeBool("AutoBackupUse", AutoBackupUse);
    writeInt("AutoCheckForUpdate", AutoCheckForUpdate);
    writeBool("AutoComplete", AutoComplete());
    writeBool("AutoDropDown", AutoDropDown());
    writeBool("AutoEdit", AutoEdit);
    writeBool("AutoSearchLists", AutoSearchLists());
    writeBool("BackupAddDateTime", BackupAddDateTime);
    writeInt("BitmapSizeDataEntry", BitmapSizeDataEntry);
    writeInt("BitmapSizeMenu", BitmapSizeMenu);
    writeInt("BitmapSizeToolbar", BitmapSizeToolbar);
    writeInt("BuyFromAmazonSite", BuyFromAmazonSite);
    writeBool("CapitalizeAuto", CapitalizeAuto());
    writeBool("CapitalizeIgnoreWordsUpperCase", CapitalizeIgnoreWordsUpperCase);
    writeBool("CapitalizeLowerCaseOnly", CapitalizeLowerCaseOnly());
    writeInt("CapitalizeType", CapitalizeType());
    writeBool("ColorCodeOnLoan", ColorCodeOnLoan);
    writeInt("ColorCodeOnLoanColor", ColorCodeOnLoanColor);
    writeBool("ColorCodeOverdue", ColorCodeOverdue);
    writeInt("ColorCodeOverdueColor", ColorCodeOverdueColor);
    writeBool("ColorCodeStatus", ColorCodeStatus);
    writeBool("ConfirmCancel", ConfirmCancel);
    writeBool("ConfirmRearrange", ConfirmRearrange);
    writeBool("ConfirmSave", ConfirmSave);
    writeBool("CreateDynamicRoleFields", CreateDynamicRoleFields);
    writeBool("DataEntrySaveWindowPos", DataEntrySaveWindowPos);
    writeInt("DateDue", DateDue);
    writeStr("DefaultFolderAudio", DefaultFolderAudio());
    writeStr("DefaultFolderFileLink", DefaultFolderFileLink());
    writeStr("DefaultFolderImage", DefaultFolderImage());
    writeStr("DefaultFolderVideo", DefaultFolderVideo());
    reg.WriteFloat(Section, QStringLiteral("DefaultLeftMargin"), Margins.Left);
    reg.WriteFloat(Section, QStringLiteral("DefaultTopMargin"), Margins.Top);
    reg.WriteFloat(Section, QStringLiteral("DefaultRightMargin"), Margins.Right);
    reg.WriteFloat(Section, QStringLiteral("DefaultBottomMargin"), Margins.Bottom);
    writeInt("DefaultPaperSize", DefaultPaperSize);
    writeInt("DefaultView", DefaultView);
    writeBool("DisableAltRowColor", DisableAltRowColor);
    writeStr("DoNotCapitalize", DoNotCapitalize);
    writeStr("EMailApp", EMailApp);
    writeStr("ExtImageViewer", ExtImageViewer);
    writeInt("ImageLocation", ImageLocation);
    writeStr("ImagePlaceholderPersonalRating", CompactBasePath(ImagePlaceholderPersonalRating, 0, {}));
    writeBool("ImagePlaceholderPersonalRatingUse", ImagePlaceholderPersonalRatingUse);
    writeBool("InternetDLLAutoDownload", InternetDLLAutoDownload);
    writeBool("LoanCheckInAutoPrint", LoanCheckInAutoPrint);
    writeStr("LoanCheckInReceiptReport", CompactBasePath(LoanCheckInReceiptReport, 5, {}));
    writeBool("LoanCheckOutAutoPrint", LoanCheckOutAutoPrint);
    writeStr("LoanCheckOutReceiptReport", CompactBasePath(LoanCheckOutReceiptReport, 5, {}));
    writeBool("LoanOverdueWarning", LoanOverdueWarning);
    writeInt("LogFilePeriod", LogFilePeriod);
    writeInt("MaxDropDown", MaxDropDown());
    writeStr("MemoDefaultFontName", MemoDefaultFontName);
    writeInt("MemoDefaultFontSize", MemoDefaultFontSize);
    writeInt("MemoDefaultTextColor", MemoDefaultTextColor);
    writeBool("NewRecordCheckReference", NewRecordCheckReference);
    writeInt("NewRecordPeriod", NewRecordPeriod());
    // Encoded as UTF-8 before scrambling with the proxy key, matching unscrambledUtf8; the SMTP
    // password goes through the ANSI codec with its own key, matching unscrambledAnsi.
    writeStr("ProxyPassword", fromAnsi(ScrambleText(ProxyPassword.toUtf8(), ProxyPasswordKey)));
    writeStr("ProxyServerName", ProxyServerName);
    writeInt("ProxyServerPort", ProxyServerPort);
    writeBool("ProxyUse", ProxyUse);
    writeStr("ProxyUsername", ProxyUsername);
    writeBool("RecordLinks_AddBacklink", RecordLinks_AddBacklink);
    writeBool("RecordLinks_RemoveBacklink", RecordLinks_RemoveBacklink);
    writeBool("RefAutoNumbering", RefAutoNumbering);
    writeInt("RefBaseOn", RefBaseOn);
    writeInt("RefDigits", RefDigits);
    writeBool("RefLetter", RefLetter);
    writeBool("RefreshList", RefreshList);
    writeInt("ReportUnits", ReportUnits);
    writeInt("RptFilter", RptFilter);
    writeBool("SaveActiveFilter", SaveActiveFilter);
    writeBool("SaveActiveRecord", SaveActiveRecord);
    writeInt("SearchToolbar", SearchToolbar);
    writeStr("Separator1", Separator1);
    writeStr("Separator2", Separator2);
    writeStr("SMTPHost", SMTPHost);
    writeStr("SMTPPassword", fromAnsi(ScrambleText(toAnsi(SMTPPassword), SMTPPasswordKey)));
    writeInt("SMTPPort", SMTPPort);
    writeStr("SMTPUsername", SMTPUsername);
    writeBool("SMTPUseTLS", SMTPUseTLS);
    writeStr("SortByMoveEnd", SortByMoveEnd);
    writeStr("SpTBXSkin", SpTBXSkin());
    writeStr("SpTBXSkinFilename", SpTBXSkinFilename);
    writeStr("TextBool_Checked", TextBool_Checked());
    writeStr("TextBool_Unchecked", TextBool_Unchecked());
    writeInt("TwainMaxY", TwainMaxY);
    writeInt("TwainSource", TwainSource);
    writeBool("UpdateTitleSort", UpdateTitleSort);
    writeStr("WebBrowser", WebBrowser);
    writeStr("XSLEditor", XSLEditor);
}
