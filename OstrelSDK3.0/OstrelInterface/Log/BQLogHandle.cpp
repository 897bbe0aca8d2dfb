/*
 * Stores activity, error and crash records as arrays in three property-list files and uploads
 * them. An append rewrites its file under that file's lock; an upload copies the records under the
 * lock, sends them with no lock held, and on acceptance removes just the records it carried. An
 * error record handed over by the network session goes straight out when nothing waits in the
 * error file. registerOstrelLogSystem sets up the error sink, the crash handlers, the folder, the
 * start-up checks and the timer, in that order.
 */
#include "Log/BQLogHandle.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "Core/BQDebugLog.h"
#include "Core/BQRedaction.h"
#include "Foundation/BQDeviceInfo.h"
#include "Foundation/BQParameters.h"
#include "Foundation/BQPublicFunction.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Foundation/BRisqaSingleID.h"
#include "Log/BQCatchCrashHandle.h"
#include "Log/BQLogNetwork.h"
#include "Network/BQURLSession.h"
#include "plat/AtomicFile.h"
#include "plat/DeviceDirectories.h"
#include "plat/DeviceInfo.h"
#include "plat/MainLoop.h"
#include "plat/OutsideClients.h"
#include "plat/PropertyList.h"

namespace cv {

const char* const BQLogHandle::kOstrelLogDirectoryPath = "OstrelLog";
const char* const BQLogHandle::kOstremErrorLogFile = "OstrelErrorLog.txt";
const char* const BQLogHandle::kOstrelUserDaileLogFile = "OstrelUserDailyLog.txt";
const char* const BQLogHandle::kOstrelCrashLogFile = "OstrelCrashLog.txt";
const char* const BQLogHandle::kOstrelCrashErrorID = "80000";

namespace {

struct LogState {
    std::mutex mutex; // the sink, the timer and the background task
    BQLogHandle::ActivitySink sink;
    std::shared_ptr<plat::Timer> timer;
    // Raised by sendDailyLogBackground; lowered by the next upload to finish, whichever file it
    // carried, by resignBackgroundLogTask or by reset.
    bool backgroundTask = false;
    // One lock per file: appends, reads for an upload and the clearing
    // after it run one at a time.
    std::mutex filesMutex;
    // Entries are added on first use and never erased, which keeps the references handed out by
    // fileLock valid.
    std::map<std::string, std::unique_ptr<std::mutex>> fileLocks;
    // Sends whose completion has not finished yet, plus one while the start-up checks are pending.
    std::atomic<size_t> uploads{0};
    // The start-up checks' thread (main thread only).
    std::thread checks;
};

LogState& state()
{
    static LogState* s = new LogState(); // outlives every upload still answering at exit
    return *s;
}

// Looks the file's mutex up, or makes it, under filesMutex, which is released before the caller
// locks the result. The mutex is not recursive: code that holds it must use readLocked,
// writeLocked and createLocked, because readLogFile, createLogFile and appendLocked take it
// themselves and would deadlock.
std::mutex& fileLock(const std::string& fileName)
{
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.filesMutex);
    std::unique_ptr<std::mutex>& entry = s.fileLocks[fileName];
    if (!entry) {
        entry = std::make_unique<std::mutex>();
    }
    return *entry;
}

std::string directoryPath()
{
    return plat::DeviceDirectories::getDocumentsDirectory() + "/" + BQLogHandle::kOstrelLogDirectoryPath;
}

// The crash log shares the daily log's limit; only the error log has its own.
long long sizeLimit(const std::string& fileName)
{
    return fileName == BQLogHandle::kOstremErrorLogFile ? BQLogHandle::kErrorLogLimit : BQLogHandle::kDailyLogLimit;
}

// Guards sendLogFileInfo, which deletes a file it finds without records: another file name must
// not get that far.
bool isLogFile(const std::string& fileName)
{
    return fileName == BQLogHandle::kOstrelUserDaileLogFile || fileName == BQLogHandle::kOstremErrorLogFile ||
           fileName == BQLogHandle::kOstrelCrashLogFile;
}

void note(const char* method, const std::string& text)
{
    BQDebugLog::write(method, text);
}

// A property list holds no null: leave nulls out, at any depth.
Value withoutNulls(const Value& value)
{
    // Dropping an array's null moves the later items up: {"a": null, "b": [1, null, 2]} becomes
    // {"b": [1, 2]}. A dictionary that held nothing but nulls stays, as an empty one.
    if (value.isDict()) {
        Value::Dict out;
        for (const auto& [key, item] : value.dictItems()) {
            if (!item.isNull()) {
                out.emplace(key, withoutNulls(item));
            }
        }
        return Value(std::move(out));
    }
    if (value.isArray()) {
        Value::Array out;
        for (const Value& item : value.arrayItems()) {
            if (!item.isNull()) {
                out.push_back(withoutNulls(item));
            }
        }
        return Value(std::move(out));
    }
    return value;
}

// Records from any caller may carry a request body with a password in it:
// mask it before the record is stored or sent.
BQLogMessage masked(BQLogMessage record)
{
    // The record came in by value, so the caller's own copy keeps its unmasked text.
    if (record.postContent) {
        record.postContent = BQRedaction::redactFormBody(*record.postContent);
    }
    if (record.resultContent) {
        record.resultContent = BQRedaction::redactValue(*record.resultContent);
    }
    return record;
}

// Callers hold the file's lock.
std::optional<Value> readLocked(const std::string& fileName)
{
    // Answers nothing for a file that is missing, not regular, too large, empty or unreadable.
    // Callers treat all of these as no records, so the next append starts a new list over whatever
    // was there.
    const std::string path = BQLogHandle::filePath(fileName);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    // The size is checked before the file is parsed. A file exactly at its limit is still read;
    // one byte more and the whole file is deleted, records included. Writes do not check the
    // limit, so it is the read after an oversized write that drops the file.
    if (info.st_size > sizeLimit(fileName)) {
        BQLogHandle::deleteLogFile(fileName);
        return std::nullopt;
    }
    // An empty file is the normal state after createLocked, so it is told apart here and not noted
    // as unreadable.
    if (info.st_size == 0) {
        return std::nullopt;
    }
    Value stored;
    std::string error;
    if (!plat::readPropertyListFile(path, &stored, &error) || !stored.isArray()) {
        note("+[BQLogHandle readLogFile:]", "unreadable " + fileName + " " + error);
        return std::nullopt;
    }
    // Items that are not dictionaries are left out. The copy an upload carries and the list
    // clearUploaded compares it with both come through here, so they are filtered alike.
    Value records{Value::Array()};
    for (const Value& item : stored.arrayItems()) {
        if (item.isDict()) {
            records.append(item);
        }
    }
    return records;
}

bool writeLocked(const Value& records, const std::string& fileName)
{
    std::string text;
    std::string error;
    // The list is turned into text before the file is touched: if that fails, the records already
    // stored stay as they were.
    if (!plat::writePropertyList(withoutNulls(records), &text, &error)) {
        note("+[BQLogHandle writeLogInfo:toFile:withBlock:]", error);
        return false;
    }
    return plat::writeFileAtomically(BQLogHandle::filePath(fileName), text.data(), text.size());
}

bool createLocked(const std::string& fileName)
{
    const char* method = "+[BQLogHandle createLogFile:]";
    const std::string path = BQLogHandle::filePath(fileName);
    struct stat info {};
    // Whatever stands at the path is removed first, with its records, so a caller that wants to
    // keep an existing file must look before calling.
    if (::stat(path.c_str(), &info) == 0 && std::remove(path.c_str()) != 0) {
        note(method, "创建日志文件" + fileName + "失败");
        return false;
    }
    // The "x" makes the open fail if the name exists again by now, so a file made meanwhile by
    // someone else is not truncated. The folder must exist already; it is not made here.
    FILE* file = std::fopen(path.c_str(), "wx");
    if (file == nullptr) {
        note(method, "创建日志文件" + fileName + "失败");
        return false;
    }
    std::fclose(file);
    note(method, "创建日志文件" + fileName + "成功");
    return true;
}

// Appends under the file's lock, creating the folder and the file when they
// are missing; true when the file was created for this record. Stops when
// either cannot be made.
enum class Appended { Stored, StoredInNewFile, Failed };

Appended appendLocked(const Value& dictionary, const std::string& fileName)
{
    std::lock_guard<std::mutex> lock(fileLock(fileName));
    bool created = false;
    if (!BQLogHandle::isExistFile(fileName)) {
        note("+[BQLogHandle recordLogMessage:fileName:complete:]", "没有日志文件,需要创建");
        // The folder is made only on the way to a missing file, which lets a record be stored
        // before registerOstrelLogSystem has run.
        if (!BQLogHandle::checkLogDirectory() && !BQLogHandle::createLogDirectory()) {
            return Appended::Failed;
        }
        if (!createLocked(fileName)) {
            return Appended::Failed;
        }
        created = true;
    }
    // The file is one property list, so adding a record means reading all of them and writing all
    // of them back. New records go to the end, and clearUploaded depends on that order.
    Value records = readLocked(fileName).value_or(Value(Value::Array()));
    records.append(dictionary);
    if (!writeLocked(records, fileName)) {
        return Appended::Failed;
    }
    return created ? Appended::StoredInNewFile : Appended::Stored;
}

// The stored record dictionary of a file: the common fields win.
Value fileDictionary(const BQLogMessage& record)
{
    Value dictionary = BQLogHandle::dictionaryTransformFromModel(masked(record));
    // The common fields are read at the time of the append and replace the record's own. A roleid
    // set by the caller gives way to the current role's, even when that is an empty text because
    // no role is set.
    const Value common = BQLogHandle::defaultLogInfo();
    for (const auto& [key, value] : common.dictItems()) {
        dictionary.set(key, value);
    }
    return dictionary;
}

// After an accepted upload: the records it carried leave the file; records
// appended since stay. When none stay, the file is left empty.
void clearUploaded(const std::string& fileName, const Value& uploaded)
{
    std::lock_guard<std::mutex> lock(fileLock(fileName));
    const std::optional<Value> stored = readLocked(fileName);
    const size_t count = uploaded.size();
    Value rest{Value::Array()};
    if (stored) {
        const Value::Array& items = stored->arrayItems();
        // Appends only add at the end, so the uploaded records must still be the first ones. With
        // A, B, C stored and A, B uploaded, C stays. If another upload has already removed A and
        // B, the file holds C alone, which is shorter than the upload, and C is kept; with C, D
        // stored the first comparison fails and both are kept.
        bool carried = items.size() >= count;
        for (size_t i = 0; carried && i < count; ++i) {
            carried = items[i] == uploaded.arrayItems()[i];
        }
        // Another upload may have cleared these records already: keep all.
        for (size_t i = carried ? count : 0; i < items.size(); ++i) {
            rest.append(items[i]);
        }
    }
    if (rest.size() > 0) {
        writeLocked(rest, fileName);
        return;
    }
    // A missing file also counts as deleted, so either way an empty file is left behind.
    if (BQLogHandle::deleteLogFile(fileName)) {
        createLocked(fileName);
    }
}

// Only a reply whose "code" is the text "1000" lets records leave their file. No reply, or another
// code, keeps them for a later send.
bool accepted(const Value* reply)
{
    if (reply == nullptr) {
        return false;
    }
    const std::string* code = reply->findString("code");
    return code != nullptr && *code == "1000";
}

void endBackgroundTask()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().backgroundTask = false;
}

