/*
 * Fills explorer page text from the catalogue and resolves names for queries.
 * ExpandRichTextPlaceholders passes each placeholder to ReadPlaceholder, which loads the stored
 * rich text into a buffer and decompresses it. The converter turns that buffer into HTML and
 * gathers the CSS and picture files it writes. MergeStyleSheets then folds the gathered CSS into
 * the page and deletes the files. ReplaceCriteriaPlaceholders fills numbered title marks from a
 * search's conditions, and ParseOrderByList relies on FindFieldByName, which relies on
 * FindTableByName, to turn an order list into sort fields.
 */
#include "framework/TomeHelpers.h"

#include "foundation/LumCommonBase.h"
#include "foundation/OpDAO3x.h"
#include "foundation/TomeApp.h"
#include "foundation/TomeUtils.h"
#include "framework/LumXSLParser.h"
#include "framework/PageScan.h"
#include "framework/RuntimeClasses.h"
#include "framework/TomeDB.h"
#include "framework/TomeSearch.h"
#include "framework/TomeSort.h"
#include "platform/rtl/AnsiCodec.h"
#include "platform/rtl/TextFile.h"
#include "platform/rtl/SysUtils.h"

#include <QBuffer>
#include <QFile>

#include <vector>

namespace {

// Compared without case against the page to tell whether it already has this style block; it also
// opens a new block when it does not.
const QString StyleOpen = QStringLiteral("<style type=\"text/css\">");

}  // namespace

// --- explorer settings -----------------------------------------------------------

