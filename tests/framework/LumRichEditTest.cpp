/*
 * Exercises the rich text editor through key clicks, mouse clicks, clipboard data and numbered
 * commands. It covers defaults after construction, colours and fonts taken from the settings, the
 * date and time keys, typed addresses turning into links, following links, paragraph and text
 * style conversions, bullets, loading and pasting, pictures and table rows. Each fixture test gets
 * its own current-user settings file in a temporary folder, and the editor module is initialized
 * before the test and finalized after it. MakeApp adds an application object with a configuration
 * for the tests that need settings from it. Commands run through an action whose Tag property
 * selects the command, and results are read back as items of text, style number and tag.
 */
#include "framework/LumRichEdit.h"

#include "foundation/LumCommonBase.h"
#include "foundation/TomeApp.h"
#include "foundation/TomeConfig.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryStore.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/FontDialog.h"

#include "support/MessageBoxRecorder.h"
#include "support/OpenDialogRecorder.h"
#include "support/ShellExecuteRecorder.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextTable>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The items of the document as "text|style|tag" lines, for whole-document checks.
QStringList Describe(const TLumRichEdit& edit)
{
    // One line per item, in document order; used in failure messages and to compare whole
    // documents.
    QStringList lines;
    for (int i = 0; i < edit.ItemCount(); ++i)
        lines << QStringLiteral("%1|%2|%3").arg(edit.GetItemText(i)).arg(edit.GetItemStyle(i)).arg(edit.GetItemTag(i));
    return lines;
}

bool IsJump(const TLumRichEdit& edit, int styleNo)
{
    // A negative style number is not a text style and counts as no link; at throws for a number
    // past the style table.
    return styleNo >= 0 && edit.Style()->TextStyles.at(std::size_t(styleNo)).Jump;
}

void RunCommand(TLumRichEdit& edit, int tag)
{
    // ExecuteCommand reads the command from the sender's Tag property, so any object carrying that
    // property will do.
    QAction sender;
    sender.setProperty("Tag", tag);
    edit.ExecuteCommand(&sender);
}

// A typing-ready editor: set up as a form loader leaves it.
std::unique_ptr<TLumRichEdit> LoadedEditor()
{
    // Without Loaded, typed addresses stay plain text and the editor keeps the Tab key.
    auto edit = std::make_unique<TLumRichEdit>();
    edit->Loaded();
    return edit;
}

// The current user's settings in a private file, and an application object
// with a settings object when asked for.
class RichEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings file lives in this test's temporary folder, so no test sees settings stored
        // by another.
        ASSERT_TRUE(dir.isValid());
        RegistryStore::setCurrentUserFile(dir.filePath("registry.ini"));
        LumRichEditInitialization();
    }
    void TearDown() override
    {
        // Finalization runs while the settings file is still set, since it stores the picture
        // dialog settings there; the file is unset only after the application is gone.
        LumRichEditFinalization();
        app.reset();
        RegistryStore::setCurrentUserFile({});
    }
    void MakeApp()
    {
        // CreateConfig makes the configuration that the font tests write into; the product key
        // name forms part of the settings key the picture tests use.
        app = std::make_unique<TTomeApp>();
        app->CreateConfig();
        app->ProductKeyName = "Volarix";
    }

    QTemporaryDir dir;
    std::unique_ptr<TTomeApp> app;
};

}  // namespace

TEST_F(RichEditTest, ConstructionDefaults)
{
    TLumRichEdit edit;
    EXPECT_TRUE(edit.InsertDateOK());
    EXPECT_TRUE(edit.InsertTimeOK());
    EXPECT_TRUE(edit.ShowEditorPopup());
    EXPECT_FALSE(edit.ReadOnly());
    EXPECT_TRUE(edit.Options & rvoTagsArePChars);
    // With no other style assigned, the editor uses the style object it owns.
    EXPECT_EQ(edit.Style(), edit.OwnStyle.get());
    EXPECT_EQ(edit.LeftMargin(), 1);
    EXPECT_EQ(edit.RightMargin(), 1);
    EXPECT_EQ(edit.TopMargin(), 1);
    EXPECT_EQ(edit.BottomMargin(), 1);
    EXPECT_EQ(edit.RTFReadProperties.TextStyleMode, TRVReaderStyleMode::rvrsAddIfNeeded);
    EXPECT_EQ(edit.RVFOptions & rvfoSaveBinary, unsigned(rvfoSaveBinary));

    // The own style starts with exactly one list style, the bullet list that the bullet command
    // applies as list 0.
    ASSERT_EQ(edit.OwnStyle->ListStyles.size(), 1u);
    const TRVListInfo& bullets = edit.OwnStyle->ListStyles[0];
    EXPECT_EQ(bullets.StyleName, "Bullets");
    EXPECT_EQ(bullets.BaseStyleNo, -1);
    EXPECT_FALSE(bullets.OneLevelPreview);
    ASSERT_EQ(bullets.Levels.size(), 1u);
    EXPECT_EQ(bullets.Levels[0].ListType, TRVListType::rvlstBullet);
    EXPECT_EQ(bullets.Levels[0].MarkerIndent, 8);
    EXPECT_EQ(bullets.Levels[0].LeftIndent, 20);
    EXPECT_EQ(bullets.Levels[0].FontName, "Symbol");
    EXPECT_EQ(bullets.Levels[0].FontSize, 10);

    // Tab moves the focus only once the control has been loaded.
    EXPECT_TRUE(edit.EditorOptions & rvoWantTabs);
    edit.Loaded();
    EXPECT_FALSE(edit.EditorOptions & rvoWantTabs);
}

