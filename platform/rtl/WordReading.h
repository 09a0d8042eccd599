// The word-reading rule of the text-file rule: what a word that holds a
// well-formed UTF-8 sequence becomes when its sequences read as UTF-8 and when
// they read as Windows-1252, and which of the two real typed text is likelier
// to hold.
#pragma once

#include <QtGlobal>

enum class Reading { Utf8, Ansi, Either };

// Double quotation marks counted by kind: a guillemet pairs with a
// guillemet (« », » «, » »), and “ ” „ with one another.
struct QuoteMarks {
    int guillemets = 0;
    int others = 0;

    int total() const { return guillemets + others; }

    QuoteMarks& operator+=(const QuoteMarks& marks)
    {
        guillemets += marks.guillemets;
        others += marks.others;
        return *this;
    }
};

// The double quotation marks that come before a word in its field (its line
// up to a TAB or an ASCII double quote), by the encoding they were typed in:
// those of stray bytes and of words read as Windows-1252, and those of words
// read as UTF-8. An odd number of a kind leaves a quotation open.
struct QuotesBefore {
    QuoteMarks ansi;
    QuoteMarks utf8;
};

// What a word becomes under each reading: its flaws (what real text seldom
// holds), and the double quotation marks of its stray bytes (the same under
// either reading) and of its sequences under each reading.
struct WordReadings {
    int utf8Flaws = 0;
    int ansiFlaws = 0;
    QuoteMarks strayQuotes;
    QuoteMarks utf8Quotes;
    QuoteMarks ansiQuotes;

    // The reading with fewer flaws. A reading under which the double
    // quotation marks of the word's field (otherQuotes of them beside the
    // word's) do not pair up is flawed. Quotation marks are weak evidence (a
    // quotation left open, an inch mark, one that runs over two lines), so a
    // word that reads as well either way by itself is settled only by a
    // quotation that closes within its field: a mark of its sequences under
    // one reading closes a quotation of its kind that the marks before it
    // left open in the same encoding, and under the other reading none does
    // ("“A IRMÃ”" typed on Windows closes its quotation, "“A IRMÔ" does not).
    // A mark the word would leave unpaired, or pair only with a mark after
    // it, of another kind or encoding, or of another field or line, leaves it
    // a tie.
    Reading choice(int otherQuotes, const QuotesBefore& before) const
    {
        if (choiceByItself() == Reading::Either)
            return closingReading(before);
        return fewer(utf8Flaws + ((otherQuotes + quotesUnder(Reading::Utf8)) & 1),
                     ansiFlaws + ((otherQuotes + quotesUnder(Reading::Ansi)) & 1));
    }

    // The reading with fewer flaws in the word itself.
    Reading choiceByItself() const { return fewer(utf8Flaws, ansiFlaws); }

    static Reading fewer(int utf8, int ansi)
    {
        if (utf8 == ansi)
            return Reading::Either;
        return utf8 < ansi ? Reading::Utf8 : Reading::Ansi;
    }

    // All the double quotation marks of the word under a reading; a word
    // that reads either way gives those both readings agree on the parity
    // of.
    int quotesUnder(Reading reading) const
    {
        const int utf8 = strayQuotes.total() + utf8Quotes.total();
        const int ansi = strayQuotes.total() + ansiQuotes.total();
        switch (reading) {
        case Reading::Utf8: return utf8;
        case Reading::Ansi: return ansi;
        case Reading::Either: return (utf8 - ansi) % 2 == 0 ? utf8 : 0;
        }
        return 0;
    }

    // Adds the word's marks, as it reads, to those before the next word.
    void addTo(QuotesBefore& before, Reading reading) const
    {
        before.ansi += strayQuotes;
        if (reading == Reading::Ansi)
            before.ansi += ansiQuotes;
        if (reading == Reading::Utf8)
            before.utf8 += utf8Quotes;
    }

private:
    // The reading whose sequences' marks close a quotation that its
    // encoding's marks before them left open, when only one reading's do.
    // The word's own stray bytes count as coming before its sequences.
    Reading closingReading(QuotesBefore before) const
    {
        before.ansi += strayQuotes;
        const auto closes = [](const QuoteMarks& open, const QuoteMarks& marks) {
            return ((open.guillemets & marks.guillemets) & 1) || ((open.others & marks.others) & 1);
        };
        const bool utf8Closes = closes(before.utf8, utf8Quotes);
        const bool ansiCloses = closes(before.ansi, ansiQuotes);
        if (utf8Closes == ansiCloses)
            return Reading::Either;
        return utf8Closes ? Reading::Utf8 : Reading::Ansi;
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

// Adds the character to the marks when it is a double quotation mark: « » “ ” „.
void countQuote(QuoteMarks& marks, char32_t c);
