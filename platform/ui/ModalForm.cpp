/*
 * Sends each modal form either to QDialog::exec() or to a test responder kept in one
 * function-local static, and maps the QDialog result to mrOk, mrCancel or the raw value the form
 * passed to done().
 */
#include "platform/ui/ModalForm.h"

namespace {

ModalResponder& responder()
{
    static ModalResponder r;
    return r;
}

int modalResult(int dialogResult)
{
    switch (dialogResult) {
    case QDialog::Accepted: return mrOk;
    case QDialog::Rejected: return mrCancel;
    default: return dialogResult;
    }
}

}  // namespace

ModalResponder setModalResponder(ModalResponder r)
{
    ModalResponder previous = std::move(responder());
    responder() = std::move(r);
    return previous;
}

int ShowModal(QDialog& form)
{
    if (!responder())
        return modalResult(form.exec());

    // A copy, so a responder that installs another one while it runs stays alive.
    const ModalResponder respond = responder();
    // Preset to Rejected, so a form the responder never accepts reports mrCancel.
    form.setResult(QDialog::Rejected);
    form.setWindowModality(Qt::ApplicationModal);
    form.show();
    respond(form);
    if (form.isVisible()) {
        form.close();
        if (form.isVisible())
            form.done(QDialog::Rejected);
    }
    return modalResult(form.result());
}