TEST_F(RichEditTest, ColoursFollowReadOnlyAndEnabled)
{
    struct Case {
        bool readOnly;
        bool enabled;
        TColor expected;
    };
    // Only an editable, enabled editor gets the window colour; every other combination gets the
    // button face colour.
    const Case cases[] = {
        {false, true, clWindow},
        {true, true, clBtnFace},
        {false, false, clBtnFace},
        {true, false, clBtnFace},
    };
    for (const Case& c : cases) {
        TLumRichEdit edit;
        edit.SetReadOnly(c.readOnly);
        edit.setEnabled(c.enabled);
        edit.SetColor(clRed);  // a host's colour never stays
        EXPECT_EQ(edit.Color(), c.expected) << c.readOnly << c.enabled;
    }
    TLumRichEdit edit;
    edit.SetReadOnly(true);
    // The colour follows each change of ReadOnly, not only the state at construction.
    EXPECT_EQ(edit.Color(), clBtnFace);
    edit.SetReadOnly(false);
    EXPECT_EQ(edit.Color(), clWindow);
}

TEST_F(RichEditTest, FontAndBaseStyleComeFromTheSettings)
{
    MakeApp();
    // The memo settings override whatever font the host sets, bold included.
    app->Config->MemoDefaultFontName = "Courier New";
    app->Config->MemoDefaultFontSize = 13;
    app->Config->MemoDefaultTextColor = clMaroon;

    TLumRichEdit edit;
    QFont font("Arial");
    font.setPointSize(8);
    font.setBold(true);
    edit.setFont(font);
    EXPECT_EQ(edit.font().family(), "Courier New");
    EXPECT_EQ(edit.font().pointSize(), 13);
    EXPECT_FALSE(edit.font().bold());
    EXPECT_EQ(edit.FontColor(), clMaroon);

    // ResetStyles gives the memo font to text style 0.
    const TFontInfo& base = edit.OwnStyle->TextStyles[0];
    EXPECT_EQ(base.FontName, "Courier New");
    EXPECT_EQ(base.Size, 13);
    EXPECT_EQ(base.Color, clMaroon);
}

TEST_F(RichEditTest, WithoutApplicationTheFontIsTheHostsOwn)
{
    TLumRichEdit edit;
    QFont font("Arial");
    font.setPointSize(11);
    edit.setFont(font);
    // With no application object the host's font stays, and style 0 takes it too.
    EXPECT_EQ(edit.font().pointSize(), 11);
    EXPECT_EQ(edit.OwnStyle->TextStyles[0].FontName, "Arial");
}

TEST_F(RichEditTest, DateAndTimeKeys)
{
    // Simple layouts make the expected text easy to rebuild with the same formatter.
    FormatSettings settings;
    settings.shortDateFormat = "yyyy-MM-dd";
    settings.longTimeFormat = "'T'HH";
    setFormatSettings(settings);

    struct Case {
        Qt::Key key;
        bool allowed;
        bool readOnly;
        bool inserts;
    };
    const Case cases[] = {
        {Qt::Key_D, true, false, true},   {Qt::Key_D, false, false, false}, {Qt::Key_D, true, true, false},
        {Qt::Key_T, true, false, true},   {Qt::Key_T, false, false, false}, {Qt::Key_T, true, true, false},
    };
    for (const Case& c : cases) {
        TLumRichEdit edit;
        // Only the key under test has its permission varied; the other key stays allowed.
        edit.SetInsertDateOK(c.key == Qt::Key_D ? c.allowed : true);
        edit.SetInsertTimeOK(c.key == Qt::Key_T ? c.allowed : true);
        edit.SetReadOnly(c.readOnly);
        const QDateTime before = QDateTime::currentDateTime();
        QTest::keyClick(&edit, c.key, Qt::ControlModifier);
        const QDateTime after = QDateTime::currentDateTime();
        const QString text = edit.toPlainText();
        if (!c.inserts) {
            EXPECT_EQ(text, "") << c.key << c.allowed << c.readOnly;
            continue;
        }
        const QString layout = c.key == Qt::Key_D ? settings.shortDateFormat : settings.longTimeFormat;
        // Either reading of the clock is accepted, since the time may change during the key click.
        EXPECT_TRUE(text == formatDateTimeWith(layout, before) || text == formatDateTimeWith(layout, after))
            << text.toStdString();
    }
}

