// What a process leaves on disk when it is killed at any moment of its
// saving: a child test kills itself right after its n-th file replacement
// (every store writes through plat::writeFileAtomically), and the parent
// runs it once for each n, from the same start, until a run ends by itself.
// Between two replacements nothing new is on disk, so these runs see every
// state a kill can leave. For tests that link plat.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "FreshProcess.h"
#include "plat/AtomicFile.h"

namespace fw::test {

inline std::atomic<int>& replacementsBeforeKill()
{
    static std::atomic<int> left{0};
    return left;
}

// In the child: when the parent named n (FW_TEST_KILL_AT), the process is
// killed right after its n-th file replacement from now on.
inline void armKillAtReplacement()
{
    const char* at = std::getenv("FW_TEST_KILL_AT");
    const int n = at != nullptr ? std::atoi(at) : 0;
    if (n <= 0) {
        return;
    }
    replacementsBeforeKill() = n;
    plat::setReplacementObserver([](const std::string&) {
        if (--replacementsBeforeKill() == 0) {
            ::kill(::getpid(), SIGKILL);
        }
    });
}

// In the parent: runs the child test (filter) killed after its first
// replacement, then after its second, and so on, each run with the
// environment environment(n) gives; after(n, killed) looks at what the run
// left. A run that ends by itself must pass, and ends the series. Answers how
// many runs were killed, or -1 when none ended within the limit.
inline int runKilledAtEachReplacement(const std::string& filter,
                                      const std::function<std::vector<std::string>(int n)>& environment,
                                      const std::function<void(int n, bool killed)>& after, int limit = 100)
{
    for (int n = 1; n <= limit; ++n) {
        std::vector<std::string> entries = environment(n);
        entries.push_back("FW_TEST_KILL_AT=" + std::to_string(n));
        const pid_t child = startFreshProcess(filter, entries);
        if (child <= 0) {
            ADD_FAILURE() << "cannot start " << filter;
            return -1;
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0) {
            if (errno != EINTR) {
                ADD_FAILURE() << "cannot wait for " << filter;
                return -1;
            }
        }
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (!killed) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << filter << " failed when not killed";
        }
        after(n, killed);
        if (!killed) {
            return n - 1;
        }
    }
    return -1;
}

} // namespace fw::test
