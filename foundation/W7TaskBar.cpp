#include "foundation/W7TaskBar.h"

#include "foundation/LumCommonBase.h"

void InitTaskbarList()
{
    if (!IsWindows7OrLater())
        return;
    // The Linux desktops offer no taskbar-list object to create, so there is
    // nothing to initialise, keep or release; start-up simply goes on.
}
