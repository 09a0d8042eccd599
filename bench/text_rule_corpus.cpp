// text_rule_corpus: the text-file rule measured on both sides with typed text.
//
//   text_rule_corpus [FILES PER SIDE]
//
// Builds files of 1 to 300 records from book titles and names as people type
// them (written for this tool, in many languages and scripts), with
// typographic quotation marks that often do not pair (a quotation never
// closed, an inch mark, a closing mark glued to the next word), capitals and
// no-break spaces, and reads each by the rule, field by field:
//   - Windows-1252 side: Latin-script text typed on Windows, the whole file
//     in Windows-1252;
//   - UTF-8 side: text of every script in UTF-8, beside subjects that carry
//     the stray bytes library records leave (MARC accents before their
//     letters) and notes typed on Windows.
// Prints per side the files, the fields, the fields misread, and the first
// misread fields, as typed and as read. FILES PER SIDE defaults to 2000.
#include "platform/rtl/AnsiCodec.h"
#include "platform/rtl/TextFileRule.h"
#include "platform/rtl/Utf8.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Text of the code page: titles and names of the languages Windows-1252 holds.
const char* const kLatinText[] = {
    "Le Petit Prince", "Antoine de Saint-Exupéry", "À la recherche du temps perdu", "Marcel Proust",
    "L’Étranger", "Albert Camus", "Les Misérables", "Victor Hugo", "Mémoires d’Hadrien",
    "Marguerite Yourcenar", "Là-bas", "Joris-Karl Huysmans", "Où on va, papa ?", "Jean-Louis Fournier",
    "Ensaio sobre a cegueira", "José Saramago", "Memórias Póstumas de Brás Cubas", "Machado de Assis",
    "O Alienista", "Grande Sertão: Veredas", "João Guimarães Rosa", "A Hora da Estrela", "Clarice Lispector",
    "É isto um homem?", "Ó Jerusalém", "Cien años de soledad", "Gabriel García Márquez", "¿Quién mató a Palomino Molero?",
    "Mario Vargas Llosa", "La sombra del viento", "Carlos Ruiz Zafón", "Señora de rojo sobre fondo gris",
    "Miguel Delibes", "Die Blechtrommel", "Günter Grass", "Über die Brücke", "Der Zauberberg", "Thomas Mann",
    "Fräulein Else", "Arthur Schnitzler", "Il nome della rosa", "Umberto Eco", "Perché leggere i classici",
    "Italo Calvino", "Così è (se vi pare)", "Luigi Pirandello", "Sjálfstætt fólk", "Halldór Laxness",
    "Íslandsklukkan", "Röda rummet", "August Strindberg", "Kejsarn av Portugallien", "Selma Lagerlöf",
    "Søren Kierkegaard", "Enten – Eller", "Sult", "Knut Hamsun", "Ærlighed", "Øen", "Åsa-Hanna",
    "L’ombra del vent", "Mercè Rodoreda", "La plaça del Diamant", "Max Havelaar", "Multatuli",
    "Seán Ó Faoláin", "Cré na Cille", "Máirtín Ó Cadhain", "Ça, c’est Paris", "Fahrenheit 451",
    "NESCAFÉ® – une histoire", "Le Cœur a ses raisons", "Œuvres complètes", "façade", "naïveté",
    "A Irmã", "Et voilà", "Meu avô", "Allô", "Päätalo",
};