QString TExplorerSettings::GetTemplateFolder() const
{
    // An empty TemplateFolder falls back to the expanded templates name of the application object,
    // or to an expanded empty name when there is no such object.
    QString folder = TemplateFolder;
    if (folder.isEmpty())
        folder = ExpandBasePath(TomeApplication ? TomeApplication->ExplorerTemplatesName : QString(), 5, QString(),
                                false);
    // The separator is added to either result, so callers can append a file name directly.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// --- rich-text placeholders ------------------------------------------------------

void THtmlHelper::ReadPlaceholder(const QString& placeholderText, QBuffer& stream)
{
    // Fields are counted from 1, so "rtf:Book:Notes:12" gives kind "Book", field "Notes" and
    // record ID 12.
    const QString kind = GetField(placeholderText, 2, QStringLiteral(":"));
    if (kind == QLatin1String("dbinfo")) {
        // Opened with key 1; the recordset is owned here and released on return.
        const std::unique_ptr<DAORecordset> information =
            FDatabase.Database->OpenRecordset(QStringLiteral("DatabaseInformation"), Variant(1), MissingParam);
        FDatabase.ReadBinaryField(stream, *information, QStringLiteral("Notes"));
        // Stored text may be zlib-wrapped, so the buffer is decompressed in place before the
        // converter reads it.
        DecompressStream(stream);
        return;
    }

    const QString fieldName = GetField(placeholderText, 3, QStringLiteral(":"));
    // StrToInt throws on text that is no number; ExpandRichTextPlaceholders catches it and keeps
    // the page unchanged.
    const std::int32_t recordId = StrToInt(GetField(placeholderText, 4, QStringLiteral(":")));
    if (kind.endsWith(QLatin1String("Image"))) {
        // A picture table: one row per record and picture number.
        const TDBTable& table = FDatabase.TableByKey(Variant(kind));
        // The picture number is the field name's last character, or 1 when that is no number:
        // "Picture2" gives picture 2 and the column read is "Picture".
        const int pictureNo = StrToIntDef(RightText(fieldName, 1), 1);
        if (!table.Recordset)
            throw Exception(QStringLiteral("Table %1 is not open.").arg(kind));
        // Seeks on the pair (record ID, picture number); no match leaves the buffer empty.
        table.Recordset->Seek(QStringLiteral("="), {Variant(recordId), Variant(pictureNo)});
        if (!table.Recordset->GetNoMatch()) {
            FDatabase.ReadBinaryField(stream, *table.Recordset, LeftText(fieldName, int(fieldName.size()) - 1));
            DecompressStream(stream);
        }
        return;
    }

    const TDBTable& table = FDatabase.TableByKey(Variant(kind));
    const TDBField& field = table.FieldByKey(Variant(fieldName));
    // An unknown record leaves the buffer empty.
    if (!FDatabase.GotoRecord(recordId, table.Name()))
        return;
    DAORecordset* recordset = field.GetValueRecordset();
    if (!recordset)
        throw Exception(QStringLiteral("Table %1 is not open.").arg(kind));
    FDatabase.ReadBinaryField(stream, *recordset, field.Name());
    DecompressStream(stream);
    // Empty rich text falls back to the "_PlainText" column, written in the ANSI code page and
    // rewound so that the converter reads it from the start.
    if (stream.size() == 0) {
        const QString plain =
            VariantToText(recordset->GetCollect(Variant(fieldName + QStringLiteral("_PlainText"))));
        stream.write(toAnsi(plain));
        stream.seek(0);
    }
}

// Builds one CSS text from the converter's CSS files, skipping each file's first line and trailing
// line break. It inserts that text above the first line holding "</head>" or "</style>". When the
// page has no style block, the text carries its own opening and closing tags. A line holding both
// "<style" and "</style>" is cut before "</style>", and the CSS plus a new closing tag follows it.
QString THtmlHelper::MergeStyleSheets(const QString& output)
{
    const bool hadStyle = LowerKeepingLength(output).contains(LowerKeepingLength(StyleOpen));
    QString block = hadStyle ? QString() : StyleOpen;
    for (const QString& cssFile : Converter.CssFiles) {
        QStringList lines = textToLines(readTextFile(cssFile));
        if (!lines.isEmpty())
            lines.removeFirst();
        for (const QString& line : lines)
            block += QStringLiteral("\r\n") + line;
        // Chopped per file, so the files' lines are joined by single CRLFs.
        if (block.endsWith(QLatin1String("\r\n")))
            block.chop(2);
    }
    if (!hadStyle)
        block += QStringLiteral("\r\n</style>");

    QStringList lines = textToLines(output);
    // Only the first matching line takes the CSS; a page with neither tag gets none, though the
    // files are still deleted.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString lower = LowerKeepingLength(lines[i]);
        if (lower.contains(QLatin1String("</head>"))) {
            lines.insert(i, block);
            break;
        }
        if (lower.contains(QLatin1String("</style>"))) {
            if (lower.contains(QLatin1String("<style"))) {
                lines[i] = Trim(lines[i].left(lower.indexOf(QLatin1String("</style>"))));
                lines.insert(i + 1, block + QStringLiteral("\r\n</style>"));
            } else {
                lines.insert(i, block);
            }
            break;
        }
    }
    QString merged = lines.join(QStringLiteral("\r\n"));
    // Joining the lines drops a final line break, so one is put back when the page had it.
    if (output.endsWith(u'\n') || output.endsWith(u'\r'))
        merged += QStringLiteral("\r\n");

    // The files are deleted once merged and the list emptied, so the next page starts without
    // them.
    for (qsizetype i = Converter.CssFiles.size(); i-- > 0;)
        QFile::remove(Converter.CssFiles[i]);
    Converter.CssFiles.clear();
    return merged;
}

QString THtmlHelper::ExpandRichTextPlaceholders(const QString& text, bool removeTemplateLinks,
                                                QStringList* historyFiles)
{
    try {
        // Reset once per page, so CssFiles gathers over every placeholder of the page until
        // MergeStyleSheets takes it.
        Converter.Reset();
        Converter.RemoveTemplateLinks = removeTemplateLinks;
        // Without its closing "*" a placeholder has no text, so its record
        // ID is no number and the page stays as it was.
        QString output = ReplaceRichTextPlaceholders(text, [&](const QString& placeholderText) {
            // Each placeholder gets a fresh read-write buffer that ReadPlaceholder fills and the
            // converter reads.
            QBuffer stream;
            stream.open(QIODevice::ReadWrite);
            ReadPlaceholder(placeholderText, stream);
            const QString html = ConvertRichTextToHtml(Converter, stream);
            // The converter's picture files are appended after each placeholder.
            if (historyFiles)
                *historyFiles += Converter.PictureFiles;
            return html;
        });
        // Styles are merged only when some fragment produced CSS files.
        if (!Converter.CssFiles.isEmpty())
            output = MergeStyleSheets(output);
        return output;
    } catch (...) {
        // A page whose placeholders cannot be filled is shown as it is.
        return text;
    }
}

