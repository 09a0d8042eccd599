#include "importer/ReaderwarePersons.h"

#include <gtest/gtest.h>

#include <span>
#include <utility>

namespace {

const QString kComma = ",";
const QString kTab = "\t";

// An author field and the persons it gives, each as name and sort key.
struct PersonsCase {
    QString field;
    QList<std::pair<QString, QString>> persons;
};

// Each field gives its persons alike in a comma and a TAB file.
void ExpectPersons(std::span<const PersonsCase> cases)
{
    for (const QString& delimiter : {kComma, kTab}) {
        for (const PersonsCase& c : cases) {
            QStringList got;
            for (const TReaderwareAuthor& person : ReaderwareAuthors(c.field, delimiter).Persons)
                got.append(person.Name + " | " + person.SortKey);
            QStringList want;
            for (const auto& [name, key] : c.persons)
                want.append(name + " | " + key);
            EXPECT_EQ(got.join("; ").toStdString(), want.join("; ").toStdString())
                << c.field.toStdString() << (delimiter == kTab ? " (TAB)" : " (comma)");
        }
    }
}

}  // namespace

// Who the persons of a field are, and how each sorts: alike in a comma and a
// TAB file. Names are turned given names first with any note after them;
// every key is surname first and trimmed, the note last.
TEST(ReaderwarePersons, AuthorsOfEitherKindOfFile)
{
    const PersonsCase cases[] = {
        {"Smith, John", {{"John Smith", "Smith, John"}}},
        {"Plato", {{"Plato", "Plato"}}},
        {" Plato ", {{"Plato", "Plato"}}},
        {"", {{"", ""}}},
        {"Johnson, Kim \"Howard\"", {{"Kim \"Howard\" Johnson", "Johnson, Kim \"Howard\""}}},
        {"Sartre, Jean-Paul; Beauvoir, Simone de",
         {{"Jean-Paul Sartre", "Sartre, Jean-Paul"}, {"Simone de Beauvoir", "Beauvoir, Simone de"}}},
        {"Abelson, Harold; Sussman, Gerald Jay; Sussman, Julie",
         {{"Harold Abelson", "Abelson, Harold"},
          {"Gerald Jay Sussman", "Sussman, Gerald Jay"},
          {"Julie Sussman", "Sussman, Julie"}}},
        {" Plato ;Homer", {{"Plato", "Plato"}, {"Homer", "Homer"}}},
        {"Plato;", {{"Plato", "Plato"}, {"", ""}}},
        // What follows "; " is trimmed, and sorts surname first whichever way it is written.
        {"Smith, John; Sebastien Japrisot", {{"John Smith", "Smith, John"}, {"Sebastien Japrisot", "Japrisot, Sebastien"}}},
        {"Smith, John; et al", {{"John Smith", "Smith, John"}, {"et al", "al, et"}}},  // known limit: sorts by its last word
        // Persons joined with " & ", each written whole.
        {"Adkins, Roy & Adkins, Lesley", {{"Roy Adkins", "Adkins, Roy"}, {"Lesley Adkins", "Adkins, Lesley"}}},
        {"Allen, Pam & Budd, Ann", {{"Pam Allen", "Allen, Pam"}, {"Ann Budd", "Budd, Ann"}}},
        {"Smith, John & Jones, Ann; Brown, Bob",
         {{"John Smith", "Smith, John"}, {"Ann Jones", "Jones, Ann"}, {"Bob Brown", "Brown, Bob"}}},
        {"Canfield, Jon & Tim Grey", {{"Jon Canfield", "Canfield, Jon"}, {"Tim Grey", "Grey, Tim"}}},
        // Given names after " & " that share the surname before them.
        {"Gies, Frances & Joseph", {{"Frances Gies", "Gies, Frances"}, {"Joseph Gies", "Gies, Joseph"}}},
        {"Elkins, Charlotte & Aaron", {{"Charlotte Elkins", "Elkins, Charlotte"}, {"Aaron Elkins", "Elkins, Aaron"}}},
        {"Rey, Margret & H. A.", {{"Margret Rey", "Rey, Margret"}, {"H. A. Rey", "Rey, H. A."}}},
        {"Taylor, Irene & Alan (Editor)",
         {{"Irene Taylor", "Taylor, Irene"}, {"Alan Taylor (Editor)", "Taylor, Alan (Editor)"}}},
        // With more than one surname-first name, a lone name after " & " is a
        // person of one name (a cartoonist who signs "Rico").
        {"Francis, S & Dugmore, H & Rico",
         {{"S Francis", "Francis, S"}, {"H Dugmore", "Dugmore, H"}, {"Rico", "Rico"}}},
        // No comma outside the notes and no two whole names joined: one name.
        {"Smith (ed. & trans.)", {{"Smith (ed. & trans.)", "Smith (ed. & trans.)"}}},
        {"Frances and Joseph Gies", {{"Frances and Joseph Gies", "Gies, Frances and Joseph"}}},
        {"Department of Health and Human Services",
         {{"Department of Health and Human Services", "Services, Department of Health and Human"}}},
        // " and ", or "&" without blanks, joins two persons only between two surname-first names.
        {"Barbazette, Leslie and Stork, Christina",
         {{"Leslie Barbazette", "Barbazette, Leslie"}, {"Christina Stork", "Stork, Christina"}}},
        {"Smith, John&Jones, Ann", {{"John Smith", "Smith, John"}, {"Ann Jones", "Jones, Ann"}}},
        // A suffix, and text after a second comma, stay after the name.
        {"Strunk, William Jr.", {{"William Strunk Jr.", "Strunk, William Jr."}}},
        {"William Strunk Jr.", {{"William Strunk Jr.", "Strunk, William Jr."}}},
        {"D'Adamo, Peter J., Dr.", {{"Peter J. D'Adamo, Dr.", "D'Adamo, Peter J., Dr."}}},
        {"D'Avila-Latourrette, Victor-Antoine, Brother",
         {{"Victor-Antoine D'Avila-Latourrette, Brother", "D'Avila-Latourrette, Victor-Antoine, Brother"}}},
        {"Smith, John (Jack) Jr", {{"John (Jack) Smith Jr", "Smith, John (Jack) Jr"}}},
        // A role or other note after the name: kept whole, after the name and after the key.
        {"Ackerman, Lucy (ed.)", {{"Lucy Ackerman (ed.)", "Ackerman, Lucy (ed.)"}}},
        {"Allen, Pam (Foreword)", {{"Pam Allen (Foreword)", "Allen, Pam (Foreword)"}}},
        {"Hatto, A. T. (Translator)", {{"A. T. Hatto (Translator)", "Hatto, A. T. (Translator)"}}},
        {"de Tocqueville, Alexis (translater: Richard D. Heffner)",
         {{"Alexis de Tocqueville (translater: Richard D. Heffner)",
           "de Tocqueville, Alexis (translater: Richard D. Heffner)"}}},
        {"Doyle, Roddy (et al)", {{"Roddy Doyle (et al)", "Doyle, Roddy (et al)"}}},
        {"Pargeter, Edith (aka Ellis Peters)", {{"Edith Pargeter (aka Ellis Peters)", "Pargeter, Edith (aka Ellis Peters)"}}},
        {"Lucy Ackerman (ed.)", {{"Lucy Ackerman (ed.)", "Ackerman, Lucy (ed.)"}}},
        {"Smith, John (ed.) [pseud.] ", {{"John Smith (ed.) [pseud.]", "Smith, John (ed.) [pseud.]"}}},
        {"Smith (ed., trans.)", {{"Smith (ed., trans.)", "Smith (ed., trans.)"}}},
        {"Smith, John (ed.; trans.)", {{"John Smith (ed.; trans.)", "Smith, John (ed.; trans.)"}}},
        {"Smith, John [Jones & Co]; Brown, Bob",
         {{"John Smith [Jones & Co]", "Smith, John [Jones & Co]"}, {"Bob Brown", "Brown, Bob"}}},
        {"Smith, (ed.)", {{"Smith (ed.)", "Smith (ed.)"}}},
        {", (ed.)", {{"(ed.)", "(ed.)"}}},
        {"(Anonymous)", {{"(Anonymous)", "(Anonymous)"}}},
        // A bracket never closed is no note.
        {"Smith, John (ed.; Brown, Bob", {{"John (ed. Smith", "Smith, John (ed."}, {"Bob Brown", "Brown, Bob"}}},
    };
    ExpectPersons(cases);
}

