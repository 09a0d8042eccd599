/*
 * Holds the help handler, the application's help file and the last request in one static state.
 * Every request passes through ShowHelpContext, which records it before the handler or the desktop
 * fallback sees it.
 */
#include "platform/ui/HelpSystem.h"

#include "platform/ui/MessageBox.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

struct HelpState {
    HelpHandler handler;
    QString helpFile;
    std::optional<HelpRequest> last;
};

HelpState& state()
{
    static HelpState s;
    return s;
}

void openWithDesktop(const HelpRequest& request)
{
    const QFileInfo file(request.HelpFile);
    // An empty name, or a path that is not an existing regular file, is reported before any
    // program is asked to open it.
    if (request.HelpFile.isEmpty() || !file.isFile()) {
        ApplicationMessageBox(QStringLiteral("Cannot open the help file \"%1\".").arg(request.HelpFile),
                              QStringLiteral("Help"), MB_OK | MB_ICONERROR);
        return;
    }
    // The path is made absolute for the file URL; request.Context is not used on this path.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath())))
        ApplicationMessageBox(QStringLiteral("No program is set up to show the help file \"%1\".").arg(request.HelpFile),
                              QStringLiteral("Help"), MB_OK | MB_ICONERROR);
}

}  // namespace

HelpHandler setHelpHandler(HelpHandler handler)
{
    // The old handler is moved out before the new one moves in, so a test can restore it.
    HelpHandler previous = std::move(state().handler);
    state().handler = std::move(handler);
    return previous;
}

QString ApplicationHelpFile()
{
    return state().helpFile;
}

void SetApplicationHelpFile(const QString& helpFile)
{
    state().helpFile = helpFile;
}

void ApplicationHelpContext(int context)
{
    // With no help file set, the request carries an empty name, which the default handler reports
    // as a file it cannot open.
    ShowHelpContext(state().helpFile, context);
}

void ShowHelpContext(const QString& helpFile, int context)
{
    const HelpRequest request{helpFile, context};
    // Recorded before the handler runs, so the request is kept even if the handler throws.
    state().last = request;
    if (state().handler)
        state().handler(request);
    else
        openWithDesktop(request);
}

std::optional<HelpRequest> LastHelpRequest()
{
    return state().last;
}

void ClearLastHelpRequest()
{
    state().last.reset();
}
