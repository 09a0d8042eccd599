// The settings an XSL template for catalogue pages and exports carries in its
// first lines, before the stylesheet element begins, as processing
// instructions:
//   <?data recordsperpage="50"?>
// Names and values are read in lower case, except the values that name files
// and folders (fileext, filename, folder, imagefolder, prefix, suffix), which
// keep their case because paths here are case-sensitive. Unknown names are
// kept in Params as name=value.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

struct TLinkToField {
    QString FieldName;
    QString TableName;
};

class TLumXSLParser {
public:
    TLumXSLParser();

    // Every setting to its value before any header is read.
    void Clear();
    // Clear, then the header of the template file. A missing file raises
    // Exception "Template file ("<name>") could not be found.".
    void LoadTemplate(const QString& fileName);
    void ParseTemplateHeader(const QString& fileName);
    void SetTableName(const QString& text) { TableName = text; }

    QString FileExt;
    QString FileName;
    bool FileNameRecordTitle = false;
    QString Folder;
    std::uint8_t DisplayWaitIcon = 0;  // 0 not given, 1 yes, 2 no
    QString ImageFolder;
    int LeadingZeros = 0;
    TLinkToField LinkToField;
    QStringList LookupTables;  // sorted after loading
    bool MemoPlainText = false;
    int NewRecords = 0;  // at most 99
    bool NoDuplicateImages = false;
    QString OrderBy;
    bool Overview = false;
    bool OverviewSimple = false;
    bool PickOfTheDayFlag = false;
    QString PickOfTheDayRest;
    QString PickOfTheDay;
    QString Prefix;
    std::uint8_t PreviewPanePos = 0;  // 1 right
    QStringList Params;               // name=value, sorted after loading
    bool RecordData = false;
    int RecordsPerPage = 25;
    bool SkipIfFileExists = false;
    QString Suffix;
    QString TableName;             // the database name of the catalogue table
    std::uint8_t TemplateType = 1;  // 0 index, 1 other, 2 list, 3 record data
    bool Toc = true;
    bool UseExternalImageFileName = false;
    bool ValidateLinks = true;
};
