#include "importer/ReaderwareExport.h"

#include "foundation/LumCommonBase.h"
#include "importer/TextExport.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

#include <QDate>

#include <algorithm>
#include <vector>

namespace {

constexpr int kIsbnColumn = 3;

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A name cut into its text and the notes in brackets at its end, blanks
// between them included: "Ackerman, Lucy (ed.)" is "Ackerman, Lucy" and
// "(ed.)". Both are trimmed.
struct TNotedName {
    QString Text;
    QString Notes;
};

TNotedName NotedName(const QString& value)
{
    const QString name = Trim(value);
    const std::vector<bool> inNote = NoteCharacters(name);
    qsizetype notes = name.size();
    for (qsizetype i = notes; i > 0 && inNote[i - 1];) {
        while (i > 0 && inNote[i - 1])
            --i;
        notes = i;
        while (i > 0 && name[i - 1].unicode() <= u' ')
            --i;
    }
    return {Trim(name.left(notes)), name.mid(notes)};
}

// The first comma outside the notes from position from on; -1 when none.
qsizetype CommaOutsideNotes(const QString& value, qsizetype from = 0)
{
    const std::vector<bool> inNote = NoteCharacters(value);
    qsizetype comma = value.indexOf(u',', from);
    while (comma >= 0 && inNote[comma])
        comma = value.indexOf(u',', comma + 1);
    return comma;
}

// "Smith, John": a name written surname first has a comma outside its notes.
bool SurnameFirst(const QString& name)
{
    return CommaOutsideNotes(name) >= 0;
}

// The words that follow a whole name rather than its given names.
bool IsNameSuffix(const QString& word)
{
    static const QStringList suffixes = {"Jr.", "Jr", "Sr.", "Sr", "II", "III", "IV"};
    return suffixes.contains(word);
}

// The texts joined by the separator, the empty ones left out.
QString Joined(const QStringList& words, const QString& separator = QStringLiteral(" "))
{
    QStringList kept;
    for (const QString& word : words)
        if (!word.isEmpty())
            kept.append(word);
    return kept.join(separator);
}

// A person written surname first, "Surname, Given Suffix, Title (notes)": the
// name as the catalogue shows it, "Given Surname Suffix, Title (notes)", and
// the key, "Surname, Given Suffix, Title (notes)". A comma inside a note
// turns nothing.
TReaderwareAuthor TurnedPerson(const QString& written)
{
    const TNotedName noted = NotedName(written);
    const QString& text = noted.Text;
    const qsizetype comma = CommaOutsideNotes(text);
    const QString surname = Trim(text.left(comma));
    const qsizetype second = CommaOutsideNotes(text, comma + 1);
    QString given = Trim(text.mid(comma + 1, second < 0 ? -1 : second - comma - 1));
    const QString title = second < 0 ? QString() : Trim(text.mid(second + 1));
    QString suffix;
    const qsizetype blank = given.lastIndexOf(u' ');
    if (blank >= 0 && IsNameSuffix(given.mid(blank + 1))) {
        suffix = given.mid(blank + 1);
        given = Trim(given.left(blank));
    }
    const QString after =
        (title.isEmpty() ? QString() : ", " + title) + (noted.Notes.isEmpty() ? QString() : " " + noted.Notes);
    // Trimmed again for a name of nothing but a note (", (ed.)").
    return {Trim(Joined({given, surname, suffix}) + after),
            Trim(Joined({surname, Joined({given, suffix})}, QStringLiteral(", ")) + after)};
}

// A person written as the name is said ("Tim Grey", "Plato"): the name as
// written, trimmed; the key the same name turned surname first, "Grey, Tim",
// so that either spelling sorts the person alike ("William Strunk Jr." is
// "Strunk, William Jr.").
TReaderwareAuthor PersonAsWritten(const QString& written)
{
    const TNotedName noted = NotedName(written);
    QStringList words = noted.Text.split(u' ', Qt::SkipEmptyParts);
    QString suffix;
    if (words.size() > 2 && IsNameSuffix(words.last()))
        suffix = words.takeLast();
    QString key = noted.Text;
    if (words.size() > 1) {
        const QString surname = words.takeLast();
        key = surname + ", " + Joined({words.join(u' '), suffix});
    }
    // The words are split at spaces alone: a control character beside one
    // ("Tim \x07Grey") would begin or end the turned key.
    return {Trim(written), Joined({Trim(key), noted.Notes})};
}

// Whether the text after " & " is only given names that share the surname
// before it: one word of letters ("Joseph") or initials ("H. A."), a note
// after them aside. "Tim Grey" is a whole name; "Co." is no given name.
bool GivenNamesOnly(const QString& written)
{
    const QStringList words = NotedName(written).Text.split(u' ', Qt::SkipEmptyParts);
    const auto initials = [](const QString& word) {
        // "H.", "H.A.", "J.R.R.": capitals, each followed by a full stop.
        if (word.size() % 2 != 0)
            return false;
        for (qsizetype i = 0; i < word.size(); i += 2)
            if (!word[i].isUpper() || word[i + 1] != u'.')
                return false;
        return true;
    };
    const auto givenName = [](const QString& word) {
        if (!word[0].isUpper())
            return false;
        for (QChar c : word)
            if (!c.isLetter() && c != u'-' && c != u'\'')
                return false;
        return true;
    };
    if (words.size() == 1 && givenName(words[0]))
        return true;
    return !words.isEmpty() && std::all_of(words.begin(), words.end(), initials);
}

// The value cut at the separator outside its notes when every piece is a
// name written surname first ("Barbazette, Leslie and Stork, Christina");
// else the value whole ("Smith, Elder and Co.").
QStringList SplitBetweenSurnamesFirst(const QString& value, const QString& separator)
{
    const QStringList pieces = SplitOutsideNotes(value, separator, NoteCharacters(value));
    if (pieces.size() > 1 && std::all_of(pieces.begin(), pieces.end(), SurnameFirst))
        return pieces;
    return {value};
}

// The persons of one part of an author field between ";". A part with no
// comma outside its notes is one person as written ("Furniture &
// Cabinetmaking Magazine"). Otherwise it splits at " & ", and at " and " or
// a bare "&" between two names written surname first. Where the part begins
// with the only name written surname first, given names after " & " share
// its surname: "Gies, Frances & Joseph" is Frances Gies and Joseph Gies.
QList<TReaderwareAuthor> PersonsOfPart(const QString& part)
{
    if (!SurnameFirst(part))
        return {PersonAsWritten(part)};
    QStringList pieces;
    for (const QString& joined : SplitOutsideNotes(part, QStringLiteral(" & "), NoteCharacters(part)))
        for (const QString& named : SplitBetweenSurnamesFirst(joined, QStringLiteral(" and ")))
            pieces += SplitBetweenSurnamesFirst(named, QStringLiteral("&"));
    const bool oneSurname =
        SurnameFirst(pieces[0]) && std::count_if(pieces.begin(), pieces.end(), SurnameFirst) == 1;
    const QString surname = Trim(pieces[0].left(CommaOutsideNotes(pieces[0])));
    QList<TReaderwareAuthor> persons;
    for (const QString& piece : pieces) {
        if (SurnameFirst(piece))
            persons.append(TurnedPerson(piece));
        else if (oneSurname && GivenNamesOnly(piece))
            persons.append(TurnedPerson(surname + ", " + piece));
        else
            persons.append(PersonAsWritten(piece));
    }
    return persons;
}

// Where a value's decimal comma stands: a comma that is the last "," or "."
// and is followed by one or two digits and no digit after them ("8,90 €",
// "1.234,50"). -1 when there is none ("1,234.50", "¥1,200", "12,-").
qsizetype DecimalComma(const QString& value)
{
    const qsizetype comma = value.lastIndexOf(u',');
    if (comma < 0 || value.indexOf(u'.', comma) >= 0)
        return -1;
    qsizetype i = comma + 1;
    while (i < value.size() && IsDigit(value[i]))
        ++i;
    const qsizetype decimals = i - comma - 1;
    if (decimals < 1 || decimals > 2)
        return -1;
    for (; i < value.size(); ++i)
        if (IsDigit(value[i]))
            return -1;
    return comma;
}

// A run of letters or of the digits 0 to 9 within a date; every other
// character only separates them.
struct TDateWord {
    QString Text;
    bool Digits;
};

QList<TDateWord> DateWords(const QString& date)
{
    QList<TDateWord> words;
    for (qsizetype i = 0; i < date.size();) {
        const bool digits = IsDigit(date[i]);
        qsizetype end = i;
        while (end < date.size() && (digits ? IsDigit(date[end]) : date[end].isLetter()))
            ++end;
        if (end == i) {
            ++i;
            continue;
        }
        words.append({date.mid(i, end - i), digits});
        i = end;
    }
    return words;
}

// A day of the month, "1" to "31" with at most two digits, as two digits;
// '' for any other word.
QString DayOfMonth(const TDateWord& word)
{
    if (!word.Digits || word.Text.size() > 2)
        return {};
    const int day = word.Text.toInt();
    return day >= 1 && day <= 31 ? QStringLiteral("%1").arg(day, 2, 10, QChar('0')) : QString();
}

// Whether a header names its columns as the program itself does: each one
// word of capitals and digits ("ISBN", "BOOKFORMAT", "PUBDATE").
bool HasReaderwareNames(const QString& header, const QString& delimiter)
{
    for (const QString& field : GetFields(header, delimiter)) {
        const QString name = ColumnName(field);
        if (name.isEmpty())
            return false;
        for (QChar c : name)
            if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
                return false;
    }
    return true;
}

}  // namespace

