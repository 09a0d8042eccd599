// The explorer page view on a small catalogue: a page prepared and shown
// through a temporary UTF-8 file, its title, its edit field, the link filter,
// plain-text templates, failures, and moves through the page history.
#include "framework/LumExplorer.h"

#include "framework/LumXSLParser.h"
#include "platform/htmlview/HTMLViewer.h"
#include "support/ExplorerCatalogue.h"

#include <QFileInfo>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class ExplorerViewTest : public ::testing::Test {
protected:
    ExplorerViewTest()
    {
        explorer.resize(400, 300);
        explorer.show();
        TemplateHeader->LoadTemplate(cat.templateFolder + "Book.xsl");
    }

    // A new current entry for a page, rendered.
    TExplorerHistoryEntry& show(const QStringList& page)
    {
        TExplorerHistoryEntry& entry = explorer.History.Add();
        explorer.History.SetCurrent(entry.Index());
        QStringList lines = page;
        explorer.RenderPage(lines, &entry, nullptr);
        return entry;
    }

    ExplorerCatalogue cat;
    TLumExplorer explorer;
};

TEST_F(ExplorerViewTest, PageIsPreparedAndShownThroughAUtf8File)
{
    int beforeRender = 0;
    explorer.OnBeforeRender = [&](TLumExplorer* sender, std::uint8_t) {
        EXPECT_EQ(sender, &explorer);
        ++beforeRender;
    };
    TExplorerHistoryEntry& entry =
        show({"<html><head><title>Caf&eacute; &amp; Books</title></head>",
              "<body><p>Ĉu ŝi legas 日本語? ##cmd:count:book## books.</p></body></html>"});

    EXPECT_EQ(beforeRender, 1);
    EXPECT_EQ(entry.Title(), "Café & Books");
    EXPECT_EQ(entry.Lines.value(1), "<body><p>Ĉu ŝi legas 日本語? 4 books.</p></body></html>");
    EXPECT_TRUE(explorer.View->DocumentSource().contains("Ĉu ŝi legas 日本語? 4 books."));
    // The page file lived only while the view loaded it.
    EXPECT_TRUE(explorer.View->CurrentFile().endsWith(".html"));
    EXPECT_FALSE(QFileInfo::exists(explorer.View->CurrentFile()));
    EXPECT_EQ(explorer.View->ServerRoot(), cat.templateFolder);
}

