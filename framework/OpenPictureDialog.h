// The open-picture dialog the rich-text editor asks for a picture file with.
// The properties are set, Execute() asks for a file, and on confirmation
// FileName holds the chosen file's full path and FilterIndex the filter in
// use.
//
// Filter is in the runtime's form: pairs of a description and its patterns,
// all separated by "|", patterns of one pair separated by ";"
// ("PNG Files|*.png|All Files|*.*"). FilterIndex is 1-based.
//
// Every Execute() goes through one seam: a test installs a responder that
// sees the dialog and answers with a path (and may change the filter index)
// or with a cancel; with no responder a QFileDialog is shown.
#pragma once

#include <QString>

#include <functional>
#include <optional>

// Options of the dialog, as the system names them; the Qt dialog always
// behaves as they ask (existing files in existing folders, resizable).
enum TOpenOption : unsigned {
    ofHideReadOnly = 1u << 0,
    ofPathMustExist = 1u << 1,
    ofFileMustExist = 1u << 2,
    ofShareAware = 1u << 3,
    ofEnableSizing = 1u << 4,
};

class TOpenPictureDialog;

// The chosen path, or no value for a cancelled dialog.
using OpenPictureDialogResponder = std::function<std::optional<QString>(TOpenPictureDialog& dialog)>;

// Installs a responder (an empty one restores the real dialog); returns the previous one.
OpenPictureDialogResponder setOpenPictureDialogResponder(OpenPictureDialogResponder responder);

class TOpenPictureDialog {
public:
    QString Filter;
    int FilterIndex = 1;
    QString Title;
    QString InitialDir;
    QString FileName;
    unsigned Options = 0;

    // True when the user chose a file. On a cancel FileName and FilterIndex
    // are unchanged.
    bool Execute();
};
