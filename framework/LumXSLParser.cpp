/*
 * Reads the settings block at the top of an XSL template: the file is split into lines, reading
 * stops at the first line that opens the stylesheet element, and each "<?data name=value?>" line
 * before it fills one public field by name. LoadTemplate resets every field with Clear, checks the
 * file exists, parses the header, then sorts LookupTables. ParseTemplateHeader sorts Params itself
 * and lets recorddata override TemplateType. The table setting is a key that the catalogue
 * database turns into a table name.
 */
#include "framework/LumXSLParser.h"

#include "platform/rtl/SysUtils.h"
#include "foundation/LumCommonBase.h"
#include "framework/CatalogueDatabase.h"
#include "framework/RuntimeClasses.h"
#include "platform/rtl/TextFile.h"

#include <algorithm>

namespace {
// The locale's lower case, one code unit at a time, so positions in the
// lower-cased line are positions in the line as written.
QString lowerText(const QString& text)
{
    QString lower = text;
    for (QChar& c : lower)
        c = c.toLower();
    return lower;
}

// Stable and case-insensitive, so entries that differ only in case keep the order they were read
// in.
void sortList(QStringList& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

// The value between "=" and the first "?>" of a header line (after "<?data"),
// trimmed, without one leading and one trailing double quote.
QString headerValue(const QString& rest)
{
    // Example: for rest ` recordsperpage="50"?>`, "=" is at 15 and "?>" at 20, so mid(16, 4) is
    // `"50"` and the result is `50`. No "=", or no "?>" after it, gives an empty value. Only
    // double quotes are stripped.
    const qsizetype equals = rest.indexOf('=');
    const qsizetype end = rest.indexOf("?>");
    if (equals < 0 || end < equals)
        return {};
    QString value = Trim(rest.mid(equals + 1, end - equals - 1));
    if (value.startsWith('"'))
        value.remove(0, 1);
    if (value.endsWith('"'))
        value.chop(1);
    return value;
}

// Values are already lower case, so "Yes" also counts, but "true" or "1" do not.
bool isYes(const QString& value) { return value == "yes"; }

const QStringList PathNames = {"fileext", "filename", "folder", "imagefolder", "prefix", "suffix"};
}  // namespace

TLumXSLParser::TLumXSLParser() { Clear(); }

void TLumXSLParser::Clear()
{
    FileExt.clear();
    FileName.clear();
    FileNameRecordTitle = false;
    Folder.clear();
    DisplayWaitIcon = 0;
    ImageFolder.clear();
    LeadingZeros = 0;
    LinkToField = TLinkToField();
    LookupTables.clear();
    MemoPlainText = false;
    NewRecords = 0;
    NoDuplicateImages = false;
    OrderBy.clear();
    Overview = false;
    OverviewSimple = false;
    PickOfTheDayFlag = false;
    PickOfTheDayRest.clear();
    PickOfTheDay.clear();
    Prefix.clear();
    PreviewPanePos = 0;
    Params.clear();
    RecordData = false;
    RecordsPerPage = 25;
    SkipIfFileExists = false;
    Suffix.clear();
    TableName.clear();
    TemplateType = 1;
    Toc = true;
    UseExternalImageFileName = false;
    ValidateLinks = true;
}

// Clear comes first so nothing from an earlier template carries over. ParseTemplateHeader on its
// own would append to LookupTables and Params.
void TLumXSLParser::LoadTemplate(const QString& fileName)
{
    Clear();
    if (!FileExistsSafe(fileName))
        throw Exception(QString("Template file (\"%1\") could not be found.").arg(fileName));
    ParseTemplateHeader(fileName);
    sortList(LookupTables);
}

void TLumXSLParser::ParseTemplateHeader(const QString& fileName)
{
    const QStringList lines = textToLines(readTextFile(fileName));
    for (const QString& raw : lines) {
        // Only the first 15 characters, the length of "<xsl:stylesheet", are tested, so the
        // element must start its line.
        if (Trim(lowerText(raw.left(15))) == "<xsl:stylesheet")
            break;
        const QString written = Trim(raw);
        // Names and values are compared in lower case; the trimmed line as written is kept for
        // path values.
        const QString line = lowerText(written);
        if (!line.startsWith("<?data"))
            continue;

        const QString rest = line.mid(6);
        const qsizetype equals = rest.indexOf('=');
        // A line with no "=" gives an empty name and value, which falls through to Params as "=".
        const QString name = equals < 0 ? QString() : Trim(rest.left(equals));
        const QString value = equals < 0 ? QString() : headerValue(rest);
        // Lower-casing is per code unit, so the same positions work on the line as written:
        // `<?data folder="Pages/Out"?>` gives Folder "Pages/Out".
        const QString valueAsWritten = equals < 0 ? QString() : headerValue(written.mid(6));
        const QString pathValue = PathNames.contains(name) ? valueAsWritten : value;

        if (name == "fileext") {
            FileExt = pathValue;
        } else if (name == "filename") {
            FileName = pathValue;
        } else if (name == "filenamerecordtitle") {
            if (isYes(value))
                FileNameRecordTitle = true;
        } else if (name == "folder") {
            Folder = pathValue;
        } else if (name == "displaywaiticon") {
            // Any other value leaves it at 0, not given.
            if (value == "yes")
                DisplayWaitIcon = 1;
            else if (value == "no")
                DisplayWaitIcon = 2;
        } else if (name == "imagefolder") {
            ImageFolder = pathValue;
        } else if (name == "leadingzeros") {
            LeadingZeros = StrToIntDef(value, 0);
        } else if (name == "linktofield") {
            LinkToField.TableName = GetField(value, 1, ".");
            LinkToField.FieldName = GetField(value, 2, ".");
        } else if (name == "lookuptable") {
            LookupTables.append(value);
        } else if (name == "memoplaintext" || name == "memonoformatting") {
            if (isYes(value))
                MemoPlainText = true;
        } else if (name == "newrecords") {
            // Capped at 99 from above only; a non-number gives 0.
            NewRecords = std::min(StrToIntDef(value, 0), 99);
        } else if (name == "noduplicateimages") {
            if (isYes(value))
                NoDuplicateImages = true;
        } else if (name == "orderby") {
            OrderBy = value;
        } else if (name == "overview") {
            if (isYes(value))
                Overview = true;
        } else if (name == "overviewsimple") {
            if (isYes(value))
                OverviewSimple = true;
        } else if (name == "pickoftheday") {
            // With no comma the whole value is the pick. Otherwise the text before the first comma
            // is the pick. When the second comma-separated field is all digits, the flag is
            // whether it is "1" and the rest is what follows the second comma, or the whole value
            // if there is none. Otherwise the rest is everything after the first comma, trimmed.
            const qsizetype comma = value.indexOf(',');
            if (comma < 0) {
                PickOfTheDay = value;
            } else {
                PickOfTheDay = Trim(value.left(comma));
                const QString second = GetField(value, 2, ",");
                if (IsAllDigits(second)) {
                    PickOfTheDayFlag = second == "1";
                    const qsizetype secondComma = value.indexOf(',', comma + 1);
                    PickOfTheDayRest = secondComma < 0 ? value : value.mid(secondComma + 1);
                } else {
                    PickOfTheDayRest = Trim(value.mid(comma + 1));
                }
            }
        } else if (name == "prefix") {
            Prefix = pathValue;
        } else if (name == "previewpanepos") {
            // Any value but "right" leaves it at 0.
            if (value == "right")
                PreviewPanePos = 1;
        } else if (name == "recorddata") {
            // Any value, even "no", sets it, and this later forces TemplateType to 3.
            RecordData = true;
        } else if (name == "recordsperpage" || name == "recordspage") {
            RecordsPerPage = StrToIntDef(value, 25);
        } else if (name == "skipiffileexists") {
            if (isYes(value))
                SkipIfFileExists = true;
        } else if (name == "suffix") {
            Suffix = pathValue;
        } else if (name == "table") {
            // With no catalogue database, or a key it rejects, TableName keeps its earlier value.
            if (TCatalogueDatabaseServices* database = CatalogueDatabase()) {
                try {
                    TableName = database->TableNameByKey(Variant(value));
                } catch (const std::exception&) {
                    // A table the catalogue does not hold leaves the name as it was.
                }
            }
        } else if (name == "type") {
            // "index" gives 0, "list" gives 2 and anything else gives 1.
            TemplateType = value == "index" ? 0 : value == "list" ? 2 : 1;
        } else if (name == "toc") {
            if (value == "no")
                Toc = false;
        } else if (name == "useexternalimagefilename") {
            if (isYes(value))
                UseExternalImageFileName = true;
        } else if (name == "validatelinks") {
            if (value == "no")
                ValidateLinks = false;
        } else {
            // Both halves are lower case, and quotes are stripped from the value.
            Params.append(name + "=" + value);
        }
    }
    sortList(Params);
    // Checked after the loop, so it wins over a type line wherever that stands.
    if (RecordData)
        TemplateType = 3;
}
