/*
 * Installs itself as the modal responder and records every form shown. The constructor keeps the
 * replaced responder, and the destructor reinstates it.
 */
#include "support/ModalRecorder.h"

ModalRecorder::ModalRecorder()
{
    previous_ = setModalResponder([this](QDialog& form) { respond(form); });
}

ModalRecorder::~ModalRecorder() { setModalResponder(std::move(previous_)); }

void ModalRecorder::respond(QDialog& form)
{
    calls_.push_back({QString::fromLatin1(form.metaObject()->className()), form.windowTitle()});
    ModalResponder action;
    if (!actions_.empty()) {
        // The action is moved out before the pop, which destroys the front element.
        action = std::move(actions_.front());
        actions_.pop_front();
    } else {
        action = fixed_;
    }
    // An empty action leaves the form untouched.
    if (action)
        action(form);
}