TReaderwareExport ReadReaderwareExport(const QString& path)
{
    const QString kind = QStringLiteral("Readerware");
    TReaderwareExport source;
    source.Lines = ReadTextExport(path, kind);
    source.Delimiter = ReaderwareDelimiter(source.Lines);
    if (!HoldsText(source.Lines))
        return source;
    // The first line is the header: whatever it names its columns, it has at
    // least as many as there are up to the ISBN. A line that does not (the
    // first line of a tagged text, an XML declaration) is another kind of file.
    const QString& header = source.Lines[0];
    if (GetFields(header, source.Delimiter).size() < kIsbnColumn)
        throw ENotAnExport(path, kind);
    // A header need not name the ISBN. One that names it elsewhere is the
    // program's own with columns the user chose, when it names its columns
    // as the program does, and another program's otherwise.
    const int isbn = IsbnColumn(header, source.Delimiter);
    if (isbn == 0 || isbn == kIsbnColumn)
        return source;
    if (HasReaderwareNames(header, source.Delimiter))
        throw EUnreadLayout(QStringLiteral("The file \"%1\" is a Readerware export in another column layout: "
                                           "its ISBN is column %2; this import reads Readerware exports "
                                           "whose column %3 is the ISBN.")
                                .arg(path)
                                .arg(isbn)
                                .arg(kIsbnColumn));
    throw ENotAnExport(path, kind);
}

