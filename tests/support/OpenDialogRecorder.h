// Answers every open-file dialog while it lives: records its settings and
// answers with the queued paths in order (an empty optional cancels), then
// with a cancel. Restores the previous responder when it ends.
#pragma once

#include "platform/ui/OpenDialog.h"

#include <deque>
#include <optional>
#include <vector>

class OpenDialogRecorder {
public:
    OpenDialogRecorder();
    ~OpenDialogRecorder();
    OpenDialogRecorder(const OpenDialogRecorder&) = delete;
    OpenDialogRecorder& operator=(const OpenDialogRecorder&) = delete;

    void queueAnswer(const std::optional<QString>& path) { answers_.push_back(path.value_or(QString())); }

    const std::vector<OpenDialogRequest>& calls() const { return calls_; }
    std::size_t count() const { return calls_.size(); }
    const OpenDialogRequest& last() const { return calls_.back(); }

private:
    std::vector<OpenDialogRequest> calls_;
    std::deque<QString> answers_;  // a null text cancels
    OpenDialogResponder previous_;
};
