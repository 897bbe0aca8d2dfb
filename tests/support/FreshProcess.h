// Runs some of this test program's tests again in a new process of their
// own: for behaviour that only a fresh process shows (class-wide state seen
// for the first time, what survives a process that is killed).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace fw::test {

// Runs this program with --gtest_filter=filter (disabled tests included) and
// the given environment entries ("NAME=value") set over the current ones.
// The child's exit status, or -1 when it did not exit normally.
int runInFreshProcess(const std::string& filter, const std::vector<std::string>& environment = {});

// Starts the same child without waiting for it, for a test that kills it
// mid-work; the caller reaps it with waitpid. -1 when it could not start.
pid_t startFreshProcess(const std::string& filter, const std::vector<std::string>& environment = {});

} // namespace fw::test
