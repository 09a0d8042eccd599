/*
 * Installs an open-dialog responder that records each request and answers from the queue. The
 * replaced responder comes back in the destructor.
 */
#include "support/OpenDialogRecorder.h"

OpenDialogRecorder::OpenDialogRecorder()
{
    previous_ = setOpenDialogResponder([this](const OpenDialogRequest& request) -> std::optional<QString> {
        calls_.push_back(request);
        if (answers_.empty())
            return std::nullopt;
        const QString answer = answers_.front();
        answers_.pop_front();
        // Only a null QString cancels. An empty but non-null path is returned as given.
        if (answer.isNull())
            return std::nullopt;
        return answer;
    });
}

OpenDialogRecorder::~OpenDialogRecorder() { setOpenDialogResponder(std::move(previous_)); }
