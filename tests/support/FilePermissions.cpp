/*
 * Lowers the two capabilities that let root pass over file permissions, through raw capget, capset
 * and prctl calls. The object does this for the current thread while it lives; the free functions
 * do it for good in a child before exec.
 */
#include "support/FilePermissions.h"

#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool RunsAsRoot()
{
    return getuid() == 0 || geteuid() == 0;
}

}  // namespace

TFilePermissionsApply::TFilePermissionsApply()
{
    // If capget fails, lowered_ stays false, so the destructor restores nothing.
    if (syscall(SYS_capget, &header_, saved_) != 0)
        return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    // Both capabilities lie below 32, so only the first data word needs clearing.
    lowered[0].effective &= ~kOverrides;
    lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
}

TFilePermissionsApply::~TFilePermissionsApply()
{
    if (lowered_)
        syscall(SYS_capset, &header_, saved_);
}

void ObeyFilePermissionsAfterExec()
{
    // Exec gives a user other than root only the capabilities the program
    // file carries, and the driver carries none.
    if (!RunsAsRoot())
        return;
    // Dropping them from the bounding set needs CAP_SETPCAP, which
    // FilePermissionsCanBeObeyedAfterExec checks for root.
    prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return;
    // Clearing the inheritable bits as well keeps exec from handing the capabilities to the new
    // program.
    data[0].inheritable &= ~kOverrides;
    syscall(SYS_capset, &header, data);
}

bool FilePermissionsCanBeObeyedAfterExec()
{
    if (!RunsAsRoot())
        return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    return syscall(SYS_capget, &header, data) == 0 && (data[0].effective & (1u << CAP_SETPCAP)) != 0;
}
