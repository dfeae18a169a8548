// Replays the fuzzing corpus of one target: every input runs in a child process of its own with
// an address-space limit, so an input that once crashed, hung or ran out of memory fails the
// test again if its fault comes back.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzEntries.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr rlim_t kAddressSpaceLimit = rlim_t(1) << 30;  // 1 GB
constexpr unsigned kSecondsPerInput = 60;

// Runs one input in a child; an empty text when it ran through, else what went wrong.
std::string RunChild(platdoc::fuzz::TFuzzEntry entry, const std::filesystem::path& input) {
    std::ifstream stream(input, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(stream)),
                                  std::istreambuf_iterator<char>());
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        return "fork failed";
    }
    if (child == 0) {
        // The sanitizers reserve far more address space than they use; their own allocator
        // limits stand in for the limit there.
        if (!kAddressSanitizer) {
            const rlimit limit{kAddressSpaceLimit, kAddressSpaceLimit};
            setrlimit(RLIMIT_AS, &limit);
        }
        alarm(kSecondsPerInput);
        entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        std::fflush(nullptr);
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) < 0) {
        return "waitpid failed";
    }
    if (WIFSIGNALED(status)) {
        return WTERMSIG(status) == SIGALRM ? "hung"
                                           : std::string("signal ") + strsignal(WTERMSIG(status));
    }
    if (WEXITSTATUS(status) != 0) {
        return "exit status " + std::to_string(WEXITSTATUS(status));
    }
    return std::string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s template|document|substitution CORPUS-DIR...\n", argv[0]);
        return 2;
    }
    const platdoc::fuzz::TFuzzEntry entry = platdoc::fuzz::EntryByName(argv[1]);
    if (!entry) {
        std::fprintf(stderr, "unknown target %s\n", argv[1]);
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    for (int i = 2; i < argc; ++i) {
        for (const auto& item : std::filesystem::directory_iterator(argv[i])) {
            if (item.is_regular_file()) {
                inputs.push_back(item.path());
            }
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    int failures = 0;
    for (const auto& input : inputs) {
        const std::string failure = RunChild(entry, input);
        if (!failure.empty()) {
            std::fprintf(stderr, "FAILED %s: %s\n", input.c_str(), failure.c_str());
            ++failures;
        }
    }
    std::printf("%zu inputs, %d failed\n", inputs.size(), failures);
    return failures == 0 ? 0 : 1;
}
