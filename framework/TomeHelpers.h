// The page helpers of the catalogue-database object that explorer pages and
// page commands share: the HTML helper (stored rich text of the catalogue put
// into pages as HTML fragments with their style sheet, criteria placeholders
// in page titles), the explorer settings (the template folder) and the query
// helper (tables and fields found by tag name, name, caption or alternative
// name; order lists given as text).
//
// Placeholders in page text:
//   *rtf:dbinfo*                the Notes column of table DatabaseInformation
//   *rtf:<table>:<field>:<id>*  a memo column of one record; a table whose
//                               name ends in "Image" takes the picture number
//                               from the field name's last character
// Stored rich text is plain text in the ANSI code page, possibly wrapped in
// zlib; an empty memo column gives its "_PlainText" twin instead.
#pragma once

#include "framework/RichTextConverter.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class TDBField;
class TDBTable;
class TLumXSLParser;
class TSearchCriteria;
class TSortOrder;
class TTomeDatabase;

class TExplorerSettings {
public:
    // An explicitly chosen folder of the explorer templates; empty for the default.
    QString TemplateFolder;

    // TemplateFolder, else the application object's ExplorerTemplatesName in
    // the data folder; always with a trailing separator.
    QString GetTemplateFolder() const;
};

class THtmlHelper {
public:
    explicit THtmlHelper(TTomeDatabase& database) : FDatabase(database) {}

    // The page text with every rich-text placeholder replaced by its HTML
    // fragment, and the fragments' style sheets merged into the page's style
    // block (or a new one before "</head>"). historyFiles is the file list of
    // the explorer's current page-history entry (or nullptr): the picture
    // files of the page are added to it, for the explorer to delete with the
    // entry. Any failure (a placeholder without its closing "*", a record ID
    // that is no number, an unknown table or field) leaves the page text as
    // given.
    QString ExpandRichTextPlaceholders(const QString& text, bool removeTemplateLinks, QStringList* historyFiles);
    // "|operator<n>|" and "|filter<n>|" of a page title filled from the n-th
    // condition of the criteria; backspaces and tabs removed.
    QString ReplaceCriteriaPlaceholders(const QString& text, const TSearchCriteria& criteria) const;

    TRichTextConverter Converter;
    TExplorerSettings Settings;

private:
    TTomeDatabase& FDatabase;
    void ReadPlaceholder(const QString& placeholderText, QBuffer& stream);
    QString MergeStyleSheets(const QString& output);
};

class TQueryHelper {
public:
    explicit TQueryHelper(TTomeDatabase& database) : FDatabase(database) {}

    // The first table whose tag name or name (or, with useCaptions, caption)
    // equals name, else (with useAltNames) the first with an alternative name
    // equal to it; nullptr when none. Compared in lower case.
    TDBTable* FindTableByName(const QString& name, bool useAltNames, bool useCaptions) const;
    // The first field of the table that FindTableByName finds whose tag name,
    // list tag name, name, caption (with useCaptions) or name ending in
    // "_" + fieldName matches, else (with useAltNames) the field the table's
    // fields list finds by that key; nullptr when none.
    TDBField* FindFieldByName(const QString& tableName, const QString& fieldName, bool useAltNames,
                              bool useCaptions) const;
    // Adds the fields of a comma-separated order list ("Book.Title, Year-d")
    // to the sort order; an item without a table belongs to the current
    // template's table, "-d" sorts descending, and an item that finds no field
    // is skipped.
    void ParseOrderByList(TSortOrder& sortOrder, const QString& text) const;
    void SetActive(bool value);
    bool Active() const { return FActive; }

    std::int32_t PageNumber = -1;
    // The explorer's template header reader (not owned): the table of order
    // items that name none. nullptr: no current template.
    const TLumXSLParser* TemplateHeader = nullptr;
    // Texts of the current query; emptied when the helper becomes inactive.
    QString QueryTexts[4];

private:
    TTomeDatabase& FDatabase;
    bool FActive = false;
};
