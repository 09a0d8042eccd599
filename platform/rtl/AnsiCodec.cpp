#include "platform/rtl/AnsiCodec.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Bytes 0x80..0x9F; the five undefined bytes stand for themselves.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t byteToChar(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F)
        return kHighControls[b - 0x80];
    return b;
}

// -1 when the character has no byte in the code page.
int charToByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    if ((c > 0xFF && c < 0x152) || c > 0x2122)
        return -1;
    // The characters of 0x80..0x9F in order, each with its byte.
    static const std::array<std::pair<char16_t, int>, 32> byCharacter = [] {
        std::array<std::pair<char16_t, int>, 32> pairs;
        for (std::size_t i = 0; i < kHighControls.size(); ++i)
            pairs[i] = {kHighControls[i], int(0x80 + i)};
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    }();
    const auto at = std::lower_bound(byCharacter.begin(), byCharacter.end(), std::pair<char16_t, int>{c, 0});
    return at != byCharacter.end() && at->first == c ? at->second : -1;
}

// The length of the well-formed UTF-8 sequence that starts at s[i] (1 for an
// ASCII byte), or 0 when none starts there: a byte that is no lead byte, a
// sequence cut short, an overlong form, an encoded surrogate or a value above
// U+10FFFF.
int utf8SequenceLength(const unsigned char* s, qsizetype n, qsizetype i)
{
    const unsigned char c = s[i];
    if (c < 0x80)
        return 1;
    int extra;
    char32_t cp;
    char32_t min;
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; min = 0x10000; }
    else return 0;
    if (i + extra >= n)
        return 0;
    for (int k = 1; k <= extra; ++k) {
        if ((s[i + k] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return extra + 1;
}

// UTF-8 -> QString, keeping a U+FEFF at the start as the character it is:
// only the file's own byte-order mark is dropped, and a piece of the file
// (a line, a run between stray bytes) has none. A sequence cut short by the
// end of the bytes becomes U+FFFD, as it does amid them.
QString utf8Text(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

// UTF-8 in which each byte that starts no well-formed sequence stands for its
// Windows-1252 character.
QString fromUtf8WithAnsiStrays(QByteArrayView bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    QString out;
    out.reserve(n);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < n;) {
        const int length = utf8SequenceLength(s, n, i);
        if (length > 0) {
            i += length;
            continue;
        }
        out.append(utf8Text(bytes.sliced(runStart, i - runStart)));
        out.append(QChar(byteToChar(s[i])));
        runStart = ++i;
    }
    out.append(utf8Text(bytes.sliced(runStart)));
    return out;
}

QString fromUtf16Bytes(const char* data, qsizetype size, bool bigEndian)
{
    QString out;
    out.reserve(size / 2);
    for (qsizetype i = 0; i + 1 < size; i += 2) {
        const auto a = static_cast<unsigned char>(data[i]);
        const auto b = static_cast<unsigned char>(data[i + 1]);
        out.append(QChar(bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a)));
    }
    return out;
}

}  // namespace