// Every upload passes through here, so that one still running can be seen.
void sendCounted(bool activity, const Value& records, BQLogNetwork::Completion done)
{
    // Counted before the send, so that a completion that comes at once cannot take the unsigned
    // count below zero.
    ++state().uploads;
    auto counted = [done = std::move(done)](const Value* reply, const std::string& url, const std::string& body,
                                            const plat::Error* error, const Text& errorID, const std::string& type) {
        // The count falls after the completion has run: when uploadsRunning reaches zero, the
        // files have been cleared too. This needs the network to call the completion exactly once
        // for each send.
        done(reply, url, body, error, errorID, type);
        --state().uploads;
    };
    // Daily records go out as normal logs; error and crash records share the error log request.
    if (activity) {
        BQLogNetwork::sendNormalLog(records, std::move(counted));
    } else {
        BQLogNetwork::sendErrorLog(records, std::move(counted));
    }
}

void uploadRecords(const std::string& fileName, const Value& records, BQLogHandle::ErrorCompletion then)
{
    // The callback keeps its own copy of the sent records, because clearUploaded needs them to
    // find what to remove once the reply is there.
    auto done = [fileName, records, then = std::move(then)](const Value* reply, const std::string& /*url*/,
                                                            const std::string& /*body*/, const plat::Error* error,
                                                            const Text& /*errorID*/, const std::string& /*type*/) {
        if (accepted(reply)) {
            clearUploaded(fileName, records);
        }
        // Done for a refused upload as well, so a failed send does not hold the background task.
        endBackgroundTask();
        if (then) {
            then(reply, error);
        }
    };
    sendCounted(fileName == BQLogHandle::kOstrelUserDaileLogFile, records, std::move(done));
}

