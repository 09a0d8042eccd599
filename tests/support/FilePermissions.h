// File permissions as a user other than root meets them, for tests that need
// a file or folder the process truly cannot write, whoever runs them (the
// tests also run as root, who passes over permissions).
#pragma once

#include <linux/capability.h>

// While it lives, this thread no longer passes over file permissions, as a
// user other than root never does: its effective capabilities lose
// CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH, and get them back at the end.
class TFilePermissionsApply {
public:
    TFilePermissionsApply();
    ~TFilePermissionsApply();
    TFilePermissionsApply(const TFilePermissionsApply&) = delete;
    TFilePermissionsApply& operator=(const TFilePermissionsApply&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool lowered_ = false;
};

// For a child process between fork and exec: the program it then runs passes
// over no file permission either, though root runs it (the two capabilities
// leave the bounding and inheritable sets, so exec does not give them back).
// Makes system calls only.
void ObeyFilePermissionsAfterExec();
// Whether ObeyFilePermissionsAfterExec can do that in a child of this
// process: always for a user other than root, for root only with the right
// to give up capabilities for good (CAP_SETPCAP).
bool FilePermissionsCanBeObeyedAfterExec();
