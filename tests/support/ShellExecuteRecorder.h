// Records every program start and link opening while it lives, starts
// nothing, and answers with a fixed result (success unless set otherwise).
// Restores the previous handler when it ends.
#pragma once

#include "platform/shell/ShellExecute.h"

#include <vector>

class ShellExecuteRecorder {
public:
    ShellExecuteRecorder();
    ~ShellExecuteRecorder();
    ShellExecuteRecorder(const ShellExecuteRecorder&) = delete;
    ShellExecuteRecorder& operator=(const ShellExecuteRecorder&) = delete;

    void setResult(int result) { result_ = result; }
    const std::vector<ShellExecuteRequest>& calls() const { return calls_; }
    std::size_t count() const { return calls_.size(); }
    const ShellExecuteRequest& last() const { return calls_.back(); }

private:
    std::vector<ShellExecuteRequest> calls_;
    int result_ = SHELL_EXECUTE_SUCCESS;
    ShellExecuteHandler previous_;
};
