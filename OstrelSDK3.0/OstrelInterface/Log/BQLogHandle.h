// The SDK's own logs: the activity log (what the player did), the error log
// (failed publisher calls, purchase step trails) and the crash log, three
// property-list files under Documents/OstrelLog, uploaded to the publisher's
// log service and emptied once it has accepted them. It also tells the
// outside clients of sign-ins and purchases.
//
// Each file has its own lock, so an append, an upload's read and the
// clearing after its success never interleave; the clearing removes only
// the records that upload carried, so records appended meanwhile survive.
// Screens record through recordUserActivityType/recordUserActivity, which
// append to the activity log from the first record of a launch on, before
// the log system is registered too (the append makes the folder and the
// file). A sink set in its place takes the records instead (tests watch
// them there). Upload results come on the main loop; the appends run on the
// caller's thread.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "Core/CVValue.h"
#include "Log/BQLogMessage.h"
#include "plat/Error.h"

namespace cv {

class BQLogHandle {
public:
    using ActivitySink = std::function<void(const BQLogMessage& record)>;
    using Completion = std::function<void()>;
    using ErrorCompletion = std::function<void(const Value* reply, const plat::Error* error)>;

    static const char* const kOstrelLogDirectoryPath;    // "OstrelLog"
    static const char* const kOstremErrorLogFile;        // "OstrelErrorLog.txt"
    static const char* const kOstrelUserDaileLogFile;    // "OstrelUserDailyLog.txt"
    static const char* const kOstrelCrashLogFile;        // "OstrelCrashLog.txt"
    static const char* const kOstrelCrashErrorID;        // "80000"
    static constexpr double kDailyLogInterval = 180.0;   // seconds between activity uploads
    static constexpr long long kDailyLogLimit = 4000000; // bytes, also the crash log's
    static constexpr long long kErrorLogLimit = 500000;

    // Activity codes the SDK's screens record.
    static constexpr unsigned kActivitySDKLaunch = 1;
    static constexpr unsigned kActivityPhoneBound = 9;
    static constexpr unsigned kActivityEmailBound = 10;
    static constexpr unsigned kActivityStore = 11;
    static constexpr unsigned kActivityOrderInquiry = 13;
    static constexpr unsigned kActivityCustomerService = 15;
    static constexpr unsigned kActivityRoleCreated = 20;
    static constexpr unsigned kActivityLogout = 21;
    static constexpr unsigned kActivityRoleSaved = 23;
    static constexpr unsigned kActivityPaybackResent = 24;
    static constexpr unsigned kActivityReissueResent = 25;
    static constexpr unsigned kActivityAppLaunch = 31;
    static constexpr unsigned kActivityBecameActive = 32;
    static constexpr unsigned kActivityFacebookBound = 26;

    // A record whose actionType is the code in decimal.
    static void recordUserActivityType(unsigned code, const Text& steps = std::nullopt);
    // A record whose actionType is the game's own event name.
    static void recordUserActivity(const std::string& name, const Text& steps = std::nullopt);
    // Takes the activity records in place of the activity log; null gives
    // them back to the log.
    static void setActivitySink(ActivitySink sink);

    // Makes the log store the sink of the network session's failure records.
    static void installLogStore();
    // Once at launch: installs the failure-record sink and the crash
    // capture, creates the folder, starts the 180 s timer and, on a thread of
    // its own, checks the three files: each that exists is uploaded (from the
    // main loop), a missing one is created empty. The checks count in
    // uploadsRunning until their uploads started.
    static void registerOstrelLogSystem();

    // Fills the device fields and appends the record to the activity log.
    static void recordUserActivityDefaultMessage(BQLogMessage record);
    static void recordStartBuyLogWithProductIDPriceCurrencySteps(const Text& productID, const Text& price,
                                                                 const Text& currency, const Text& steps);
    static void recordUserPayLogWithProductIDPriceCurrencyReceiptOrder(const Text& productID, const Text& price,
                                                                       const Text& currency, const Text& receipt,
                                                                       const Text& order);
    // A purchase of the price (a decimal text) in the currency ("USD" when
    // none is given), told to the outside clients only; no record.
    static void payEventWithPriceCurrency(const std::string& price, const Text& currency);
    // Sign-in kinds 2 guest, 3 Facebook, 4 own account, 5 automatic, told to
    // the outside clients only; any other kind does nothing.
    static void thirdPartyLogEven(unsigned kind);

    // Uploads an error record (with the stored step trail) on its own, or
    // the stored error log in its place when that holds records. A lone
    // record whose upload fails is kept in the error log for the next try.
    static void sendErrorLogInfoComplete(BQLogMessage record, ErrorCompletion complete);
    // Append, then upload (the crash log uploads nothing).
    static void recordUserActivityLogComplete(const BQLogMessage& record, Completion complete);
    static void recordErrorLogComplete(const BQLogMessage& record, Completion complete);
    static void recordCrashLogComplete(const BQLogMessage& record, Completion complete);

    // Uploads the file's records, or deletes a file that holds none.
    static void sendLogFileInfo(const std::string& fileName);
    // Timer tick: uploads the activity log when it exists.
    static void sendDailyLogForTimes();
    static void timeSendDailyLog();
    static void checkErrorLog();
    static void checkCrashLog();
    static void checkDailyLog();
    // The background task is only recorded here: the desktop never
    // suspends the program.
    static void sendDailyLogBackground();
    static void resignBackgroundLogTask();
    static bool backgroundTaskHeld();
    // Uploads started and not yet answered.
    static size_t uploadsRunning();

    static std::string filePath(const std::string& fileName);
    static bool isExistFile(const std::string& fileName);
    static bool checkLogDirectory();
    static bool createLogDirectory();
    static bool createLogFile(const std::string& fileName);
    static bool deleteLogFile(const std::string& fileName);
    // The stored array; nothing when the file is missing, empty, unreadable
    // or over its limit (then it is deleted).
    static std::optional<Value> readLogFile(const std::string& fileName);

    // The fifteen common fields, a missing value as the empty text.
    static Value defaultLogInfo();
    // The record as a dictionary, walking its fields in order; nulls inside
    // the reply content are left out, since a property list cannot hold one.
    static Value dictionaryTransformFromModel(const BQLogMessage& record);

    // Waits for the start-up checks, stops the timer and forgets the sinks
    // and the background task, for tests.
    static void reset();
};

} // namespace cv