TEST_F(RichEditTest, ADateAskedForWhileReadOnlyWaitsForTheNextCharacter)
{
    FormatSettings settings;
    settings.shortDateFormat = "yyyy";
    setFormatSettings(settings);
    TLumRichEdit edit;
    edit.SetReadOnly(true);
    // Refused while read-only, the date is kept pending instead of being dropped.
    QTest::keyClick(&edit, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(edit.toPlainText(), "");
    edit.SetReadOnly(false);
    QTest::keyClicks(&edit, "x");
    // The pending date goes in place of the next typed character, so the "x" itself never appears.
    EXPECT_EQ(edit.toPlainText(), QString::number(QDate::currentDate().year()));
}

TEST_F(RichEditTest, AWebAddressFollowedByACommaAndSpaceBecomesALink)
{
    auto edit = LoadedEditor();
    // The comma and the space after it end the word, and the comma is not taken into the link.
    QTest::keyClicks(edit.get(), "see www.example.com,");
    QTest::keyClick(edit.get(), Qt::Key_Space);
    QTest::keyClicks(edit.get(), "ok");

    ASSERT_EQ(edit->ItemCount(), 3) << Describe(*edit).join('\n').toStdString();
    EXPECT_EQ(edit->GetItemText(0), "see ");
    EXPECT_FALSE(IsJump(*edit, edit->GetItemStyle(0)));
    EXPECT_EQ(edit->GetItemText(1), "www.example.com");
    // A web address keeps its own text as the tag, with no scheme added.
    EXPECT_EQ(edit->GetItemTag(1), "www.example.com");
    const TFontInfo& link = edit->Style()->TextStyles.at(std::size_t(edit->GetItemStyle(1)));
    EXPECT_TRUE(link.Jump);
    EXPECT_EQ(link.Color, clBlue);
    EXPECT_TRUE(link.Style & fsUnderline);
    EXPECT_EQ(link.JumpCursor, crJump);
    // A link gets a style of its own, blue and underlined, rather than one of the standard styles.
    EXPECT_FALSE(link.Standard);
    // The comma stays plain and the caret passed it before the blank.
    EXPECT_EQ(edit->GetItemText(2), ", ok");
    EXPECT_EQ(edit->GetItemStyle(2), 0);
}

TEST_F(RichEditTest, AMailAddressInBracketsFollowedByEnterBecomesAMailLink)
{
    auto edit = LoadedEditor();
    QTest::keyClicks(edit.get(), "(me@example.org)");
    // Enter ends the word as a space does, and it starts a new paragraph at item 3.
    QTest::keyClick(edit.get(), Qt::Key_Return);
    QTest::keyClicks(edit.get(), "next");

    const QStringList items = Describe(*edit);
    ASSERT_EQ(items.size(), 4) << items.join('\n').toStdString();
    EXPECT_EQ(items[0], "(|0|");
    EXPECT_EQ(edit->GetItemText(1), "me@example.org");
    // A mail address gets a "mailto:" tag, and the brackets stay as plain items around the link.
    EXPECT_EQ(edit->GetItemTag(1), "mailto:me@example.org");
    EXPECT_TRUE(IsJump(*edit, edit->GetItemStyle(1)));
    EXPECT_EQ(items[2], ")|0|");
    EXPECT_EQ(items[3], "next|0|");
    EXPECT_TRUE(edit->IsParaStart(3));
}

TEST_F(RichEditTest, WhichTypedWordsBecomeLinks)
{
    struct Case {
        const char* word;
        bool link;
        const char* tag;
    };
    // Scheme prefixes match without regard to case. Surrounding quotes and a trailing semicolon
    // are left out of the link, and a mail address needs a "." after its "@".
    const Case cases[] = {
        {"ftp.example.com", true, "ftp.example.com"},
        {"HTTP://EXAMPLE.ORG", true, "HTTP://EXAMPLE.ORG"},
        {"news:comp.lang", true, "news:comp.lang"},
        {"first.last@host", false, ""},  // its last "." stands before the "@"
        {"me@host", false, ""},          // no "." at all
        {"me@host.org;", true, "mailto:me@host.org"},
        {"\"www.quoted.com\"", true, "www.quoted.com"},
        {"plain", false, ""},
        {"(", false, ""},
    };
    for (const Case& c : cases) {
        auto edit = LoadedEditor();
        QTest::keyClicks(edit.get(), c.word);
        QTest::keyClick(edit.get(), Qt::Key_Space);
        int links = 0;
        for (int i = 0; i < edit->ItemCount(); ++i)
            if (IsJump(*edit, edit->GetItemStyle(i))) {
                ++links;
                EXPECT_EQ(edit->GetItemTag(i), c.tag) << c.word;
            }
        EXPECT_EQ(links, c.link ? 1 : 0) << c.word << "\n" << Describe(*edit).join('\n').toStdString();
        // In every case the typed space stays in the text.
        EXPECT_TRUE(edit->toPlainText().endsWith(' ')) << c.word;
    }
}

TEST_F(RichEditTest, WithoutLoadingTypedAddressesStayText)
{
    TLumRichEdit edit;
    QTest::keyClicks(&edit, "www.example.com");
    QTest::keyClick(&edit, Qt::Key_Space);
    // Without loading, the whole line, space included, is one plain item of style 0.
    EXPECT_EQ(Describe(edit), QStringList{"www.example.com |0|"});
}

TEST_F(RichEditTest, AWordTypedAfterALinkDoesNotJoinIt)
{
    auto edit = LoadedEditor();
    QTest::keyClicks(edit.get(), "www.a.com");
    QTest::keyClick(edit.get(), Qt::Key_Space);
    QTest::keyClick(edit.get(), Qt::Key_Backspace);  // the caret at the end of the link again
    // Backspace put the caret back in the link style, which is the case where new text could join
    // the link.
    ASSERT_TRUE(IsJump(*edit, edit->CurTextStyleNo()));
    QTest::keyClick(edit.get(), Qt::Key_Space);
    QTest::keyClicks(edit.get(), "word");
    const QStringList items = Describe(*edit);
    ASSERT_EQ(items.size(), 2) << items.join('\n').toStdString();
    EXPECT_EQ(edit->GetItemText(0), "www.a.com");
    // The space and the word form one plain item after the link.
    EXPECT_EQ(items[1], " word|0|");
}

TEST_F(RichEditTest, TemplateLinksAreRefusedOtherLinksOpened)
{
    MakeApp();
    MessageBoxRecorder boxes;
    ShellExecuteRecorder shell;
    auto edit = LoadedEditor();
    QTest::keyClicks(edit.get(), "www.example.com/Books.XSL?id=1");
    QTest::keyClick(edit.get(), Qt::Key_Space);
    QTest::keyClicks(edit.get(), "www.example.com");
    QTest::keyClick(edit.get(), Qt::Key_Space);

    // HandleJump's argument picks the link, and 0 is the first. Its target names an .XSL template,
    // so it is refused with an error box and never opened.
    edit->HandleJump(0);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, "You cannot execute an explorer template link from the editor window.");
    EXPECT_EQ(boxes.last().caption, "Hyperlink");
    EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
    EXPECT_EQ(shell.count(), 0u);

    // The second link is an ordinary address: no further box appears, and the shell is asked once
    // to open it.
    edit->HandleJump(1);
    EXPECT_EQ(boxes.count(), 1u);
    ASSERT_EQ(shell.count(), 1u);
}