void recordLog(const BQLogMessage& record, const std::string& fileName, bool upload,
               const BQLogHandle::Completion& complete)
{
    const Appended appended = appendLocked(fileDictionary(record), fileName);
    // The completion tells that the record is in the file, not that it was uploaded. It runs later
    // from the main loop, and not at all when the append failed.
    if (appended != Appended::Failed && complete) {
        plat::MainLoop::post(complete);
    }
    // A failed append does not stop the upload: records stored earlier in the file are still sent.
    if (!upload) {
        return;
    }
    // A record that had to make its file is sent twice: once as the first
    // record of the new file, once as the append's own upload.
    if (appended == Appended::StoredInNewFile) {
        BQLogHandle::sendLogFileInfo(fileName);
    }
    BQLogHandle::sendLogFileInfo(fileName);
}

// Makes a missing log file empty. The look and the making hold the file's
// lock together: a record appended between them would otherwise be removed
// with the file. False when the file is there (to be uploaded).
bool createIfMissing(const std::string& fileName)
{
    std::lock_guard<std::mutex> lock(fileLock(fileName));
    if (BQLogHandle::isExistFile(fileName)) {
        return false;
    }
    createLocked(fileName);
    return true;
}

void check(const std::string& fileName)
{
    // The same look as the start-up checks make, but the upload starts on the caller's thread.
    if (!createIfMissing(fileName)) {
        BQLogHandle::sendLogFileInfo(fileName);
    }
}

