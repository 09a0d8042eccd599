#include "importer/ReaderwarePersons.h"

#include "importer/TextExport.h"
#include "platform/rtl/SysUtils.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// Takes any text. The text with its control characters read as blanks, as
// Trim reads them, so that a stray byte never begins a word, a name or a key:
// a run of them is one blank between two words ("John<TAB>Smith") and
// nothing beside a blank or at an end ("A <0x18>t" is "A t").
QString Blanked(const QString& text)
{
    const auto control = [](QChar c) { return c.unicode() < u' '; };
    QString blanked;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!control(text[i])) {
            blanked += text[i];
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && control(text[end]))
            ++end;
        if (!blanked.isEmpty() && blanked.back() != u' ' && end < text.size() && text[end] != u' ')
            blanked += u' ';
        i = end - 1;
    }
    return blanked;
}

// Takes any text. Its words between blanks.
QStringList Words(const QString& text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

// Takes any text. Its runs of letters: "Reader's Digest" is Reader, s and
// Digest; "Procter&Gamble, Inc." is Procter, Gamble and Inc.
QStringList LetterWords(const QString& text)
{
    QStringList words;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i;
        while (end < text.size() && text[end].isLetter())
            ++end;
        if (end == i) {
            ++i;
            continue;
        }
        words.append(text.mid(i, end - i));
        i = end;
    }
    return words;
}

// A name cut into its text and the notes in brackets at its end, blanks
// between them included: "Ackerman, Lucy (ed.)" is "Ackerman, Lucy" and
// "(ed.)". Takes any text; both results are trimmed.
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

// Takes any text. The first comma outside its notes from position from on;
// -1 when none.
qsizetype CommaOutsideNotes(const QString& value, qsizetype from = 0)
{
    const std::vector<bool> inNote = NoteCharacters(value);
    qsizetype comma = value.indexOf(u',', from);
    while (comma >= 0 && inNote[comma])
        comma = value.indexOf(u',', comma + 1);
    return comma;
}

// Takes any text. "Smith, John": a name written surname first has a comma
// outside its notes.
bool SurnameFirst(const QString& name)
{
    return CommaOutsideNotes(name) >= 0;
}

// Takes one word. The words that follow a whole name rather than its given
// names.
bool IsNameSuffix(const QString& word)
{
    static const QStringList suffixes = {"Jr.", "Jr", "Sr.", "Sr", "II", "III", "IV"};
    return suffixes.contains(word);
}

// Takes one word. A Roman numeral in capitals up to XXXIX, as a regnal name
// ends: "II", "VIII", "XIV". None is written with L, C, D or M, which stand
// for initials far more often ("John D").
bool IsRomanNumeral(const QString& word)
{
    static const QRegularExpression numeral(QStringLiteral("^(?=[XVI])X{0,3}(IX|IV|V?I{0,3})$"));
    return numeral.match(word).hasMatch();
}

// Takes one run of letters (LetterWords). The words that mark a company or a
// group rather than a person, compared without letter case.
bool IsCompanyWord(const QString& word)
{
    static const QStringList words = {
        "Books",   "Press",   "Publishing", "Publications", "Publishers",  "Magazine", "Digest",
        "Society", "Institute", "Council",  "Committee",    "Association", "Club",     "Team",
        "Company", "Co",      "Corporation", "Inc",         "Ltd",         "Staff",    "Editors",
    };
    return words.contains(word, Qt::CaseInsensitive);
}

// Takes a name without a comma or notes. Whether it names a company or a
// group: it holds a company word ("Time Life Books", "Reader's Digest").
bool IsCompany(const QString& name)
{
    const QStringList words = LetterWords(name);
    return std::any_of(words.begin(), words.end(), IsCompanyWord);
}

// Takes the words of a name written as it is said. A regnal name: one name
// and a Roman numeral, no surname before it ("Elizabeth II", "Louis XIV").
bool IsRegnalName(const QStringList& words)
{
    return words.size() == 2 && IsRomanNumeral(words[1]);
}

// Takes a list of texts. The texts joined by the separator, the empty ones
// left out.
QString Joined(const QStringList& words, const QString& separator = QStringLiteral(" "))
{
    QStringList kept;
    for (const QString& word : words)
        if (!word.isEmpty())
            kept.append(word);
    return kept.join(separator);
}

