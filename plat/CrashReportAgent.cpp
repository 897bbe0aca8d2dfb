/*
 * Keeps one process-wide record behind a single mutex, and the static methods are short locked
 * reads or writes of it. Single settings go through lockedCopy and lockedSet by a pointer to the
 * field, while methods that test before they change, or touch several fields, hold the lock
 * themselves. Reports and log lines go through keepLatest, which bounds their number.
 */
#include "plat/CrashReportAgent.h"

#include <deque>
#include <mutex>
#include <utility>

namespace plat {

namespace {

struct CrashState {
    std::mutex mutex;
    bool started = false;
    std::string appId;
    bool debugMode = false;
    int logLevel = CrashReportAgent::kDefaultLogLevel;
    std::string userId;
    std::optional<long long> tag;
    std::map<std::string, std::string> userValues;
    std::deque<CrashReportAgent::ScriptError> scriptErrors;
    std::deque<CrashReportAgent::LogLine> logLines;
};

// Made on the first call, which C++ guarantees happens once even when threads race, so no static
// initialization order matters.
CrashState& crashState()
{
    static CrashState s;
    return s;
}

// The caller holds the lock. At 100 records a new one makes 101, and the oldest is dropped from
// the front.
template <typename T>
void keepLatest(std::deque<T>& records, T record)
{
    records.push_back(std::move(record));
    while (records.size() > CrashReportAgent::kMaxRecords) {
        records.pop_front();
    }
}

// One setting, read or written under the lock.
template <typename T>
T lockedCopy(T CrashState::*field)
{
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The copy is made before the guard releases the mutex, so the caller never holds a reference
    // into shared state.
    return s.*field;
}

template <typename T>
void lockedSet(T CrashState::*field, T value)
{
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.*field = std::move(value);
}

bool isLevel(int level)
{
    return level >= CrashReportAgent::kLevelError && level <= CrashReportAgent::kLevelVerbose;
}

} // namespace

void CrashReportAgent::start(const std::string& appId, bool debugMode, int logLevel)
{
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The first start wins whole: a later one changes neither the id, the mode nor the level.
    if (s.started) {
        return;
    }
    s.started = true;
    s.appId = appId;
    s.debugMode = debugMode;
    // A number outside 0 to 4, such as 7, falls back to the warning level.
    s.logLevel = isLevel(logLevel) ? logLevel : kDefaultLogLevel;
}

bool CrashReportAgent::isStarted()
{
    return lockedCopy(&CrashState::started);
}

std::string CrashReportAgent::appId()
{
    return lockedCopy(&CrashState::appId);
}

bool CrashReportAgent::isDebugMode()
{
    return lockedCopy(&CrashState::debugMode);
}

int CrashReportAgent::logLevel()
{
    return lockedCopy(&CrashState::logLevel);
}

void CrashReportAgent::reportScriptError(const std::string& message, const std::string& traceback)
{
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Kept whether or not the client was started, unlike log lines.
    keepLatest(s.scriptErrors, ScriptError{message, traceback});
}

void CrashReportAgent::setUserId(const std::string& userId)
{
    lockedSet(&CrashState::userId, userId);
}

std::string CrashReportAgent::userId()
{
    return lockedCopy(&CrashState::userId);
}

void CrashReportAgent::setTag(long long tag)
{
    // The optional is spelled out because T is deduced from both arguments and they must agree.
    lockedSet(&CrashState::tag, std::optional<long long>(tag));
}

std::optional<long long> CrashReportAgent::tag()
{
    return lockedCopy(&CrashState::tag);
}

bool CrashReportAgent::setUserValue(const std::string& key, const std::string& value)
{
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto found = s.userValues.find(key);
    // A known key is updated before the limit is looked at, so it can still change when 50 values
    // are held.
    if (found != s.userValues.end()) {
        found->second = value;
        return true;
    }
    if (s.userValues.size() >= kMaxUserValues) {
        return false;
    }
    s.userValues.emplace(key, value);
    return true;
}

void CrashReportAgent::removeUserValue(const std::string& key)
{
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.userValues.erase(key);
}

std::map<std::string, std::string> CrashReportAgent::userValues()
{
    return lockedCopy(&CrashState::userValues);
}

void CrashReportAgent::log(int level, const std::string& tag, const std::string& text)
{
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.started) {
        return;
    }
    LogLine line;
    // An unknown level leaves the line's level empty, but the line itself is kept. The level given
    // to start does not filter here.
    if (isLevel(level)) {
        line.level = level;
    }
    line.tag = tag;
    line.text = text;
    keepLatest(s.logLines, std::move(line));
}

std::vector<CrashReportAgent::ScriptError> CrashReportAgent::scriptErrors()
{
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return {s.scriptErrors.begin(), s.scriptErrors.end()};
}

std::vector<CrashReportAgent::LogLine> CrashReportAgent::logLines()
{
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return {s.logLines.begin(), s.logLines.end()};
}

void CrashReportAgent::reset()
{
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Cleared field by field, since the mutex held here makes the state as a whole unassignable.
    s.started = false;
    s.appId.clear();
    s.debugMode = false;
    s.logLevel = kDefaultLogLevel;
    s.userId.clear();
    s.tag.reset();
    s.userValues.clear();
    s.scriptErrors.clear();
    s.logLines.clear();
}

} // namespace plat