QByteArray toAnsi(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;  // one character, one '?'
        const int b = charToByte(c);
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

QString fromAnsi(const QByteArray& bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        p[i] = QChar(byteToChar(static_cast<unsigned char>(bytes[i])));
    return out;
}

bool isValidUtf8(const QByteArray& bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const int length = utf8SequenceLength(s, n, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

namespace {

// Whether a well-formed multi-byte sequence decodes to a character that real
// text holds, a "telling" one: any character of three or four bytes
// (punctuation such as ’ “ – …, CJK), and of the two-byte ones the signs and
// letters of Latin-1 and Latin Extended-A (U+00A0..U+017F), the common
// combining accents of decomposed letters (U+0300..U+033F), and the Greek and
// Cyrillic letters (U+0386..U+045F). The pairs that come about by chance in
// Windows-1252 text mostly decode to what lies between and beyond: IPA letters
// (É» gives ɻ), further combining marks (Í–), rarer Cyrillic letters (Ò…, Ó»),
// Arabic letters (Ù’), C1 controls.
bool isTellingSequence(const unsigned char* s, int length)
{
    if (length > 2)
        return true;
    const char32_t cp = char32_t(s[0] & 0x1F) << 6 | (s[1] & 0x3F);
    return (cp >= 0xA0 && cp <= 0x17F) || (cp >= 0x300 && cp <= 0x33F) || (cp >= 0x386 && cp <= 0x45F);
}

char32_t decodeSequence(const unsigned char* s, int length)
{
    static constexpr unsigned char kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t cp = s[0] & kLeadBits[length];
    for (int k = 1; k < length; ++k)
        cp = cp << 6 | (s[k] & 0x3F);
    return cp;
}

// Whether the code page holds a character other than an ASCII one or a
// control: the signs and letters of 0xA0..0xFF and those that 0x80..0x9F
// stand for.
bool isCodePageCharacter(char32_t c)
{
    if (c < 0xA0)
        return false;
    if (c <= 0xFF)
        return true;
    return c <= 0xFFFF && charToByte(char16_t(c)) >= 0;
}

// The sets of characters the text rule asks about, each a bit in a table
// over the code page's bytes (every member is a character of the code page).
enum CharacterSet : unsigned {
    // « » “ ” „: on a line whose quotations all close they are even in number.
    kDoubleQuote = 1 << 0,
    // Written right before a letter: quotation marks, apostrophes, dashes.
    kMayPrecedeALetter = 1 << 1,
    // Glued to one another: quotation marks, dashes, ellipses («¿, ”…, »–).
    kQuoteLike = 1 << 2,
    // Written next to a word, never inside one (a word's apostrophe is ’,
    // not ‘).
    kStaysOutsideWords = 1 << 3,
    // The letters of 0x80..0x9F.
    kLetterOfTheSignRow = 1 << 4,
    kOrdinalIndicator = 1 << 5,
    // Signs that follow an unaccented letter or a digit (m², N°, 1º).
    kNotAfterAnAccentedLetter = 1 << 6,
    // Signs that follow no letter.
    kNotAfterALetter = 1 << 7,
    kLetterL = 1 << 8,
};

const std::array<unsigned, 256>& characterSets()
{
    static const std::array<unsigned, 256> table = [] {
        const std::pair<CharacterSet, std::u32string_view> sets[] = {
            {kDoubleQuote, U"«»“”„"},
            {kMayPrecedeALetter, U"«»“”„‘’‚‹›¿¡–—´"},
            {kQuoteLike, U"«»“”„‘’‚‹›¿¡–—…"},
            {kStaysOutsideWords, U"«»“”„‘‹›…–—"},
            {kLetterOfTheSignRow, U"ƒŠŒŽšœžŸ"},
            {kOrdinalIndicator, U"ªº"},
            {kNotAfterAnAccentedLetter, U"°²³¹µ·ªº´®™†"},
            {kNotAfterALetter, U"¿¡„‚€£¥¤¢§¶¦¨¯¸±¬×÷‰‡ˆ˜•©¼½¾"},
            {kLetterL, U"lL"},
        };
        std::array<unsigned, 256> bits{};
        for (const auto& [set, members] : sets)
            for (const char32_t c : members)
                bits[charToByte(char16_t(c))] |= set;
        return bits;
    }();
    return table;
}

bool isOneOf(char32_t c, CharacterSet set)
{
    const int b = c > 0xFFFF ? -1 : charToByte(char16_t(c));
    return b >= 0 && (characterSets()[b] & set) != 0;
}

// The circumflex of the code page is a modifier letter; text uses it as a
// sign.
bool isLetter(char32_t c)
{
    return c != U'ˆ' && QChar::isLetter(c);
}

// A sign, a punctuation mark or a number sign such as ² or ½ that the code
// page holds: how text typed on Windows places them is what tells.
bool isSign(char32_t c)
{
    if (!isCodePageCharacter(c))
        return false;
    switch (QChar::category(c)) {
    case QChar::Letter_Modifier:
        return c == U'ˆ';
    case QChar::Number_Other:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return true;
    default:
        return false;
    }
}

// A character that no text holds: a C1 control, a private-use, unassigned or
// non-character code point, the replacement character, the code page's
// spacing circumflex (no keyboard types it).
bool isUnheardOf(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
        return c >= 0x80;
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Other_Surrogate:
        return true;
    default:
        return c == 0xFFFD || c == U'ˆ';
    }
}

// Scripts that are written together count as one (Chinese characters with
// Japanese kana and Korean hangul); 0 for a character that goes with any
// script.
int scriptGroup(char32_t c)
{
    const QChar::Script script = QChar::script(c);
    switch (script) {
    case QChar::Script_Common:
    case QChar::Script_Inherited:
    case QChar::Script_Unknown:
        return 0;
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
        return QChar::Script_Han;
    default:
        return script;
    }
}

// A combining mark that is not one of the accents any script's letters take.
bool isMarkOfItsOwnScript(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    if (category != QChar::Mark_NonSpacing && category != QChar::Mark_Enclosing)
        return false;
    return !(c >= 0x300 && c <= 0x36F) && !(c >= 0x1AB0 && c <= 0x1AFF) && !(c >= 0x1DC0 && c <= 0x1DFF)
        && !(c >= 0x20D0 && c <= 0x20FF) && !(c >= 0xFE20 && c <= 0xFE2F);
}

// Counts, in a word under one reading, what real text seldom holds:
// - a character no text holds;
// - a capital right after a lower-case letter (cafÃ©), a lower-case letter
//   right after two capitals (AMANHû), one of the letters of 0x80..0x9F
//   right after an accented letter (ÃŸ, Ðš), a letter right after an
//   ordinal indicator (Ãºltimo);
// - letters of two scripts glued together (amiti頻, GUГ; once in a word),
//   a combining mark of another script on a Latin letter;
// - signs glued where text puts none: before a letter, a sign that is no
//   quotation mark, apostrophe or dash (LÃ©vi, ZÃ¼rich; the middle dot only
//   in l·l); after a letter, a sign that only opens (Ã¡) or one such as
//   € § © ‰ ¼; after an accented letter, one such as ° ² µ · º ´ ® (Ð°,
//   TÃ³, CÃ´te); between two letters, quotation marks, ellipses or dashes
//   (CANCIÃ“N, má»—i, PIÃ‘AL); two signs in a row, unless both are quotation marks,
//   dashes or ellipses (â€™, ×¢); anything but a letter after Â (Â«, Â°);
// - a no-break space between a capital and a lower-case letter (Ã ti), a
//   soft hyphen anywhere but between two letters (Å­); a soft hyphen
//   between two letters is not seen (HÃ­w is HÃw).
// A letter before a no-break space and a closing guillemet (amitié »), a
// capital before a closing quotation mark (AMANHÃ») and apostrophes inside
// words are what real text holds.
class Oddities {
public:
    void add(char32_t code)
    {
        const Character c(code);
        if (c.code < 0x80 && FLast.code < 0x80 && FBefore.code < 0x80) {
            // Three ASCII characters in a row are the same under either
            // reading: they tell nothing.
            FBefore = FLast;
            FLast = c;
            FSoftHyphenLast = false;
            return;
        }
        if (c.code == 0xAD) {
            // A soft hyphen is not seen: what stands around it is glued.
            FCount += !FLast.letter;
            FSoftHyphenLast = true;
            return;
        }
        FSoftHyphenLast = false;
        const Character last = FLast;
        const Character before = FBefore;
        FBefore = last;
        FLast = c;
        if (isUnheardOf(c.code))
            ++FCount;
        if (c.letter && last.letter) {
            if (last.lower && c.upper)
                ++FCount;
            else if (before.upper && last.upper && c.lower)
                ++FCount;
            if (last.script != 0 && c.script != 0 && last.script != c.script && !FScriptsMixed) {
                FScriptsMixed = true;
                ++FCount;
            }
            if (last.code >= 0xC0 && isOneOf(c.code, kLetterOfTheSignRow))
                ++FCount;
        }
        if (c.letter && isOneOf(last.code, kOrdinalIndicator))
            ++FCount;
        if (last.letter && last.code >= 0x80 && isOneOf(c.code, kNotAfterAnAccentedLetter))
            ++FCount;
        if (last.letter && last.script == QChar::Script_Latin && isMarkOfItsOwnScript(c.code))
            ++FCount;
        if (c.letter && last.sign && !isOneOf(last.code, kMayPrecedeALetter)
            && !(last.code == U'·' && isOneOf(before.code, kLetterL) && isOneOf(c.code, kLetterL)))
            ++FCount;
        if (last.letter && isOneOf(c.code, kNotAfterALetter))
            ++FCount;
        if (c.sign && last.sign && !(isOneOf(c.code, kQuoteLike) && isOneOf(last.code, kQuoteLike)))
            ++FCount;
        if (c.letter && FSignsAfterALetter)
            ++FCount;
        FSignsAfterALetter = isOneOf(c.code, kStaysOutsideWords) && (last.letter || FSignsAfterALetter);
        if (last.code == U'Â' && !c.letter)
            ++FCount;
        if (last.code == 0xA0 && before.upper && c.lower)
            ++FCount;
    }

    // An acute accent typed as an apostrophe, and a soft hyphen, stand
    // between two letters, not at the end of a word (SÃ´, Å­).
    int count() const { return FCount + ((FLast.code == U'´' && FBefore.letter) || FSoftHyphenLast); }

private:
    // A character and what the rules ask of it, looked up once.
    struct Character {
        explicit Character(char32_t c)
            : code(c)
            , letter(isLetter(c))
            , upper(letter && QChar::isUpper(c))
            , lower(letter && QChar::isLower(c))
            , sign(isSign(c))
            , script(letter ? scriptGroup(c) : 0)
        {
        }

        char32_t code;
        bool letter;
        bool upper;
        bool lower;
        bool sign;
        int script;
    };

    Character FBefore{U' '};
    Character FLast{U' '};
    // Only signs that stay outside words since the last letter.
    bool FSignsAfterALetter = false;
    // Counted once in a word.
    bool FScriptsMixed = false;
    bool FSoftHyphenLast = false;
    int FCount = 0;
};

enum class Reading { Utf8, Ansi, Either };

// What a word becomes under each reading: its oddities, and the double
// quotation marks it holds.
struct WordReadings {
    int utf8Oddities = 0;
    int ansiOddities = 0;
    int utf8Quotes = 0;
    int ansiQuotes = 0;

    // The reading with fewer oddities, given the double quotation marks the
    // rest of its line holds: a reading under which they do not pair up is
    // odd ("“A IRMÃ”" closes its quotation, "“A IRMÔ" does not).
    Reading choice(int otherQuotes) const
    {
        return fewer(utf8Oddities + ((otherQuotes + utf8Quotes) & 1), ansiOddities + ((otherQuotes + ansiQuotes) & 1));
    }

    // The reading with fewer oddities in the word itself.
    Reading choiceByItself() const { return fewer(utf8Oddities, ansiOddities); }

    static Reading fewer(int utf8, int ansi)
    {
        if (utf8 == ansi)
            return Reading::Either;
        return utf8 < ansi ? Reading::Utf8 : Reading::Ansi;
    }

    int quotesUnder(Reading reading) const
    {
        switch (reading) {
        case Reading::Utf8: return utf8Quotes;
        case Reading::Ansi: return ansiQuotes;
        case Reading::Either: return (utf8Quotes - ansiQuotes) % 2 == 0 ? utf8Quotes : 0;
        }
        return 0;
    }
};

// A word: a run of letters, digits and non-ASCII bytes; every multi-byte
// sequence lies inside one.
bool isWordByte(unsigned char b)
{
    return b >= 0x80 || (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z');
}

// Reads a word both ways: its well-formed sequences as UTF-8 or as
// Windows-1252, its stray bytes as Windows-1252 under both. Read as UTF-8, a
// word that also holds a stray byte is written in two encodings at once, as
// odd as a sign glued between two letters.
WordReadings readWord(const unsigned char* s, qsizetype n)
{
    WordReadings word;
    Oddities asUtf8;
    Oddities asAnsi;
    bool strayByte = false;
    bool sequence = false;
    for (qsizetype i = 0; i < n;) {
        const int length = s[i] < 0x80 ? 1 : utf8SequenceLength(s, n, i);
        if (length <= 1) {
            const char32_t c = byteToChar(s[i]);
            strayByte = strayByte || length == 0;
            asUtf8.add(c);
            asAnsi.add(c);
            word.utf8Quotes += isOneOf(c, kDoubleQuote);
            word.ansiQuotes += isOneOf(c, kDoubleQuote);
            ++i;
            continue;
        }
        sequence = true;
        const char32_t c = decodeSequence(s + i, length);
        asUtf8.add(c);
        word.utf8Quotes += isOneOf(c, kDoubleQuote);
        for (int k = 0; k < length; ++k) {
            const char32_t b = byteToChar(s[i + k]);
            asAnsi.add(b);
            word.ansiQuotes += isOneOf(b, kDoubleQuote);
        }
        i += length;
    }
    word.utf8Oddities = asUtf8.count() + (strayByte && sequence ? 2 : 0);
    word.ansiOddities = asAnsi.count();
    return word;
}

// Whether a word holds a well-formed multi-byte sequence.
bool holdsSequence(const unsigned char* s, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (s[i] >= 0xC2 && utf8SequenceLength(s, n, i) > 0)
            return true;
    return false;
}

// Calls take(begin, end, reading) for each word of a line that holds a
// well-formed multi-byte sequence, with the reading its sequences get. The
// quotation marks of the rest of the line are those of its stray bytes and of
// each other word read the way it reads best by itself.
template <typename Take>
void forEachJudgedWord(const unsigned char* s, qsizetype n, Take take)
{
    struct Word {
        qsizetype begin;
        qsizetype end;
        WordReadings readings;
        int quotes;  // under the reading it gets by itself
    };
    std::vector<Word> words;
    int lineQuotes = 0;
    for (qsizetype i = 0; i < n;) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        qsizetype begin = i;
        while (begin > 0 && isWordByte(s[begin - 1]))
            --begin;
        qsizetype end = i;
        while (end < n && isWordByte(s[end]))
            ++end;
        if (holdsSequence(s + begin, end - begin)) {
            const WordReadings readings = readWord(s + begin, end - begin);
            const int quotes = readings.quotesUnder(readings.choiceByItself());
            words.push_back({begin, end, readings, quotes});
            lineQuotes += quotes;
        } else {
            for (qsizetype k = begin; k < end; ++k)
                lineQuotes += isOneOf(byteToChar(s[k]), kDoubleQuote);
        }
        i = end;
    }
    for (const Word& word : words)
        take(word.begin, word.end, word.readings.choice(lineQuotes - word.quotes));
}

// Calls take(line) for each line of the bytes (split at every CR and LF; the
// parts of a file given to weigh() and decode() hold whole lines).
template <typename Take>
void forEachLine(QByteArrayView bytes, Take take)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i == n || s[i] == '\r' || s[i] == '\n') {
            take(s + start, i - start);
            start = i + 1;
        }
    }
}

