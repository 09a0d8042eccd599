/*
 * Routes MessageBeep to an installed handler, or to the desktop beep when none is set; the handler
 * lives in a function-local static.
 */
#include "platform/ui/MessageBeep.h"

#include <QApplication>

namespace {
std::function<void(unsigned)>& beepHandler()
{
    static std::function<void(unsigned)> handler;
    return handler;
}
}  // namespace

void MessageBeep(unsigned type)
{
    // Only an installed handler sees the type, because QApplication::beep takes none.
    if (beepHandler())
        beepHandler()(type);
    else
        QApplication::beep();
}

void setMessageBeepHandler(std::function<void(unsigned type)> handler) { beepHandler() = std::move(handler); }
