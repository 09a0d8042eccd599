#include "platform/rtl/AnsiCodec.h"
#include "platform/rtl/TextFile.h"
#include "platform/rtl/TextFileRule.h"
#include "platform/rtl/Utf8.h"

#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(AnsiCodec, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromAnsi(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(toAnsi(text), all);
}

TEST(AnsiCodec, MapsTheWindowsCharactersAboveLatin1)
{
    struct Case {
        unsigned char byte;
        char16_t ch;
    } cases[] = {
        {0x80, 0x20AC}, {0x85, 0x2026}, {0x8A, 0x0160}, {0x93, 0x201C}, {0x96, 0x2013},
        {0x99, 0x2122}, {0x9F, 0x0178}, {0x81, 0x0081}, {0xA0, 0x00A0}, {0xE9, 0x00E9},
        {0xFF, 0x00FF}, {0x41, 0x0041},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fromAnsi(QByteArray(1, char(c.byte))), QString(QChar(c.ch))) << int(c.byte);
        EXPECT_EQ(toAnsi(QString(QChar(c.ch))), QByteArray(1, char(c.byte))) << int(c.byte);
    }
}

TEST(AnsiCodec, CharactersItCannotHoldBecomeOneQuestionMarkEach)
{
    EXPECT_EQ(toAnsi(QString::fromUtf8("a\xE4\xB8\xAD" "b")), QByteArray("a?b"));        // CJK
    EXPECT_EQ(toAnsi(QString::fromUtf8("a\xF0\x9F\x98\x80" "b")), QByteArray("a?b"));    // surrogate pair
    EXPECT_EQ(toAnsi(QString(QChar(0xD800)) + "x"), QByteArray("?x"));                   // lone surrogate
    EXPECT_EQ(toAnsi(QString::fromUtf8("\xC4\x80")), QByteArray("?"));                   // A with macron
}

