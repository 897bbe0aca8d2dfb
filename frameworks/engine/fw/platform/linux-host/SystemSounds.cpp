/*
 * Keeps a log of requested system and alert sounds, each stored with the model name set at that
 * moment, in one process-wide state whose accesses all take the same mutex.
 */
#include "platform/linux-host/SystemSounds.h"

#include <deque>
#include <mutex>

namespace fw::host {

namespace {
constexpr size_t kMaxRecorded = 256;

struct State {
    std::mutex mutex;
    std::string model = "iPhone";
    std::deque<SystemSounds::Played> played;
};

State& state()
{
    // Built on first use, which C++ makes safe even when several threads arrive at once.
    static State s;
    return s;
}

void record(SystemSounds::Kind kind, unsigned soundId)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Dropping one entry before each push holds the log at 256: the 257th sound pushes out the
    // oldest.
    if (s.played.size() == kMaxRecorded) {
        s.played.pop_front();
    }
    s.played.push_back({s.model, kind, soundId});
}
} // namespace

void SystemSounds::setModel(const std::string& model)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.model = model;
}

std::string SystemSounds::getModel()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.model;
}

void SystemSounds::playSystemSound(unsigned soundId)
{
    record(Kind::SystemSound, soundId);
}

void SystemSounds::playAlertSound(unsigned soundId)
{
    record(Kind::AlertSound, soundId);
}

std::vector<SystemSounds::Played> SystemSounds::played()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Returns a copy made under the lock, so later sounds do not disturb the caller's list.
    return {s.played.begin(), s.played.end()};
}

void SystemSounds::clearPlayed()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.played.clear();
}

} // namespace fw::host