// What a file's bytes tell of their encoding, gathered over the whole file
// before any of it is decoded, so that the same rule holds for every line.
//
// A file that is well-formed UTF-8 is UTF-8. A UTF-8 export may also carry
// "stray" bytes (bytes that start no well-formed sequence) copied unconverted
// from elsewhere, such as subjects taken from library records or comments
// typed on Windows; they may outnumber its UTF-8 characters several times
// over. In a Windows-1252 file nearly every non-ASCII byte is stray, and a
// well-formed sequence comes about where an accented letter is directly
// followed by a sign: a capital before a closing quotation mark (AMANHÃ»),
// a letter before a no-break space and a guillemet (amitié »). Stray bytes
// read as their Windows-1252 characters either way; what is to be chosen is
// how each well-formed sequence reads. Counts alone cannot tell: a small
// UTF-8 library may hold nine stray bytes per UTF-8 character, a short
// Windows-1252 file one chance sequence per two stray bytes. So each word
// that holds a sequence is judged by what it becomes under each reading
// (readWord): LÃ©vi against Lévi, amiti頻 against amitié ». A word that
// reads as well (or as badly) either way follows the words the file has
// judged; where they are as many each way (mostly none), it follows the
// counts: UTF-8 when there is at least one telling sequence per eight stray
// bytes, or when the sequences of any kind number at least four times the
// stray bytes.
class TextFileEvidence {
public:
    // After a UTF-8 byte-order mark every sequence reads as UTF-8 (and every
    // stray byte as its Windows-1252 character).
    explicit TextFileEvidence(bool utf8ByteOrderMark)
        : FUtf8ByteOrderMark(utf8ByteOrderMark)
    {
    }

