#include "platform/rtl/WordReading.h"

#include "platform/rtl/AnsiCodec.h"
#include "platform/rtl/Utf8.h"

#include <QChar>

#include <array>
#include <string_view>
#include <utility>

namespace {

// Whether the code page holds a character other than an ASCII one or a
// control: the signs and letters of 0xA0..0xFF and those that 0x80..0x9F
// stand for.
bool isCodePageCharacter(char32_t c)
{
    if (c < 0xA0)
        return false;
    if (c <= 0xFF)
        return true;
    return ansiByte(c) >= 0;
}

// The sets of characters the text rule asks about, each a bit in a table
// over the code page's bytes (every member is a character of the code page).
enum CharacterSet : unsigned {
    // Written right before a letter: quotation marks, apostrophes, dashes.
    kMayPrecedeALetter = 1 << 0,
    // Glued to one another: quotation marks, dashes, ellipses («¿, ”…, »–).
    kQuoteLike = 1 << 1,
    // Written next to a word, never inside one (a word's apostrophe is ’,
    // not ‘).
    kStaysOutsideWords = 1 << 2,
    // The letters of 0x80..0x9F.
    kLetterOfBytes80To9F = 1 << 3,
    kOrdinalIndicator = 1 << 4,
    // Signs that follow an unaccented letter or a digit (m², N°, 1º).
    kNotAfterAnAccentedLetter = 1 << 5,
    // Signs that follow no letter.
    kNotAfterALetter = 1 << 6,
    kLetterL = 1 << 7,
};

const std::array<unsigned, 256>& characterSets()
{
    static const std::array<unsigned, 256> table = [] {
        const std::pair<CharacterSet, std::u32string_view> sets[] = {
            {kMayPrecedeALetter, U"«»“”„‘’‚‹›¿¡–—´"},
            {kQuoteLike, U"«»“”„‘’‚‹›¿¡–—…"},
            {kStaysOutsideWords, U"«»“”„‘‹›…–—"},
            {kLetterOfBytes80To9F, U"ƒŠŒŽšœžŸ"},
            {kOrdinalIndicator, U"ªº"},
            {kNotAfterAnAccentedLetter, U"°²³¹µ·ªº´®™†"},
            {kNotAfterALetter, U"¿¡„‚€£¥¤¢§¶¦¨¯¸±¬×÷‰‡ˆ˜•©¼½¾"},
            {kLetterL, U"lL"},
        };
        std::array<unsigned, 256> bits{};
        for (const auto& [set, members] : sets)
            for (const char32_t c : members)
                bits[ansiByte(c)] |= set;
        return bits;
    }();
    return table;
}

bool isOneOf(char32_t c, CharacterSet set)
{
    const int b = ansiByte(c);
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
bool isInNoText(char32_t c)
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

// An accented letter of the code page (0xC0..0xFF) that no language writes
// as a word by itself: all but à á è é í ó ô ö å ø (French, Portuguese,
// Italian, Spanish, Icelandic, the Scandinavian languages), in either case.
bool isAccentedLetterNeverAlone(char32_t c)
{
    if (c < 0xC0 || c > 0xFF || !isLetter(c))
        return false;
    static constexpr std::u32string_view kWordsByThemselves = U"àáèéíóôöåø";
    return kWordsByThemselves.find(QChar::toLower(c)) == std::u32string_view::npos;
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

// Counts the flaws of a word under one reading, what real text seldom holds:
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
// - a word whose one letter is an accented letter of the code page that no
//   language writes as a word by itself (Ç…, Æ’/2.8, Ù…, 9ì›”).
// A letter before a no-break space and a closing guillemet (amitié »), a
// capital before a closing quotation mark (AMANHÃ», É»), a one-letter word
// such as Ó, É, È, Å or Ø, and apostrophes inside words are what real text
// holds.
class ReadingFlaws {
public:
    void add(char32_t code)
    {
        const Character c(code);
        if (c.letter) {
            ++letters_;
            firstLetter_ = code;
        }
        if (c.code < 0x80 && last_.code < 0x80 && before_.code < 0x80) {
            // Three ASCII characters in a row are the same under either
            // reading: they tell nothing.
            before_ = last_;
            last_ = c;
            softHyphenLast_ = false;
            return;
        }
        if (c.code == 0xAD) {
            // A soft hyphen is not seen: what stands around it is glued.
            count_ += !last_.letter;
            softHyphenLast_ = true;
            return;
        }
        softHyphenLast_ = false;
        const Character last = last_;
        const Character before = before_;
        before_ = last;
        last_ = c;
        if (isInNoText(c.code))
            ++count_;
        if (c.letter && last.letter) {
            if (last.lower && c.upper)
                ++count_;
            else if (before.upper && last.upper && c.lower)
                ++count_;
            if (last.script != 0 && c.script != 0 && last.script != c.script && !scriptsMixed_) {
                scriptsMixed_ = true;
                ++count_;
            }
            if (last.code >= 0xC0 && isOneOf(c.code, kLetterOfBytes80To9F))
                ++count_;
        }
        if (c.letter && isOneOf(last.code, kOrdinalIndicator))
            ++count_;
        if (last.letter && last.code >= 0x80 && isOneOf(c.code, kNotAfterAnAccentedLetter))
            ++count_;
        if (last.letter && last.script == QChar::Script_Latin && isMarkOfItsOwnScript(c.code))
            ++count_;
        if (c.letter && last.sign && !isOneOf(last.code, kMayPrecedeALetter)
            && !(last.code == U'·' && isOneOf(before.code, kLetterL) && isOneOf(c.code, kLetterL)))
            ++count_;
        if (last.letter && isOneOf(c.code, kNotAfterALetter))
            ++count_;
        if (c.sign && last.sign && !(isOneOf(c.code, kQuoteLike) && isOneOf(last.code, kQuoteLike)))
            ++count_;
        if (c.letter && signsAfterALetter_)
            ++count_;
        signsAfterALetter_ = isOneOf(c.code, kStaysOutsideWords) && (last.letter || signsAfterALetter_);
        if (last.code == U'Â' && !c.letter)
            ++count_;
        if (last.code == 0xA0 && before.upper && c.lower)
            ++count_;
    }

    // An acute accent typed as an apostrophe, and a soft hyphen, stand
    // between two letters, not at the end of a word (SÃ´, Å­).
    int count() const
    {
        return count_ + ((last_.code == U'´' && before_.letter) || softHyphenLast_)
            + (letters_ == 1 && isAccentedLetterNeverAlone(firstLetter_));
    }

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

    Character before_{U' '};
    Character last_{U' '};
    // Only signs that stay outside words since the last letter.
    bool signsAfterALetter_ = false;
    // Counted once in a word.
    bool scriptsMixed_ = false;
    bool softHyphenLast_ = false;
    int letters_ = 0;
    char32_t firstLetter_ = 0;
    int count_ = 0;
};

}  // namespace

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
    ReadingFlaws asUtf8;
    ReadingFlaws asAnsi;
    bool strayByte = false;
    bool sequence = false;
    for (qsizetype i = 0; i < n;) {
        const int length = s[i] < 0x80 ? 1 : utf8SequenceLength(s, n, i);
        if (length <= 1) {
            const char32_t c = ansiCharacter(s[i]);
            strayByte = strayByte || length == 0;
            asUtf8.add(c);
            asAnsi.add(c);
            countQuote(word.strayQuotes, c);
            ++i;
            continue;
        }
        sequence = true;
        const char32_t c = utf8CodePoint(s + i, length);
        asUtf8.add(c);
        countQuote(word.utf8Quotes, c);
        for (int k = 0; k < length; ++k) {
            const char32_t b = ansiCharacter(s[i + k]);
            asAnsi.add(b);
            countQuote(word.ansiQuotes, b);
        }
        i += length;
    }
    word.utf8Flaws = asUtf8.count() + (strayByte && sequence ? 2 : 0);
    word.ansiFlaws = asAnsi.count();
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

void countQuote(QuoteMarks& marks, char32_t c)
{
    switch (c) {
    case U'«':
    case U'»':
        ++marks.guillemets;
        break;
    case U'“':
    case U'”':
    case U'„':
        ++marks.others;
        break;
    default:
        break;
    }
}
