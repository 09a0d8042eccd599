// The program's main block: the application object, the units' start-up
// code, the help file cleared and the title set, the main form made, and the
// message loop until the main form closes; then the units' exit code.
#include "importer/F_Main.h"
#include "importer/ProgramUnits.h"
#include "platform/ui/Application.h"
#include "platform/ui/HelpSystem.h"
#include "platform/ui/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

QtMessageHandler qtMessageHandler = nullptr;
bool platformPluginFailed = false;

// While the application object is made, Qt aborts the process when no
// platform plugin can be made. Where a plugin was found but could not be
// loaded, which is how the X11 and Wayland plugins fail when no server is
// behind DISPLAY or no compositor behind WAYLAND_DISPLAY, that end is the
// plain message and exit status of a missing display instead; Qt's own reason
// has been printed just before. Any other fatal message (a platform plugin
// that is not installed, say) ends as Qt ends it.
void EndWhenNoDisplayOpens(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (qstrcmp(context.category, "qt.qpa.plugin") == 0
        && message.startsWith(QLatin1String("Could not load the Qt platform plugin")))
        platformPluginFailed = true;
    if (type != QtFatalMsg || !platformPluginFailed) {
        qtMessageHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "Volarix Importer needs a graphical display (the one named by DISPLAY or WAYLAND_DISPLAY "
                         "could not be opened).\n");
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "Volarix Importer needs a graphical display (DISPLAY or WAYLAND_DISPLAY is not set).\n");
        return 1;
    }
    qtMessageHandler = qInstallMessageHandler(EndWhenNoDisplayOpens);
    VclApplication app(argc, argv);
    qInstallMessageHandler(qtMessageHandler);

    TUnitStartup units(ImporterUnits());
    try {
        units.Initialize();
    } catch (const std::exception& error) {
        // A unit that cannot start keeps the program from starting.
        std::fprintf(stderr, "Volarix Importer: %s\n", error.what());
        ApplicationMessageBox(QString::fromUtf8(error.what()), QStringLiteral("Volarix Importer"), MB_OK | MB_ICONERROR);
        return 1;
    }

    SetApplicationHelpFile(QString());
    VclApplication::setApplicationName(QStringLiteral("Volarix Importer"));

    int result = 0;
    {
        auto mainForm = std::make_unique<TfrmMain>();
        setApplicationMainForm(mainForm.get());
        mainForm->show();
        result = app.exec();
    }
    try {
        units.Finalize();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Volarix Importer: %s\n", error.what());
    }
    return result;
}