TEST_F(RichEditTest, ClickingALinkOfAReadOnlyEditorFollowsIt)
{
    MakeApp();
    MessageBoxRecorder boxes;
    auto edit = LoadedEditor();
    edit->resize(400, 200);
    edit->show();
    QTest::keyClicks(edit.get(), "www.x.com/a.xsl");
    QTest::keyClick(edit.get(), Qt::Key_Space);
    edit->SetReadOnly(true);
    QTextCursor cursor = edit->textCursor();
    // Position 3 lies inside the link's text, so the click lands on the link.
    cursor.setPosition(3);
    const QPoint point = edit->cursorRect(cursor).center();
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    // The template link's box shows that the click reached the jump handling, and that the
    // lower-case extension is refused too.
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().caption, "Hyperlink");
}

TEST_F(RichEditTest, ParagraphConversions)
{
    struct Case {
        int indent;
        int code;
        int expected;
    };
    // Code 6 raises the left indent by 20 up to 200 (190 gives 200), and code 7 lowers it by 20
    // down to 0 (10 gives 0, 40 gives 20). An indent already at a bound stays there, and code 99
    // gives 0 here.
    const Case cases[] = {{190, 6, 200}, {200, 6, 200}, {0, 6, 20}, {10, 7, 0}, {40, 7, 20}, {0, 7, 0}, {80, 99, 0}};
    for (const Case& c : cases) {
        TLumRichEdit edit;
        TParaInfo para;
        para.LeftIndent = c.indent;
        para.Alignment = TRVAlignment::rvaRight;
        const int from = edit.OwnStyle->AddParaStyle(para);
        const int to = edit.HandleParaStyleConversion(from, c.code);
        EXPECT_EQ(edit.OwnStyle->ParaStyles.at(std::size_t(to)).LeftIndent, c.expected) << c.indent << " " << c.code;
        // The same conversion again finds the style it made.
        EXPECT_EQ(edit.HandleParaStyleConversion(from, c.code), to);
    }

    TLumRichEdit edit;
    edit.CmdParaColor = clWindow;
    // Code 5 takes the paragraph background from CmdParaColor, where the window colour means no
    // background at all.
    EXPECT_EQ(edit.OwnStyle->ParaStyles.at(std::size_t(edit.HandleParaStyleConversion(0, 5))).BackgroundColor, clNone);
    edit.CmdParaColor = clLime;
    EXPECT_EQ(edit.OwnStyle->ParaStyles.at(std::size_t(edit.HandleParaStyleConversion(0, 5))).BackgroundColor, clLime);

    // The alignment commands 12 to 15 act on the caret's paragraph.
    QTest::keyClicks(&edit, "text");
    const TRVAlignment expected[] = {TRVAlignment::rvaLeft, TRVAlignment::rvaCenter, TRVAlignment::rvaRight,
                                     TRVAlignment::rvaJustify};
    for (int tag = 12; tag <= 15; ++tag) {
        // Tags 12 to 15 give left, centre, right and justified alignment, in that order.
        RunCommand(edit, tag);
        EXPECT_EQ(edit.OwnStyle->ParaStyles.at(std::size_t(edit.CurParaStyleNo())).Alignment, expected[tag - 12]);
    }
}

