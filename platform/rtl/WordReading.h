// The word-reading rule of the text-file rule: what a word that holds a
// well-formed UTF-8 sequence becomes when its sequences read as UTF-8 and when
// they read as Windows-1252, and which of the two real typed text is likelier
// to hold.
#pragma once

#include <QtGlobal>

enum class Reading { Utf8, Ansi, Either };

// What a word becomes under each reading: its flaws (what real text seldom holds), and the double
// quotation marks it holds.
struct WordReadings {
    int utf8Flaws = 0;
    int ansiFlaws = 0;
    int utf8Quotes = 0;
    int ansiQuotes = 0;

    // The reading with fewer flaws, given the double quotation marks the
    // rest of its field holds: a reading under which they do not pair up is
    // flawed ("“A IRMÃ”" closes its quotation, "“A IRMÔ" does not). Quotation
    // marks are weak evidence (a quotation left open, an inch mark, one that
    // runs over two lines), so they never decide a word that reads as well
    // either way by itself: such a word stays a tie.
    Reading choice(int otherQuotes) const
    {
        if (choiceByItself() == Reading::Either)
            return Reading::Either;
        return fewer(utf8Flaws + ((otherQuotes + utf8Quotes) & 1), ansiFlaws + ((otherQuotes + ansiQuotes) & 1));
    }

    // The reading with fewer flaws in the word itself.
    Reading choiceByItself() const { return fewer(utf8Flaws, ansiFlaws); }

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
bool isWordByte(unsigned char b);

// Reads a word both ways: its well-formed sequences as UTF-8 or as
// Windows-1252, its stray bytes as Windows-1252 under both.
WordReadings readWord(const unsigned char* s, qsizetype n);

// Whether a word holds a well-formed multi-byte sequence.
bool holdsSequence(const unsigned char* s, qsizetype n);

// Whether the character is a double quotation mark: « » “ ” „.
bool isDoubleQuote(char32_t c);
