// The engine's NOCASE comparison: which texts are equal and in what order they
// sort, on keys that mix ASCII and other characters at every place (before,
// on and after each run of eight bytes) and differ only in case or in the
// characters between 'Z' and 'a'.
#include "JetTestSupport.h"

using namespace jettest;

namespace {

const char* const kKeys[] = {
    "Publisher house 12",  "PUBLISHER HOUSE 12",  "publisher house 12 ", "Publisher house 1",
    "Publisher house 123", "Publisher house 2",   "Publisher housé 12",  "PUBLISHER HOUSÉ 12",
    "Publisher house_12",  "Publisher house[12",  "Publisher houseZ",    "publisher housez",
    "Publisher house`12",  "Publisher house^12",  "Publisher",           "publisheR",
    "Publishe",            "Publisher hous",      "PublisherÄ",          "publisherä",
    "Publisher_",          "Publisher]",          "ÄRGER & CO",          "ärger & co",
    "Arger",               "Zoë",                 "ZOË",                 "zoe",
    "Émile",               "émile",               "Emile",               "abcdefgh",
    "ABCDEFGH",            "abcdefghi",           "abcdefgH",            "abcdefg_",
    "abcdefgÉ",            "abcdefgé",            "abcdefgz",            "",
    "Οδυσσέας",            "ΟΔΥΣΣΈΑΣ",            "ŁÓDŹ",                "łódź",
    "ABCDEFG@",            "abcdefg[",            "ABCDEFG[",            "abcdefg@x",
    "@BCDEFGH",            "[bcdefgh",            "aBCDEFGH1234567z",    "Abcdefgh1234567Z",
};

}  // namespace

TEST_F(JetTest, NocaseOrdersAndMatchesMixedKeysAsBefore)
{
    for (const char* key : kKeys) add("Authors", {{"Name", Variant(QString::fromUtf8(key))}});

    // Order: the index's own comparison, ties in the order of adding.
    auto q = query("SELECT AuthorID FROM Authors ORDER BY Name, AuthorID");
    QList<int> order;
    while (!q->GetEOF()) {
        order << q->GetCollect(Variant(0)).toInt();
        q->MoveNext();
    }
    // Keys by their place in kKeys, counted from 1.
    const QList<int> expected = {40, 49, 50, 45, 48, 46, 47, 36, 32, 33, 35, 51, 52, 34, 39, 37, 38, 25,
                                 31, 17, 15, 16, 18, 4,  1,  2,  3,  5,  6,  10, 14, 9,  13, 11, 12, 7,
                                 8,  22, 21, 19, 20, 28, 26, 27, 23, 24, 29, 30, 43, 44, 41, 42};
    QStringList shown;
    for (int id : order) shown << QString::fromUtf8(kKeys[id - 1]);
    EXPECT_EQ(order, expected) << shown.join(" | ").toStdString();

    // Equality: how many stored keys each key matches.
    QStringList matches;
    for (const char* key : kKeys) {
        const QString text = QString::fromUtf8(key);
        auto m = query("SELECT count(*) FROM Authors WHERE Name = '" + QString(text).replace("'", "''") + "'");
        matches << QString::number(m->GetCollect(Variant(0)).toInt());
    }
    EXPECT_EQ(matches.join(",").toStdString(), "2,2,1,1,1,1,2,2,1,1,2,2,1,1,2,2,1,1,2,2,1,1,2,2,1,2,2,1,2,2,1,3,3,1,3,1,2,2,1,1,2,2,2,2,"
              "1,2,2,1,1,1,2,2");
}
