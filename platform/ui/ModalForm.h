// Showing a form modally (the form's ShowModal): the one road every modal
// form of the system takes, so a test can see which form is shown and drive
// it instead of a person.
//
// With no responder installed the form runs QDialog::exec(). With one, the
// form is shown (so its show handlers run) and handed to the responder, which
// may press its buttons, fill its edits and look at what it shows; when the
// responder returns and the form is still showing, it is closed as the user
// would close it (the window's close command, which the form may refuse; a
// refusing form is then hidden with the cancel result). The responder never
// waits for a person.
#pragma once

#include <QDialog>

#include <functional>

// Modal results (the ShowModal values of the runtime).
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

using ModalResponder = std::function<void(QDialog& form)>;

// Installs a responder (an empty one restores exec()); returns the previous one.
ModalResponder setModalResponder(ModalResponder responder);

// Shows the form modally and returns its modal result: mrOk when it was
// accepted, mrCancel when it was rejected or closed, else the value the form
// passed to done().
int ShowModal(QDialog& form);
