/*
 * Installs a shell-execute handler that records each request and returns result_ without starting
 * anything, and restores the previous handler on destruction.
 */
#include "support/ShellExecuteRecorder.h"

ShellExecuteRecorder::ShellExecuteRecorder()
{
    previous_ = setShellExecuteHandler([this](const ShellExecuteRequest& request) {
        calls_.push_back(request);
        return result_;
    });
}

ShellExecuteRecorder::~ShellExecuteRecorder() { setShellExecuteHandler(std::move(previous_)); }