    // Counts the sequences and stray bytes of a part of the file; no
    // sequence may be cut between two parts.
    void count(QByteArrayView bytes)
    {
        const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
        const qsizetype n = bytes.size();
        for (qsizetype i = 0; i < n;) {
            if (s[i] < 0x80) {
                ++i;
                continue;
            }
            const int length = utf8SequenceLength(s, n, i);
            if (length == 0) {
                ++FStrayBytes;
                ++i;
            } else {
                ++FMultiByteSequences;
                if (isTellingSequence(s + i, length))
                    ++FTellingSequences;
                i += length;
            }
        }
    }

    // Whether the words must be weighed: only a file with stray bytes has
    // sequences to choose a reading for.
    bool needsWords() const { return !FUtf8ByteOrderMark && FStrayBytes > 0; }

    // Weighs the words of a part of the file, after count() has seen all of
    // it: whole lines.
    void weigh(QByteArrayView bytes)
    {
        forEachLine(bytes, [&](const unsigned char* line, qsizetype size) {
            forEachJudgedWord(line, size, [&](qsizetype, qsizetype, Reading reading) {
                FUtf8Words += reading == Reading::Utf8;
                FAnsiWords += reading == Reading::Ansi;
            });
        });
    }

    // Decodes a part of the file (the whole of it, or whole lines) by the
    // rule.
    QString decode(QByteArrayView bytes) const
    {
        if (FUtf8ByteOrderMark)
            return fromUtf8WithAnsiStrays(bytes);
        if (FStrayBytes == 0)
            return utf8Text(bytes);
        const bool leanUtf8 = leansToUtf8();
        // What lies between the words that hold sequences holds none: it
        // reads the same either way. A run from the first to the last of
        // consecutive words read as UTF-8 is decoded at once.
        const auto ansi = [&](qsizetype from, qsizetype to) {
            return fromAnsi(QByteArray::fromRawData(bytes.data() + from, to - from));
        };
        QString out;
        out.reserve(bytes.size());
        qsizetype done = 0;
        qsizetype utf8From = -1;
        const auto* base = reinterpret_cast<const unsigned char*>(bytes.data());
        forEachLine(bytes, [&](const unsigned char* line, qsizetype size) {
            forEachJudgedWord(line, size, [&](qsizetype begin, qsizetype end, Reading reading) {
                begin += line - base;
                end += line - base;
                if (reading == Reading::Utf8 || (reading == Reading::Either && leanUtf8)) {
                    if (utf8From < 0) {
                        out.append(ansi(done, begin));
                        utf8From = begin;
                    }
                } else {
                    if (utf8From >= 0) {
                        out.append(fromUtf8WithAnsiStrays(bytes.sliced(utf8From, done - utf8From)));
                        utf8From = -1;
                    }
                    out.append(ansi(done, end));
                }
                done = end;
            });
        });
        if (utf8From >= 0)
            out.append(fromUtf8WithAnsiStrays(bytes.sliced(utf8From, done - utf8From)));
        out.append(ansi(done, bytes.size()));
        return out;
    }

private:
    // How many stray bytes one telling sequence outweighs.
    static constexpr qint64 kStrayBytesPerTellingSequence = 8;
    // How many times the stray bytes the sequences of any kind must number.
    static constexpr qint64 kSequencesPerStrayByte = 4;

