#include "importer/ImportForm.h"

#include "foundation/LumFormEnh.h"
#include "foundation/OpDAO3x.h"
#include "importer/F_Main.h"
#include "importer/ImportRun.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/HelpSystem.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenCursor.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

const QString kSuccessMessage =
    QStringLiteral("Data import completed successfully.\r\rYou can now open the database in Volarix.");
const QString kErrorMessage = QStringLiteral("An error occurred\r\r");

// Sets the default cursor back on every way out of the run.
class TDefaultCursorOnExit {
public:
    TDefaultCursorOnExit() { Screen.SetCursor(crHourGlass); }
    ~TDefaultCursorOnExit() { Screen.SetCursor(crDefault); }
    TDefaultCursorOnExit(const TDefaultCursorOnExit&) = delete;
    TDefaultCursorOnExit& operator=(const TDefaultCursorOnExit&) = delete;
};

// The right edge of the form's column of controls (the source edit's).
constexpr int kColumnRight = 8 + 402;

// A label whose text runs past the column of controls (a font wider than the
// one the form was laid out with) has its letters set closer, just enough to
// fit, rather than being cut off at the form's edge.
void FitLabelIntoColumn(QLabel* label)
{
    const int room = kColumnRight - label->x();
    QFont font = label->font();
    for (int spacing = 99; label->sizeHint().width() > room && spacing >= 90; --spacing) {
        font.setLetterSpacing(QFont::PercentageSpacing, spacing);
        label->setFont(font);
    }
    label->adjustSize();
}

QLabel* MakeLabel(QWidget* form, const QString& name, const QString& text, int left, int top)
{
    auto* label = new QLabel(text, form);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    FitLabelIntoColumn(label);
    return label;
}

QPushButton* MakeButton(QWidget* form, const QString& name, const QString& text, int left, int top)
{
    auto* button = new QPushButton(text, form);
    button->setObjectName(name);
    button->setGeometry(left, top, 75, 25);
    // Enter in the source edit presses no button by itself.
    button->setAutoDefault(false);
    return button;
}

// The folder part of a path, with its final separator ('' when it has none).
QString FolderOf(const QString& path)
{
    const qsizetype end = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.left(end + 1);
}

// Rolls back the run that has just failed. Should the rollback fail in turn,
// the error the user must see is still the one that ended the run.
void RollBackFailedRun()
{
    try {
        TargetDatabase->Rollback();
    } catch (const std::exception&) {
    }
}

// The engine's own reasons for the failed engine call, each on a line of its
// own after the wrapper's message, which names only the call. They are read
// from the engine that opened the catalogue (the one the database sources are
// opened with too), before the rollback, whose failure would list reasons of
// its own.
QString EngineReasons(const std::exception& error)
{
    auto* engine = TargetDatabase ? dynamic_cast<DAODBEngine*>(TargetDatabase->Owner) : nullptr;
    return EngineReasonLines(error, engine, QStringLiteral("\r"));
}

}  // namespace

TImportForm::TImportForm(const TImportFormShape& shape, QWidget* owner)
    : TForm(owner), dlgOpen(this), FShape(shape)
{
    SetName(shape.Name);
    setWindowTitle(shape.Caption);
    SetBorderStyle(TFormBorderStyle::bsDialog);
    setFont(TahomaFont(8));
    resize(shape.ClientSize);

    Label1 = MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("Instructions"), 8, 8);
    QFont heading = Label1->font();
    heading.setBold(true);
    heading.setUnderline(true);
    Label1->setFont(heading);
    Label1->adjustSize();
    QLabel** steps[] = {&Label2, &Label4, &Label5};
    const char* stepNames[] = {"Label2", "Label4", "Label5"};
    for (int i = 0; i < shape.Steps.size() && i < 3; ++i)
        *steps[i] = MakeLabel(this, QLatin1String(stepNames[i]), shape.Steps[i], 8, 36 + 19 * i);

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::HLine);
    Shape1->setGeometry(8, shape.RuleTop, 401, 1);

    SourceLabel = MakeLabel(this, shape.SourceLabelName, shape.SourceLabelText, 8, shape.SourceLabelTop);
    FSourceEdit = new TRzButtonEdit(this);
    FSourceEdit->setObjectName(shape.SourceEditName);
    FSourceEdit->setGeometry(8, shape.SourceEditTop, 402, 21);
    FSourceEdit->SetButtonWidth(15);

    btnStart = MakeButton(this, QStringLiteral("btnStart"), QStringLiteral("&Start"), shape.StartLeft, shape.ButtonsTop);
    btnHelp = MakeButton(this, QStringLiteral("btnHelp"), QStringLiteral("&Help"), shape.HelpLeft, shape.ButtonsTop);
    btnCancel = MakeButton(this, QStringLiteral("btnCancel"), QStringLiteral("&Cancel"), shape.CancelLeft, shape.ButtonsTop);
    setTabOrder(btnStart, btnHelp);
    setTabOrder(btnHelp, btnCancel);
    setTabOrder(btnCancel, FSourceEdit);
    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(btnStart); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(btnHelp); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(btnCancel); });

    dlgOpen.DefaultExt = shape.DefaultExt;
    dlgOpen.Filter = shape.Filter;
    dlgOpen.Title = shape.Title;

    LumFormEnh1 = new TLumFormEnh(this);
    LumFormEnh1->SetTextHeight(13);
    // A dialog keeps its size; the window manager honours only size limits.
    LumFormEnh1->MinSizeX = LumFormEnh1->MaxSizeX = shape.ClientSize.width();
    LumFormEnh1->MinSizeY = LumFormEnh1->MaxSizeY = shape.ClientSize.height();
    LumFormEnh1->Loaded();
}

TImportForm::~TImportForm() = default;

void TImportForm::btnStartClick(QObject*)
{
    TargetDatabase->BeginTrans();
    bool committed = false;
    try {
        {
            TDefaultCursorOnExit cursor;
            TImportRun run(*this, FShape.ProgressPrefix, TargetTables(), FSourceEdit->Text());
            ImportSource(run);
            TargetDatabase->CommitTrans();
            committed = true;
        }
        ApplicationMessageBox(kSuccessMessage, windowTitle(), MB_OK | MB_ICONINFORMATION);
        Close();
    } catch (const std::exception& error) {
        const QString message = kErrorMessage + ExceptionMessage(error) + EngineReasons(error);
        if (!committed)
            RollBackFailedRun();
        ApplicationMessageBox(message, windowTitle(), MB_OK | MB_ICONERROR);
    }
}

void TImportForm::btnHelpClick(QObject*)
{
    ApplicationHelpContext(FShape.HelpContext);
}

void TImportForm::btnCancelClick(QObject*)
{
    Close();
}

void TImportForm::BrowseForSource(const QString& emptyFolder)
{
    const QString text = FSourceEdit->Text();
    dlgOpen.InitialDir = text.isEmpty() ? emptyFolder : FolderOf(text);
    dlgOpen.FileName.clear();
    if (dlgOpen.Execute())
        FSourceEdit->SetText(dlgOpen.FileName);
}