// A company or a group keeps its name as written and as its key, in a part
// of its own or beside persons; its words count whole, in any letter case.
TEST(ReaderwarePersons, CompaniesAndGroupsAreTheirOwnKeys)
{
    const PersonsCase cases[] = {
        {"Time Life Books", {{"Time Life Books", "Time Life Books"}}},
        {"Time-Life Books", {{"Time-Life Books", "Time-Life Books"}}},
        {"Reader's Digest", {{"Reader's Digest", "Reader's Digest"}}},
        {"National Geographic Society", {{"National Geographic Society", "National Geographic Society"}}},
        {"Chartwell BOOKS (publisher)", {{"Chartwell BOOKS (publisher)", "Chartwell BOOKS (publisher)"}}},
        {"Furniture & Cabinetmaking Magazine",
         {{"Furniture & Cabinetmaking Magazine", "Furniture & Cabinetmaking Magazine"}}},
        {"Editors of Analog & Isaac Asimov's Science Fiction",
         {{"Editors of Analog & Isaac Asimov's Science Fiction", "Editors of Analog & Isaac Asimov's Science Fiction"}}},
        {"Smith, John; Furniture & Cabinetmaking Magazine",
         {{"John Smith", "Smith, John"}, {"Furniture & Cabinetmaking Magazine", "Furniture & Cabinetmaking Magazine"}}},
        {"Smith, John & Time Life Books", {{"John Smith", "Smith, John"}, {"Time Life Books", "Time Life Books"}}},
        {"Reader's Digest & Smith, John", {{"Reader's Digest", "Reader's Digest"}, {"John Smith", "Smith, John"}}},
        // Written with a comma, a name that a company word does not end turns.
        {"National Geographic Society, The",
         {{"The National Geographic Society", "National Geographic Society, The"}}},
        {"Time Life Books, Editors of", {{"Editors of Time Life Books", "Time Life Books, Editors of"}}},
        // A firm written with a comma is one name, whatever joins its words.
        {"Smith, Elder and Co.", {{"Smith, Elder and Co.", "Smith, Elder and Co."}}},
        {"Smith, Elder & Co.", {{"Smith, Elder & Co.", "Smith, Elder & Co."}}},
        {"Smith, John & Co.", {{"Smith, John & Co.", "Smith, John & Co."}}},
        {"Procter&Gamble, Inc.", {{"Procter&Gamble, Inc.", "Procter&Gamble, Inc."}}},
        {"Procter & Gamble, Inc.", {{"Procter & Gamble, Inc.", "Procter & Gamble, Inc."}}},
        {"Little, Brown and Company", {{"Little, Brown and Company", "Little, Brown and Company"}}},
        // Whole words only; a surname first, whatever it says.
        {"Jo Pressman", {{"Jo Pressman", "Pressman, Jo"}}},
        {"Nat King Cole", {{"Nat King Cole", "Cole, Nat King"}}},
        {"Press, Frank & Siever, Raymond", {{"Frank Press", "Press, Frank"}, {"Raymond Siever", "Siever, Raymond"}}},
        {"Smith, John (Society)", {{"John Smith (Society)", "Smith, John (Society)"}}},
    };
    ExpectPersons(cases);
}