    bool leansToUtf8() const
    {
        if (FUtf8Words != FAnsiWords)
            return FUtf8Words > FAnsiWords;
        return FStrayBytes <= kStrayBytesPerTellingSequence * FTellingSequences
            || FMultiByteSequences >= kSequencesPerStrayByte * FStrayBytes;
    }

    bool FUtf8ByteOrderMark;
    qint64 FMultiByteSequences = 0;
    qint64 FTellingSequences = 0;
    qint64 FStrayBytes = 0;
    qint64 FUtf8Words = 0;
    qint64 FAnsiWords = 0;
};

}  // namespace

QString decodeTextFileBytes(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return TextFileEvidence(true).decode(QByteArrayView(bytes).sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return fromUtf16Bytes(bytes.constData() + 2, bytes.size() - 2, false);
    if (bytes.startsWith("\xFE\xFF"))
        return fromUtf16Bytes(bytes.constData() + 2, bytes.size() - 2, true);
    TextFileEvidence evidence(false);
    evidence.count(bytes);
    if (evidence.needsWords())
        evidence.weigh(bytes);
    return evidence.decode(bytes);
}

EFOpenError::EFOpenError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QString EFOpenError::message() const { return QString::fromStdString(what()); }

QString readTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    return decodeTextFileBytes(bytes);
}

