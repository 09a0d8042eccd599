/*
 * Asks a question using Windows-style flags. The button set comes from the type bits, the default
 * button from the default-button bits, and the icon from the icon bits. ApplicationMessageBox
 * gives the request to an installed responder or shows a QMessageBox. When no widget application
 * exists, it writes to stderr and takes the default answer. The real box answers with the ID of
 * one of the buttons the flags name.
 */
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

MessageBoxResponder& responder()
{
    static MessageBoxResponder r;
    return r;
}

// Any answer outside the known IDs maps to NoButton.
QMessageBox::StandardButton buttonFor(int answer)
{
    switch (answer) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon iconFor(unsigned icon)
{
    switch (icon) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// What closing a real box without a button answers: Cancel where it has one,
// else No where it has one (a question closed unanswered is never a Yes,
// whichever button is the default), else its default answer.
int closeAnswer(const std::vector<int>& answers, const MessageBoxRequest& request)
{
    // For example, MB_YESNO gives {IDYES, IDNO}; there is no Cancel, so No is the close answer.
    for (int answer : {IDCANCEL, IDNO})
        if (std::find(answers.begin(), answers.end(), answer) != answers.end())
            return answer;
    return request.defaultAnswer();
}

int showRealBox(const MessageBoxRequest& request)
{
    const std::vector<int> answers = messageBoxAnswers(request.flags);
    // qobject_cast gives null for a non-widget application, and also when no application exists,
    // because instance() is then null.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No widgets to show a box with: say it on stderr and take the default.
        std::fprintf(stderr, "%s | %s\n", qPrintable(request.caption), qPrintable(request.displayText()));
        return request.defaultAnswer();
    }
    QMessageBox box(iconFor(request.icon()), request.caption, request.displayText(), QMessageBox::NoButton,
                    QApplication::activeWindow());
    // PlainText stops Qt from treating tags in the message as rich text.
    box.setTextFormat(Qt::PlainText);
    // Buttons are added in the order messageBoxAnswers lists them, so the default-button index
    // counts along the same order.
    for (int answer : answers)
        box.addButton(buttonFor(answer));
    box.setDefaultButton(buttonFor(request.defaultAnswer()));
    const int onClose = closeAnswer(answers, request);
    // Pressing Escape gives this answer.
    box.setEscapeButton(buttonFor(onClose));
    box.exec();
    // If no listed button was clicked, the close answer is returned.
    for (int answer : answers)
        if (box.clickedButton() == box.button(buttonFor(answer)))
            return answer;
    return onClose;
}

}  // namespace

std::vector<int> messageBoxAnswers(unsigned flags)
{
    // The type bits pick the buttons; an unknown type gets a lone OK.
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

QString MessageBoxRequest::displayText() const
{
    QString shown = text;
    // CRLF is replaced first, so a pair becomes one newline rather than two.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

int MessageBoxRequest::defaultAnswer() const
{
    const std::vector<int> answers = messageBoxAnswers(flags);
    // Shifted down by 8 to a button index, where 0 picks the first answer. MB_YESNO with index 1
    // gives IDNO; an index beyond the buttons falls back to the first.
    const std::size_t index = (flags & MB_DEFMASK) >> 8;
    return index < answers.size() ? answers[index] : answers.front();
}

MessageBoxResponder setMessageBoxResponder(MessageBoxResponder r)
{
    MessageBoxResponder previous = std::move(responder());
    responder() = std::move(r);
    return previous;
}

int ApplicationMessageBox(const QString& text, const QString& caption, unsigned flags)
{
    const MessageBoxRequest request{text, caption, flags};
    // A responder's answer is returned as it stands, without checking it against the buttons.
    if (responder())
        return responder()(request);
    return showRealBox(request);
}