TEST(AnsiCodec, Utf8Validation)
{
    struct Case {
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xE9", false},
        {"\xC3", false},
        {"\xC0\xAF", false},          // overlong "/"
        {"\xE0\x80\xAF", false},      // overlong
        {"\xED\xA0\x80", false},      // encoded surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xC3\xA9\x80", false},      // stray continuation byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes.toHex().toStdString();
}

TEST(AnsiCodec, TextFileRule)
{
    const QString cafe = QString::fromUtf8("caf\xC3\xA9");
    struct Case {
        const char* what;
        QByteArray bytes;
        QString want;
    } cases[] = {
        {"utf-8 without bom", "caf\xC3\xA9", cafe},
        {"windows-1252", "caf\xE9", cafe},
        {"windows-1252 euro", "\x80 5", QString::fromUtf8("\xE2\x82\xAC 5")},
        {"utf-8 bom", "\xEF\xBB\xBF" "caf\xC3\xA9", cafe},
        {"utf-16le bom", QByteArray("\xFF\xFE" "c\0a\0f\0\xE9\0", 10), cafe},
        {"utf-16be bom", QByteArray("\xFE\xFF\0c\0a\0f\0\xE9", 10), cafe},
        {"ascii", "abc\r\n", "abc\r\n"},
        {"empty", "", ""},
        // U+FEFF after the start is a character of the text; only the mark is dropped.
        {"zero-width no-break space inside", "a\n\xEF\xBB\xBF" "b", "a\n" + QString(QChar(0xFEFF)) + "b"},
        {"zero-width no-break space after the bom", "\xEF\xBB\xBF\xEF\xBB\xBF" "b", QString(QChar(0xFEFF)) + "b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeTextFileBytes(c.bytes), c.want) << c.what;
}

TEST(AnsiCodec, ReadTextFileAndLines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("books.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Titel\xE9\r\nzwei\rdrei\n\nvier\r\n");
    f.close();

    const QStringList lines = textToLines(readTextFile(path));
    EXPECT_EQ(lines, (QStringList{QString::fromUtf8("Titel\xC3\xA9"), "zwei", "drei", "", "vier"}));
    EXPECT_EQ(textToLines(""), QStringList());
    EXPECT_EQ(textToLines("a"), QStringList{"a"});

    try {
        readTextFile(dir.filePath("missing.txt"));
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.message().startsWith("Cannot open file \"" + dir.filePath("missing.txt") + "\"."))
            << e.message().toStdString();
    }
}

// The piecewise reading must give exactly the lines of the whole-file road,
// also where a line break, a UTF-8 sequence or the deciding invalid byte lies
// at or past the 1 MiB boundary of a piece.
TEST(AnsiCodec, ReadTextFileLinesEqualsTheWholeFileRoad)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const qsizetype piece = 1 << 20;
    auto padTo = [](QByteArray bytes, qsizetype size) {
        while (bytes.size() < size)
            bytes.append(bytes.size() % 61 == 0 ? '\n' : 'x');
        return bytes;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", ""},
        {"mixed breaks", "a\r\nb\rc\n\nd\r\n"},
        {"final line without break", "a\r\nlast"},
        {"cr cr", "a\r\r\nb"},
        {"crlf across the piece boundary", padTo("h", piece - 1) + "\r\nnext\r\n"},
        {"cr alone at the boundary", padTo("h", piece - 1) + "\rnext"},
        {"utf-8 sequence across the boundary", padTo("h", piece - 1) + "\xC3\xA9" "\n"},
        {"invalid byte in the second piece", padTo("caf\xC3\xA9\n", piece + 10) + "\xE9\n"},
        {"one line over three pieces", QByteArray("caf\xC3\xA9 \xE9 ").repeated(3 * piece / 8) + "\r\nend"},
        {"a break at the end of the second piece of a long line",
         QByteArray("x").repeated(2 * piece - 1) + "\r\n" + QByteArray("y").repeated(piece) + "\r"},
        {"utf-8 bom", "\xEF\xBB\xBF" "caf\xC3\xA9\r\nx"},
        {"zero-width no-break space starting a line", "a\r\n\xEF\xBB\xBF" "b\n"},
        {"utf-8 bom and a zero-width no-break space", "\xEF\xBB\xBF\xEF\xBB\xBF\r\n\xEF\xBB\xBF"},
        {"utf-8 bom and a sequence cut at a line end", "\xEF\xBB\xBF" "a\xC3\r\nb\xE2\x82"},
        {"utf-16le bom", QByteArray("\xFF\xFE" "a\0\r\0\n\0b\0", 10)},
        {"binary", QByteArray("\0\x01\xFF\r\x80\n\0", 7)},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath("lines.txt");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(readTextFileLines(path), textToLines(decodeTextFileBytes(c.bytes))) << c.what;
    }
    EXPECT_THROW(readTextFileLines(dir.filePath("missing.txt")), EFOpenError);
    EXPECT_THROW(readTextFileLines(dir.path()), EFOpenError);
}

namespace {

// Both roads, the whole buffer and the file read in pieces, give the text; a
// failure when the file cannot be written.
[[nodiscard]] ::testing::AssertionResult ExpectBothRoadsRead(const QString& path, const QByteArray& bytes,
                                                             const QString& want, const char* what)
{
    EXPECT_EQ(decodeTextFileBytes(bytes), want) << what;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    f.close();
    EXPECT_EQ(readTextFileLines(path), textToLines(want)) << what;
    return ::testing::AssertionSuccess();
}

}  // namespace

// A file that is UTF-8 but for stray bytes keeps its UTF-8 text, each stray
// byte read as its Windows-1252 character; a Windows-1252 file stays
// Windows-1252 throughout, also where two of its bytes happen to form a
// well-formed UTF-8 pair.
TEST(AnsiCodec, StrayBytesInUtf8)
{
    const auto u = [](QByteArrayView utf8) { return QString::fromUtf8(utf8); };
    // Stray bytes as library records copy them (a MARC-8 acute accent before
    // its letter), read as their Windows-1252 characters.
    const QByteArray copied = "Skallagr\xE2imsson\r\n";
    const QByteArray copiedRead = "Skallagr\xC3\xA2imsson\r\n";
    struct Case {
        const char* what;
        QByteArray bytes;
        QString want;
    } cases[] = {
        {"names and titles with a stray byte in a subject",
         "\"Claude L\xC3\xA9vi-Strauss\",\"L\xC3\xA9vi-Strauss, Claude\"\r\n"
         "\xD0\x9A\xD0\xBE\xD1\x80\xD0\xB0\xD0\xBB\xD0\xB8\xD0\xBD\xD0\xB0,"
         "\"\xD0\x9D\xD1\x83\xD0\xBB \xD0\x93\xD0\xB5\xD0\xB9\xD0\xBC\xD0\xB0\xD0\xBD\"\r\n"
         "\"Egill Skallagr\xE2imsson, ca. 910-ca. 990 > \n",
         u("\"Claude L\xC3\xA9vi-Strauss\",\"L\xC3\xA9vi-Strauss, Claude\"\r\n"
           "\xD0\x9A\xD0\xBE\xD1\x80\xD0\xB0\xD0\xBB\xD0\xB8\xD0\xBD\xD0\xB0,"
           "\"\xD0\x9D\xD1\x83\xD0\xBB \xD0\x93\xD0\xB5\xD0\xB9\xD0\xBC\xD0\xB0\xD0\xBD\"\r\n"
           "\"Egill Skallagr\xC3\xA2imsson, ca. 910-ca. 990 > \n")},
        {"stray bytes of every kind among well-formed sequences",
         // A lead byte before ASCII, a lone continuation byte, a lead byte
         // before another lead byte, a byte of 0x80..0x9F, a U+FEFF that
         // begins a word (it stays), a sequence cut by the end of the file.
         "\xD0\x9A\xD0\xBE\xD1\x80\xD0\xB0\xD0\xBB\xD0\xB8\xD0\xBD\xD0\xB0 "
         "\xD0\x9D\xD1\x83\xD0\xBB \xD0\x93\xD0\xB5\xD0\xB9\xD0\xBC\xD0\xB0\xD0\xBD "
         "G\xC3\xB6" "del Gonz\xC3\xA1lez \xE2\x80\x94 \xF0\x9F\x98\x80 "
         "\xE2" "Etats \xA4orgursson \xE2\xC3\xA9 \x85 \xEF\xBB\xBF \xC3",
         u("\xD0\x9A\xD0\xBE\xD1\x80\xD0\xB0\xD0\xBB\xD0\xB8\xD0\xBD\xD0\xB0 "
           "\xD0\x9D\xD1\x83\xD0\xBB \xD0\x93\xD0\xB5\xD0\xB9\xD0\xBC\xD0\xB0\xD0\xBD "
           "G\xC3\xB6" "del Gonz\xC3\xA1lez \xE2\x80\x94 \xF0\x9F\x98\x80 "
           "\xC3\xA2" "Etats \xC2\xA4orgursson \xC3\xA2\xC3\xA9 \xE2\x80\xA6 \xEF\xBB\xBF \xC3\x83")},
        {"44 sequences and 22 stray bytes, as a whole real export held them",
         QByteArray("L\xC3\xA9vi-Strauss\r\n").repeated(44) + copied.repeated(22),
         u(QByteArray("L\xC3\xA9vi-Strauss\r\n").repeated(44)) + u(copiedRead.repeated(22))},
        {"six stray bytes per character, a character of every telling kind",
         // A sign and a letter of Latin-1, Latin Extended-A, a combining
         // accent, Greek, Cyrillic, punctuation, CJK, and a four-byte one.
         "\xC2\xB0 \xC3\xA9 \xC5\x82 e\xCC\x81 \xCE\xB1\xCF\x8E \xD0\x96\xD1\x8F \xE2\x80\x99 \xE4\xB8\xAD \xF0\x9F\x98\x80\r\n"
             + copied.repeated(66),
         u("\xC2\xB0 \xC3\xA9 \xC5\x82 e\xCC\x81 \xCE\xB1\xCF\x8E \xD0\x96\xD1\x8F \xE2\x80\x99 \xE4\xB8\xAD \xF0\x9F\x98\x80\r\n")
             + u(copiedRead.repeated(66))},
        // A word that reads as well either way (IRMÔ, or IRMÃ and a closing
        // quotation mark left unpaired) follows the counts when no word of
        // the file tells.
        {"eight stray bytes per telling sequence", "IRM\xC3\x94 E OUTROS CONTOS\r\n" + copied.repeated(8),
         u("IRM\xC3\x94 E OUTROS CONTOS\r\n") + u(copiedRead.repeated(8))},
        {"nine stray bytes per telling sequence", "IRM\xC3\x94 E OUTROS CONTOS\r\n" + copied.repeated(9),
         u("IRM\xC3\x83\xE2\x80\x9D E OUTROS CONTOS\r\n") + u(copiedRead.repeated(9))},
        // Sequences that are not telling (ɠ alone, or É and a no-break
        // space) still make such words UTF-8 when they number four times the
        // stray bytes.
        {"as many sequences of any kind as four times the stray bytes", "\xC9\xA0 \xC9\xA0 \xC9\xA0 \xC9\xA0 \xE9",
         u("\xC9\xA0 \xC9\xA0 \xC9\xA0 \xC9\xA0 \xC3\xA9")},
        {"fewer sequences of any kind than four times the stray bytes", "\xC9\xA0 \xC9\xA0 \xC9\xA0 \xE9",
         u("\xC3\x89\xC2\xA0 \xC3\x89\xC2\xA0 \xC3\x89\xC2\xA0 \xC3\xA9")},
        // Accented capitals directly followed by a symbol: É» and Ò… form
        // pairs that are not telling, Ã” one that is (it reads ô as UTF-8).
        {"windows-1252 capitals with chance pairs",
         "\xAB" "CAF\xC9\xBB PER\xD2\x85 \x93" "A IRM\xC3\x94 CONCEI\xC7\xC3O \xC9T\xC9 M\xDCLLER\r\n"
         "\xC0 LA CIT\xC9 \x96 C\xD4T\xC9 \x93" "FOR\xC7" "A\x94 S\xD8REN\r\n",
         u("\xC2\xAB" "CAF\xC3\x89\xC2\xBB PER\xC3\x92\xE2\x80\xA6 \xE2\x80\x9C" "A IRM\xC3\x83\xE2\x80\x9D CONCEI\xC3\x87\xC3\x83O "
           "\xC3\x89T\xC3\x89 M\xC3\x9CLLER\r\n"
           "\xC3\x80 LA CIT\xC3\x89 \xE2\x80\x93 C\xC3\x94T\xC3\x89 \xE2\x80\x9C" "FOR\xC3\x87" "A\xE2\x80\x9D S\xC3\x98REN\r\n")},
        {"windows-1252 as a real export writes it",
         "K\xF6nemann,Eil\xEDs,\xDC" "berlieferte,\xA3" "5.45\r\n",
         u("K\xC3\xB6nemann,Eil\xC3\xADs,\xC3\x9C" "berlieferte,\xC2\xA3" "5.45\r\n")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases)
        ASSERT_TRUE(ExpectBothRoadsRead(dir.filePath("mixed.txt"), c.bytes, c.want, c.what));
}

// Which lone well-formed sequences read as UTF-8, at the edges of each range
// of telling characters: one sequence alone among eight stray bytes, in a
// word that reads as well either way, makes the file UTF-8 when it is
// telling, and leaves it Windows-1252 when it is not. A character whose
// Windows-1252 reading is odder reads as UTF-8 whatever its kind: a sign
// glued where text puts none (Â€, Æ€, Ë¿, Í€, ×\x90, ß¿), or a lone accented
// letter that no language writes as a word by itself (Î…, Ñ and a no-break
// space, Ù…). A capital before a closing guillemet (É›, Í», Ó») is what
// Windows-1252 text holds: such a word is a tie, and a guillemet it leaves
// unpaired does not decide it.
TEST(AnsiCodec, TellingSequences)
{
    struct Case {
        char32_t cp;
        bool readsAsUtf8;
    } cases[] = {
        {0x80, true},   {0x9F, false},  {0xA0, true},   {0xE9, true},   {0x17F, true},  {0x180, true},
        {0x25B, false}, {0x2FF, true},  {0x300, true},  {0x33F, true},  {0x340, true},  {0x37B, false},
        {0x385, true},  {0x386, true},  {0x3C9, true},  {0x3FF, true},  {0x400, true},  {0x45F, true},
        {0x460, true},  {0x4FB, false}, {0x5D0, true},  {0x645, true},  {0x7FF, true},  {0x800, true},
        {0x2019, true}, {0xFFFD, true}, {0x1F600, true},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray strays = QByteArray("x\xE9").repeated(8);
    for (const Case& c : cases) {
        const QString character = QString::fromUcs4(&c.cp, 1);
        const QByteArray bytes = character.toUtf8() + ' ' + strays;
        const QString want = c.readsAsUtf8 ? character + ' ' + fromAnsi(strays) : fromAnsi(bytes);
        ASSERT_TRUE(ExpectBothRoadsRead(dir.filePath("telling.txt"), bytes, want,
                                        QByteArray::number(uint(c.cp), 16).constData()));
    }
}

// Where counts cannot tell, each word that holds a well-formed sequence reads
// as what it becomes beside its neighbours: Lévi rather than LÃ©vi in a
// UTF-8 library whose stray bytes outnumber its UTF-8 characters nine to one;
// "amitié »" rather than "amiti頻" in a line of French typed on Windows.
TEST(AnsiCodec, WordsReadAsTheyReadBesideTheirNeighbours)
{
    const auto u = [](QByteArrayView utf8) { return QString::fromUtf8(utf8); };
    // Subjects copied from library records, four stray bytes to a line.
    const QByteArray marc = "\"Garc\xE2ia M\xE2" "arquez; Gogol\xA7, Nikola\xE6i\"\r\n";
    const QString marcRead = u("\"Garc\xC3\xA2ia M\xC3\xA2" "arquez; Gogol\xC2\xA7, Nikola\xC3\xA6i\"\r\n");
    // A comment typed in a Windows spreadsheet, five stray bytes.
    const QByteArray comment = "\"\x93Lovely\x94 copy \x96 my mother\x92s\x85\"\r\n";
    const QString commentRead = u("\"\xE2\x80\x9CLovely\xE2\x80\x9D copy \xE2\x80\x93 my mother\xE2\x80\x99s\xE2\x80\xA6\"\r\n");
    struct Case {
        const char* what;
        QByteArray bytes;
        QString want;
    } cases[] = {
        {"utf-8: 2 telling sequences, 18 stray bytes",
         "\"Claude L\xC3\xA9vi-Strauss\",\"L\xC3\xA9vi-Strauss, Claude\"\r\n" + marc.repeated(4)
             + "\"Egill Skallagr\xE2imsson; Nj\xE2" "all\"\r\n",
         u("\"Claude L\xC3\xA9vi-Strauss\",\"L\xC3\xA9vi-Strauss, Claude\"\r\n") + marcRead.repeated(4)
             + u("\"Egill Skallagr\xC3\xA2imsson; Nj\xC3\xA2" "all\"\r\n")},
        {"utf-8: 1 telling sequence, 11 stray bytes",
         "\"Amiti\xC3\xA9 > Romans, nouvelles, etc. pour la jeunesse\"\r\n" + marc.repeated(2)
             + "\"Dvo\xE9r\xE2" "ak, Anton\xE2in\"\r\n",
         u("\"Amiti\xC3\xA9 > Romans, nouvelles, etc. pour la jeunesse\"\r\n") + marcRead.repeated(2)
             + u("\"Dvo\xC3\xA9r\xC3\xA2" "ak, Anton\xC3\xA2in\"\r\n")},
        {"utf-8: 4 telling sequences, 37 stray bytes typed on Windows",
         "\"Isr\xC3\xA6li\",\"Ir\xC3\xA1n > Historia > Teatro\",\"Garc\xC3\xAD" "a M\xC3\xA1rquez\"\r\n"
             + comment.repeated(7) + "\"\x96 ok\x85\"",
         u("\"Isr\xC3\xA6li\",\"Ir\xC3\xA1n > Historia > Teatro\",\"Garc\xC3\xAD" "a M\xC3\xA1rquez\"\r\n")
             + commentRead.repeated(7) + u("\"\xE2\x80\x93 ok\xE2\x80\xA6\"")},
        {"windows-1252: letter, no-break space, guillemet", "Envoi de l\x92" "auteur : \xAB\xA0" "en amiti\xE9\xA0\xBB.",
         u("Envoi de l\xE2\x80\x99" "auteur : \xC2\xAB\xC2\xA0" "en amiti\xC3\xA9\xC2\xA0\xC2\xBB.")},
        {"windows-1252: capital before a guillemet", "\xAB" "AMANH\xC3\xBB", u("\xC2\xAB" "AMANH\xC3\x83\xC2\xBB")},
        {"windows-1252: capital before a German quotation mark", "\x84GU\xD0\x93", u("\xE2\x80\x9EGU\xC3\x90\xE2\x80\x9C")},
        {"windows-1252: capital before a Swedish quotation mark", "\x94\x85P\xC5\x94",
         u("\xE2\x80\x9D\xE2\x80\xA6P\xC3\x85\xE2\x80\x9D")},
        // Its quotation marks do not decide the word, the file's other
        // stray bytes do (nine to its one telling sequence).
        {"windows-1252: a capital that closes a quotation opened words before",
         "\x93" "A IRM\xC3\x94 E OUTROS CONTOS\r\nS\xC3O JO\xC3O D\xC9L REI, CONCEI\xC7\xC3O, \xC9VORA, PIAU\xCD, BEL\xC9M",
         u("\xE2\x80\x9C" "A IRM\xC3\x83\xE2\x80\x9D E OUTROS CONTOS\r\nS\xC3\x83O JO\xC3\x83O D\xC3\x89L REI, CONCEI\xC3\x87\xC3\x83O, "
           "\xC3\x89VORA, PIAU\xC3\x8D, BEL\xC3\x89M")},
        // Each word reads its own way: a Windows comment in a UTF-8 export.
        {"both in one file", "\"Ir\xC3\xA1n > Historia > Teatro\",\"Envoi : \xAB\xA0" "en amiti\xE9\xA0\xBB.\"\r\n",
         u("\"Ir\xC3\xA1n > Historia > Teatro\",\"Envoi : \xC2\xAB\xC2\xA0" "en amiti\xC3\xA9\xC2\xA0\xC2\xBB.\"\r\n")},
        // After a UTF-8 byte-order mark each stray byte is its Windows-1252
        // character, not U+FFFD.
        {"utf-8 bom and stray bytes", "\xEF\xBB\xBF" "Caf\xE9 \xABNoir\xBB\r\nL\xC3\xA9vi",
         u("Caf\xC3\xA9 \xC2\xABNoir\xC2\xBB\r\nL\xC3\xA9vi")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases)
        ASSERT_TRUE(ExpectBothRoadsRead(dir.filePath("words.txt"), c.bytes, c.want, c.what));
}

// Quotation marks in real lines often do not pair: a quotation never closed,
// an inch mark, a quotation that runs over two lines. They pair within a
// field, not a line, and a word that reads as well either way by itself is
// decided by none that does not close within its field: it follows the words
// of the file that tell, and where none do, the counts. So a stray quotation
// mark elsewhere on the line, or in the word's own field, leaves each word as
// typed.
TEST(AnsiCodec, QuotationMarksThatDoNotPairDecideNoWord)
{
    const auto u = [](QByteArrayView utf8) { return QString::fromUtf8(utf8); };
    // A UTF-8 record with an inch mark in another field, and a line of
    // subjects with the stray bytes of library records.
    const auto record = [](QByteArray word) {
        return "\"" + word + "\",\"Collins, Larry\",\"Poster kh\xE1\xBB\x95 20\xE2\x80\x9D in the back\"\r\n";
    };
    // The same with an opening quotation mark in the word's own field.
    const auto openQuote = [](QByteArray word) {
        return "\"B\xC3\xAC" "a \xE2\x80\x9C" + word + "\",\"Collins, Larry\"\r\n";
    };
    const QByteArray subjects = "\"Garc\xE2ia M\xE2" "arquez, Gabriel\"\r\n";
    const QString subjectsRead = u("\"Garc\xC3\xA2ia M\xC3\xA2" "arquez, Gabriel\"\r\n");
    const char* const typedInUtf8[] = {
        "\xC3\x93 Jerusal\xC3\xA9m",                        // Ó Jerusalém
        "Se\xC3\xA1n \xC3\x93 Faol\xC3\xA1in",              // Seán Ó Faoláin
        "\xD1\x94",                                         // є
        "S\xE1\xBB\x91 \xC4\x91\xE1\xBB\x8F",               // Số đỏ
        "Ng\xC3\xB4 T\xE1\xBA\xA5t T\xE1\xBB\x91",          // Ngô Tất Tố
        "\xD0\x93-\xD0\x94\xD0\xB8\xD0\xBD",                // Г-Дин
        "\xD0\xBB. \xD1\x81.",                              // л. с.
        "9\xEC\x9B\x94",                                    // 9월
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* word : typedInUtf8) {
        ASSERT_TRUE(ExpectBothRoadsRead(dir.filePath("record.txt"), record(word) + subjects,
                                        u(record(word)) + subjectsRead, word));
        ASSERT_TRUE(ExpectBothRoadsRead(dir.filePath("record.txt"), openQuote(word) + subjects,
                                        u(openQuote(word)) + subjectsRead, word));
    }
    struct Case {
        const char* what;
        QByteArray bytes;
        QString want;
    } cases[] = {
        // A word of one letter beside one line of stray bytes and no
        // quotation marks: its Windows-1252 reading is a lone letter that no
        // language writes by itself.
        {"ǅ", "\"\xC7\x85\"\r\n" + subjects, u("\"\xC7\x85\"\r\n") + subjectsRead},
        {"ƒ/2.8", "\"Nikon \xC6\x92/2.8\"\r\n" + subjects, u("\"Nikon \xC6\x92/2.8\"\r\n") + subjectsRead},
        {"م", "\"\xD9\x85\"\r\n" + subjects, u("\"\xD9\x85\"\r\n") + subjectsRead},
        {"à la carte", "\xC3\xA0 la carte\r\n" + subjects, u("\xC3\xA0 la carte\r\n") + subjectsRead},
        // Windows-1252 titles in capitals: a closing quotation mark glued
        // between two words after an accented capital, no opening one.
        {"Ó” glued between two words",
         "O ANEL DO AV\xD3\x94" "E OUTRAS HIST\xD3RIAS\r\nCONCEI\xC7\xC3O, JO\xC3O, S\xC3O PAULO, \xC9VORA, BEL\xC9M\r\n",
         fromAnsi("O ANEL DO AV\xD3\x94" "E OUTRAS HIST\xD3RIAS\r\nCONCEI\xC7\xC3O, JO\xC3O, S\xC3O PAULO, \xC9VORA, BEL\xC9M\r\n")},
        // Windows-1252 French: là, a no-break space and » (the well-formed
        // U+083B) close a quotation opened on the line before; it does not
        // lean the file toward UTF-8, so NESCAFÉ® (U+026E) stays as typed.
        {"là » closing a quotation opened a line before",
         "NESCAF\xC9\xAE \x96 UNE HISTOIRE\r\n\xAB\xA0Un si\xE8" "cle de caf\xE9 : c\x92" "est\r\n"
         "l\xE0\xA0\xBB, \xE9" "crit l\x92\xE9" "diteur.\r\n",
         fromAnsi("NESCAF\xC9\xAE \x96 UNE HISTOIRE\r\n\xAB\xA0Un si\xE8" "cle de caf\xE9 : c\x92" "est\r\n"
                  "l\xE0\xA0\xBB, \xE9" "crit l\x92\xE9" "diteur.\r\n")},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(ExpectBothRoadsRead(dir.filePath("case.txt"), c.bytes, c.want, c.what));
}

// A word that reads as well either way by itself is settled by a quotation
// that closes within its field: under one reading only, a mark of its
// sequences closes a quotation of its kind that marks of the same encoding
// opened before it in the field. “A IRMÃ” and « Et voilà » typed on Windows
// read so in a Windows-1252 record alone, comma or TAB, and in a UTF-8 file
// whose words lean the other way. A mark left unpaired, or one that would
// pair only with a mark after it, of another kind or encoding, or of another
// field or line, leaves the word to the file's lean.
TEST(AnsiCodec, QuotationClosedWithinItsFieldSettlesAWord)
{
    const auto u = [](QByteArrayView utf8) { return QString::fromUtf8(utf8); };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const char* const typedOnWindows[] = {
        "\x93" "A IRM\xC3\x94",                    // “A IRMÃ”
        "\xAB\xA0" "Et voil\xE0\xA0\xBB",          // « Et voilà »
        "Dedicat\xF3ria: \x93" "A IRM\xC3\x94 \xAB\xA0" "Et voil\xE0\xA0\xBB",
        "\x93" "A IRM\xC3\x94 e \x93" "OUTRO",      // another quotation opened after it
    };
    // A UTF-8 file whose words lean to UTF-8: a name with é, a subject with
    // the stray bytes of a library record.
    const QByteArray utf8Lines = "\"L\xC3\xA9vi-Strauss, Claude\",\"Nj\xE2" "all saga\"\r\n";
    const QString utf8LinesRead = u("\"L\xC3\xA9vi-Strauss, Claude\",\"Nj\xC3\xA2" "all saga\"\r\n");
    for (const char* text : typedOnWindows) {
        const QByteArray field(text);
        const QString read = fromAnsi(field);
        ASSERT_TRUE(ExpectBothRoadsRead(dir.filePath("comma.csv"), "\"TITLE\",\"AUTHOR\"\r\n\"" + field + "\",\"Lispector, Clarice\"\r\n",
                            "\"TITLE\",\"AUTHOR\"\r\n\"" + read + "\",\"Lispector, Clarice\"\r\n", text));
        ASSERT_TRUE(ExpectBothRoadsRead(dir.filePath("tab.txt"), "Title\tAuthor\r\n" + field + "\tLispector, Clarice",
                            "Title\tAuthor\r\n" + read + "\tLispector, Clarice", text));
        ASSERT_TRUE(ExpectBothRoadsRead(dir.filePath("utf8.csv"), utf8Lines + "\"" + field + "\"\r\n", utf8LinesRead + "\"" + read + "\"\r\n",
                            text));
    }
    struct Case {
        const char* what;
        QByteArray field;
        QString read;
    } leftToTheLean[] = {
        {"no opening mark", "A IRM\xC3\x94", u("A IRM\xC3\x94")},
        {"the only other mark after it", "A IRM\xC3\x94 e \x93" "OUTRO", u("A IRM\xC3\x94 e \xE2\x80\x9C" "OUTRO")},
        {"a mark of another kind", "\xAB" "A IRM\xC3\x94", u("\xC2\xAB" "A IRM\xC3\x94")},
        {"a mark typed in UTF-8", "\xE2\x80\x9C" "A IRM\xC3\x94", u("\xE2\x80\x9C" "A IRM\xC3\x94")},
        {"typed in UTF-8, a quotation never closed", "\xE2\x80\x9C" "MEU AV\xC3\x94", u("\xE2\x80\x9C" "MEU AV\xC3\x94")},
        {"a mark in the field before", "\x93" "A\",\"IRM\xC3\x94", u("\xE2\x80\x9C" "A\",\"IRM\xC3\x94")},
        {"a mark on the line before", "\x93" "A\r\nIRM\xC3\x94", u("\xE2\x80\x9C" "A\r\nIRM\xC3\x94")},
        {"voil\xC3\xA0 \xC2\xBB alone", "Et voil\xE0\xA0\xBB", u("Et voil\xE0\xA0\xBB")},
    };
    for (const Case& c : leftToTheLean)
        ASSERT_TRUE(ExpectBothRoadsRead(dir.filePath("utf8.csv"), utf8Lines + "\"" + c.field + "\"\r\n",
                            utf8LinesRead + "\"" + c.read + "\"\r\n", c.what));
}
