#include "framework/CatalogueDatabase.h"
#include "framework/LumList.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct Entry {
    const char* name;
    const char* altName;
};

void fill(TLumList& list, std::initializer_list<Entry> entries)
{
    for (const Entry& e : entries) {
        TLumListItem& item = list.Add();
        item.SetName(QString::fromUtf8(e.name));
        item.SetAltName(QString::fromUtf8(e.altName));
    }
}

// The index of the item a key finds, or the message of the lookup's error.
std::string lookup(const TLumList& list, const Variant& key)
{
    try {
        return std::to_string(list.FindItem(key).Index());
    } catch (const ELumListError& e) {
        return "ELumListError: " + e.message().toStdString();
    } catch (const EListError& e) {
        return "EListError: " + e.message().toStdString();
    }
}

// A fields list of a catalogue table, whose role fields the catalogue
// database answers.
class TableFields : public TLumList {
public:
    TableFields() : TLumList(ItemClass<TLumListItem>()) {}

protected:
    std::optional<QString> RoleFieldTable() const override { return QString("Book"); }
};

class FakeCatalogue : public TCatalogueDatabaseServices {
public:
    TLumListItem* FindRoleField(const QString& tableName, const QString& key) override
    {
        asked = tableName + ":" + key;
        return key == "_{G}_Editor" ? role : nullptr;
    }
    QString TableNameByKey(const Variant&) override { return {}; }

    TLumListItem* role = nullptr;
    QString asked;
};

}  // namespace

TEST(LumList, FindItemByIndexNameAndAlternativeName)
{
    TLumList list(TLumList::ItemClass<TLumListItem>());
    fill(list, {{"Title", ""}, {"Author", "Writer|Creator"}, {"Écrivain", "\"A|B\"|Title2"},
                {"Writer", ""}, {"Notes", "Remarks|"}});
    struct Case {
        Variant key;
        std::string expected;
    };
    const Case cases[] = {
        {0, "0"},
        {Variant(3.0), "3"},
        {Variant(), "0"},  // an empty key converts to index 0
        {"author", "1"},
        {"AUTHOR", "1"},
        {"écrivain", "2"},  // letters with diacritics compare without case
        // The Name pass runs before any alternative name is tried.
        {"writer", "3"},
        {"creator", "1"},
        {"title2", "2"},
        {"a|b", "2"},  // quotes keep "|" inside one alternative name
        // Parts are counted by every "|", quoted ones too, so the quoted list
        // has an empty third part, as has a list ending in "|".
        {"", "2"},
        {"0", "ELumListError: Item not found - 0"},
        {"Publisher", "ELumListError: Item not found - Publisher"},
        {5, "EListError: List index out of bounds (5)"},
        {-1, "EListError: List index out of bounds (-1)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lookup(list, c.key), c.expected) << c.key.toString().toStdString();

    EXPECT_THROW(list.FindItem(Variant::null()), EVariantTypeCastError);

    TLumList trailing(TLumList::ItemClass<TLumListItem>());
    fill(trailing, {{"Title", "Name"}, {"Notes", "Remarks|"}});
    EXPECT_EQ(lookup(trailing, ""), "1");
    trailing.Add().SetName("");
    EXPECT_EQ(lookup(trailing, ""), "2");  // a Name "" is found first
}

TEST(LumList, RoleFieldsAreAskedBetweenNameAndAlternativeName)
{
    TableFields fields;
    fill(fields, {{"Author", "_{G}_Editor"}, {"Title", ""}});
    TLumListItem role;
    FakeCatalogue catalogue;
    catalogue.role = &role;

    // Without a catalogue database the role pass finds nothing.
    EXPECT_EQ(lookup(fields, "_{G}_Editor"), "0");

    SetCatalogueDatabase(&catalogue);
    EXPECT_EQ(&fields.FindItem("_{G}_Editor"), &role);
    EXPECT_EQ(catalogue.asked, "Book:_{G}_Editor");
    catalogue.asked.clear();
    EXPECT_EQ(lookup(fields, "title"), "1");
    EXPECT_EQ(catalogue.asked, "");  // a name found first never asks

    // Plain lists never ask.
    TLumList plain(TLumList::ItemClass<TLumListItem>());
    fill(plain, {{"Author", "_{G}_Editor"}});
    EXPECT_EQ(lookup(plain, "_{G}_Editor"), "0");
    EXPECT_EQ(catalogue.asked, "");
    SetCatalogueDatabase(nullptr);
}

TEST(LumList, AssignCopiesTheNameOnly)
{
    TLumList list(TLumList::ItemClass<TLumListItem>());
    fill(list, {{"Title", "Name"}, {"Author", "Writer"}});
    list.Items(1).Assign(list.Items(0));
    EXPECT_EQ(list.Items(1).Name(), "Title");
    EXPECT_EQ(list.Items(1).AltName(), "Writer");

    TLumList copy(TLumList::ItemClass<TLumListItem>());
    copy.Assign(list);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Items(0).Name(), "Title");
    EXPECT_EQ(copy.Items(0).AltName(), "");

    try {
        list.Items(0).Assign(copy);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), "Cannot assign a TLumList to a TLumListItem");
    }
}