// Takes any text. The name as written, trimmed, and the same as its key: a
// company's, a regnal name's.
TReaderwareAuthor NameAsKey(const QString& written)
{
    return {Trim(written), Trim(written)};
}

// Takes a name without a comma outside its notes ("Tim Grey", "Plato",
// "Lucy Ackerman (ed.)"). The name as written, trimmed; the key the same name
// turned surname first, "Grey, Tim", so that either spelling sorts the person
// alike ("William Strunk Jr." is "Strunk, William Jr."). A company or a
// regnal name is its own key.
TReaderwareAuthor PersonAsWritten(const QString& written)
{
    const TNotedName noted = NotedName(written);
    QStringList words = Words(noted.Text);
    if (IsCompany(noted.Text) || IsRegnalName(words))
        return NameAsKey(written);
    QString suffix;
    if (words.size() > 2 && IsNameSuffix(words.last()))
        suffix = words.takeLast();
    QString key = noted.Text;
    if (words.size() > 1) {
        const QString surname = words.takeLast();
        key = surname + ", " + Joined({words.join(u' '), suffix});
    }
    return {Trim(written), Joined({key, noted.Notes})};
}

// Takes a name with a comma outside its notes, "Surname, Given Suffix,
// Title (notes)" or "Surname, Suffix, Given". The name as the catalogue shows
// it, "Given Surname Suffix, Title (notes)", and the key, "Surname, Given
// Suffix, Title (notes)". A comma inside a note turns nothing. "Martin
// Luther King, Jr." is a name written as it is said. A company's name turns
// as well ("National Geographic Society, The"); one that the turn would
// garble ends a firm (EndsAFirm) and never comes here.
TReaderwareAuthor TurnedPerson(const QString& written)
{
    const TNotedName noted = NotedName(written);
    const QString& text = noted.Text;
    const qsizetype comma = CommaOutsideNotes(text);
    const QString surname = Trim(text.left(comma));
    // What follows the surname, one comma-separated piece after another.
    QString rest = Trim(text.mid(comma + 1));
    const auto takePiece = [&rest]() {
        const qsizetype next = CommaOutsideNotes(rest);
        const QString piece = Trim(next < 0 ? rest : rest.left(next));
        rest = next < 0 ? QString() : Trim(rest.mid(next + 1));
        return piece;
    };
    QString given = takePiece();
    QString suffix;
    if (IsNameSuffix(given)) {
        if (rest.isEmpty() && Words(surname).size() > 1)
            return PersonAsWritten(Joined({surname, given, noted.Notes}));
        suffix = given;
        given = takePiece();  // "Ford, Jr., Jerry Lee"
    } else if (CommaOutsideNotes(rest) < 0 && IsNameSuffix(rest)) {
        suffix = rest;  // "King, Martin Luther, Jr."
        rest.clear();
    } else if (const qsizetype blank = given.lastIndexOf(u' '); blank >= 0 && IsNameSuffix(given.mid(blank + 1))) {
        suffix = given.mid(blank + 1);  // "Strunk, William Jr."
        given = Trim(given.left(blank));
    }
    const QString after =
        (rest.isEmpty() ? QString() : ", " + rest) + (noted.Notes.isEmpty() ? QString() : " " + noted.Notes);
    // Trimmed again for a name of nothing but a note (", (ed.)").
    return {Trim(Joined({given, surname, suffix}) + after),
            Trim(Joined({surname, Joined({given, suffix})}, QStringLiteral(", ")) + after)};
}

