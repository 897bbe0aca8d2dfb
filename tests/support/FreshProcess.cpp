/*
 * Starts the running test program again as a child, with a chosen test filter and a merged
 * environment. startFreshProcess builds both and returns the process id at once; runInFreshProcess
 * calls it, waits for the child and reduces its wait status to one number.
 */
#include "FreshProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// POSIX leaves it to the program to declare this.
extern char** environ;

namespace fw::test {

pid_t startFreshProcess(const std::string& filter, const std::vector<std::string>& environment)
{
    std::vector<std::string> entries(environment);
    for (char** e = environ; *e != nullptr; ++e) {
        const char* equals = std::strchr(*e, '=');
        const size_t nameLength = equals ? static_cast<size_t>(equals - *e) : std::strlen(*e);
        bool overridden = false;
        for (const std::string& given : environment) {
            // The whole name must match: a given "AB=1" does not override an inherited "A=2",
            // since the character after "A" is 'B', not '='. The size test keeps that index in
            // range.
            overridden = overridden || (given.size() > nameLength &&
                                        given.compare(0, nameLength, *e, nameLength) == 0 && given[nameLength] == '=');
        }
        // The child runs the one test it is given: a shard's share of the
        // program's tests would leave it out in every shard but the first.
        const bool shardSetting = std::strncmp(*e, "GTEST_TOTAL_SHARDS=", 19) == 0 ||
                                  std::strncmp(*e, "GTEST_SHARD_INDEX=", 18) == 0 ||
                                  std::strncmp(*e, "GTEST_SHARD_STATUS_FILE=", 24) == 0;
        if (!overridden && !shardSetting) {
            entries.emplace_back(*e);
        }
    }
    // Pointers are taken only once the entries are complete; adding more could move the strings
    // and leave these dangling.
    std::vector<char*> env;
    for (std::string& entry : entries) {
        env.push_back(entry.data());
    }
    env.push_back(nullptr);

    // Linux resolves this link to the running program, whatever the working directory or argv[0].
    std::string exe = "/proc/self/exe";
    std::string filterArg = "--gtest_filter=" + filter;
    std::string disabled = "--gtest_also_run_disabled_tests";
    std::string brief = "--gtest_brief=1";
    char* argv[] = {exe.data(), filterArg.data(), disabled.data(), brief.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, env.data()) != 0) {
        return -1;
    }
    return pid;
}

int runInFreshProcess(const std::string& filter, const std::vector<std::string>& environment)
{
    const pid_t pid = startFreshProcess(filter, environment);
    if (pid < 0) {
        return -1;
    }
    int status = 0;
    // A signal can interrupt the wait; trying again keeps the child from being left unreaped.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    // An exit status of 3 gives 3; death by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace fw::test