QString ReaderwareDelimiter(const QStringList& lines)
{
    for (const QString& line : lines)
        if (line.contains(u'\t'))
            return QStringLiteral("\t");
    return QStringLiteral(",");
}

TReaderwareLine::TReaderwareLine(const QString& line, const QString& delimiter)
    : FFields(GetFields(line, delimiter))
{
    // The program writes a double quote inside a value as "&doublequote;",
    // which every rule reads as the quote it stands for.
    for (QString& field : FFields)
        field.replace(QStringLiteral("&doublequote;"), QStringLiteral("\""));
}

QString TReaderwareLine::Field(int number) const
{
    return number >= 1 && number <= FFields.size() ? FFields[number - 1] : QString();
}

std::optional<QString> ReaderwarePublishDate(const QString& field)
{
    const QList<TDateWord> words = DateWords(field);
    QString year;
    for (const TDateWord& word : words)
        if (word.Digits && word.Text.size() == 4)
            year = word.Text;
    if (year.isEmpty())
        return std::nullopt;
    // Numbers alone keep only the year: whether "05/06" is May or June is not
    // written down. A month name says which number beside it is the day.
    for (qsizetype m = 0; m < words.size(); ++m) {
        const QString month = words[m].Digits ? QString() : MonthNameToNumber(words[m].Text);
        if (month.isEmpty())
            continue;
        QString day;
        if (m + 1 < words.size())
            day = DayOfMonth(words[m + 1]);
        if (day.isEmpty() && m > 0)
            day = DayOfMonth(words[m - 1]);
        // "31 February 1999" names no day that exists: its year and month do.
        if (!day.isEmpty() && !QDate(year.toInt(), month.toInt(), day.toInt()).isValid())
            day.clear();
        return year + month + day;
    }
    return year;
}

std::optional<QString> ReaderwareRegistered(const QString& field)
{
    const QString date = field.mid(0, 4) + field.mid(5, 2) + field.mid(8, 2);
    if (!IsAllDigits(date))
        return std::nullopt;
    return LeftText(date, 8);
}

double ReaderwareValue(const QString& field)
{
    const qsizetype decimalComma = DecimalComma(field);
    QString kept;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (IsDigit(c))
            kept += c;
        else if (decimalComma >= 0 ? i == decimalComma : c == u'.')
            kept += u'.';
    }
    double value = 0;
    if (textToFloat(kept, value, formatSettings().decimalSeparator) || textToFloat(kept, value, u'.'))
        return value;
    return 0;
}

QString ReaderwareNotes(const QString& field)
{
    QString notes = field;
    return notes.replace(QStringLiteral("&newline;"), QStringLiteral("\r\n"));
}

TReaderwareAuthors ReaderwareAuthors(const QString& field, const QString& delimiter)
{
    const bool tabFile = delimiter == QStringLiteral("\t");
    TReaderwareAuthors authors;
    if (!tabFile)
        authors.AuthorSort = field;
    for (const QString& part : SplitOutsideNotes(field, QStringLiteral(";"), NoteCharacters(field))) {
        if (tabFile)
            authors.AuthorSort += part;
        authors.Persons += PersonsOfPart(part);
    }
    return authors;
}

QStringList ReaderwareKeywords(const QString& field, const QString& delimiter)
{
    return field.split(delimiter);
}
