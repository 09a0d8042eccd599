// Records every help request while it lives and opens nothing. Restores the
// previous handler when it ends.
#pragma once

#include "platform/ui/HelpSystem.h"

#include <vector>

class HelpRecorder {
public:
    HelpRecorder();
    ~HelpRecorder();
    HelpRecorder(const HelpRecorder&) = delete;
    HelpRecorder& operator=(const HelpRecorder&) = delete;

    const std::vector<HelpRequest>& calls() const { return calls_; }
    std::size_t count() const { return calls_.size(); }
    const HelpRequest& last() const { return calls_.back(); }

private:
    std::vector<HelpRequest> calls_;
    HelpHandler previous_;
};
