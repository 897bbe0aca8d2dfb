#include "plat/CrashReportAgent.h"

#include <deque>
#include <mutex>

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

CrashState& crashState()
{
    static CrashState s;
    return s;
}

template <typename T>
void keepLatest(std::deque<T>& records, T record)
{
    records.push_back(std::move(record));
    while (records.size() > CrashReportAgent::kMaxRecords) {
        records.pop_front();
    }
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
    if (s.started) {
        return;
    }
    s.started = true;
    s.appId = appId;
    s.debugMode = debugMode;
    s.logLevel = isLevel(logLevel) ? logLevel : kDefaultLogLevel;
}

bool CrashReportAgent::isStarted()
{
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.started;
}

std::string CrashReportAgent::appId()
{
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.appId;
}

bool CrashReportAgent::isDebugMode()
{
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.debugMode;
}

int CrashReportAgent::logLevel()
{
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.logLevel;
}

void CrashReportAgent::reportScriptError(const std::string& message, const std::string& traceback)
{
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    keepLatest(s.scriptErrors, ScriptError{message, traceback});
}

void CrashReportAgent::setUserId(const std::string& userId)
{
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.userId = userId;
}

std::string CrashReportAgent::userId()
{
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.userId;
}

void CrashReportAgent::setTag(long long tag)
{
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.tag = tag;
}

std::optional<long long> CrashReportAgent::tag()
{
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.tag;
}

bool CrashReportAgent::setUserValue(const std::string& key, const std::string& value)
{
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto found = s.userValues.find(key);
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
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.userValues;
}

void CrashReportAgent::log(int level, const std::string& tag, const std::string& text)
{
    CrashState& s = crashState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.started) {
        return;
    }
    LogLine line;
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
