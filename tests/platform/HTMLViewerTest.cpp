// The HTML view: pages loaded from files in their encoding, references
// resolved against the base folder, form controls found by name and given
// saved values, and links that are never followed by the view itself.
#include "platform/htmlview/HTMLViewer.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Checks the HTML viewer against real files: each test gets a fresh temporary folder and a fresh
// viewer, writes page bytes there through write, loads them, and then inspects the decoded source,
// the plain text, the form controls, the painted viewport or the link and focus settings.
class HTMLViewerTest : public ::testing::Test {
protected:
    // The file is created or truncated in the temporary folder, and closing it when it goes out of
    // scope flushes the bytes before the caller loads them; a failed open is only recorded, and
    // the path is still returned.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    THTMLViewer view;
};

TEST_F(HTMLViewerTest, LoadsPagesInTheirEncoding)
{
    view.LoadFromFile(write("plain.html", QString("<p>Café 日本</p>").toUtf8()));
    EXPECT_EQ(view.DocumentSource(), "<p>Café 日本</p>");
    EXPECT_EQ(view.Browser()->toPlainText(), "Café 日本");

    // FF FE marks UTF-16 little-endian; the text's 16-bit units follow in host order, so
    // "<p>Zoë</p>" adds 10 × 2 = 20 bytes after the 2-byte mark.
    QByteArray utf16("\xFF\xFE", 2);
    const QString text = "<p>Zoë</p>";
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    view.LoadFromFile(write("wide.html", utf16));
    EXPECT_EQ(view.DocumentSource(), text);
    EXPECT_EQ(view.CurrentFile(), dir.filePath("wide.html"));

    // A failed load must throw with the quoted path and keep the page that was already shown,
    // which is checked after the catch.
    try {
        view.LoadFromFile(dir.filePath("missing.html"));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(QString(error.what()), "Cannot open file \"" + dir.filePath("missing.html") + "\".");
    }
    EXPECT_EQ(view.DocumentSource(), text);
}

TEST_F(HTMLViewerTest, FormControlsByNameAndSavedValues)
{
    // One input lies outside any form, the checkbox has no value, and the second form uses
    // upper-case tags and unquoted attributes.
    view.LoadFromFile(write("form.html", "<input name=\"top\" value=\"t\">"
                                         "<form><input type=\"text\" name=\"FOCUS\" value=\"a &amp; b\">"
                                         "<input type=\"checkbox\" name=\"box\"></form>"
                                         "<FORM><INPUT TYPE=password NAME=secret VALUE='s'></FORM>"));
    // The lookup ignores case ("focus" finds FOCUS), and the text shows the entity decoded.
    auto* focus = qobject_cast<QLineEdit*>(view.FindFormControl("focus"));
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->text(), "a & b");
    EXPECT_EQ(view.FindFormControl("box"), nullptr);
    EXPECT_EQ(view.FindFormControl("nothing"), nullptr);
    // Values are grouped in document order, each kept as name=value under the page's own spelling
    // of the name, and the checkbox yields no entry.
    EXPECT_EQ(view.FormData(), (QList<QStringList>{{"top=t", "FOCUS=a & b"}, {"secret=s"}}));

    // Names match ignoring case; the unknown name and the entry without '=' change nothing.
    view.SetFormData({{"focus=typed", "unknown=x", "no equals"}, {"secret=new"}});
    EXPECT_EQ(view.FormData(), (QList<QStringList>{{"top=t", "FOCUS=typed"}, {"secret=new"}}));

    // A new page brings its own controls.
    view.LoadFromFile(write("none.html", "<p>none</p>"));
    EXPECT_EQ(view.FindFormControl("focus"), nullptr);
    EXPECT_TRUE(view.FormData().isEmpty());
}

TEST_F(HTMLViewerTest, PicturesFromTheBaseFolderAndTheOwner)
{
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    red.save(dir.filePath("red.png"), "PNG");
    QByteArray blue;
    {
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QBuffer buffer(&blue);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    QStringList asked;
    view.OnImageRequest = [&](const QString& source) {
        asked << source;
        return source == "*IMAGELIST:0" ? blue : QByteArray();
    };
    // The trailing slash lets the relative "red.png" resolve to the file in the folder.
    view.SetServerRoot(dir.path() + "/");
    view.LoadFromFile(write("pictures.html", "<img src=\"red.png\"><img src='*IMAGELIST:0'>"));
    view.resize(200, 100);
    view.show();
    // Both pictures are solid fills, so one exact red pixel and one exact blue pixel in the grab
    // show that each was drawn.
    const QImage shot = view.Browser()->viewport()->grab().toImage();
    bool redShown = false;
    bool blueShown = false;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            redShown |= shot.pixelColor(x, y) == QColor(Qt::red);
            blueShown |= shot.pixelColor(x, y) == QColor(Qt::blue);
        }
    EXPECT_TRUE(redShown);
    EXPECT_TRUE(blueShown);
    EXPECT_TRUE(asked.contains("*IMAGELIST:0"));
}

TEST_F(HTMLViewerTest, LinksAreNotFollowedByTheView)
{
    EXPECT_FALSE(view.Browser()->openLinks());
    EXPECT_FALSE(view.Browser()->openExternalLinks());
    // Focus is refused until the view is shown and again once it is disabled.
    EXPECT_FALSE(view.CanFocus());
    view.show();
    EXPECT_TRUE(view.CanFocus());
    view.setEnabled(false);
    EXPECT_FALSE(view.CanFocus());
}

}  // namespace
