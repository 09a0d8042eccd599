/*
 * Execute copies the dialog's properties into an OpenDialogRequest, which the installed responder
 * or a QFileDialog answers. Execute writes the chosen path and filter index back only on
 * confirmation. openDialogNameFilters turns the runtime's filter string into the Qt name filters
 * the real dialog shows.
 */
#include "platform/ui/OpenDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

OpenDialogResponder& responder()
{
    static OpenDialogResponder r;
    return r;
}

// The request's FilterIndex becomes the filter chosen in the dialog.
std::optional<QString> runFileDialog(OpenDialogRequest& request, QWidget* owner)
{
    QFileDialog dialog(owner, request.Title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode((request.Options & ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = openDialogNameFilters(request.Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // A FilterIndex of 0, a negative one or one past the last filter falls back to the first
        // filter; e.g. 3 with two filters selects filters.at(0).
        const int index = request.FilterIndex >= 1 && request.FilterIndex <= filters.size() ? request.FilterIndex : 1;
        dialog.selectNameFilter(filters.at(index - 1));
    }
    if (!request.DefaultExt.isEmpty())
        dialog.setDefaultSuffix(request.DefaultExt);
    // A start folder that does not exist leaves the dialog in its own default.
    if (!request.InitialDir.isEmpty() && QFileInfo(request.InitialDir).isDir())
        dialog.setDirectory(request.InitialDir);
    if (!request.FileName.isEmpty())
        dialog.selectFile(request.FileName);
    // A cancel, or an accept with no selected file, gives no value and leaves the request
    // unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    if (!filters.isEmpty())
        request.FilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return dialog.selectedFiles().constFirst();
}

}  // namespace

OpenDialogResponder setOpenDialogResponder(OpenDialogResponder r)
{
    OpenDialogResponder previous = std::move(responder());
    responder() = std::move(r);
    return previous;
}

QStringList openDialogNameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(u'|');
    // Reads description and pattern pairs; an odd trailing part is dropped, e.g. "A|*.a|B" gives
    // only "A (*.a)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            // Patterns are trimmed, so spaces around ";" are harmless.
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        result << QStringLiteral("%1 (%2)").arg(parts.at(i).trimmed(), patterns.join(u' '));
    }
    return result;
}

bool TOpenDialog::Execute()
{
    OpenDialogRequest request{DefaultExt, Filter, FilterIndex, Title, InitialDir, FileName, Options};
    const std::optional<QString> chosen = responder() ? responder()(request) : runFileDialog(request, FOwner);
    if (!chosen)
        return false;
    FileName = *chosen;
    // A responder gets a const request and cannot change it, so with one the old FilterIndex is
    // written back as it was.
    if (request.FilterIndex >= 1)
        FilterIndex = request.FilterIndex;
    return true;
}