namespace {

// The condition number n (from 1) of a placeholder whose number starts at
// position at, or 0 when no "|" ends the number there or it is not one that
// "%1" writes (no sign, no leading zero); end is then the closing "|".
qsizetype placeholderNumber(const QString& text, qsizetype at, qsizetype& end)
{
    // For "|filter12|", with at just past "filter", the digits give n = 12 and end lands on the
    // second "|"; "|filter012|" gives 0. At most 10 digits are read, so an 11-digit number ends on
    // a digit rather than "|" and gives 0.
    qsizetype n = 0;
    end = at;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9' && end - at < 10)
        n = n * 10 + (text[end++].unicode() - u'0');
    if (end == at || text[at] == u'0' || end >= text.size() || text[end] != u'|')
        return 0;
    return n;
}

}  // namespace

QString THtmlHelper::ReplaceCriteriaPlaceholders(const QString& text, const TSearchCriteria& criteria) const
{
    static const QLatin1String operatorMark("|operator");
    static const QLatin1String filterMark("|filter");
    // Text without either mark is returned as given, tabs and backspaces included.
    if (!text.contains(operatorMark) && !text.contains(filterMark))
        return text;
    // The n-th condition of the criteria, for the placeholders numbered n.
    std::vector<const TSearchItem*> conditions;
    // Only condition items are numbered, so group and OR markers do not shift the numbers: with
    // items [open, A, OR, B], "|filter2|" reads B.
    for (int i = 0; i < criteria.Count(); ++i)
        if (criteria.Items(i).Kind() == 0)
            conditions.push_back(&criteria.Items(i));
    const auto placeholderText = [](const TSearchItem& item, bool filter) {
        const QString value = VariantToText(item.Value1());
        // Is not equal to (4) or Contains (1) with an empty value shows "*" as the filter and
        // nothing as the operator; otherwise the filter is the value and the operator the
        // lower-case display name.
        if ((item.Operator() == 4 || item.Operator() == 1) && value.isEmpty())
            return filter ? QStringLiteral("*") : QString();
        return filter ? value : SearchOperatorName(item.Operator()).toLower();
    };

    // The title is read once from front to back; the text put in for a
    // placeholder is not read again.
    QString result;
    result.reserve(text.size());
    qsizetype rest = 0;
    // After a replacement, at = end makes the next search start past the closing "|", so that bar
    // is not taken for the start of another mark.
    for (qsizetype at = text.indexOf(u'|'); at >= 0; at = text.indexOf(u'|', at + 1)) {
        const QStringView after = QStringView(text).mid(at);
        const bool filter = after.startsWith(filterMark);
        if (!filter && !after.startsWith(operatorMark))
            continue;
        qsizetype end = 0;
        const qsizetype n = placeholderNumber(text, at + (filter ? filterMark : operatorMark).size(), end);
        // A mark with no valid number, or one beyond the condition count, stays in the text as it
        // stands.
        if (n < 1 || n > qsizetype(conditions.size()))
            continue;
        // Copies the text between the previous mark's end and this mark; rest then moves past the
        // closing "|".
        result += QStringView(text).mid(rest, at - rest);
        result += placeholderText(*conditions[std::size_t(n - 1)], filter);
        rest = end + 1;
        at = end;
    }
    result += QStringView(text).mid(rest);
    // Removed from the whole result, the filled-in values included.
    result.remove(QChar(u'\b'));
    result.remove(QChar(u'\t'));
    return result;
}

// --- query helper ----------------------------------------------------------------