// The start-up checks, on a thread of their own: a file that exists is
// uploaded from the main loop, where every upload starts; a missing one is
// made empty here. The checks count as one upload until the uploads they
// posted have started.
void runStartUpChecks()
{
    for (const char* fileName :
         {BQLogHandle::kOstremErrorLogFile, BQLogHandle::kOstrelCrashLogFile, BQLogHandle::kOstrelUserDaileLogFile}) {
        if (!createIfMissing(fileName)) {
            plat::MainLoop::post([name = std::string(fileName)] { BQLogHandle::sendLogFileInfo(name); });
        }
    }
    // Takes back the one that registerOstrelLogSystem added. It is posted rather than done here
    // because the sends above have only been queued at this point.
    plat::MainLoop::post([] { --state().uploads; });
}

// Needed before a new thread is assigned, since assigning over a joinable std::thread ends the
// process. Before the first registration there is no thread, and joining one then would throw.
void joinStartUpChecks()
{
    if (state().checks.joinable()) {
        state().checks.join();
    }
}

Text orEmpty(const Text& text)
{
    // The answer always holds a text, which is why callers may take value() from it without a
    // check.
    return text.value_or(std::string());
}

// The activity record of a step of a purchase through the store.
BQLogMessage purchaseRecord(const char* action, const Text& productID, const Text& price, const Text& currency)
{
    // Sets what both purchase steps share; the caller adds the steps or the receipt and order. The
    // "comeform" field set here is a different key from the common "comefrom", so a stored record
    // carries both.
    BQLogMessage record;
    record.actionType = std::string(action);
    record.productID = productID;
    record.price = price;
    record.currency = currency;
    record.comeform = BQParameters::comefrom();
    record.channel = std::string("Apple");
    return record;
}

} // namespace

// Activity records.

void BQLogHandle::recordUserActivityType(unsigned code, const Text& steps)
{
    // The code becomes its decimal text, so 12 is recorded as the action type "12".
    recordUserActivity(std::to_string(code), steps);
}

void BQLogHandle::recordUserActivity(const std::string& name, const Text& steps)
{
    BQLogMessage record;
    record.actionType = name;
    record.steps = steps;
    ActivitySink sink;
    {
        // The sink is copied under the lock and called outside it, so it may call setActivitySink
        // or record another activity without deadlocking.
        std::lock_guard<std::mutex> lock(state().mutex);
        sink = state().sink;
    }
    if (sink) {
        // With a sink set the record is handed over as it is: no device fields are added and
        // nothing is stored here.
        sink(record);
        return;
    }
    // Before registration too: the append makes the folder and the file.
    recordUserActivityDefaultMessage(std::move(record));
}

void BQLogHandle::setActivitySink(ActivitySink sink)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().sink = std::move(sink);
}

void BQLogHandle::installLogStore()
{
    // Error records from the session are sent with a completion that does nothing, as nobody waits
    // for the outcome. reset takes the sink away again.
    BQURLSession::setErrorLogSink(
        [](const BQLogMessage& record) { sendErrorLogInfoComplete(record, [](const Value*, const plat::Error*) {}); });
}