TEST_F(RichEditTest, TextConversions)
{
    TLumRichEdit edit;
    TFontInfo link;
    link.Jump = true;
    link.Style = fsUnderline | fsItalic;
    link.Color = clBlue;
    const int linkNo = edit.OwnStyle->AddTextStyle(link);

    edit.CmdBold = true;
    // Code 1 sets or clears bold according to CmdBold. Asking again finds the same style, and
    // clearing bold on that style returns style 0.
    const int bold = edit.HandleStyleConversion(0, 1);
    EXPECT_TRUE(edit.OwnStyle->TextStyles.at(std::size_t(bold)).Style & fsBold);
    EXPECT_EQ(edit.HandleStyleConversion(0, 1), bold);
    edit.CmdBold = false;
    EXPECT_EQ(edit.HandleStyleConversion(bold, 1), 0);

    // Code 100 turns a link into plain text: the jump and the underline go, the colour becomes the
    // window text colour, and italic stays.
    const TFontInfo unlinked = edit.OwnStyle->TextStyles.at(std::size_t(edit.HandleStyleConversion(linkNo, 100)));
    EXPECT_FALSE(unlinked.Jump);
    EXPECT_EQ(unlinked.Color, clWindowText);
    EXPECT_EQ(unlinked.Style, unsigned(fsItalic));

    // Code 99 resets to the default font, with no style bits, black text and no background.
    const TFontInfo reset = edit.OwnStyle->TextStyles.at(std::size_t(edit.HandleStyleConversion(linkNo, 99)));
    EXPECT_EQ(reset.Style, 0u);
    EXPECT_EQ(reset.FontName, DefaultFontName());
    EXPECT_EQ(reset.Size, DefaultFontSize());
    EXPECT_EQ(reset.Color, clBlack);
    EXPECT_EQ(reset.BackColor, clNone);

    edit.CmdFontSize = 20;
    // Code 6 applies CmdFontSize.
    EXPECT_EQ(edit.OwnStyle->TextStyles.at(std::size_t(edit.HandleStyleConversion(0, 6))).Size, 20);
    EXPECT_EQ(edit.HandleStyleConversion(0, 42), 0);  // an unknown code changes nothing
}

