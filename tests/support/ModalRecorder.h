// Answers every modal showing while it lives: records which form was shown
// (its class name and caption), runs the queued action for it (or the fixed
// one) and lets the seam close it. Restores the previous responder when it ends.
#pragma once

#include "platform/ui/ModalForm.h"

#include <QString>

#include <deque>
#include <vector>

struct ModalShowing {
    QString className;  // the form's C++ class (its meta-object's name)
    QString caption;    // the window title when it was shown
};

class ModalRecorder {
public:
    ModalRecorder();
    ~ModalRecorder();
    ModalRecorder(const ModalRecorder&) = delete;
    ModalRecorder& operator=(const ModalRecorder&) = delete;

    // Actions for the next showings, in order; then the fixed action (none:
    // the form is only closed).
    void queueAction(ModalResponder action) { actions_.push_back(std::move(action)); }
    void setFixedAction(ModalResponder action) { fixed_ = std::move(action); }

    const std::vector<ModalShowing>& calls() const { return calls_; }
    std::size_t count() const { return calls_.size(); }
    const ModalShowing& last() const { return calls_.back(); }

private:
    void respond(QDialog& form);

    std::vector<ModalShowing> calls_;
    std::deque<ModalResponder> actions_;
    ModalResponder fixed_;
    ModalResponder previous_;
};
