// The framework's settings object: the user's preferences of the catalogue
// product, kept in the current user's settings store below
// "Software\Lum\<product name>", section "Config", one value per field, each
// value named after its field.
//
// A new object holds every setting at zero, False or empty, ReportUnits at 2
// and the margins at 0.0; the defaults of the table below apply only when the
// settings are loaded. The setters that clamp a value take a value equal to
// the current one unchanged, so a stored value equal to the constructed one
// is kept as it is, clamped or not.
//
// Stored passwords are scrambled, not enciphered: the settings file's mode
// 0600 is what keeps them from other users.
#pragma once

#include "foundation/FileViewerApps.h"
#include "foundation/LumRptCommon.h"

#include <QString>

#include <cstdint>

using TColor = std::int32_t;

class TTomeConfig {
public:
    TTomeConfig();
    virtual ~TTomeConfig();
    TTomeConfig(const TTomeConfig&) = delete;
    TTomeConfig& operator=(const TTomeConfig&) = delete;

    // Both need the application object (TomeApplication) for the key and the
    // data folder; they raise what the store raises, leaving the fields read
    // so far changed.
    virtual void LoadFromRegistry();
    virtual void SaveToRegistry();

    // Menu and data-entry bitmaps 0 become 16; a toolbar size 0 becomes 24 on
    // a screen of 100 pixels per inch or more or 1280 pixels wide or more,
    // else 16.
    void FixBitmapSizes();

    // --- settings with setters ----------------------------------------------
    int AutoBackupMaxBackups() const { return FAutoBackupMaxBackups; }
    void SetAutoBackupMaxBackups(int value);
    bool AutoComplete() const { return FAutoComplete; }
    void SetAutoComplete(bool value) { FAutoComplete = value; }
    bool AutoDropDown() const { return FAutoDropDown; }
    void SetAutoDropDown(bool value) { FAutoDropDown = value; }
    bool AutoSearchLists() const { return FAutoSearchLists; }
    void SetAutoSearchLists(bool value) { FAutoSearchLists = value; }
    // Also kept in a process-wide copy (GlobalCapitalizeAuto).
    bool CapitalizeAuto() const { return FCapitalizeAuto; }
    void SetCapitalizeAuto(bool value);
    bool CapitalizeLowerCaseOnly() const { return FCapitalizeLowerCaseOnly; }
    void SetCapitalizeLowerCaseOnly(bool value) { FCapitalizeLowerCaseOnly = value; }
    // Also kept in a process-wide copy (GlobalCapitalizeType), which CapitalizeWords reads.
    int CapitalizeType() const { return FCapitalizeType; }
    void SetCapitalizeType(int value);
    // The default folders drop one trailing separator.
    QString DefaultFolderAudio() const { return FDefaultFolderAudio; }
    void SetDefaultFolderAudio(const QString& value);
    QString DefaultFolderFileLink() const { return FDefaultFolderFileLink; }
    void SetDefaultFolderFileLink(const QString& value);
    QString DefaultFolderImage() const { return FDefaultFolderImage; }
    void SetDefaultFolderImage(const QString& value);
    QString DefaultFolderVideo() const { return FDefaultFolderVideo; }
    void SetDefaultFolderVideo(const QString& value);
    // Takes the low 8 bits, then 4 to 60.
    std::uint8_t MaxDropDown() const { return FMaxDropDown; }
    void SetMaxDropDown(int value);
    int NewRecordPeriod() const { return FNewRecordPeriod; }
    void SetNewRecordPeriod(int value);
    // An empty skin becomes the default skin.
    QString SpTBXSkin() const { return FSpTBXSkin; }
    void SetSpTBXSkin(const QString& value);
    // Trimmed; empty becomes "Yes" / "No".
    QString TextBool_Checked() const { return FTextBool_Checked; }
    void SetTextBool_Checked(const QString& value);
    QString TextBool_Unchecked() const { return FTextBool_Unchecked; }
    void SetTextBool_Unchecked(const QString& value);

