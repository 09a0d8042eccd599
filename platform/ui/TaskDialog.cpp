/*
 * Turns a task dialog into a standard message box. Each custom button caption maps to an ID*
 * answer, and the answers, in order, must equal one MB_* button set. The icon and the default
 * button become flag bits. The box's answer is mapped back to the custom button ID at the same
 * position.
 */
#include "platform/ui/TaskDialog.h"

#include "platform/ui/MessageBox.h"

#include <stdexcept>
#include <vector>

namespace {

int answerOfCaption(const QString& caption)
{
    if (caption == QLatin1String("&OK"))
        return IDOK;
    if (caption == QLatin1String("&Cancel"))
        return IDCANCEL;
    if (caption == QLatin1String("&Yes"))
        return IDYES;
    if (caption == QLatin1String("&No"))
        return IDNO;
    if (caption == QLatin1String("&Retry"))
        return IDRETRY;
    // Captions compare exactly, ampersand and case included, so "OK" or "&Abort" raise
    // invalid_argument.
    throw std::invalid_argument("TAdvTaskDialog: no message-box button is captioned " + caption.toStdString());
}

unsigned iconFlags(TTaskDialogIcon icon)
{
    switch (icon) {
    case tiQuestion: return MB_ICONQUESTION;
    case tiError: return MB_ICONERROR;
    case tiWarning: return MB_ICONWARNING;
    case tiInformation: break;
    }
    return MB_ICONINFORMATION;
}

}  // namespace

QString TAdvTaskDialog::MessageText() const
{
    if (Content.trimmed().isEmpty())
        return Instruction;
    return Instruction + QStringLiteral("\r\n\r\n") + Content;
}

int TAdvTaskDialog::Execute() const
{
    std::vector<int> answers;
    for (const QString& caption : CustomButtons)
        answers.push_back(answerOfCaption(caption));

    unsigned flags = 0;
    bool known = false;
    // Ordered vectors are compared, so the captions must come in the order messageBoxAnswers lists
    // that type's buttons.
    for (unsigned type : {MB_OK, MB_OKCANCEL, MB_ABORTRETRYIGNORE, MB_YESNOCANCEL, MB_YESNO, MB_RETRYCANCEL}) {
        if (messageBoxAnswers(type) == answers) {
            flags = type;
            known = true;
            break;
        }
    }
    if (!known)
        throw std::invalid_argument("TAdvTaskDialog: no message box has these buttons");

    flags |= iconFlags(Icon);
    // DefaultButton 101 with two buttons gives index 1, shifted to 0x100, i.e. MB_DEFBUTTON2;
    // index 0 or one out of range leaves MB_DEFBUTTON1.
    const int defaultIndex = DefaultButton - FirstButtonId;
    if (defaultIndex > 0 && defaultIndex < static_cast<int>(answers.size()))
        flags |= static_cast<unsigned>(defaultIndex) << 8;

    const int answer = ApplicationMessageBox(MessageText(), Title, flags);
    // E.g. buttons "&OK", "&Cancel" and the answer IDCANCEL give position 1, returned as 101.
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (answers[i] == answer)
            return FirstButtonId + static_cast<int>(i);
    // No button was chosen: never answer as if the default one had been.
    return IDCANCEL;
}
