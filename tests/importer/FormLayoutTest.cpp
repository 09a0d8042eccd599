// The importer's windows as a user sees them, with whatever font stands in for
// Tahoma here: every control inside the window, no two overlapping, every
// text whole in its place, one font throughout, and no button that Enter
// presses by itself.
#include "importer/F_AllMyBooks.h"
#include "importer/F_BookCollector.h"
#include "importer/F_BookLibrary1_3.h"
#include "importer/F_HomeBase.h"
#include "importer/F_LibraryThing.h"
#include "importer/F_Main.h"
#include "importer/F_Readerware2.h"
#include "platform/registry/RegistryStore.h"
#include "platform/shell/ShellFolders.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Fonts.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

// One window to check: its name labels the test and its failure messages, and make builds a new
// window for each test, so no state passes from one test to the next.
struct FormCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};

// Every importer form is built with no parent, and TfrmMain with no argument, so each is a
// top-level window whose rect() is its own client area.
const FormCase kForms[] = {
    {"Main", [] { return std::make_unique<TfrmMain>(); }},
    {"Readerware2", [] { return std::make_unique<TfrmReaderware2>(nullptr); }},
    {"HomeBase", [] { return std::make_unique<TfrmHomeBase>(nullptr); }},
    {"LibraryThing", [] { return std::make_unique<TfrmLibraryThing>(nullptr); }},
    {"BookLibrary1_3", [] { return std::make_unique<TfrmBookLibrary1_3>(nullptr); }},
    {"AllMyBooks", [] { return std::make_unique<TfrmAllMyBooks>(nullptr); }},
    {"BookCollector", [] { return std::make_unique<TfrmBookCollector>(nullptr); }},
};

// Google Test finds this by argument-dependent lookup, since it sits in FormCase's namespace, and
// prints the name instead of the struct's bytes.
void PrintTo(const FormCase& form, std::ostream* os)
{
    *os << form.name;
}

// Gives "objectName (class)"; a control with no object name shows as, for example, " (QLabel)".
QString Describe(const QWidget* w)
{
    return QStringLiteral("%1 (%2)").arg(w->objectName(), QLatin1String(w->metaObject()->className()));
}

// The room a button's style leaves for its text, and the text's width.
int TextRoom(const QAbstractButton* button, QStyle::SubElement contents)
{
    // The option takes its state, font and text from the button itself, so the style measures the
    // button as it paints it.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(contents, &option, button).width();
}

int TextWidth(const QAbstractButton* button)
{
    // An ampersand only marks the mnemonic and is not drawn, so "&Start" is measured as "Start".
    // The removal works on a copy of the text.
    return button->fontMetrics().horizontalAdvance(QString(button->text()).remove(u'&'));
}

class FormLayout : public ::testing::TestWithParam<FormCase> {
protected:
    // The registry file and documents folder are pointed into the empty temporary folder before
    // make(), so the form built afterwards reads none of the user's own settings.
    void SetUp() override
    {
        ASSERT_TRUE(settings.isValid());
        RegistryStore::setCurrentUserFile(settings.filePath(QStringLiteral("registry.ini")));
        setDocumentsFolder(settings.filePath(QStringLiteral("documents")));
        form = GetParam().make();
        // A child reports isVisible() only while its window is shown, so visibleControls depends
        // on this call.
        form->show();
    }

    // Runs SetUp in reverse: the form goes before the registry file and documents folder are
    // reset.
    void TearDown() override
    {
        form.reset();
        setDocumentsFolder(QString());
        RegistryStore::setCurrentUserFile(QString());
    }

    // The controls the user sees, each with its place on the form.
    QList<QWidget*> visibleControls() const
    {
        QList<QWidget*> controls;
        // Only direct children are taken. A nested control's geometry is relative to its own
        // parent, so it cannot be compared with the form's rect.
        for (QWidget* child : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                controls.push_back(child);
        return controls;
    }

    QTemporaryDir settings;
    std::unique_ptr<QWidget> form;
};

TEST_P(FormLayout, EveryControlInsideTheWindowAndNoneOverlapping)
{
    const QList<QWidget*> controls = visibleControls();
    // This floor stops a form that finds few or no controls from passing the loops below with
    // nothing checked.
    ASSERT_GE(controls.size(), 9);
    // Each pair is checked once, so n controls give n(n-1)/2 checks; nine controls give 36.
    for (qsizetype i = 0; i < controls.size(); ++i) {
        EXPECT_TRUE(form->rect().contains(controls[i]->geometry()))
            << Describe(controls[i]).toStdString() << " outside the client area";
        for (qsizetype j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                << Describe(controls[i]).toStdString() << " overlaps " << Describe(controls[j]).toStdString();
    }
}

TEST_P(FormLayout, EveryTextWholeInItsPlace)
{
    // No text runs past the right edge of the path edit, the form's column.
    int columnRight = 0;
    // If a form has more than one button edit, the last one found sets the column.
    for (const QWidget* control : visibleControls())
        if (qobject_cast<const TRzButtonEdit*>(control))
            columnRight = control->geometry().right();
    ASSERT_GT(columnRight, 0);

    for (const QWidget* control : visibleControls()) {
        const std::string name = Describe(control).toStdString();
        if (auto* label = qobject_cast<const QLabel*>(control)) {
            // A label narrower than its size hint would cut off its text.
            EXPECT_GE(label->width(), label->sizeHint().width()) << name;
            EXPECT_LE(label->geometry().right(), columnRight) << name;
        } else if (auto* box = qobject_cast<const QCheckBox*>(control)) {
            // The contents rect leaves out the check indicator, so only the text's own room is
            // compared.
            EXPECT_GE(TextRoom(box, QStyle::SE_CheckBoxContents), TextWidth(box)) << name;
        } else if (auto* button = qobject_cast<const QPushButton*>(control)) {
            EXPECT_GE(TextRoom(button, QStyle::SE_PushButtonContents), TextWidth(button)) << name;
        }
    }
}

TEST_P(FormLayout, OneFontThroughout)
{
    // QFontInfo resolves to the font actually used, so each control is compared with whatever
    // stands in for Tahoma here. The form's font() is checked for the requested family.
    const QFontInfo expected(TahomaFont(8));
    EXPECT_EQ(form->font().family(), "Tahoma");
    EXPECT_EQ(form->font().pointSize(), 8);
    for (const QWidget* control : visibleControls()) {
        const QFontInfo actual(control->font());
        EXPECT_EQ(actual.family(), expected.family()) << Describe(control).toStdString();
        EXPECT_EQ(actual.pixelSize(), expected.pixelSize()) << Describe(control).toStdString();
    }
}

TEST_P(FormLayout, EnterPressesNoButtonByItself)
{
    // findChildren searches recursively here, so hidden and nested buttons count too.
    for (const QPushButton* button : form->findChildren<QPushButton*>())
        EXPECT_FALSE(button->isDefault()) << Describe(button).toStdString();
}

TEST_P(FormLayout, TheWindowKeepsItsSize)
{
    // Equal minimum and maximum sizes fix the window, so the layout checked above is the only one
    // a user can get.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
}

// The test names end with FormCase::name, for example Importer/FormLayout.OneFontThroughout/Main.
INSTANTIATE_TEST_SUITE_P(Importer, FormLayout, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

}  // namespace
