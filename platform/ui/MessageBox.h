// The one road of every message box of the system (the application's
// MessageBox and MessageDlg style): text, caption and flags with the Windows
// MB_* numbers in, an ID* number out.
//
// Tests (and the headless import driver) install a responder that sees every
// box and answers it; with no responder a real QMessageBox is shown, modal to
// the active window. Texts keep the system's CR line breaks; only what shows
// them (displayText) turns them into line breaks.
#pragma once

#include <QString>

#include <functional>
#include <vector>

// Buttons (low four bits of the flags).
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_TYPEMASK = 0xF;
// Icons.
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_ICONMASK = 0xF0;
// Default button.
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_DEFMASK = 0xF00;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxRequest {
    QString text;
    QString caption;
    unsigned flags = MB_OK;

    unsigned buttons() const { return flags & MB_TYPEMASK; }
    unsigned icon() const { return flags & MB_ICONMASK; }
    // The answer the box's default button gives (MB_DEFBUTTONn of its buttons).
    int defaultAnswer() const;
    // The text as the box shows it: each CR LF, CR or LF one line break ("\n").
    QString displayText() const;
};

// The ID* numbers of the buttons a flags value shows, in their order.
std::vector<int> messageBoxAnswers(unsigned flags);

using MessageBoxResponder = std::function<int(const MessageBoxRequest&)>;

// Installs a responder (an empty one restores the real box); returns the previous one.
MessageBoxResponder setMessageBoxResponder(MessageBoxResponder responder);

// Shows the box (or asks the responder) and returns the ID* of the pressed button.
// Closing a real box without a button gives IDCANCEL when it has a Cancel
// button, else IDNO when it has a No button, else its default answer.
int ApplicationMessageBox(const QString& text, const QString& caption, unsigned flags);