// A part without a comma splits at " & " or " and " only between whole names
// of two words or more, none a company; a pair of single words is one name,
// its own key.
TEST(ReaderwarePersons, FullNamesJoinedWithoutACommaArePersonsOfTheirOwn)
{
    const PersonsCase cases[] = {
        {"Stephen King & Peter Straub", {{"Stephen King", "King, Stephen"}, {"Peter Straub", "Straub, Peter"}}},
        {"Neil Gaiman and Terry Pratchett", {{"Neil Gaiman", "Gaiman, Neil"}, {"Terry Pratchett", "Pratchett, Terry"}}},
        {"Stephen King & Peter Straub and Joe Hill",
         {{"Stephen King", "King, Stephen"}, {"Peter Straub", "Straub, Peter"}, {"Joe Hill", "Hill, Joe"}}},
        {"Stephen King (ed.) & Peter Straub",
         {{"Stephen King (ed.)", "King, Stephen (ed.)"}, {"Peter Straub", "Straub, Peter"}}},
        {"Simon & Schuster", {{"Simon & Schuster", "Simon & Schuster"}}},
        {"Goscinny & Uderzo", {{"Goscinny & Uderzo", "Goscinny & Uderzo"}}},
        {"Goscinny and Uderzo", {{"Goscinny and Uderzo", "Goscinny and Uderzo"}}},
        {"Stephen King & Time Life Books", {{"Stephen King & Time Life Books", "Stephen King & Time Life Books"}}},
    };
    ExpectPersons(cases);
}

