#pragma once

// The figures of a benchmark run in a child process of its own: its CPU time and its peak
// resident memory, taken from the kernel's accounting of the child.
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>

namespace platdoc::bench {

struct TChildUsage {
    double CpuSeconds = 0;  // user and system time
    double PeakMiB = 0;
};

// Waits for the child and takes its usage; true when it exited with 0.
inline bool WaitChild(pid_t pid, TChildUsage& child) {
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    child.PeakMiB = usage.ru_maxrss / 1024.0;
    child.CpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platdoc::bench