TEST_F(RichEditTest, ChooseFontAppliesTheFontAndRecoloursLinks)
{
    TLumRichEdit edit;
    TFontInfo greyLink;
    greyLink.Jump = true;
    greyLink.Color = clMaroon;
    const int linkNo = edit.OwnStyle->AddTextStyle(greyLink);
    QTest::keyClicks(&edit, "Hello");
    edit.selectAll();

    TFont seen;
    // The responder answers the font dialog in place of a user: it records the font offered and
    // accepts a changed one. The previous responder is put back after the command.
    FontDialogResponder previous = setFontDialogResponder([&seen](TFont& font) {
        seen = font;
        font.Name = "Courier New";
        font.Size = 14;
        font.Style = fsBold;
        return true;
    });
    QAction sender;
    sender.setProperty("Tag", 11);
    // Tag 11 opens the font dialog for the selection.
    edit.ExecuteCommand(&sender);
    setFontDialogResponder(previous);

    // The dialog starts from the base style's font.
    EXPECT_EQ(seen.Name, edit.OwnStyle->TextStyles[0].FontName);
    const TFontInfo& applied = edit.OwnStyle->TextStyles.at(std::size_t(edit.GetItemStyle(0)));
    EXPECT_EQ(applied.FontName, "Courier New");
    EXPECT_EQ(applied.Size, 14);
    EXPECT_EQ(applied.Style, unsigned(fsBold));
    // Choosing a font recolours existing link styles to blue with an underline, whatever colour
    // they had before.
    EXPECT_EQ(edit.OwnStyle->TextStyles.at(std::size_t(linkNo)).Color, clBlue);
    EXPECT_TRUE(edit.OwnStyle->TextStyles.at(std::size_t(linkNo)).Style & fsUnderline);
}

TEST_F(RichEditTest, BulletCommandSwitchesTheBulletList)
{
    TLumRichEdit edit;
    QTest::keyClicks(&edit, "first");
    // Tag 16 puts the caret's paragraph into list 0, the bullets, with a list marker item before
    // the text; using it again takes the paragraph out.
    RunCommand(edit, 16);
    EXPECT_TRUE(edit.IsInBulletList());
    EXPECT_EQ(edit.GetItemStyle(0), rvsListMarker);
    EXPECT_EQ(edit.GetListMarkerListNo(0), 0);

    RunCommand(edit, 16);
    EXPECT_FALSE(edit.IsInBulletList());
    EXPECT_EQ(edit.GetItemStyle(0), 0);

    // A numbered list is no bullet list: the command gives it the bullets.
    TRVListInfo numbered;
    numbered.Levels.push_back({TRVListType::rvlstDecimal, 0, 8, 20, "Arial", 10});
    edit.OwnStyle->ListStyles.push_back(numbered);
    edit.ApplyListStyle(1, 0, 1, false, false);
    // The paragraph now belongs to the numbered list 1.
    EXPECT_EQ(edit.GetListMarkerListNo(0), 1);
    EXPECT_FALSE(edit.IsInBulletList());
    RunCommand(edit, 16);
    // The command replaces the numbered list with the bullets instead of removing the list.
    EXPECT_EQ(edit.GetListMarkerListNo(0), 0);
    EXPECT_TRUE(edit.IsInBulletList());
}