QStringList textToLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

namespace {

constexpr qint64 kReadPiece = 1 << 20;

[[noreturn]] void raiseCannotOpen(const QString& path, const QFile& file)
{
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
}

// Calls take(bytes) for every run of the file's bytes that ends right after a
// line break (the last run ends at the end of the file), so that no line and
// no UTF-8 sequence is cut between two calls. A CR at the end of a piece waits
// for the next piece, which may begin with its LF.
template <typename Take>
void forEachLineRun(QFile& file, const QString& path, qint64 skip, Take take)
{
    if (!file.seek(skip))
        raiseCannotOpen(path, file);
    QByteArray pending;
    for (;;) {
        const QByteArray piece = file.read(kReadPiece);
        if (file.error() != QFileDevice::NoError)
            raiseCannotOpen(path, file);
        if (piece.isEmpty())
            break;
        pending.append(piece);
        qsizetype end = pending.size();
        if (pending.endsWith('\r'))
            --end;  // its LF may come with the next piece
        while (end > 0 && pending[end - 1] != '\n' && pending[end - 1] != '\r')
            --end;
        if (end > 0) {
            take(QByteArrayView(pending.constData(), end));
            pending.remove(0, end);
        }
    }
    if (!pending.isEmpty())
        take(QByteArrayView(pending));
}

}  // namespace

QStringList readTextFileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        raiseCannotOpen(path, file);
    const QByteArray head = file.read(3);
    if (file.error() != QFileDevice::NoError)
        raiseCannotOpen(path, file);
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return textToLines(readTextFile(path));

    const bool utf8ByteOrderMark = head.startsWith("\xEF\xBB\xBF");
    const qint64 skip = utf8ByteOrderMark ? 3 : 0;
    TextFileEvidence evidence(utf8ByteOrderMark);
    if (!utf8ByteOrderMark)
        forEachLineRun(file, path, 0, [&](QByteArrayView run) { evidence.count(run); });
    if (evidence.needsWords())
        forEachLineRun(file, path, 0, [&](QByteArrayView run) { evidence.weigh(run); });

    QStringList lines;
    forEachLineRun(file, path, skip, [&](QByteArrayView run) {
        const char* s = run.data();
        const qsizetype n = run.size();
        qsizetype start = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (s[i] != '\r' && s[i] != '\n')
                continue;
            lines.append(evidence.decode(QByteArrayView(s + start, i - start)));
            if (s[i] == '\r' && i + 1 < n && s[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        if (start < n) {
            lines.append(evidence.decode(QByteArrayView(s + start, n - start)));
        }
    });
    return lines;
}