TDBTable* TQueryHelper::FindTableByName(const QString& name, bool useAltNames, bool useCaptions) const
{
    const QString sought = LowerKeepingLength(name);
    // Every table is tried by tag name, name and caption before any alternative name, so a direct
    // name of a later table wins over an alternative name of an earlier one.
    for (int i = 0; i < FDatabase.Tables.Count(); ++i) {
        TDBTable& table = FDatabase.Tables.Items(i);
        if (LowerKeepingLength(table.TagName()) == sought || LowerKeepingLength(table.Name()) == sought ||
            (useCaptions && LowerKeepingLength(table.Caption()) == sought))
            return &table;
    }
    if (!useAltNames)
        return nullptr;
    for (int i = 0; i < FDatabase.Tables.Count(); ++i) {
        TDBTable& table = FDatabase.Tables.Items(i);
        if (table.AltName().isEmpty())
            continue;
        // AltName holds "|"-separated names; the added "|" closes the last one. For
        // "Books|Titles", parts is 2.
        const QString names = table.AltName() + QStringLiteral("|");
        const int parts = CountOccurrences(QStringLiteral("|"), table.AltName()) + 1;
        for (int k = 1; k <= parts; ++k)
            if (LowerKeepingLength(GetField(names, k, QStringLiteral("|"))) == sought)
                return &table;
    }
    return nullptr;
}

TDBField* TQueryHelper::FindFieldByName(const QString& tableName, const QString& fieldName, bool useAltNames,
                                        bool useCaptions) const
{
    TDBTable* table = FindTableByName(tableName, useAltNames, useCaptions);
    if (!table)
        return nullptr;
    const QString sought = LowerKeepingLength(fieldName);
    const QString suffix = QStringLiteral("_") + sought;
    for (int i = 0; i < table->Fields().Count(); ++i) {
        TDBField& field = table->Fields().Items(i);
        const QString name = LowerKeepingLength(field.Name());
        // The suffix test lets "Title" find a column named "Book_Title".
        if (LowerKeepingLength(field.TagName()) == sought || LowerKeepingLength(field.ListTagName()) == sought || name == sought ||
            (useCaptions && LowerKeepingLength(field.Caption()) == sought) || RightText(name, int(suffix.size())) == suffix)
            return &field;
    }
    if (!useAltNames)
        return nullptr;
    try {
        // FieldByKey throws when no field matches; that std::exception becomes nullptr.
        return &table->FieldByKey(Variant(fieldName));
    } catch (const std::exception&) {
        return nullptr;
    }
}

void TQueryHelper::ParseOrderByList(TSortOrder& sortOrder, const QString& text) const
{
    // The list is read once: an item for every comma, as many as it holds.
    for (const QString& field : GetFieldsPerDelimiter(text, QStringLiteral(","))) {
        QString item = Trim(field);
        bool descending = false;
        // A "-d" suffix in any case marks descending and is cut before the table is split off:
        // "Book.Title-D" gives table Book, field Title, descending.
        if (LowerKeepingLength(RightText(item, 2)) == QLatin1String("-d")) {
            item.chop(2);
            descending = true;
        }
        const qsizetype dot = item.indexOf(u'.');
        // Without a dot, the template header's table is used, or an empty table name when there is
        // no header.
        const QString tableName =
            dot >= 0 ? item.left(dot) : (TemplateHeader ? TemplateHeader->TableName : QString());
        const QString fieldName = dot >= 0 ? item.mid(dot + 1) : item;
        try {
            const TDBField* field = FindFieldByName(tableName, fieldName, true, false);
            if (!field)
                continue;
            TSortField& sortField = sortOrder.Fields().Add();
            // The stored table name is that of the field's own table, which can differ from the
            // text when the match was by tag or alternative name.
            sortField.TableName = field->FieldTable() ? field->FieldTable()->Name() : QString();
            sortField.FieldName = field->Name();
            sortField.Descending = descending;
        } catch (const std::exception&) {
            // An item whose lookup fails is left out.
        }
    }
}

void TQueryHelper::SetActive(bool value)
{
    // A call with the current value does nothing; turning off empties every query text, and
    // turning on leaves them as they are.
    if (FActive == value)
        return;
    FActive = value;
    if (!value)
        for (QString& text : QueryTexts)
            text.clear();
}