void BQLogHandle::registerOstrelLogSystem()
{
    installLogStore();
    // Must come before the checks start: installing the handlers moves the crash records an
    // earlier process left into the crash log, which stores them without an upload. The checks
    // then find that file and send it.
    BQCatchCrashHandle::handleCatch();
    if (!checkLogDirectory()) {
        createLogDirectory();
    }
    // A second registration waits for the first one's checks before it replaces their thread.
    joinStartUpChecks();
    // Raised before the thread exists, so the matching decrement cannot come first and
    // uploadsRunning does not show zero while the checks are still looking.
    ++state().uploads;
    state().checks = std::thread(runStartUpChecks);
    timeSendDailyLog();
}

void BQLogHandle::recordUserActivityDefaultMessage(BQLogMessage record)
{
    // These fields are overwritten even if the caller set them. Missing texts become empty ones
    // because dictionaryTransformFromModel leaves out the key of a missing text but keeps an empty
    // one.
    record.noticeToken = orEmpty(BQParameters::getDeviceToken());
    record.bundleId = orEmpty(BQParameters::getBundleID());
    record.idfa = plat::DeviceInfo::advertisingIdentifier();
    record.deviceName = BQDeviceInfo::deviceName();
    record.systemVersion = BQDeviceInfo::deviceSystemVersion();
    record.rect = BQDeviceInfo::deviceScreenInfo();
    char scale[32];
    // Rounded to a whole number: a scale of 3.0 gives "3", and so does 2.625.
    std::snprintf(scale, sizeof scale, "%.0f", BQDeviceInfo::deviceScale());
    record.scale = std::string(scale);
    record.widthdpi = BQDeviceInfo::deviceWidthdpi();
    record.heigthdpi = BQDeviceInfo::deviceHeightdpi();
    record.carrier = orEmpty(BQDeviceInfo::serviceProvider());
    record.networkType = BQDeviceInfo::connectType();
    record.systemName = BQDeviceInfo::deviceSystem();
    recordUserActivityLogComplete(record, nullptr);
}

void BQLogHandle::recordStartBuyLogWithProductIDPriceCurrencySteps(const Text& productID, const Text& price,
                                                                   const Text& currency, const Text& steps)
{
    BQLogMessage record = purchaseRecord("12", productID, price, currency);
    record.steps = steps;
    recordUserActivityDefaultMessage(std::move(record));
}

void BQLogHandle::recordUserPayLogWithProductIDPriceCurrencyReceiptOrder(const Text& productID, const Text& price,
                                                                         const Text& currency, const Text& receipt,
                                                                         const Text& order)
{
    // A missing price is an empty text for the attribution client and 0 for the social network,
    // which wants a number. strtod reads only a leading number: "4.99" gives 4.99, while "$4.99"
    // gives 0.
    const std::string priceText = orEmpty(price).value();
    // A missing currency is passed on as null here, unlike payEventWithPriceCurrency, which falls
    // back to "USD".
    const Value currencyValue = currency ? Value(*currency) : Value();
    plat::OutsideClients::record(plat::OutsideClient::Attribution, "trackEvent", "purchase",
                                 Value::dict({{"af_revenue", priceText}, {"af_currency", currencyValue}}));
    plat::OutsideClients::record(
        plat::OutsideClient::SocialNetwork, "logPurchase", std::string(),
        Value::dict({{"amount", std::strtod(priceText.c_str(), nullptr)}, {"currency", currencyValue}}));
    if (BQParameters::useFirebase()) {
        plat::OutsideClients::record(
            plat::OutsideClient::AppAnalytics, "logEvent", "add_payment_info",
            Value::dict({{"item_name", productID ? Value(*productID) : Value()}, {"price", priceText}}));
    }
    BQLogMessage record = purchaseRecord("14", productID, price, currency);
    record.receipt = receipt;
    record.cvOrderid = order;
    recordUserActivityDefaultMessage(std::move(record));
}

void BQLogHandle::payEventWithPriceCurrency(const std::string& price, const Text& currency)
{
    // A missing and an empty currency are treated alike. The events go to the outside clients
    // alone; no record is added to the log files.
    const std::string code = currency && !currency->empty() ? *currency : std::string("USD");
    const double amount = std::strtod(price.c_str(), nullptr);
    plat::OutsideClients::record(plat::OutsideClient::Attribution, "trackEvent", "purchase",
                                 Value::dict({{"af_revenue", amount}, {"af_currency", code}}));
    plat::OutsideClients::record(plat::OutsideClient::SocialNetwork, "logPurchase", std::string(),
                                 Value::dict({{"amount", amount}, {"currency", code}}));
    if (BQParameters::useFirebase()) {
        plat::OutsideClients::record(plat::OutsideClient::AppAnalytics, "logEvent", "add_payment_info",
                                     Value::dict({{"currency", code}, {"price", price}}));
    }
}

