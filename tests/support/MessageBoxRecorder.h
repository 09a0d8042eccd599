// Records every message box shown while it lives and answers them: from the
// queue of answers first, then with the fixed answer, or (when none is set)
// with the box's default button. Restores the previous responder when it ends.
#pragma once

#include "platform/ui/MessageBox.h"

#include <deque>
#include <optional>
#include <vector>

class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    // Answers for the next boxes, in order.
    void queueAnswer(int answer) { answers_.push_back(answer); }
    // The answer once the queue is empty (instead of each box's default button).
    void setFixedAnswer(int answer) { fixedAnswer_ = answer; }

    const std::vector<MessageBoxRequest>& calls() const { return calls_; }
    std::size_t count() const { return calls_.size(); }
    const MessageBoxRequest& last() const { return calls_.back(); }
    void clear() { calls_.clear(); }

private:
    int answer(const MessageBoxRequest& request);

    std::vector<MessageBoxRequest> calls_;
    std::deque<int> answers_;
    std::optional<int> fixedAnswer_;
    MessageBoxResponder previous_;
};
