#pragma once

// The figures of a benchmark run in a child process of its own: its CPU time and its peak
// resident memory, taken from the kernel's accounting of the child.
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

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

// Runs a program (argv[0] is its path) as a child, collects what it writes to its standard
// output and takes its usage; true when it exited with 0.
inline bool RunChildProcess(const std::vector<std::string>& argv, std::string& output,
                            TChildUsage& child) {
    int out[2];
    if (pipe(out) != 0) {
        return false;
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    return WaitChild(pid, child);
}

}  // namespace platdoc::bench