// Maps the kind to the login type text that all the clients get: 2 sends "visitor". Any kind
// outside 2 to 5 returns before the first event, so nothing is sent for it. The attribution client
// knows the event as "af_login", the others as "login".
void BQLogHandle::thirdPartyLogEven(unsigned kind)
{
    const char* loginType = nullptr;
    switch (kind) {
    case 2:
        loginType = "visitor";
        break;
    case 3:
        loginType = "facebook";
        break;
    case 4:
        loginType = "corvanel";
        break;
    case 5:
        loginType = "freelogin";
        break;
    default:
        return;
    }
    const Value parameters = Value::dict({{"loginType", loginType}});
    if (BQParameters::useFirebase()) {
        plat::OutsideClients::record(plat::OutsideClient::AppAnalytics, "logEvent", "login", parameters);
    }
    plat::OutsideClients::record(plat::OutsideClient::SocialNetwork, "logEvent", "login", parameters);
    plat::OutsideClients::record(plat::OutsideClient::Attribution, "trackEvent", "af_login", parameters);
}

// Error records.

void BQLogHandle::sendErrorLogInfoComplete(BQLogMessage record, ErrorCompletion complete)
{
    // The steps are read now and replace any the caller put in the record.
    record.steps = orEmpty(BQPublicFunction::getSDKSteps());
    // The record keeps its own values over the common ones.
    Value dictionary = defaultLogInfo();
    const Value own = dictionaryTransformFromModel(masked(record));
    for (const auto& [key, value] : own.dictItems()) {
        dictionary.set(key, value);
    }
    std::optional<Value> stored;
    {
        // The lock covers the read alone; holding it across the send would block appends until the
        // server answers, and the completion itself takes this lock.
        std::lock_guard<std::mutex> lock(fileLock(kOstremErrorLogFile));
        stored = readLocked(kOstremErrorLogFile);
    }
    if (stored && stored->size() > 0) {
        uploadRecords(kOstremErrorLogFile, *stored, std::move(complete));
        return;
    }
    // With nothing waiting in the file, the record goes out without being stored first.
    const Value lone = Value::array({dictionary});
    sendCounted(false, lone,
                [dictionary, complete = std::move(complete)](const Value* reply, const std::string&, const std::string&,
                                                             const plat::Error* error, const Text&,
                                                             const std::string&) {
                    // A refused record is appended without starting an upload, so a server that
                    // keeps refusing causes no loop of sends; the record waits for the next send
                    // of the error file.
                    if (accepted(reply)) {
                        // Nothing of the file went: only an empty file is cleared.
                        clearUploaded(kOstremErrorLogFile, Value(Value::Array()));
                    } else {
                        // Kept for the next try instead of being lost.
                        appendLocked(dictionary, kOstremErrorLogFile);
                    }
                    endBackgroundTask();
                    if (complete) {
                        complete(reply, error);
                    }
                });
}

void BQLogHandle::recordUserActivityLogComplete(const BQLogMessage& record, Completion complete)
{
    // Each activity is stored first and then sent together with everything still waiting in the
    // daily file.
    recordLog(record, kOstrelUserDaileLogFile, true, complete);
}

void BQLogHandle::recordErrorLogComplete(const BQLogMessage& record, Completion complete)
{
    recordLog(record, kOstremErrorLogFile, true, complete);
}

void BQLogHandle::recordCrashLogComplete(const BQLogMessage& record, Completion complete)
{
    // Stored without an upload: the start-up checks send the crash file, after the handlers'
    // pending records have been moved into it.
    recordLog(record, kOstrelCrashLogFile, false, complete);
}

// Uploads and the timer.

void BQLogHandle::sendLogFileInfo(const std::string& fileName)
{
    if (!isLogFile(fileName)) {
        return;
    }
    std::optional<Value> records;
    {
        // Read and removal share one hold of the lock, so a record appended by another thread
        // cannot be deleted with a file that was empty a moment before. The lock is released
        // before the send; records appended while it runs are kept by clearUploaded.
        std::lock_guard<std::mutex> lock(fileLock(fileName));
        records = readLocked(fileName);
        // Covers a missing, empty or unreadable file. The next append makes the file anew and is
        // then treated as the first record of a new file.
        if (!records || records->size() == 0) {
            deleteLogFile(fileName);
            return;
        }
    }
    uploadRecords(fileName, *records, nullptr);
}

