// Explorer pages: catalogue pages made from XSL templates and shown in an
// HTML view with a history of the pages shown.
//
// The model behind the pages: the recordsets that list pages show, their
// tables of contents and the parameter values handed to templates; and
// TParseSRC, the reader of explorer links. A link names a template and
// carries parameters separated by "@":
//
//   Books.xsl?Title==war@pg=2@orderby=Year-d
//
// Each parameter is a key, an operator and a value. Keys the parser knows
// (id, pg, or, (, ), max..., shuffle, random, xslparam:..., orderby,
// sqldistinct, xmltitle, xmltemplatename, filenameid, validate) set its
// members; any other key names a field ("Table.Field" or "Field" of the
// template's table) and becomes a search condition. The SQL made from a link
// takes the values only as quoted literals or numbers (TSqlBuilder), so a
// link cannot change what a statement does.
//
// TLumExplorer shows the pages: it prepares a page's text (link filter,
// rich-text fragments, validated links, page commands), writes it to a
// temporary UTF-8 file that the view loads, and moves through the history.
// The view never follows a link or starts anything on its own.
//
// The unit's globals (RecordsetList, ExplorerHomePage, the template header
// reader) live from InitLumExplorerUnit to FinalizeLumExplorerUnit.
#pragma once

#include "framework/HTMLParser.h"
#include "framework/LumIntList.h"
#include "framework/RuntimeClasses.h"
#include "framework/TomeSearch.h"
#include "framework/TomeSort.h"
#include "platform/ui/VclTypes.h"
#include "foundation/TomeApp.h"

#include <QBuffer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDBField;
class TLumExplorer;
class TLumXSLParser;
class THTMLViewer;

// --- Parameter values, tables of contents, recordsets ------------------------

class TXSLParamValue : public TCollectionItem {
public:
    QString ClassName() const override { return "TXSLParamValue"; }
    // From another parameter value: Name and Value.
    void Assign(const TPersistent& source) override;

    QString Name;
    QString Value;
};

class TXSLParamValues : public TCollection {
public:
    TXSLParamValues();
    QString ClassName() const override { return "TXSLParamValues"; }

    using TCollection::Assign;
    // Nothing for nullptr; otherwise a copy of the collection.
    void Assign(const TPersistent* source);

    TXSLParamValue& Add(const QString& name, const QString& value);
    TXSLParamValue& Items(int index) const;
};

class TTocListItem : public TCollectionItem {
public:
    QString ClassName() const override { return "TTocListItem"; }
    // From another entry: Number and Text.
    void Assign(const TPersistent& source) override;

    std::int32_t Number = 0;
    QString Text;
};

class TTocList : public TCollection {
public:
    TTocList();
    QString ClassName() const override { return "TTocList"; }

    TTocListItem& Add();
    TTocListItem& Items(int index) const;
};

// One recordset of list pages.
class TRecordsetListItem : public TCollectionItem {
public:
    // Id becomes a new GUID text.
    TRecordsetListItem();
    QString ClassName() const override { return "TRecordsetListItem"; }

    TSearchCriteria Criteria;  // the search that made the recordset
    QString Id;
    TLumIntList RecordIds;
    bool MarkedRecords = false;  // the recordset is the set of marked records
    TSortOrder Order;
    TTocList Toc;
    QString Title;
    TXSLParamValues XslParams;  // the parameter values of the recordset's pages
};

class TRecordsetList : public TCollection {
public:
    TRecordsetList();
    QString ClassName() const override { return "TRecordsetList"; }

    TRecordsetListItem& Add();
    TRecordsetListItem& Items(int index) const;
    // The last item whose Id equals id exactly; nullptr when none.
    TRecordsetListItem* FindById(const QString& id) const;

    std::int32_t Spare = 0;  // carried; nothing here reads it
};

// --- The link parser ----------------------------------------------------------

class TParseSRC : public TObject {
public:
    // explorer: the explorer whose current page-history entry the parser
    // reads; nullptr outside an explorer.
    explicit TParseSRC(TLumExplorer* explorer);
    QString ClassName() const override { return "TParseSRC"; }

    // Every member to its value before a link is read.
    void Clear();
    // Reads a link (see the unit's comment). currentTemplate is the template
    // of the page holding the link (used by a parameter link that names no
    // template); execute resolves the recordset of a continued list page and
    // the record of a record page, and raises for unknown fields;
    // templateFolder is the folder that template paths are relative to
    // (empty: the explorer settings' template folder); defaultTable is the
    // table of conditions that name none (empty: the template's table).
    // Raises "Unknown table/field: %s.%s" (execute only), "Invalid
    // recordset.", "Record does not exist.", the template reader's "Template
    // file ("%s") could not be found." and what the database raises; the
    // members then hold what was read before the failure.
    void Parse(const QString& link, const QString& currentTemplate, bool execute, bool reserved,
               const QString& templateFolder, const QString& defaultTable);
    // The first of "!==", "==", "!=", "<=", ">=", "*=", "=", "<", ">" that
    // occurs in the parameter; empty when none does.
    static QString FindOperator(const QString& parameter);
    // The parameters of a link's text in order: its fields split at "@",
    // double quotes not honoured, one more than the "@" it holds.
    static QStringList LinkParameters(const QString& text);

