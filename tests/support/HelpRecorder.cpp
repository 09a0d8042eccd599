/*
 * Swaps in a handler that stores each request, restoring the previous handler on destruction.
 */
#include "support/HelpRecorder.h"

HelpRecorder::HelpRecorder()
{
    previous_ = setHelpHandler([this](const HelpRequest& request) { calls_.push_back(request); });
}

HelpRecorder::~HelpRecorder() { setHelpHandler(std::move(previous_)); }
