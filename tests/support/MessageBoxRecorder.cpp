/*
 * Installs itself as the message box responder and records every request. The constructor keeps
 * the replaced responder and the destructor puts it back.
 */
#include "support/MessageBoxRecorder.h"

MessageBoxRecorder::MessageBoxRecorder()
{
    previous_ = setMessageBoxResponder([this](const MessageBoxRequest& request) { return answer(request); });
}

MessageBoxRecorder::~MessageBoxRecorder() { setMessageBoxResponder(std::move(previous_)); }

int MessageBoxRecorder::answer(const MessageBoxRequest& request)
{
    calls_.push_back(request);
    // Each box uses up one queued answer. After the queue is empty, the fixed answer or the
    // default applies.
    if (!answers_.empty()) {
        const int a = answers_.front();
        answers_.pop_front();
        return a;
    }
    return fixedAnswer_ ? *fixedAnswer_ : request.defaultAnswer();
}