// A suffix after a comma follows the whole name, written either way, so that
// every spelling gives one person; a regnal name is its own key.
TEST(ReaderwarePersons, SuffixesAfterACommaAndRegnalNames)
{
    const PersonsCase cases[] = {
        {"Ford, Jr., Jerry Lee", {{"Jerry Lee Ford Jr.", "Ford, Jerry Lee Jr."}}},
        {"Ford, Jerry Lee, Jr.", {{"Jerry Lee Ford Jr.", "Ford, Jerry Lee Jr."}}},
        {"Jerry Lee Ford, Jr.", {{"Jerry Lee Ford Jr.", "Ford, Jerry Lee Jr."}}},
        {"Martin Luther King, Jr.", {{"Martin Luther King Jr.", "King, Martin Luther Jr."}}},
        {"Martin Luther King, Jr. (ed.)", {{"Martin Luther King Jr. (ed.)", "King, Martin Luther Jr. (ed.)"}}},
        {"King, Jr., Martin Luther, Rev.", {{"Martin Luther King Jr., Rev.", "King, Martin Luther Jr., Rev."}}},
        {"Smith, Jr.", {{"Smith Jr.", "Smith, Jr."}}},
        {"Elizabeth II", {{"Elizabeth II", "Elizabeth II"}}},
        {"Louis XIV (ed.)", {{"Louis XIV (ed.)", "Louis XIV (ed.)"}}},
        // A surname before the numeral: a suffix. An L, C, D or M: an initial.
        {"John Smith III", {{"John Smith III", "Smith, John III"}}},
        {"Smith III, John", {{"John Smith III", "Smith III, John"}}},
        {"John D", {{"John D", "D, John"}}},
    };
    ExpectPersons(cases);
}

// A control character reads as a blank: it never begins a name or a key.
TEST(ReaderwarePersons, ControlCharactersAreBlanks)
{
    const PersonsCase cases[] = {
        {"A \x18t", {{"A t", "t, A"}}},
        {"\x18t, A", {{"A t", "t, A"}}},
        {"Rey, Margret & H. \x01" "A.", {{"Margret Rey", "Rey, Margret"}, {"H. A. Rey", "Rey, H. A."}}},
        {"Rey, Margret & H\x0e A.", {{"Margret Rey", "Rey, Margret"}, {"H A.", "A., H"}}},
        {"John\tSmith", {{"John Smith", "Smith, John"}}},
        {"Tim \x07Grey; Smith\x1E John", {{"Tim Grey", "Grey, Tim"}, {"Smith John", "John, Smith"}}},
        {"\x18", {{"", ""}}},
    };
    ExpectPersons(cases);
}

// Known limit: a lone word after " & " is read as a given name sharing the
// surname, also where it is the surname of a second author.
TEST(ReaderwarePersons, ALoneWordAfterAnAmpersandIsAGivenNameAsAKnownLimit)
{
    const PersonsCase cases[] = {
        {"Dumas, Alexandre & Maquet", {{"Alexandre Dumas", "Dumas, Alexandre"}, {"Maquet Dumas", "Dumas, Maquet"}}},
    };
    ExpectPersons(cases);
}

// AuthorSort: a comma file's field unchanged; a TAB file's parts between ";"
// joined unchanged.
TEST(ReaderwarePersons, AuthorSortOfEachKindOfFile)
{
    struct Case {
        QString field;
        QString comma;
        QString tab;
    } cases[] = {
        {"Sartre, Jean-Paul; Beauvoir, Simone de", "Sartre, Jean-Paul; Beauvoir, Simone de",
         "Sartre, Jean-Paul Beauvoir, Simone de"},
        {"", "", ""},
        {"Plato;", "Plato;", "Plato"},
        {"Adkins, Roy & Adkins, Lesley", "Adkins, Roy & Adkins, Lesley", "Adkins, Roy & Adkins, Lesley"},
        {"Smith, John (ed.; trans.); Brown, Bob", "Smith, John (ed.; trans.); Brown, Bob",
         "Smith, John (ed.; trans.) Brown, Bob"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReaderwareAuthors(c.field, kComma).AuthorSort, c.comma) << c.field.toStdString();
        EXPECT_EQ(ReaderwareAuthors(c.field, kTab).AuthorSort, c.tab) << c.field.toStdString();
    }
}

