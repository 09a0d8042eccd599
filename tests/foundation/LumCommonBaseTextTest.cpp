/*
 * Exercises the shared text helpers: the cutting and replacing functions, counting and searching,
 * field splitting with quotes, character-class tests, URL and HTML-reference decoding, month names
 * and lenient number parsing. Most tests are tables of cases whose results are computed as the
 * table is built and then compared in a loop, with each failure labelled by its input. Tests whose
 * results depend on the decimal separator use a fixture that restores the default format settings
 * afterwards. The last test checks GetField and GetFields against a plain reference lambda on
 * thousands of pseudo-random lines.
 */
#include "foundation/LumCommonBase.h"

#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

// A smiley: one character, two UTF-16 code units.
const QString kSmiley = QString::fromUtf8("\xF0\x9F\x98\x80");

// Tests that change the global format settings use this fixture, so the comma separator they set
// never leaks into tests that run after them.
class LumCommonBaseLocale : public ::testing::Test {
protected:
    void TearDown() override { setFormatSettings(FormatSettings()); }
};

}  // namespace

// Counts and positions are clamped rather than rejected. A count of zero or below gives empty
// text, and a count past the end gives the whole text. TextFrom and ReplaceAt count positions from
// 1, so TextFrom("abc", 2) is "bc". ReplaceAt("abcdef", 2, 3, "X") removes "bcd" starting at
// position 2 and puts X in its place, which gives "aXef".
TEST(LumCommonBaseText, CutsFollowTheCuttingRule)
{
    // got is computed when the array is initialised, so every call has already run before the loop
    // compares anything.
    struct Case {
        const char* what;
        QString got;
        QString want;
    } cases[] = {
        {"left within", LeftText("abc", 2), "ab"},
        {"left past end", LeftText("abc", 5), "abc"},
        {"left zero", LeftText("abc", 0), ""},
        {"left negative", LeftText("abc", -1), ""},
        {"right within", RightText("abc", 2), "bc"},
        {"right past end", RightText("abc", 5), "abc"},
        {"right negative", RightText("abc", -3), ""},
        {"from 0", TextFrom("abc", 0), "abc"},
        {"from negative", TextFrom("abc", -4), "abc"},
        {"from 2", TextFrom("abc", 2), "bc"},
        {"from last", TextFrom("abc", 3), "c"},
        {"from past end", TextFrom("abc", 4), ""},
        {"replace middle", ReplaceAt("abcdef", 2, 3, "X"), "aXef"},
        {"replace inserts with count 0", ReplaceAt("abc", 2, 0, "X"), "aXbc"},
        {"replace past end appends", ReplaceAt("abc", 9, 2, "X"), "abcX"},
        {"replace runs past end", ReplaceAt("abc", 2, 9, "X"), "aX"},
        {"replace negative count removes nothing", ReplaceAt("abc", 2, -1, "X"), "aXbc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

// Lengths and positions count UTF-16 code units, not characters. LeftText(text, 2) keeps "a" plus
// only the first unit of the smiley. LastPos returns the 1-based start of "b", which is unit index
// 3, so the result is 4.
TEST(LumCommonBaseText, CutsCountCodeUnitsAndMaySplitASurrogatePair)
{
    const QString text = "a" + kSmiley + "b";  // four code units
    ASSERT_EQ(text.size(), 4);
    EXPECT_EQ(LeftText(text, 2), QString("a") + kSmiley[0]);
    EXPECT_EQ(LeftText(text, 3), "a" + kSmiley);
    EXPECT_EQ(RightText(text, 2), QString(kSmiley[1]) + "b");
    EXPECT_EQ(TextFrom(text, 3), QString(kSmiley[1]) + "b");
    // Position 2 with a count of 2 covers both units of the smiley, so the whole character is
    // replaced.
    EXPECT_EQ(ReplaceAt(text, 2, 2, "-"), "a-b");
    EXPECT_EQ(LastPos("b", text), 4);
}

// Matches are replaced left to right without overlap, and inserted text is never rescanned. "xx"
// therefore only doubles each "x", and "aa" in "aaa" gives "ba". An empty search text leaves the
// input unchanged.
TEST(LumCommonBaseText, ReplaceAll)
{
    struct Case {
        QString text, oldText, newText;
        bool ignoreCase;
        QString want;
    } cases[] = {
        {"aAa", "a", "b", true, "bbb"},
        {"aAa", "a", "b", false, "bAb"},
        {"xx", "x", "xx", false, "xxxx"},
        {"abc", "", "z", false, "abc"},
        {"", "a", "z", false, ""},
        {"aaa", "aa", "b", false, "ba"},
        {"Hello HELLO", "hello", "bye", true, "bye bye"},
        {"a&amp;b&AMP;c", "&amp;", "&", true, "a&b&c"},
        // The capital dotted I lower-cases to two code units in full Unicode
        // lower-casing; one character at a time keeps positions right.
        {QString::fromUtf8("\xC4\xB0x\xC4\xB0X"), "x", "y", true, QString::fromUtf8("\xC4\xB0y\xC4\xB0y")},
        // A letter outside the BMP lower-cases as one character.
        {QString::fromUtf8("a\xF0\x90\x90\x80" "b"), QString::fromUtf8("\xF0\x90\x90\xA8"), "-", true, "a-b"},
        {"a" + kSmiley + "b", "b", "c", true, "a" + kSmiley + "c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAll(c.text, c.oldText, c.newText, c.ignoreCase), c.want) << c.text.toStdString();
}

// The pattern comes first and the text second. Matches do not overlap: "aa" occurs twice in "aaaa"
// but once in "aaa". LastPos gives the 1-based start of the last match, so "aa" in "aaa" starts at
// 2. It gives 0 when the pattern is missing or empty.
TEST(LumCommonBaseText, CountOccurrencesAndLastPos)
{
    EXPECT_EQ(CountOccurrences(",", "a,b,,c"), 3);
    EXPECT_EQ(CountOccurrences("aa", "aaaa"), 2);
    EXPECT_EQ(CountOccurrences("aa", "aaa"), 1);
    EXPECT_EQ(CountOccurrences("<br>", "a<br>b<br>c"), 2);
    EXPECT_EQ(CountOccurrences("", "abc"), 0);
    EXPECT_EQ(CountOccurrences(",", ""), 0);
    EXPECT_EQ(LastPos("aa", "aaa"), 2);
    EXPECT_EQ(LastPos("b", "abcb"), 4);
    EXPECT_EQ(LastPos("x", "abc"), 0);
    EXPECT_EQ(LastPos("", "abc"), 0);
}

// The result is the text after the first start marker up to the next end marker. It is empty when
// the end marker is missing, comes only before the start, or when the start marker is empty. With
// caseSensitive false, "<b>" matches "<B>". The last case puts a two-unit character before the
// markers and still gets the right slice.
TEST(LumCommonBaseText, TextBetween)
{
    struct Case {
        QString text, start, end;
        bool caseSensitive;
        QString want;
    } cases[] = {
        {"a[b]c", "[", "]", true, "b"},
        {"a[]c", "[", "]", true, ""},
        {"a[bc", "[", "]", true, ""},
        {"a]b[c", "[", "]", true, ""},
        {"abc", "[", "]", true, ""},
        {"<B>Bold</B>", "<b>", "</b>", false, "Bold"},
        {"<B>Bold</B>", "<b>", "</b>", true, ""},
        {"x<<y>>z", "<<", ">>", true, "y"},
        {"a[b]c", "", "]", true, ""},
        {QString::fromUtf8("\xF0\x90\x90\x80[Ab]c"), "[", "]", false, "Ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextBetween(c.text, c.start, c.end, c.caseSensitive), c.want) << c.text.toStdString();
}

// A count of zero or below repeats nothing. DoubleQuotes doubles every quote character.
// StripTrailingCRLF removes exactly one final CR LF pair and leaves a lone LF or CR alone.
TEST(LumCommonBaseText, SmallTextBuilders)
{
    EXPECT_EQ(RepeatText(3, "ab"), "ababab");
    EXPECT_EQ(RepeatText(0, "ab"), "");
    EXPECT_EQ(RepeatText(-2, "ab"), "");
    EXPECT_EQ(DoubleQuotes("say \"hi\""), "say \"\"hi\"\"");
    EXPECT_EQ(DoubleQuotes("\"\""), "\"\"\"\"");
    EXPECT_EQ(StripTrailingCRLF("a\r\n"), "a");
    EXPECT_EQ(StripTrailingCRLF("a\r\n\r\n"), "a\r\n");
    EXPECT_EQ(StripTrailingCRLF("a\n"), "a\n");
    EXPECT_EQ(StripTrailingCRLF("a\r"), "a\r");
}

TEST_F(LumCommonBaseLocale, VariantToTextAndChooseVariant)
{
    FormatSettings s;
    s.decimalSeparator = ',';
    setFormatSettings(s);
    EXPECT_EQ(VariantToText(Variant::null()), "");
    EXPECT_EQ(VariantToText(Variant()), "");
    EXPECT_EQ(VariantToText(Variant(QString("abc") + QChar(0))), "abc");
    EXPECT_EQ(VariantToText(Variant(QString("abc") + QChar(0) + QChar(0))), QString("abc") + QChar(0));
    EXPECT_EQ(VariantToText(Variant("abc ")), "abc ");
    EXPECT_EQ(VariantToText(Variant(2.5)), "2,5");
    EXPECT_EQ(VariantToText(Variant(42)), "42");
    EXPECT_EQ(VariantToText(Variant(true)), "True");

    // The second argument is returned when the condition is true and the third otherwise, and a
    // null variant passes through unchanged.
    EXPECT_EQ(ChooseVariant(true, Variant("a"), Variant(1)), Variant("a"));
    EXPECT_EQ(ChooseVariant(false, Variant("a"), Variant(1)), Variant(1));
    EXPECT_TRUE(ChooseVariant(false, Variant(1), Variant::null()).isNull());
}

// The three tests are not symmetric. Empty text counts as all lower and all upper case but not as
// all digits. Upper case only needs the text to have no lower-case letter, so "0123456789", "-1"
// and "ABC-1" all pass. Lower case fails as soon as a character is not a lower-case letter, as the
// space in "abc " shows. "-1" and "1.5" are not all digits.
TEST(LumCommonBaseText, CharacterTests)
{
    struct Case {
        QString text;
        bool digits, lower, upper;
    } cases[] = {
        {"", false, true, true},
        {"0123456789", true, false, true},
        {"12a", false, false, false},
        {"-1", false, false, true},
        {"1.5", false, false, true},
        {QString::fromUtf8("\xD9\xA3\xD9\xA4"), true, false, true},  // Arabic-Indic digits
        {QString::fromUtf8("\xE2\x85\xA0\xC2\xBD"), true, false, true},  // Roman numeral one, one half
        {"abc", false, true, false},
        {"abc ", false, false, false},
        {QString::fromUtf8("\xC3\xA9t\xC3\xA9"), false, true, false},
        {"ABC-1", false, false, true},
        {QString::fromUtf8("\xC3\x89T\xC3\x89"), false, false, true},
        {"AbC", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAllDigits(c.text), c.digits) << c.text.toStdString();
        EXPECT_EQ(IsAllLowerCase(c.text), c.lower) << c.text.toStdString();
        EXPECT_EQ(IsAllUpperCase(c.text), c.upper) << c.text.toStdString();
    }
}

TEST(LumCommonBaseText, IsURL)
{
    struct Case {
        QString text;
        bool want;
    } cases[] = {
        {"C:\\Docs\\a.htm", false},
        {"docs/a.htm", true},
        {"HTTP://example.com", true},
        {"https://example.com", true},
        {"ftp://host", true},
        {"FTP.host.org", true},
        {"www.example.com", true},
        {"WWW.Example.com", true},
        {"wwwexample", false},
        {"/home/user/file.txt", true},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsURL(c.text), c.want) << c.text.toStdString();
}

// Field indexes start at 1, and 0, negative or past-the-end indexes give empty text. A delimiter
// inside quotes does not split, and one leading and one trailing quote are removed from the field:
// "ab\"c,d\"" keeps its inner quote and loses only the last one. With ignoreQuotes, quotes split
// like any character and stay in the field. With toEnd, the field runs to the end of the line,
// minus one trailing delimiter. An empty delimiter gives empty text.
TEST(LumCommonBaseText, GetField)
{
    const QString q = "\"";
    struct Case {
        QString line;
        int index;
        QString delimiter;
        bool ignoreQuotes, toEnd;
        QString want;
    } cases[] = {
        {"a,b,c", 2, ",", false, false, "b"},
        {"a,b,c", 1, ",", false, false, "a"},
        {"a,b,c", 3, ",", false, false, "c"},
        {"a,b,c", 4, ",", false, false, ""},
        {"a,b,c", 0, ",", false, false, ""},
        {"a,b,c", -1, ",", false, false, ""},
        {"a,b,", 3, ",", false, false, ""},
        {"a,b,", 2, ",", false, false, "b"},
        {"", 1, ",", false, false, ""},
        {"a,,c", 2, ",", false, false, ""},
        {"x," + q + "a,b" + q + ",y", 2, ",", false, false, "a,b"},
        {"x," + q + "a,b" + q + ",y", 3, ",", false, false, "y"},
        {"x," + q + "a,b" + q + ",y", 2, ",", true, false, q + "a"},
        {"x," + q + "a,b" + q + ",y", 3, ",", true, false, "b" + q},
        {"ab" + q + "c,d" + q + ",e", 1, ",", false, false, "ab" + q + "c,d"},
        {"ab" + q + "c,d" + q + ",e", 2, ",", false, false, "e"},
        // A quote that never closes swallows its field and every later one.
        {"a," + q + "b,c", 1, ",", false, false, "a"},
        {"a," + q + "b,c", 2, ",", false, false, ""},
        {"a," + q + "b,c", 3, ",", false, false, ""},
        // Doubled quotes stay doubled.
        {q + "say " + q + q + "hi" + q + q + q + ",x", 1, ",", false, false, "say " + q + q + "hi" + q + q},
        {"a,b,c", 2, ",", false, true, "b,c"},
        {"a,b,c,", 2, ",", false, true, "b,c"},
        {"a\tb\tc", 3, "\t", false, false, "c"},
        // A delimiter of several characters.
        {"a<br>b<br>c", 1, "<br>", false, false, "a"},
        {"a<br>b<br>c", 2, "<br>", false, false, "b"},
        {"a<br>b<br>c", 3, "<br>", false, false, "c"},
        {"a<br>b<br>c", 4, "<br>", false, false, ""},
        {"a<br><br>c", 2, "<br>", false, false, ""},
        {"a<br><br>c", 3, "<br>", false, false, "c"},
        {"a<br>", 1, "<br>", false, false, "a"},
        {"a<br>", 2, "<br>", false, false, ""},
        {"a<br", 1, "<br>", false, false, "a<br"},
        {"a<br>b<br>c", 2, "<br>", false, true, "b<br>c"},
        {q + "x<br>y" + q + "<br>z", 1, "<br>", false, false, "x<br>y"},
        {"a|b", 2, "|", false, false, "b"},
        {"abc", 1, "", false, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetField(c.line, c.index, c.delimiter, c.ignoreQuotes, c.toEnd), c.want)
            << c.line.toStdString() << " #" << c.index;
}

// Only the start of the text is matched, so a following year is ignored and "Maybe" still maps to
// 05. Names in several languages are recognised, ASCII case is ignored, and at least three letters
// are needed: "Dec" is found but "De" is not. Text with no month name gives empty text.
TEST(LumCommonBaseText, MonthNameToNumber)
{
    struct Case {
        QString text;
        QString want;
    } cases[] = {
        {"March 2003", "03"},
        {"Mai 2003", "05"},
        {"mai", "05"},
        {"Oktober", "10"},
        {"Maybe", "05"},
        {QString::fromUtf8("M\xC3\x84RZ"), ""},
        {QString::fromUtf8("M\xC3\xA4rz 1999"), "03"},
        {"JANUARY", "01"},
        {"Sept. 2001", "09"},
        {"Dec", "12"},
        {"De", ""},
        {"", ""},
        {"2003", ""},
        {QString::fromUtf8("f\xC3\xA9vrier"), "02"},
        {QString::fromUtf8("ao\xC3\xBBt"), "08"},
        {QString::fromUtf8("D\xC3\xA9" "cembre"), "12"},
        {QString::fromUtf8("D\xC3\x89" "CEMBRE"), ""},
        {"enero", "01"},
        {"Diciembre", "12"},
        {"Gennaio", "01"},
        {"Ottobre", "10"},
        {"Dicembre", "12"},
        {"juin", "06"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MonthNameToNumber(c.text), c.want) << c.text.toStdString();
}

// The sign and any non-numeric characters are dropped: "-12.50 EUR" gives 12.5, and the "e" in
// "1e5" is removed, giving 15. With the comma separator set and no separator passed, one comma
// acts as the decimal point, while "1,2,3" gives 0. "1,234.5" gives 1234.5. A passed ";" makes
// "3;5" 3.5, yet "3;5.1" gives 35.1. The extra "x" in ";x" changes nothing.
TEST_F(LumCommonBaseLocale, LenientStrToFloat)
{
    FormatSettings comma;
    comma.decimalSeparator = ',';
    setFormatSettings(comma);
    struct Case {
        QString text, separator;
        double want;
    } cases[] = {
        {"-12.50 EUR", "", 12.5},
        {"1,5", "", 1.5},
        {"1,234.5", "", 1234.5},
        {"abc", "", 0},
        {"", "", 0},
        {"1,2,3", "", 0},
        {",", "", 0},
        {"$ 7", "", 7},
        {"1e5", "", 15},
        {"3;5", ";", 3.5},
        {"3;5", ";x", 3.5},
        {"3;5.1", ";", 35.1},
        {",5", "", 0.5},
        {"5,", "", 5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(LenientStrToFloat(c.text, c.separator), c.want) << c.text.toStdString();

    // Under the default settings the comma in "1,5" is dropped, giving 15. Passing "," explicitly
    // makes it the decimal point again.
    setFormatSettings(FormatSettings());  // "." as the locale's separator
    EXPECT_DOUBLE_EQ(LenientStrToFloat("1,5", ""), 15);
    EXPECT_DOUBLE_EQ(LenientStrToFloat("1,5", ","), 1.5);
}

// "+" stays a plus rather than becoming a space. Escapes that are malformed or cut short, such as
// "%zz", "100%", "%A" and "%A+", are kept as written. "%%41" keeps the first "%" and decodes the
// "%41" after it. Several escapes that form one UTF-8 sequence decode to one character, and a lone
// escape that does not form such a sequence still yields a single character. HTML references are
// decoded first, so "&#37;41" becomes an escape and then "A". Unknown references and a bare "&"
// stay.
TEST(LumCommonBaseText, DecodeURLValue)
{
    struct Case {
        QString text;
        QString want;
    } cases[] = {
        {"a+b%20c&d%zz", "a+b c&d%zz"},
        {"%C3%A9", QString::fromUtf8("\xC3\xA9")},
        {"%E9", QString::fromUtf8("\xC3\xA9")},
        {"caf%E9%20au", QString::fromUtf8("caf\xC3\xA9 au")},
        {"%80", QString::fromUtf8("\xE2\x82\xAC")},
        {"%F0%9F%98%80", kSmiley},
        {QString::fromUtf8("\xC3\xA9%E9"), QString::fromUtf8("\xC3\xA9\xC3\xA9")},
        {QString::fromUtf8("\xC3\xA9%C3%A9"), QString::fromUtf8("\xC3\xA9\xC3\xA9")},
        {"100%", "100%"},
        {"%A", "%A"},
        {"%A+", "%A+"},
        {"%%41", "%A"},
        {"a&amp;b", "a&b"},
        {"&eacute;t&eacute;", QString::fromUtf8("\xC3\xA9t\xC3\xA9")},
        {"&#233;&#x20AC;", QString::fromUtf8("\xC3\xA9\xE2\x82\xAC")},
        {"&#37;41", "A"},  // the reference is decoded before the escapes
        {"&unknown; &", "&unknown; &"},
        {"Tom &amp; Jerry+%2B", "Tom & Jerry++"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeURLValue(c.text), c.want) << c.text.toStdString();
}

// A reference ends at a ";" no more than 12 characters after its "&"; any
// "&" that starts none stays, however long the run of them.
TEST(LumCommonBaseText, HtmlReferencesToText)
{
    // A leading-zero numeric reference still decodes when its ";" is within reach. Runs of 5000
    // "&" come back unchanged except where the last one starts a valid reference. Malformed
    // references such as "&amp" with no ";", "&;", "&#;", "&#x;", "&#0;" and "&#xD800;" are kept.
    // Reference names are case-sensitive, so "&NBSP;" stays.
    struct Case {
        QString text;
        QString want;
    };
    const Case cases[] = {
        {"&#0000000233;", QString::fromUtf8("\xC3\xA9")},            // ";" 12 after the "&"
        {"&#00000000233;", "&#00000000233;"},                    // 13 after it
        {"&&&&&&&&&&&&amp;", "&&&&&&&&&&&&"},                    // the last "&" starts one
        {QString(5000, u'&'), QString(5000, u'&')},
        {QString(5000, u'&') + ";", QString(5000, u'&') + ";"},  // too far for all but the last 12
        {QString(5000, u'&') + "amp;&amp", QString(5001, u'&') + "amp"},
        {"&amp&lt;&;&#;&#x;&#0;&#xD800;", "&amp<&;&#;&#x;&#0;&#xD800;"},
        {"Tom &amp Jerry; &copy;", QString::fromUtf8("Tom &amp Jerry; \xC2\xA9")},
        {"&nbsp;&NBSP;", QString::fromUtf8("\xC2\xA0&NBSP;")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlReferencesToText(c.text).toStdString(), c.want.toStdString());
}

// GetField avoids copying the line, and GetFields reads every field at once;
// both must still give what the plain reading
// of its rule gives (the line with the delimiter appended, scanned character
// by character), for every index, flag and delimiter, on lines made of the
// characters that matter.
TEST(LumCommonBaseText, GetFieldMatchesThePlainReadingOfItsRule)
{
    // The reference appends the delimiter unless the line already ends with it. It flips the
    // quoted state at each quote unless ignoreQuotes is set, and counts every delimiter match
    // outside quotes. The scan moves one unit at a time even after a match, so matches may
    // overlap: three spaces with a two-space delimiter match at 0 and at 1. The next field then
    // starts at 3, past the match at 1, which is why an end not beyond the start gives empty text.
    auto plain = [](const QString& line, int index, const QString& delimiter, bool ignoreQuotes, bool toEnd) {
        const QString work = line.endsWith(delimiter) ? line : line + delimiter;
        bool quoted = false;
        int count = 0;
        qsizetype fieldStart = 0;
        for (qsizetype p = 0; p < work.size(); ++p) {
            if (!ignoreQuotes && work[p] == u'"')
                quoted = !quoted;
            if (quoted || QStringView(work).mid(p, delimiter.size()) != delimiter)
                continue;
            if (++count != index) {
                fieldStart = p + delimiter.size();
                continue;
            }
            // With toEnd, the field stops just before the delimiter that is always at the end of
            // the work text, whether appended or already there.
            const qsizetype fieldEnd = toEnd ? work.size() - delimiter.size() : p;
            QString field = fieldEnd > fieldStart ? work.mid(fieldStart, fieldEnd - fieldStart) : QString();
            // At most one quote is removed from each end, which is why doubled quotes inside a
            // field stay doubled.
            if (!ignoreQuotes) {
                if (field.startsWith(u'"'))
                    field.remove(0, 1);
                if (field.endsWith(u'"'))
                    field.chop(1);
            }
            return field;
        }
        return QString();
    };
    // The pieces include quotes, the delimiters themselves and fragments such as "<b", so the
    // lines exercise partial delimiter matches, overlapping double spaces and unbalanced quotes.
    const QString pieces[] = {"a", "bc", ",", "\"", " ", "  ", ";", "<br>", "<b", "\t"};
    const QString delimiters[] = {",", "\t", ";", "  ", "<br>"};
    // A fixed seed with a linear congruential step makes every run build the same lines. The top
    // four bits choose a length of 0 to 15 pieces.
    std::uint32_t seed = 99;
    for (int round = 0; round < 3000; ++round) {
        QString line;
        seed = seed * 1664525u + 1013904223u;
        const int length = int(seed >> 28);
        for (int i = 0; i < length; ++i) {
            seed = seed * 1664525u + 1013904223u;
            line += pieces[(seed >> 16) % 10];
        }
        for (const QString& delimiter : delimiters) {
            for (bool ignoreQuotes : {false, true}) {
                // The index one past the last field must also be empty in the reference, so
                // GetFields can neither drop a field nor add one.
                const QStringList fields = GetFields(line, delimiter, ignoreQuotes);
                for (int index = 1; index <= fields.size() + 1; ++index)
                    ASSERT_EQ(index <= fields.size() ? fields[index - 1] : QString(),
                              plain(line, index, delimiter, ignoreQuotes, false))
                        << line.toStdString() << " | " << delimiter.toStdString() << " " << index;
            }
            // Index 0 must give empty text, and indexes up to 6 go past the field count of most
            // short lines. Both flags are checked in every combination.
            for (int index = 0; index <= 6; ++index)
                for (bool ignoreQuotes : {false, true})
                    for (bool toEnd : {false, true})
                        ASSERT_EQ(GetField(line, index, delimiter, ignoreQuotes, toEnd),
                                  plain(line, index, delimiter, ignoreQuotes, toEnd))
                            << line.toStdString() << " | " << delimiter.toStdString() << " " << index;
        }
    }
}