    TLumExplorer* Explorer;  // not owned
    QString TemplateFile;
    TSearchCriteria Criteria;
    bool MarkedRecords = false;
    std::int32_t MaxRecords = 0;
    std::int32_t PageNumber = -1;
    bool RandomOrder = false;
    std::int32_t RecordId = -1;
    bool Shuffle = false;
    TSortOrder Order;
    QString SqlDistinct;
    std::uint8_t TemplateType = 1;  // 0 index, 1 record, 2 list, 3 record data
    bool Validate = false;
    std::int32_t MinCount = 0;
    std::int32_t ValidateFlags = 0;
    QString FileNameId;
    QString XmlTemplateName;
    QString XmlTitle;
    TXSLParamValues XslParams;

private:
    void ReadParameter(const QString& parameter, const QString& defaultTable, bool execute);
    void ReadCondition(const QString& key, const QString& op, bool negate, QString value,
                       const QString& defaultTable, bool execute);
    void ContinueRecordset();
    void FindSearchedRecord();
};

// --- Page history ---------------------------------------------------------------

class TExplorerHistoryEntry : public TCollectionItem {
public:
    // Deletes the page's temporary files.
    ~TExplorerHistoryEntry() override;
    QString ClassName() const override { return "TExplorerHistoryEntry"; }

    const QString& Title() const { return title_; }
    void SetTitle(const QString& value);

    QStringList Lines;                          // the page's HTML
    std::optional<QList<QStringList>> FormData;  // saved form values, one list per form
    QStringList Files;                          // temporary files of the page
    std::vector<std::unique_ptr<QBuffer>> ChartImages;
    std::uint8_t TemplateType = 1;
    std::int32_t RecordId = -1;
    QString RecordsetId;
    std::uint8_t EntryFlag = 0;
    QString TableName;
    TXSLParamValues XslParams;

private:
    QString title_;
};

class TExplorerHistory : public TCollection {
public:
    TExplorerHistory();
    QString ClassName() const override { return "TExplorerHistory"; }

    TExplorerHistoryEntry& Add();
    TExplorerHistoryEntry& Items(int index) const;
    // The current entry; nullptr when there is none.
    TExplorerHistoryEntry* CurrentEntry() const;

    std::int32_t Current() const { return current_; }
    void SetCurrent(std::int32_t value);

private:
    std::int32_t current_ = -1;
};

// The explorer's home page; kept for the product, nothing here reads it.
class TExplorerHomePage : public TObject {
public:
    QString ClassName() const override { return "TExplorerHomePage"; }

    QStringList Lines1;
    QStringList Lines2;
    std::int32_t Index = -1;
};

// --- The explorer -----------------------------------------------------------------

using TExplorerRenderEvent = std::function<void(TLumExplorer* sender, std::uint8_t previewPanePos)>;
using TExplorerNavigateEvent = std::function<void(TLumExplorer* sender, const QString& title)>;

class TLumExplorer : public QWidget, public IExplorerHistoryView {
public:
    explicit TLumExplorer(QWidget* parent = nullptr);
    ~TLumExplorer() override;

    // Shows history entry n (nothing for an index outside the history):
    // renders its page again, gives the page's form controls their saved
    // values and reports the entry's title through OnNavigate.
    void GoToHistory(int n) override;
    int HistoryCurrent() const override { return History.Current(); }

    // Prepares (ProcessPage) and shows a page. lines is the page HTML and is
    // changed in place. newEntry is the entry of History made for the page
    // (already current), or nullptr when an existing entry is shown again;
    // images are the page's pictures (copied into PageImages), or nullptr.
    // On a failure newEntry is removed from History, the last entry becomes
    // current and the error passes on.
    void RenderPage(QStringList& lines, TExplorerHistoryEntry* newEntry,
                    const std::vector<std::unique_ptr<QBuffer>>* images);
    // The link filter, rich-text fragments, validated links and page commands.
    void ProcessPage(QStringList& lines);
    // Drops or unwraps the links that the catalogue restricts under code: a
    // restricted link around a picture goes with its picture, a restricted
    // text link leaves its text.
    void FilterLinks(QStringList& lines, int code);
    // The text of the page's first TITLE element, references decoded; empty
    // without one.
    QString PageTitle(const QStringList& lines);
    // Focuses the page's edit box named FOCUS and selects its text; errors
    // are ignored.
    void FocusEditField();

    TExplorerHistory History;
    THTMLViewer* View;  // a child of the explorer
    std::uint8_t Mode = 0;  // 2: the view takes the focus after loading a page
    bool Busy = false;
    std::uint8_t EntryFlag = 0;
    TCollection PageCollection;
    TExplorerRenderEvent OnBeforeRender;
    TExplorerNavigateEvent OnNavigate;

private:
    THTMLParser titleParser_;
};

// A page's lines as one text, each line ended by CR LF, and back (a line
// ends at CR LF, LF or CR).
QString PageText(const QStringList& lines);
void SetPageText(QStringList& lines, const QString& text);

// --- The unit's globals -----------------------------------------------------------

extern TExplorerHomePage* ExplorerHomePage;
extern TRecordsetList* RecordsetList;
// The template header reader: after TParseSRC.Parse it describes the link's template.
extern TLumXSLParser* TemplateHeader;

// The unit's start-up (the globals above; the PNG picture class) and end.
void InitLumExplorerUnit();
void FinalizeLumExplorerUnit();
