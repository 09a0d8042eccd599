// The task dialog: a title, a main instruction, a content text, an icon and
// custom buttons (IDs 100, 101, ... in the order they were added).
//
// Execute shows it through the message-box seam (platform/ui/MessageBox.h), so
// a test's responder sees it like every other box: the text is the
// instruction, then a blank line and the content when there is one; the
// buttons are the standard set with the same captions ("&OK", "&Cancel",
// "&Yes", "&No", "&Retry"), and the answer comes back as the ID of the custom
// button it names; an answer that names none closed the dialog without a
// choice.
#pragma once

#include <QString>
#include <QStringList>

enum TTaskDialogIcon { tiInformation, tiQuestion, tiError, tiWarning };

class TAdvTaskDialog {
public:
    static constexpr int FirstButtonId = 100;

    QString Title;
    QString Instruction;
    QString Content;
    TTaskDialogIcon Icon = tiInformation;
    QStringList CustomButtons;
    int DefaultButton = FirstButtonId;

    // Shows the dialog modally and returns the ID of the chosen button. A
    // dialog closed without a choice gives IDCANCEL (2), which is no custom
    // button's ID. Raises std::invalid_argument for a set of buttons no
    // message box has.
    int Execute() const;

    // The text the message box shows.
    QString MessageText() const;
};
