// TOpenDialog: the open-file dialog of the system's forms. The properties
// are set, Execute() asks for a file, and on confirmation FileName holds the
// chosen file's full path.
//
// Filter is in the runtime's form: pairs of a description and its patterns,
// all separated by "|", patterns of one pair separated by ";"
// ("CSV File|*.csv;*.tab|All Files|*.*"). FilterIndex is 1-based.
//
// Every Execute() goes through one seam: a test installs a responder that
// sees the dialog's settings and answers with a path or with a cancel; with
// no responder a QFileDialog is shown.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// Options of the dialog. Without ofFileMustExist any name may be typed; with
// it only an existing file can be chosen. The others are kept as given (the
// Qt dialog always behaves as they ask).
enum TOpenOption : unsigned {
    ofHideReadOnly = 1u << 0,
    ofPathMustExist = 1u << 1,
    ofFileMustExist = 1u << 2,
    ofShareAware = 1u << 3,
    ofEnableSizing = 1u << 4,
};

struct OpenDialogRequest {
    QString DefaultExt;
    QString Filter;
    int FilterIndex = 1;
    QString Title;
    QString InitialDir;
    QString FileName;
    unsigned Options = 0;
};

// The chosen path, or no value for a cancelled dialog.
using OpenDialogResponder = std::function<std::optional<QString>(const OpenDialogRequest&)>;

// Installs a responder (an empty one restores the real dialog); returns the previous one.
OpenDialogResponder setOpenDialogResponder(OpenDialogResponder responder);

// The runtime's filter text as Qt name filters: "CSV File (*.csv *.tab)", "All Files (*)".
QStringList openDialogNameFilters(const QString& filter);

class TOpenDialog {
public:
    explicit TOpenDialog(QWidget* owner = nullptr) : FOwner(owner) {}

    QString DefaultExt;
    QString Filter;
    int FilterIndex = 1;
    QString Title;
    QString InitialDir;
    QString FileName;
    unsigned Options = 0;

    // True when the user chose a file; FileName is then its full path (with
    // DefaultExt added when the typed name had no extension) and FilterIndex
    // the filter the user left the dialog with. On a cancel nothing changes.
    bool Execute();

private:
    QWidget* FOwner;
};