// Takes the text after " & " in a part written surname first. Whether it is
// only given names that share the surname before it: one word of letters
// ("Joseph") or initials ("H. A."), a note after them aside. "Tim Grey" is a
// whole name; "Co." is no given name.
bool GivenNamesOnly(const QString& written)
{
    const QStringList words = Words(NotedName(written).Text);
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

// Takes any text. The value cut at the separator outside its notes when
// every piece is a name written surname first ("Barbazette, Leslie and Stork,
// Christina"); else the value whole ("Smith, Elder and Co.").
QStringList SplitBetweenSurnamesFirst(const QString& value, const QString& separator)
{
    const QStringList pieces = SplitOutsideNotes(value, separator, NoteCharacters(value));
    if (pieces.size() > 1 && std::all_of(pieces.begin(), pieces.end(), SurnameFirst))
        return pieces;
    return {value};
}

// Takes a piece of a part written surname first. Whether a firm's name ends
// with it, so that the whole part is that firm: a name written surname first
// whose last word is a company word ("Smith, Elder and Co.", "Gamble, Inc."
// of "Procter & Gamble, Inc."), or nothing but company words ("Co." of
// "Smith, Elder & Co.").
bool EndsAFirm(const QString& piece)
{
    const QStringList words = LetterWords(NotedName(piece).Text);
    if (words.isEmpty())
        return false;
    return std::all_of(words.begin(), words.end(), IsCompanyWord)
        || (SurnameFirst(piece) && IsCompanyWord(words.last()));
}

// Takes a part of an author field with a comma outside its notes. It splits
// at " & ", and at " and " or a bare "&" between two names written surname
// first. Where the part begins with the only name written surname first,
// given names after " & " share its surname: "Gies, Frances & Joseph" is
// Frances Gies and Joseph Gies. A firm written with a comma is one name
// ("Smith, Elder & Co.").
QList<TReaderwareAuthor> PersonsOfSurnameFirstPart(const QString& part)
{
    QStringList pieces;
    for (const QString& joined : SplitOutsideNotes(part, QStringLiteral(" & "), NoteCharacters(part)))
        for (const QString& named : SplitBetweenSurnamesFirst(joined, QStringLiteral(" and ")))
            pieces += SplitBetweenSurnamesFirst(named, QStringLiteral("&"));
    if (std::any_of(pieces.begin(), pieces.end(), EndsAFirm))
        return {NameAsKey(part)};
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

// Takes a side of " & " or " and " in a part without a comma. Whether it is a
// person's whole name: two words or more, no company, and no "of", which
// names a body ("Department of Health").
bool WholePersonsName(const QString& side)
{
    const QString text = NotedName(side).Text;
    const QStringList words = Words(text);
    return words.size() >= 2 && !words.contains(QStringLiteral("of"), Qt::CaseInsensitive) && !IsCompany(text);
}

// Takes a part of an author field without a comma outside its notes. Two
// whole names or more joined by " & " or " and " are as many persons
// ("Stephen King & Peter Straub"); a pair of single words joined so is one
// name, its own key ("Simon & Schuster"); anything else is one name as
// written ("Furniture & Cabinetmaking Magazine").
QList<TReaderwareAuthor> PersonsOfPartAsWritten(const QString& part)
{
    QStringList sides;
    for (const QString& joined : SplitOutsideNotes(part, QStringLiteral(" & "), NoteCharacters(part)))
        sides += SplitOutsideNotes(joined, QStringLiteral(" and "), NoteCharacters(joined));
    if (sides.size() > 1 && std::all_of(sides.begin(), sides.end(), WholePersonsName)) {
        QList<TReaderwareAuthor> persons;
        for (const QString& side : sides)
            persons.append(PersonAsWritten(side));
        return persons;
    }
    const auto oneWord = [](const QString& side) { return Words(NotedName(side).Text).size() == 1; };
    if (sides.size() > 1 && std::all_of(sides.begin(), sides.end(), oneWord))
        return {NameAsKey(part)};
    return {PersonAsWritten(part)};
}

}  // namespace

TReaderwareAuthors ReaderwareAuthors(const QString& field, const QString& delimiter)
{
    const bool tabFile = delimiter == QStringLiteral("\t");
    TReaderwareAuthors authors;
    if (!tabFile)
        authors.AuthorSort = field;
    for (const QString& part : SplitOutsideNotes(field, QStringLiteral(";"), NoteCharacters(field))) {
        if (tabFile)
            authors.AuthorSort += part;
        const QString blanked = Blanked(part);
        authors.Persons += SurnameFirst(blanked) ? PersonsOfSurnameFirstPart(blanked) : PersonsOfPartAsWritten(blanked);
    }
    return authors;
}
