// The program's main block: the application object, the units' start-up
// code, the help file cleared and the title set, the main form made, and the
// message loop until the main form closes; then the units' exit code.
#include "importer/F_Main.h"
#include "importer/ProgramUnits.h"
#include "platform/ui/Application.h"
#include "platform/ui/HelpSystem.h"
#include "platform/ui/MessageBox.h"

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "Volarix Importer needs a graphical display (DISPLAY or WAYLAND_DISPLAY is not set).\n");
        return 1;
    }
    VclApplication app(argc, argv);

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