TEST_F(RichEditTest, LoadDocumentShowsAnyStreamAsText)
{
    struct Case {
        QByteArray bytes;
        QStringList paragraphs;
    };
    // Bytes that are not UTF-8 are still read. RTF markup is shown as text rather than
    // interpreted, and an empty stream leaves one empty paragraph.
    const Case cases[] = {
        {"Line one\r\nLine two", {"Line one", "Line two"}},
        {"caf\xe9 \x80", {QString::fromUtf8("café €")}},
        {QByteArray("{\\rtf1 x}\x01\x02", 11), {QString::fromLatin1("{\\rtf1 x}\x01\x02")}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        TLumRichEdit edit;
        QTest::keyClicks(&edit, "old text");
        QByteArray bytes = c.bytes;
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        // The stream is left at its end, yet the whole content gets loaded, so loading reads from
        // the start of the stream.
        stream.seek(stream.size());
        edit.LoadDocument(stream);
        // The old text is replaced, not added to.
        EXPECT_EQ(edit.toPlainText(), c.paragraphs.join(u'\n'));
        EXPECT_EQ(edit.document()->blockCount(), c.paragraphs.size());
        // Everything loaded is plain text in style 0.
        for (int i = 0; i < edit.ItemCount(); ++i)
            EXPECT_EQ(edit.GetItemStyle(i), 0);
    }
}

TEST_F(RichEditTest, PasteSpecialTakesHtmlWithItsLinksAndStyles)
{
    auto* data = new QMimeData;
    // Only the part between the fragment markers is pasted; the text around it is dropped.
    data->setHtml(QStringLiteral(
        "<html><body>ignored<!--StartFragment--><b>Bold</b> and "
        "<a href=\"http://example.org/sql=1:/cg/avg.dll?p=avg&amp;id=7\">link</a><!--EndFragment-->tail</body></html>"));
    data->setText("Bold and link");
    QApplication::clipboard()->setMimeData(data);

    TLumRichEdit edit;
    ASSERT_TRUE(edit.CanPasteHtml());
    QTest::keyClicks(&edit, "A ");
    // Tag 3 pastes specially, here as HTML.
    RunCommand(edit, 3);

    EXPECT_EQ(edit.toPlainText(), "A Bold and link");
    const QStringList items = Describe(edit);
    // The four items are "A ", "Bold", " and " and "link".
    ASSERT_EQ(items.size(), 4) << items.join('\n').toStdString();
    EXPECT_TRUE(edit.OwnStyle->TextStyles.at(std::size_t(edit.GetItemStyle(1))).Style & fsBold);
    EXPECT_EQ(edit.GetItemText(3), "link");
    EXPECT_TRUE(IsJump(edit, edit.GetItemStyle(3)));
    // The link's target is shortened as the expected tag shows, rather than kept as the href
    // reads.
    EXPECT_EQ(edit.GetItemTag(3), "http://example.org/id=7");
}

TEST_F(RichEditTest, WhenHtmlIsPastedAsHtml)
{
    struct Case {
        bool html;
        bool richView;
        std::optional<QByteArray> rtf;
        bool expected;
    };
    // HTML is pasted as HTML only when no RichView data is present and any Rich Text Format data
    // is not empty.
    const Case cases[] = {
        {true, false, std::nullopt, true},   {false, false, std::nullopt, false},
        {true, true, std::nullopt, false},   {true, false, QByteArray(), false},
        {true, false, QByteArray("{\\rtf1}"), true},
    };
    for (const Case& c : cases) {
        auto* data = new QMimeData;
        if (c.html)
            data->setHtml("<b>x</b>");
        if (c.richView)
            data->setData(ClipboardFormatMime("RichView Format"), "rv");
        if (c.rtf)
            data->setData(ClipboardFormatMime("Rich Text Format"), *c.rtf);
        QApplication::clipboard()->setMimeData(data);
        TLumRichEdit edit;
        EXPECT_EQ(edit.CanPasteHtml(), c.expected) << c.html << c.richView << c.rtf.has_value();
    }

    // With Rich Text Format present the text is pasted (it is not read as RTF here).
    auto* data = new QMimeData;
    data->setData(ClipboardFormatMime("Rich Text Format"), "{\\rtf1 b}");
    data->setText("plain words");
    QApplication::clipboard()->setMimeData(data);
    TLumRichEdit edit;
    edit.PasteSpecial();
    EXPECT_EQ(edit.toPlainText(), "plain words");
}

TEST_F(RichEditTest, CtrlVPastesOnceTheKeyIsDone)
{
    QApplication::clipboard()->setText("pasted");
    TLumRichEdit edit;
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    // Ctrl+V only queues the paste, which happens once the event loop runs.
    EXPECT_EQ(edit.toPlainText(), "");
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.toPlainText(), "pasted");

    edit.SetReadOnly(true);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // A read-only editor ignores Ctrl+V.
    EXPECT_EQ(edit.toPlainText(), "pasted");
}

TEST_F(RichEditTest, PastePlainTextIntoAnEmptyDocumentResetsTheStyles)
{
    QApplication::clipboard()->setText("one\ntwo");
    TLumRichEdit edit;
    TFontInfo unused;
    unused.Standard = false;
    edit.OwnStyle->AddTextStyle(unused);
    // Tag 18 pastes plain text; into an empty document it first drops the styles not in use,
    // leaving only the base style.
    RunCommand(edit, 18);
    EXPECT_EQ(edit.OwnStyle->TextStyles.size(), 1u);
    EXPECT_EQ(edit.toPlainText(), "one\ntwo");
    // The newline splits the text into two paragraphs.
    EXPECT_EQ(edit.document()->blockCount(), 2);
}

