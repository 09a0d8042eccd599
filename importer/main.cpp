// The program's main block.
#include <QApplication>
#include <QLabel>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "Volarix Importer needs a graphical display (DISPLAY or WAYLAND_DISPLAY is not set).\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Volarix Importer");
    QLabel placeholder("Volarix Importer");
    placeholder.setWindowTitle("Volarix Importer");
    placeholder.show();
    return app.exec();
}
