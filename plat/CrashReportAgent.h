// Stands in for the crash-report service's client: started once with the
// application's id at the service, it keeps the user id, a tag, user values,
// the script errors reported to it and its log lines, which the service
// would receive with the next crash. Here they stay in memory, the latest
// kMaxRecords of each kind, for whoever looks (tests, a debug screen);
// nothing leaves the machine. The application id is a key: kept, never
// logged or printed. Safe from any thread.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class CrashReportAgent {
public:
    static constexpr size_t kMaxRecords = 100;
    // More user values than this are refused, as the service keeps no more.
    static constexpr size_t kMaxUserValues = 50;
    // The log levels 0 to 4; every other number means none.
    static constexpr int kLevelError = 0;
    static constexpr int kLevelWarning = 1;
    static constexpr int kLevelInfo = 2;
    static constexpr int kLevelDebug = 3;
    static constexpr int kLevelVerbose = 4;
    // What the client sends with a report: lines of this level and above.
    static constexpr int kDefaultLogLevel = kLevelWarning;

    struct ScriptError {
        std::string message;
        std::string traceback;
    };
    struct LogLine {
        std::optional<int> level; // none for numbers outside 0 to 4
        std::string tag;
        std::string text;
    };

    // Later starts are ignored, as the client starts once per process.
    static void start(const std::string& appId, bool debugMode, int logLevel = kDefaultLogLevel);
    static bool isStarted();
    static std::string appId();
    static bool isDebugMode();
    static int logLevel();

    static void reportScriptError(const std::string& message, const std::string& traceback);
    static void setUserId(const std::string& userId);
    static std::string userId();
    static void setTag(long long tag);
    static std::optional<long long> tag();
    // False when the value is new and the service's limit is reached.
    static bool setUserValue(const std::string& key, const std::string& value);
    static void removeUserValue(const std::string& key);
    static std::map<std::string, std::string> userValues();
    // Lines before the start are dropped.
    static void log(int level, const std::string& tag, const std::string& text);

    static std::vector<ScriptError> scriptErrors();
    static std::vector<LogLine> logLines();

    // Back to a client that was never started (tests).
    static void reset();
};

} // namespace plat
