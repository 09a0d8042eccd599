/*
 * Runs the open-picture dialog. A responder function can be installed; it lives in one
 * function-local static shared by every dialog and is used instead of any window. Without one, a
 * Qt file dialog is built from the pipe-separated Filter string.
 */
#include "framework/OpenPictureDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

namespace {

OpenPictureDialogResponder& responder()
{
    static OpenPictureDialogResponder current;
    return current;
}

// "PNG Files|*.png|All Files|*.*" as Qt name filters: "PNG Files (*.png)", "All Files (*)".
QStringList NameFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Descriptions and patterns alternate, so a trailing description with no patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(u' '));
    }
    return filters;
}

}  // namespace

OpenPictureDialogResponder setOpenPictureDialogResponder(OpenPictureDialogResponder newResponder)
{
    // The old responder is returned so a caller can put it back.
    OpenPictureDialogResponder previous = std::move(responder());
    responder() = std::move(newResponder);
    return previous;
}

bool TOpenPictureDialog::Execute()
{
    if (responder()) {
        // The responder gets the dialog by reference. On cancel or an empty name the filter index
        // is restored, and FileName is left alone.
        const int filterIndex = FilterIndex;
        const std::optional<QString> chosen = responder()(*this);
        if (!chosen || chosen->isEmpty()) {
            FilterIndex = filterIndex;
            return false;
        }
        FileName = *chosen;
        return true;
    }

    QFileDialog dialog(QApplication::activeWindow(), Title, InitialDir);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filters = NameFilters(Filter);
    dialog.setNameFilters(filters);
    // FilterIndex counts from 1; out of range leaves Qt's default filter.
    if (FilterIndex >= 1 && FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[FilterIndex - 1]);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().constFirst();
    // Back to a count from 1; a filter not in the list gives 0.
    FilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}