TEST_F(ExplorerViewTest, EditFieldNamedFocusIsFocusedAndSelected)
{
    show({"<html><body><form><input type=\"text\" name=\"other\" value=\"no\">",
          "<input type=\"text\" name=\"FOCUS\" value=\"War and Peace\"></form></body></html>"});
    auto* edit = qobject_cast<QLineEdit*>(explorer.View->FindFormControl("FOCUS"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(explorer.focusWidget(), edit);
    EXPECT_EQ(edit->selectedText(), "War and Peace");

    // A page without one opens as it is.
    EXPECT_NO_THROW(show({"<html><body>plain</body></html>"}));
}

TEST_F(ExplorerViewTest, FilterLinks)
{
    cat.db->Restrict = [](const QString& opening, int) { return opening.contains("edit"); };
    struct Case {
        const char* page;
        const char* expected;
    };
    const Case cases[] = {
        {"a<a href=\"Edit.xsl\"><img src=\"x.png\"/></a>b", "ab"},
        {"a<A HREF=\"Edit.xsl?id=1\">Edit it</A>b", "aEdit itb"},
        {"a<a href=\"Books.xsl\">Books</a>b", "a<a href=\"Books.xsl\">Books</a>b"},
        {"<a href=\"edit:1\">one</a><a href=\"view:1\">two</a><a href=\"edit:2\">three</a>",
         "one<a href=\"view:1\">two</a>three"},
        // Without an end the rest stays as it is.
        {"a<a href=\"edit:1\">open", "a<a href=\"edit:1\">open"},
        {"a<a href=\"view:1\">open", "a<a href=\"view:1\">open"},
        // An opening tag without its end before "</a>" cannot be unwrapped; it goes.
        {"a<a href=\"edit:1\" x>b</a>c\">d", "ac\">d"},
        // Such a tag is judged by its own text up to its "</a>", not by the next link's.
        {"<a href=\"view:1\" x>one</a> <a href=\"edit:2\">two</a>", "<a href=\"view:1\" x>one</a> two"},
    };
    for (const Case& c : cases) {
        QStringList lines{c.page};
        explorer.FilterLinks(lines, 4);
        EXPECT_EQ(lines.join(""), QString(c.expected)) << c.page;
    }

    // A page is filtered under code 4 when links are not offered for access,
    // with the opening tag lower-cased and without its end.
    cat.db->restrictedAsked.clear();
    show({"<a href=\"Books.XSL\">Books</a>"});
    ASSERT_EQ(cat.db->restrictedAsked.size(), 1u);
    EXPECT_EQ(cat.db->restrictedAsked[0], std::make_pair(QString("<a href=\"books.xsl"), 4));
}

TEST_F(ExplorerViewTest, PlainTextTemplatesKeepMemoPlaceholders)
{
    const QStringList page = {"<html><body>[*rtf:Book:Notes:1*]</body></html>"};
    TemplateHeader->LoadTemplate(cat.templateFolder + "Plain.xsl");
    EXPECT_EQ(show(page).Lines, page);

    TemplateHeader->LoadTemplate(cat.templateFolder + "Book.xsl");
    EXPECT_EQ(show(page).Lines, QStringList{"<html><body>[]</body></html>"});
}

TEST_F(ExplorerViewTest, FailingRenderDropsTheNewEntry)
{
    show({"<html><title>First</title></html>"});
    TExplorerHistoryEntry& entry = explorer.History.Add();
    explorer.History.SetCurrent(entry.Index());
    QStringList lines{"##cmd:count:shelf##"};
    try {
        explorer.RenderPage(lines, &entry, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), "Unknown table: \"shelf\".");
    }
    EXPECT_EQ(explorer.History.Count(), 1);
    EXPECT_EQ(explorer.History.Current(), 0);
}

TEST_F(ExplorerViewTest, MovingThroughTheHistory)
{
    TExplorerHistoryEntry& first =
        show({"<html><title>Charts</title>##cmd:chart:300,150,1,1,0,book,publisherid,,22,1,1,32,,##",
              "<form><input name=\"FOCUS\" value=\"\"></form></html>"});
    ASSERT_EQ(first.ChartImages.size(), 1u);
    const QByteArray chart = first.ChartImages[0]->data();
    first.FormData = QList<QStringList>{{"FOCUS=typed"}};
    show({"<html><title>Second</title>##cmd:count:book##</html>"});
    EXPECT_TRUE(cat.db->PageImages.empty());
    EXPECT_EQ(explorer.History.Current(), 1);

    QStringList navigated;
    int renders = 0;
    explorer.OnNavigate = [&](TLumExplorer*, const QString& title) { navigated << title; };
    explorer.OnBeforeRender = [&](TLumExplorer*, std::uint8_t) { ++renders; };

    explorer.GoToHistory(-1);
    explorer.GoToHistory(explorer.History.Count());
    EXPECT_EQ(renders, 0);
    EXPECT_TRUE(navigated.isEmpty());
    EXPECT_EQ(explorer.History.Current(), 1);

    explorer.GoToHistory(0);
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(navigated, QStringList{"Charts"});
    EXPECT_EQ(explorer.History.Current(), 0);
    EXPECT_TRUE(explorer.View->DocumentSource().contains("*IMAGELIST:0"));
    // The page's picture is back in the catalogue's list, and its form value.
    ASSERT_EQ(cat.db->PageImages.size(), 1u);
    EXPECT_EQ(cat.db->PageImages[0]->data(), chart);
    ASSERT_EQ(first.ChartImages.size(), 1u);
    EXPECT_EQ(first.ChartImages[0]->data(), chart);
    auto* edit = qobject_cast<QLineEdit*>(explorer.View->FindFormControl("focus"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "typed");

    explorer.GoToHistory(1);
    EXPECT_EQ(navigated, (QStringList{"Charts", "Second"}));
    EXPECT_TRUE(explorer.View->DocumentSource().contains("<title>Second</title>4"));
}

TEST_F(ExplorerViewTest, HistoryEntriesDeleteTheirFiles)
{
    const QString file = cat.dir.filePath("picture.png");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x");
    }
    TExplorerHistoryEntry& entry = explorer.History.Add();
    entry.Files << file;
    explorer.History.Clear();
    EXPECT_FALSE(QFileInfo::exists(file));
}

}  // namespace
