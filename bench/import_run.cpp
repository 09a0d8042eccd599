// import_run: one import form's Start on a catalogue, without a window.
//
//   import_run --catalogue DB --source KIND FILE [--set NAME=VALUE]...
//
// Opens the database as the main form does (through the main form itself:
// its path edit, its source list and its Import button), fills the import
// form's source edit, sets the form's check boxes named by --set (a VALUE of
// 0 clears, anything else checks), presses Start, and prints every message
// box on stdout as "caption | text", the text broken into lines where the box
// breaks it. Exits 0 after the success message, 1 after an error message, 2
// on a usage error (said on stderr, where Qt's own warnings go too).
#include "importer/F_Main.h"
#include "importer/ImportForm.h"
#include "importer/ProgramUnits.h"
#include "foundation/LumListBox.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

// The sources the driver knows: the KIND on the command line and the source
// code of its entry in the main form's list.
struct TSourceKind {
    const char* Kind;
    int SourceCode;
};

const TSourceKind kSources[] = {
    {"readerware", 2},
    {"homebase", 7},
    {"librarything", 5},
    {"booklibrary", 3},
    {"allmybooks", 8},
    {"bookcollector", 6},
};

const QString kSuccessMessage =
    QStringLiteral("Data import completed successfully.\r\rYou can now open the database in Volarix.");

int Usage(const char* why)
{
    std::fprintf(stderr, "import_run: %s\n", why);
    std::fprintf(stderr, "usage: import_run --catalogue DB --source KIND FILE [--set NAME=VALUE]...\n  KIND:");
    for (const TSourceKind& s : kSources)
        std::fprintf(stderr, " %s", s.Kind);
    std::fprintf(stderr, "\n");
    return 2;
}

// A box as "caption | text", with the line breaks the box shows; each later
// line of the text is indented under its first, so that every line at the
// margin opens a box. Empty lines stay empty.
QString Printed(const MessageBoxRequest& box)
{
    const QString head = box.caption + QStringLiteral(" | ");
    QStringList lines = box.displayText().split(u'\n');
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            lines[i].prepend(QString(head.size(), u' '));
    return head + lines.join(u'\n');
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QString catalogue, kind, file;
    QList<QPair<QString, bool>> settings;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--catalogue" && i + 1 < args.size()) {
            catalogue = args[++i];
        } else if (args[i] == "--source" && i + 2 < args.size()) {
            kind = args[++i];
            file = args[++i];
        } else if (args[i] == "--set" && i + 1 < args.size() && args[i + 1].contains(u'=')) {
            const QString setting = args[++i];
            const qsizetype eq = setting.indexOf(u'=');
            settings.append({setting.left(eq), setting.mid(eq + 1) != QLatin1String("0")});
        } else {
            return Usage(qPrintable("unexpected argument " + args[i]));
        }
    }
    if (catalogue.isEmpty() || kind.isEmpty())
        return Usage("--catalogue and --source are required");
    int sourceCode = -1;
    for (const TSourceKind& s : kSources)
        if (kind == QLatin1String(s.Kind))
            sourceCode = s.SourceCode;
    if (sourceCode < 0)
        return Usage(qPrintable("unknown source kind " + kind));

    TUnitStartup units(ImporterUnits());
    try {
        units.Initialize();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "import_run: %s\n", error.what());
        return 1;
    }

    bool succeeded = false;
    setMessageBoxResponder([&](const MessageBoxRequest& box) {
        std::printf("%s\n", qPrintable(Printed(box)));
        std::fflush(stdout);
        if (box.text == kSuccessMessage)
            succeeded = true;
        return box.defaultAnswer();
    });

    QString usageError;
    setModalResponder([&](QDialog& dialog) {
        auto* form = qobject_cast<TImportForm*>(&dialog);
        if (!form) {
            usageError = "the source kind has no import form yet";
            return;
        }
        form->SourceEdit()->SetText(file);
        for (const auto& [name, checked] : settings) {
            auto* box = form->findChild<QCheckBox*>(name);
            if (!box) {
                usageError = "the import form has no check box " + name;
                return;
            }
            box->setChecked(checked);
        }
        form->btnStartClick(form->btnStart);
    });

    {
        auto mainForm = std::make_unique<TfrmMain>();
        mainForm->txtDB->SetText(catalogue);
        for (int i = 0; i < mainForm->lstApp->Count(); ++i)
            if (mainForm->lstApp->ItemObject(i).toInt() == sourceCode)
                mainForm->lstApp->SetItemIndex(i);
        mainForm->btnImportClick(mainForm->btnImport);
    }
    setModalResponder({});
    setMessageBoxResponder({});
    units.Finalize();

    if (!usageError.isEmpty())
        return Usage(qPrintable(usageError));
    // A picture's message does not end the import; only the closing message counts.
    return succeeded ? 0 : 1;
}