// Text of every script, typed in UTF-8.
const char* const kWorldText[] = {
    "Мастер и Маргарита", "Михаил Булгаков", "Преступление и наказание", "Фёдор Достоевский",
    "л. с. Выготский", "Г-Дин Браун", "Кобзар", "Тарас Шевченко", "Інститут є", "Україна",
    "Οδύσσεια", "Όμηρος", "Ο Καπετάν Μιχάλης", "Νίκος Καζαντζάκης", "Số đỏ", "Vũ Trọng Phụng",
    "Ngô Tất Tố", "Tắt đèn", "Truyện Kiều", "Nguyễn Du", "채식주의자", "한강", "9월의 이야기",
    "토지", "박경리", "ノルウェイの森", "村上春樹", "吾輩は猫である", "夏目漱石", "紅樓夢", "曹雪芹",
    "三体", "刘慈欣", "ثلاثية القاهرة", "نجيب محفوظ", "م", "ألف ليلة وليلة", "ספר הדקדוק הפנימי",
    "דויד גרוסמן", "ข้างหลังภาพ", "ศรีบูรพา", "गोदान", "प्रेमचंद", "ვეფხისტყაოსანი", "შოთა რუსთაველი",
    "Վարդանանք", "Դերենիկ Դեմիրճյան", "Ǆemal Bijedić", "ǅ", "Dvořák", "Łódź", "Kraków", "Pan Tadeusz",
    "Adam Mickiewicz", "Švejk", "Jaroslav Hašek", "Ödön von Horváth", "Kosztolányi Dezső", "Édes Anna",
    "Nikon ƒ/2.8", "Ἰλιάς", "Straße", "İnce Memed", "Yaşar Kemal", "Ağrı Dağı", "Lévi-Strauss",
    "Zürich", "Ó Jerusalém", "Gödel, Escher, Bach", "Ta-Nehisi Coates", "The Hitchhiker’s Guide",
    "Amitié", "Israéli", "Irán", "Nguyễn Thị", "Ёлка", "Ђорђе", "Љубав", "Ћуприја",
    "A Irmã", "Et voilà", "Meu avô", "Allô", "¿Quién mató a Palomino Molero?",
};

// Subjects as library records leave them: an accent byte before its letter.
const char* const kRecordSubjects[] = {
    "Garc\xE2ia M\xE2" "arquez, Gabriel > ", "Gogol\xA7, Nikola\xE6i > ", "Egill Skallagr\xE2imsson > ",
    "Nj\xE2" "all \xA4orgursson > ", "Dvo\xE9r\xE2" "ak, Anton\xE2in > ", "\xA2Orsted, Hans Christian > ",
};

// Notes typed on Windows, in Windows-1252 however the file is written.
const char* const kWindowsNotes[] = {
    "“Lovely” copy – my mother’s…", "Signed “to Ann", "Cover 8” high", "Bought in Hué…",
    "‘A’ grade – see “notes", "Très bon état – « rare »",
    "Dedicatória: “A IRMÃ”", "«\u00A0Et voilà\u00A0»", "“MEU AVÔ” – 1975",
    "Dedicatória: “A IRMÃ” – «\u00A0Et voilà\u00A0»",
};

QString typed(std::mt19937& random, const char* text, bool windows)
{
    QString t = QString::fromUtf8(text);
    std::uniform_int_distribution<int> percent(0, 99);
    if (percent(random) < 25)
        t = t.toUpper();
    const char16_t nbsp = 0xA0;
    switch (percent(random) % 10) {
    case 0: t = QStringLiteral("« ") .replace(' ', QChar(nbsp)) + t + QChar(nbsp) + QStringLiteral("»"); break;
    case 1: t = QStringLiteral("“") + t + QStringLiteral("”"); break;
    case 2: t = QStringLiteral("“") + t; break;  // a quotation never closed
    case 3: t = t + QStringLiteral("”"); break;  // one closed, opened a line before
    case 4: t = QStringLiteral("„") + t + QStringLiteral("“"); break;
    case 5: t = t + QStringLiteral(" 20”"); break;  // an inch mark
    case 6: t = QStringLiteral("«") + t + QStringLiteral("»"); break;
    case 7: t = t + QStringLiteral("”") + (windows ? QStringLiteral("E OUTROS") : QStringLiteral("and more")); break;
    default: break;
    }
    return t;
}

struct Side {
    int files = 0;
    long fields = 0;
    // Windows-1252 fields whose bytes hold a well-formed UTF-8 sequence (a
    // chance pair such as Ó”): those the rule can misread.
    long chancePairs = 0;
    long misread = 0;
    std::vector<std::pair<QString, QString>> examples;
};