TEST_F(RichEditTest, InsertPictureFromFileKeepsFolderAndFilter)
{
    MakeApp();
    const QString pictures = dir.filePath("pictures");
    QDir().mkpath(pictures);
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(pictures + "/red.png"));
    {
        // Stores, before the command runs, the folder and filter index the dialog should open
        // with.
        TRegIniFile settings("Software\\Lum\\Volarix\\RichEdit");
        settings.WriteString("Settings", "PictureFolder", "/start/here/");
        settings.WriteInteger("Settings", "PictureFilterIndex", 2);
    }

    OpenDialogRecorder dialogs;
    // Two answers are queued: a picture for the first use and a cancel for the second.
    dialogs.queueAnswer(pictures + "/red.png");
    dialogs.queueAnswer(std::nullopt);
    const auto& seen = dialogs.calls();

    TLumRichEdit edit;
    RunCommand(edit, 17);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Title, "Insert Picture");
    EXPECT_EQ(seen[0].Filter, "BMP Files|*.bmp|GIF Files|*.gif|JPEG Files|*.jpg;*.jpeg|PNG Files|*.png|All Files|*.*");
    EXPECT_EQ(seen[0].InitialDir, "/start/here/");
    EXPECT_EQ(seen[0].FilterIndex, 2);
    EXPECT_EQ(seen[0].FileName, "");
    // Only existing files on existing paths can be chosen.
    EXPECT_EQ(seen[0].Options,
              unsigned(ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofShareAware | ofEnableSizing));
    ASSERT_EQ(edit.ItemCount(), 1);
    EXPECT_EQ(edit.GetItemStyle(0), rvsPicture);
    ASSERT_NE(edit.GetItemGraphic(0), nullptr);
    // The picture's class follows the file's extension.
    EXPECT_EQ(edit.GetItemGraphic(0)->ClassName(), "TPngImage");
    EXPECT_EQ(edit.GetItemGraphic(0)->Width(), 3);

    // The next use starts in the folder of the last picture.
    SavePictureDialogSettings();
    // The stored folder is the chosen file's folder, with a trailing slash.
    EXPECT_EQ(TRegIniFile("Software\\Lum\\Volarix\\RichEdit").ReadString("Settings", "PictureFolder", "x"),
              pictures + "/");
    RunCommand(edit, 17);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].InitialDir, pictures + "/");
    // The cancelled dialog inserts nothing.
    EXPECT_EQ(edit.ItemCount(), 1);

    // The last use was cancelled: no folder is kept.
    LumRichEditFinalization();
    const TRegIniFile settings("Software\\Lum\\Volarix\\RichEdit");
    EXPECT_EQ(settings.ReadString("Settings", "PictureFolder", "x"), "");
    // After the cancel, finalization stores an empty folder, while the filter index keeps its
    // value.
    EXPECT_EQ(settings.ReadInteger("Settings", "PictureFilterIndex", 0), 2);
}

TEST_F(RichEditTest, APictureThatCannotBeReadIsReported)
{
    MakeApp();
    MessageBoxRecorder boxes;
    const QString bad = dir.filePath("broken.png");
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    const QString unknown = dir.filePath("notes.txt");
    {
        QFile file(unknown);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("text");
    }
    // A PNG file holding no picture and a file with an unknown extension each give an error box
    // and leave the text alone.
    for (const QString& path : {bad, unknown}) {
        OpenDialogRecorder dialogs;
        dialogs.queueAnswer(path);
        TLumRichEdit edit;
        QTest::keyClicks(&edit, "kept");
        RunCommand(edit, 17);
        EXPECT_EQ(edit.toPlainText(), "kept");
        ASSERT_FALSE(boxes.calls().empty());
        EXPECT_EQ(boxes.last().caption, "Insert Picture");
        EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
    }
    // The last path, with the .txt extension, has its extension named in the message.
    EXPECT_TRUE(boxes.last().text.contains("Unknown picture file extension (.txt)")) << boxes.last().text.toStdString();
}

TEST_F(RichEditTest, InsertTableRowBelowMovesToTheNewRow)
{
    TLumRichEdit edit;
    QTextCursor cursor = edit.textCursor();
    QTextTable* table = cursor.insertTable(2, 2);
    // The caret starts in row 0, column 1.
    edit.setTextCursor(table->cellAt(0, 1).firstCursorPosition());
    // Tag 20 inserts a row below the caret's row and moves the caret to the first cell of the new
    // row.
    RunCommand(edit, 20);
    EXPECT_EQ(table->rows(), 3);
    int row = -1;
    int column = -1;
    EXPECT_EQ(edit.CurrentTable(row, column), table);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 0);
    // Inserting the row marks the document as modified.
    EXPECT_TRUE(edit.document()->isModified());

    // Outside a table the commands do nothing.
    TLumRichEdit plain;
    RunCommand(plain, 20);
    RunCommand(plain, 19);
    RunCommand(plain, 10);
    RunCommand(plain, 77);
    EXPECT_EQ(plain.toPlainText(), "");
}