void BQLogHandle::sendDailyLogForTimes()
{
    if (isExistFile(kOstrelUserDaileLogFile)) {
        sendLogFileInfo(kOstrelUserDaileLogFile);
    }
}

void BQLogHandle::timeSendDailyLog()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    // The earlier timer is stopped before it is replaced, so registering again leaves one
    // repeating timer and not two.
    if (state().timer) {
        state().timer->invalidate();
    }
    state().timer = plat::Timer::schedule(kDailyLogInterval, true, [](plat::Timer&) { sendDailyLogForTimes(); });
}

// Makes the error file when it is missing, otherwise uploads it; the crash and daily checks below
// do the same for theirs.
void BQLogHandle::checkErrorLog()
{
    check(kOstremErrorLogFile);
}

void BQLogHandle::checkCrashLog()
{
    check(kOstrelCrashLogFile);
}

void BQLogHandle::checkDailyLog()
{
    check(kOstrelUserDaileLogFile);
}

// Raises the flag and leaves a debug line; it starts no upload itself.
void BQLogHandle::sendDailyLogBackground()
{
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().backgroundTask = true;
    }
    note("+[BQLogHandle sendDailyLogBackground]", "OstrelSendLogOnBackground");
}

void BQLogHandle::resignBackgroundLogTask()
{
    endBackgroundTask();
}

size_t BQLogHandle::uploadsRunning()
{
    // Right after a registration this also counts the start-up checks, so it can be above zero
    // with nothing sent yet.
    return state().uploads.load();
}

bool BQLogHandle::backgroundTaskHeld()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().backgroundTask;
}

// Files.

std::string BQLogHandle::filePath(const std::string& fileName)
{
    return directoryPath() + "/" + fileName;
}

bool BQLogHandle::isExistFile(const std::string& fileName)
{
    struct stat info {};
    // Anything at the path counts, a folder too, whereas readLocked accepts a regular file only.
    // stat follows links, so a link that leads nowhere counts as missing.
    return ::stat(filePath(fileName).c_str(), &info) == 0;
}

bool BQLogHandle::checkLogDirectory()
{
    struct stat info {};
    return ::stat(directoryPath().c_str(), &info) == 0;
}

bool BQLogHandle::createLogDirectory()
{
    const char* method = "+[BQLogHandle createLogDirectory]";
    const std::string path = directoryPath();
    if (checkLogDirectory()) {
        note(method, path);
        return true;
    }
    // Appends to different files hold different locks, so two threads may both find the folder
    // missing; the one that comes second gets EEXIST, which is as good as having made it. Only the
    // last folder of the path is made: the documents folder must exist.
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        note(method, path + ": " + std::strerror(errno));
        return false;
    }
    note(method, path);
    return true;
}

bool BQLogHandle::createLogFile(const std::string& fileName)
{
    // An existing file is replaced by an empty one. Not to be called with the file's lock held.
    std::lock_guard<std::mutex> lock(fileLock(fileName));
    return createLocked(fileName);
}

// Takes no lock, because readLocked, sendLogFileInfo and clearUploaded call it while holding the
// file's lock. A missing file counts as success, which clearUploaded needs to go on and make the
// empty one.
bool BQLogHandle::deleteLogFile(const std::string& fileName)
{
    const char* method = "+[BQLogHandle deleteLogFile:]";
    const std::string path = filePath(fileName);
    if (!isExistFile(fileName)) {
        note(method, "没有找到文件");
        return true;
    }
    if (std::remove(path.c_str()) != 0) {
        note(method, std::strerror(errno));
        return false;
    }
    note(method, "删除文件成功");
    return true;
}

std::optional<Value> BQLogHandle::readLogFile(const std::string& fileName)
{
    // Reading can change the disk: a file over its limit is deleted on the way.
    std::lock_guard<std::mutex> lock(fileLock(fileName));
    return readLocked(fileName);
}

// Records.