void measure(Side& side, const QString& typedText, const QByteArray& bytes, QChar separator, bool windowsSide)
{
    const auto fields = [&](const QString& text) {
        QStringList all;
        for (const QString& line : text.split(QStringLiteral("\r\n")))
            all += line.split(separator);
        return all;
    };
    const QStringList want = fields(typedText);
    const QStringList got = fields(decodeTextFileBytes(bytes));
    ++side.files;
    side.fields += want.size();
    if (windowsSide) {
        for (const QString& field : want) {
            const QByteArray ansi = toAnsi(field);
            const auto* b = reinterpret_cast<const unsigned char*>(ansi.constData());
            for (qsizetype i = 0; i < ansi.size(); ++i) {
                if (b[i] >= 0x80 && utf8SequenceLength(b, ansi.size(), i) > 1) {
                    ++side.chancePairs;
                    break;
                }
            }
        }
    }
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (i < got.size() && got[i] == want[i])
            continue;
        ++side.misread;
        if (side.examples.size() < 8)
            side.examples.push_back({want[i], i < got.size() ? got[i] : QString()});
    }
}

void print(const char* name, const Side& side)
{
    std::printf("%-13s files %6d  fields %8ld  (with a chance pair %7ld)  misread %5ld\n", name, side.files,
                side.fields, side.chancePairs, side.misread);
    for (const auto& [want, got] : side.examples)
        std::printf("    typed %s\n     read %s\n", want.toUtf8().constData(), got.toUtf8().constData());
}

}  // namespace

int main(int argc, char** argv)
{
    const int filesPerSide = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> recordCount(1, 300);
    const auto pick = [&](const auto& pool) {
        return pool[std::uniform_int_distribution<std::size_t>(0, std::size(pool) - 1)(random)];
    };
    Side windows;
    Side utf8;
    for (int file = 0; file < filesPerSide; ++file) {
        // The separator of the fields: comma files quote each field, TAB files do not.
        const bool tab = file % 2 == 1;
        const QChar separator = tab ? QChar('\t') : QChar(',');
        const int records = file % 3 == 0 ? recordCount(random) % 10 + 1 : recordCount(random);

        QString text;
        for (int r = 0; r < records; ++r) {
            for (int f = 0; f < 3; ++f) {
                const QString field = typed(random, pick(kLatinText), true);
                text += (f ? QString(separator) : QString()) + (tab ? field : '"' + field + '"');
            }
            text += QStringLiteral("\r\n");
        }
        measure(windows, text, toAnsi(text), separator, true);

        QString want;
        QByteArray bytes;
        bool stray = false;
        for (int r = 0; r < records; ++r) {
            for (int f = 0; f < 4; ++f) {
                QString field;
                QByteArray fieldBytes;
                const int kind = std::uniform_int_distribution<int>(0, 9)(random);
                if (f == 3 && (kind < 2 || (!stray && r == records - 1))) {
                    fieldBytes = QByteArray(pick(kRecordSubjects));
                    field = fromAnsi(fieldBytes);
                    stray = true;
                } else if (f == 3 && kind < 4) {
                    field = QString::fromUtf8(pick(kWindowsNotes));
                    fieldBytes = toAnsi(field);
                    stray = true;
                } else {
                    field = typed(random, pick(kWorldText), false);
                    fieldBytes = field.toUtf8();
                }
                const QString sep = f ? QString(separator) : QString();
                want += sep + (tab ? field : '"' + field + '"');
                bytes += sep.toUtf8() + (tab ? fieldBytes : '"' + fieldBytes + '"');
            }
            want += QStringLiteral("\r\n");
            bytes += "\r\n";
        }
        measure(utf8, want, bytes, separator, false);
    }
    print("Windows-1252", windows);
    print("UTF-8", utf8);
    return 0;
}