    // --- plain settings, in the order of their values -----------------------
    QString AutoBackupFolder;
    bool AutoBackupUse = false;
    int AutoCheckForUpdate = 0;
    bool AutoEdit = false;
    bool BackupAddDateTime = false;
    int BitmapSizeDataEntry = 0;
    int BitmapSizeMenu = 0;
    int BitmapSizeToolbar = 0;
    int BuyFromAmazonSite = 0;
    bool CapitalizeIgnoreWordsUpperCase = false;
    bool ColorCodeOnLoan = false;
    TColor ColorCodeOnLoanColor = 0;
    bool ColorCodeOverdue = false;
    TColor ColorCodeOverdueColor = 0;
    bool ColorCodeStatus = false;
    bool ConfirmCancel = false;
    bool ConfirmRearrange = false;
    bool ConfirmSave = false;
    bool CreateDynamicRoleFields = false;
    bool DataEntrySaveWindowPos = false;
    int DateDue = 0;
    TMargins Margins;  // values DefaultLeftMargin, DefaultTopMargin, DefaultRightMargin, DefaultBottomMargin
    int DefaultPaperSize = 0;
    std::uint8_t DefaultView = 0;
    bool DisableAltRowColor = false;
    QString DoNotCapitalize;  // entries separated by "|"
    QString EMailApp;
    QString ExtImageViewer;
    std::uint8_t ImageLocation = 0;
    QString ImagePlaceholderPersonalRating;
    bool ImagePlaceholderPersonalRatingUse = false;
    bool InternetDLLAutoDownload = false;
    bool LoanCheckInAutoPrint = false;
    QString LoanCheckInReceiptReport;
    bool LoanCheckOutAutoPrint = false;
    QString LoanCheckOutReceiptReport;
    bool LoanOverdueWarning = false;
    int LogFilePeriod = 0;
    QString MemoDefaultFontName;
    int MemoDefaultFontSize = 0;
    TColor MemoDefaultTextColor = 0;
    TFileViewerApps FileViewerApps;  // root key "Software\Lum\Multimedia"
    bool NewRecordCheckReference = false;
    QString ProxyPassword;
    QString ProxyServerName;
    int ProxyServerPort = 0;
    bool ProxyUse = false;
    QString ProxyUsername;
    bool RecordLinks_AddBacklink = false;
    bool RecordLinks_RemoveBacklink = false;
    bool RefAutoNumbering = false;
    int RefBaseOn = 0;
    int RefDigits = 0;
    bool RefLetter = false;
    bool RefreshList = false;
    std::uint8_t ReportUnits = 2;
    std::uint8_t RptFilter = 0;
    bool SaveActiveFilter = false;
    bool SaveActiveRecord = false;
    std::uint8_t SearchToolbar = 0;
    QString Separator1;
    QString Separator2;
    QString SMTPHost;
    QString SMTPPassword;
    int SMTPPort = 0;
    QString SMTPUsername;
    bool SMTPUseTLS = false;
    QString SortByMoveEnd;
    QString SpTBXSkinFilename;
    int TwainMaxY = 0;
    int TwainSource = 0;
    bool UpdateTitleSort = false;
    QString WebBrowser;
    QString XSLEditor;

private:
    int FAutoBackupMaxBackups = 0;
    bool FAutoComplete = false;
    bool FAutoDropDown = false;
    bool FAutoSearchLists = false;
    bool FCapitalizeAuto = false;
    bool FCapitalizeLowerCaseOnly = false;
    int FCapitalizeType = 0;
    QString FDefaultFolderAudio;
    QString FDefaultFolderFileLink;
    QString FDefaultFolderImage;
    QString FDefaultFolderVideo;
    std::uint8_t FMaxDropDown = 0;
    int FNewRecordPeriod = 0;
    QString FSpTBXSkin;
    QString FTextBool_Checked;
    QString FTextBool_Unchecked;
};

// The process-wide copies the capitalisation setters keep: False and 0 until a
// setter runs.
bool GlobalCapitalizeAuto();
int GlobalCapitalizeType();