Value BQLogHandle::defaultLogInfo()
{
    // Missing values become empty texts, so these keys are present in every record. Without an SDK
    // version, "sdkVersion" is the built-in version followed by a lone "-". Asking for "machineid"
    // may create and store the device identifier if there is none yet.
    const Text sdkVersion = BQParameters::getSDKVersion();
    return Value::dict({
        {"userid", orEmpty(BQUserInfoCenter::getCurrentUserID()).value()},
        {"roleid", orEmpty(BQUserInfoCenter::getCurrentUserRoleID()).value()},
        {"rolename", orEmpty(BQUserInfoCenter::getCurrentUserRoleName()).value()},
        {"roleLevel", orEmpty(BQUserInfoCenter::getCurrentUserRoleLevel()).value()},
        {"servercode", orEmpty(BQUserInfoCenter::getCurrentServerCode()).value()},
        {"time", BQPublicFunction::getCurrentTimestamp()},
        {"gamecode", orEmpty(BQParameters::getGamecode()).value()},
        {"sdkVersion", std::string(BQParameters::kBuiltInSDKVersion) + "-" + orEmpty(sdkVersion).value()},
        {"gameVersion", orEmpty(BQParameters::getAppVersion()).value()},
        {"platform", orEmpty(BQParameters::platform()).value()},
        {"model", BQDeviceInfo::deviceModel()},
        {"machineid", BRisqaSingleID::singleID()},
        {"comefrom", orEmpty(BQParameters::comefrom()).value()},
        {"attributionkey", orEmpty(BQParameters::getAppsFlyerDevKey()).value()},
        {"appleid", orEmpty(BQParameters::getAppStoreID()).value()},
    });
}

Value BQLogHandle::dictionaryTransformFromModel(const BQLogMessage& r)
{
    Value out{Value::Dict()};
    auto text = [&out](const char* key, const Text& value) {
        // A missing text leaves its key out, and so does "(null)", the text Cocoa formatting gives
        // for a nil object. An empty text keeps its key. The key names go into the files and the
        // uploads exactly as spelled here, so correcting one, such as "heigthdpi", changes what
        // the server receives.
        if (value && *value != "(null)") {
            out.set(key, *value);
        }
    };
    text("actionType", r.actionType);
    text("noticeToken", r.noticeToken);
    text("bundleId", r.bundleId);
    text("machineid", r.machineid);
    text("idfa", r.idfa);
    text("modelIDFA", r.modelIDFA);
    text("deviceName", r.deviceName);
    text("model", r.model);
    text("systemName", r.systemName);
    text("systemVersion", r.systemVersion);
    text("modelOSVersion", r.modelOSVersion);
    text("rect", r.rect);
    text("scale", r.scale);
    text("widthdpi", r.widthdpi);
    text("heigthdpi", r.heigthdpi);
    text("carrier", r.carrier);
    text("networkType", r.networkType);
    text("userPayMoney", r.userPayMoney);
    text("userStoreOrders", r.userStoreOrders);
    text("url", r.url);
    text("postContent", r.postContent);
    // Not a text but a value of any depth. Its nulls are removed here as well as in writeLocked,
    // because a record sent on its own is not written to a file first.
    if (r.resultContent && !r.resultContent->isNull()) {
        out.set("resultContent", withoutNulls(*r.resultContent));
    }
    text("urlid", r.urlid);
    text("steps", r.steps);
    text("position", r.position);
    text("name", r.name);
    text("reason", r.reason);
    // A record without frames has no "stack" key rather than an empty array.
    if (!r.stack.empty()) {
        Value stack{Value::Array()};
        for (const std::string& line : r.stack) {
            stack.append(line);
        }
        out.set("stack", std::move(stack));
    }
    text("errorid", r.errorid);
    text("type", r.type);
    text("productID", r.productID);
    text("price", r.price);
    text("currency", r.currency);
    text("receipt", r.receipt);
    text("cvOrderid", r.cvOrderid);
    text("comeform", r.comeform);
    text("roleid", r.roleid);
    text("rolename", r.rolename);
    text("roleLevle", r.roleLevle);
    text("channel", r.channel);
    text("attributionKey", r.attributionKey);
    text("appleid", r.appleid);
    return out;
}

void BQLogHandle::reset()
{
    // Joined before anything is taken down, so the checks' thread makes no more files afterwards.
    // What it posted to the main loop may still run.
    joinStartUpChecks();
    BQCatchCrashHandle::restore();
    BQURLSession::setErrorLogSink(nullptr);
    std::lock_guard<std::mutex> lock(state().mutex);
    state().sink = nullptr;
    if (state().timer) {
        state().timer->invalidate();
        state().timer.reset();
    }
    // The upload count is left alone: sends still running lower it when they answer, and setting
    // it to zero here would make it wrap.
    state().backgroundTask = false;
}

} // namespace cv
