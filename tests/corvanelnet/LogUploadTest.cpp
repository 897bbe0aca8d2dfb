// The log store against the publisher's log service on loopback: what each
// append stores and sends, what an accepted upload clears, the 180 s timer
// on the virtual clock, and the error records of failed calls.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "Core/CVBuildSettings.h"
#include "Core/CVJson.h"
#include "Foundation/BQPublicFunction.h"
#include "Log/BQCatchCrashHandle.h"
#include "Log/BQLogHandle.h"
#include "Manager/BQRealManager.h"
#include "Manager/CorvanelManager.h"
#include "SandboxRoot.h"
#include "SessionFixture.h"
#include "plat/MainLoop.h"
#include "plat/TextCodec.h"

namespace cvtest {
namespace {

using cv::BQLogHandle;
using cv::BQLogMessage;
using cv::Value;

// Drives the log store from outside and judges it on two sides: the calls the loopback publisher
// received and the log files left on disk. A test first scripts the publisher's replies, then
// triggers an append, a timer tick or a launch, pumps the main loop until no upload is running,
// and then reads calls and files. A path with no scripted reply counts as a refusal, which several
// tests use to keep a record stored. The store's state is static, so the fixture resets it after
// each test.
constexpr const char* kActivityPath = "/log/db";
constexpr const char* kErrorPath = "/errorlog/sdk";

class LogUploadTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // The clock turns virtual before a test can register the log timer, so the interval passes
        // through advance() and not by waiting.
        plat::MainLoop::reset(plat::MainLoop::Clock::Virtual);
    }

    void TearDown() override
    {
        // Uploads must end before the store is reset under them. This is an EXPECT so that the
        // reset and the base tear-down still run when the wait times out.
        EXPECT_TRUE(plat::MainLoop::runUntil([] { return BQLogHandle::uploadsRunning() == 0; }, kWait));
        BQLogHandle::reset();
        SessionTest::TearDown();
    }

    static std::string path(const char* file) { return BQLogHandle::filePath(file); }

    // Gives -1 when the file cannot be found and 0 when it exists but is empty. The tests depend
    // on the difference: an accepted upload leaves 0, a deleted file gives -1.
    static long long sizeOf(const char* file)
    {
        struct stat info {};
        return ::stat(path(file).c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
    }

    // Static and without captures, so it can be handed to runUntil() as it is or combined with
    // another condition.
    static bool settled() { return BQLogHandle::uploadsRunning() == 0; }

    bool waitSettled() { return plat::MainLoop::runUntil(settled, kWait); }

    // The records an upload carried, read back from its content.
    static Value recordsOf(const PublisherCall& call)
    {
        std::string json;
        // These checks are EXPECT because ASSERT returns without a value and cannot stand in a
        // function that returns one. Bad content is therefore reported here and the caller goes on
        // with a default Value.
        EXPECT_TRUE(plat::base64Decode(call.field("content"), &json));
        const std::optional<Value> records = cv::parseJson(json);
        EXPECT_TRUE(records && records->isArray()) << json;
        return records.value_or(Value());
    }

    static void expectSigned(const PublisherCall& call)
    {
        // Guards the three indexed reads below. A failed ASSERT leaves this helper only, and the
        // calling test continues.
        ASSERT_EQ(call.form.size(), 3u);
        EXPECT_EQ(call.form[0].first, "content");
        EXPECT_EQ(call.form[1].first, "timestamp");
        EXPECT_EQ(call.form[2].first, "signature");
        // The signature is the MD5 of the timestamp text followed directly by the signing key, so
        // it is recomputed from the timestamp that was sent and not from the current time.
        EXPECT_EQ(call.field("signature"),
                  cv::BQPublicFunction::md5(call.field("timestamp") + cv::CVBuildSettings::signingKey()));
    }

    // A reply holding nothing but the result code. In these tests "1000" is acceptance and other
    // codes are refusals.
    static PublisherReply code(const char* value) { return PublisherReply::json(Value::dict({{"code", value}})); }
};

TEST_F(LogUploadTest, FirstActivityMakesFolderAndFileAndIsSentTwice)
{
    // One append starts two uploads here, so two refusals are scripted, one for each.
    publisher->script(kActivityPath, code("1001"));
    publisher->script(kActivityPath, code("1001"));
    // The folder must be absent at this point, or the test would not show that the append makes
    // it.
    ASSERT_FALSE(BQLogHandle::checkLogDirectory());

    BQLogHandle::recordUserActivityType(BQLogHandle::kActivityAppLaunch);
    ASSERT_TRUE(waitSettled());

    const std::vector<PublisherCall> calls = publisher->calls(kActivityPath);
    ASSERT_EQ(calls.size(), 2u);
    for (const PublisherCall& call : calls) {
        expectSigned(call);
        const Value records = recordsOf(call);
        // Both uploads carry the same single record; the second send does not double it.
        ASSERT_EQ(records.size(), 1u);
        const Value& record = records.arrayItems()[0];
        EXPECT_EQ(*record.findString("actionType"), "31");
        EXPECT_EQ(*record.findString("gamecode"), kGame);
        EXPECT_EQ(*record.findString("idfa"), kIdfa);
        EXPECT_NE(record.findString("rect"), nullptr);
    }
    // Refused: the record stays for the next trigger.
    const std::optional<Value> stored = BQLogHandle::readLogFile(BQLogHandle::kOstrelUserDaileLogFile);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 1u);
}

TEST_F(LogUploadTest, AcceptedUploadLeavesAnEmptyFileThatTheNextTickDeletes)
{
    BQLogHandle::registerOstrelLogSystem();
    ASSERT_TRUE(waitSettled());
    // Registration creates the file, so its size is 0 and not -1.
    EXPECT_EQ(sizeOf(BQLogHandle::kOstrelUserDaileLogFile), 0);
    EXPECT_TRUE(publisher->calls().empty()); // empty files at launch send nothing

    publisher->script(kActivityPath, code("1000"));
    BQLogHandle::recordUserActivityType(BQLogHandle::kActivityBecameActive);
    ASSERT_TRUE(waitSettled());
    // One call is expected here, against two in the test whose append had to make the folder and
    // the file itself.
    ASSERT_EQ(publisher->calls(kActivityPath).size(), 1u);
    EXPECT_EQ(sizeOf(BQLogHandle::kOstrelUserDaileLogFile), 0);

    // The tick finds an empty file and deletes it without an upload, which is why the call count
    // below stays at 1.
    plat::MainLoop::advance(BQLogHandle::kDailyLogInterval);
    ASSERT_TRUE(waitSettled());
    EXPECT_EQ(sizeOf(BQLogHandle::kOstrelUserDaileLogFile), -1);
    EXPECT_EQ(publisher->calls(kActivityPath).size(), 1u);
}

TEST_F(LogUploadTest, TimerTickSendsTheStoredActivity)
{
    BQLogHandle::registerOstrelLogSystem();
    BQLogMessage record;
    record.actionType = std::string("play");
    BQLogHandle::recordUserActivityDefaultMessage(record); // refused: stays
    ASSERT_TRUE(waitSettled());
    // Counted after settling, so the checks below hold however many uploads the append itself
    // started.
    const size_t before = publisher->calls(kActivityPath).size();

    publisher->script(kActivityPath, code("1000"));
    // Stops one second short of the interval: at 179 s nothing may have gone out, and the last
    // second then fires the tick.
    plat::MainLoop::advance(BQLogHandle::kDailyLogInterval - 1);
    EXPECT_EQ(publisher->calls(kActivityPath).size(), before);
    plat::MainLoop::advance(1);
    ASSERT_TRUE(waitSettled());
    ASSERT_EQ(publisher->calls(kActivityPath).size(), before + 1);
    // Acceptance empties the file but leaves it in place; deleting it is the work of a later tick.
    EXPECT_EQ(sizeOf(BQLogHandle::kOstrelUserDaileLogFile), 0);
}

TEST_F(LogUploadTest, RecordsAppendedWhileAnUploadRunsSurviveItsClearing)
{
    BQLogMessage first;
    first.name = std::string("first");
    BQLogHandle::recordCrashLogComplete(first, nullptr);
    publisher->script(kErrorPath, code("1000"));

    // The main loop does not turn between this call and waitSettled(), so the second append is
    // certain to land while the upload is still running.
    BQLogHandle::sendLogFileInfo(BQLogHandle::kOstrelCrashLogFile);
    BQLogMessage second;
    second.name = std::string("second");
    BQLogHandle::recordCrashLogComplete(second, nullptr); // before the answer is handled
    ASSERT_TRUE(waitSettled());

    ASSERT_EQ(publisher->calls(kErrorPath).size(), 1u);
    // The upload carries what was stored when it started: the first record alone.
    EXPECT_EQ(recordsOf(publisher->calls(kErrorPath)[0]).size(), 1u);
    const std::optional<Value> stored = BQLogHandle::readLogFile(BQLogHandle::kOstrelCrashLogFile);
    ASSERT_TRUE(stored);
    // Clearing must take away just the records that were sent. If it emptied the whole file, the
    // second record would be lost and the size here would be 0 instead of 1.
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ(*stored->arrayItems()[0].findString("name"), "second");
}

TEST_F(LogUploadTest, LaunchUploadsTheStoredCrashLogToTheErrorEndpoint)
{
    BQLogMessage crash;
    crash.type = std::string("1");
    crash.errorid = std::string(BQLogHandle::kOstrelCrashErrorID);
    BQLogHandle::recordCrashLogComplete(crash, nullptr);
    EXPECT_TRUE(publisher->calls().empty()); // a crash append sends nothing
    publisher->script(kErrorPath, code("1000"));

    BQLogHandle::registerOstrelLogSystem();
    // The checks run off this thread and start their uploads from the main
    // loop; until then they count as running.
    EXPECT_GE(BQLogHandle::uploadsRunning(), 1u);
    EXPECT_TRUE(publisher->calls().empty());
    ASSERT_TRUE(waitSettled());
    const std::vector<PublisherCall> calls = publisher->calls(kErrorPath);
    ASSERT_EQ(calls.size(), 1u);
    expectSigned(calls[0]);
    // The literal pins the value that goes over the wire, so a change to the constant used above
    // is noticed here.
    EXPECT_EQ(*recordsOf(calls[0]).arrayItems()[0].findString("errorid"), "80000");
    EXPECT_EQ(sizeOf(BQLogHandle::kOstrelCrashLogFile), 0);
    // This file was never written to; registration made it empty, and an empty file starts no
    // upload.
    EXPECT_EQ(sizeOf(BQLogHandle::kOstremErrorLogFile), 0);
    EXPECT_TRUE(publisher->calls(kActivityPath).empty());
}

// The product's own launch, nothing set in its place: activity 31 comes
// before the log system and still lands in the file, the crash handlers go
// in, and the crash log a former run left is sent.
TEST_F(LogUploadTest, TheFacadesLaunchStartsTheLogSystemItself)
{
    BQLogMessage crash;
    crash.type = std::string("1");
    crash.name = std::string("former run");
    crash.errorid = std::string(BQLogHandle::kOstrelCrashErrorID);
    // Stored before the launch, this record plays the part of the crash that a former run left
    // behind.
    BQLogHandle::recordCrashLogComplete(crash, nullptr);
    publisher->script(kErrorPath, code("1000"));
    struct sigaction before {};
    // With a null new action sigaction() only reads the handler in place, so the check itself
    // changes nothing.
    ASSERT_EQ(::sigaction(SIGBUS, nullptr, &before), 0);

    EXPECT_TRUE(cv::CorvanelManager::shareInstance().didFinishLaunchingWithOptions(Value::dict({})));
    ASSERT_TRUE(waitSettled());

    struct sigaction after {};
    ASSERT_EQ(::sigaction(SIGBUS, nullptr, &after), 0);
    EXPECT_NE(after.sa_handler, before.sa_handler);
    // A handler that merely differs from the earlier one could still be the default, so that is
    // ruled out separately.
    EXPECT_NE(after.sa_handler, SIG_DFL);

    // The activity uploads were refused (nothing scripted), so the file
    // keeps both records, in order.
    const std::optional<Value> stored = BQLogHandle::readLogFile(BQLogHandle::kOstrelUserDaileLogFile);
    ASSERT_TRUE(stored);
    std::vector<std::string> actions;
    for (const Value& record : stored->arrayItems()) {
        actions.push_back(*record.findString("actionType"));
    }
    EXPECT_EQ(actions, (std::vector<std::string>{"31", "1"}));
    EXPECT_FALSE(publisher->calls(kActivityPath).empty());

    const std::vector<PublisherCall> errors = publisher->calls(kErrorPath);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(*recordsOf(errors[0]).arrayItems()[0].findString("name"), "former run");
    EXPECT_EQ(sizeOf(BQLogHandle::kOstrelCrashLogFile), 0);

    // The shared managers would outlive the test, so they are destroyed here, before the fixture
    // tears down what they worked with.
    cv::CorvanelManager::destroyInstance();
    cv::BQRealManager::destroyInstance();
}

TEST_F(LogUploadTest, LaunchSendsWhatTheCrashHandlersLeftBehind)
{
    // Nothing has been appended or registered yet, so the folder has to be made by hand.
    ASSERT_TRUE(BQLogHandle::createLogDirectory());
    // The text is a marker line, the exception name, the reason, one stack frame per line and an
    // end marker. The literals are split after \x1e because a hex escape takes in every hex digit
    // that follows: the B of BQCRASH and the E of END would otherwise become part of it.
    fwtest::SandboxRoot::write(BQLogHandle::filePath(cv::BQCatchCrashHandle::kPendingFile),
                               "\x1e"
                               "BQCRASH\nBQUncaughtExceptionHandlerSignalExceptionName\n"
                               "Signal 11 was raised.\nframe 1\nframe 2\n\x1e"
                               "END\n");
    publisher->script(kErrorPath, code("1000"));

    BQLogHandle::registerOstrelLogSystem();
    ASSERT_TRUE(waitSettled());
    const std::vector<PublisherCall> calls = publisher->calls(kErrorPath);
    ASSERT_EQ(calls.size(), 1u);
    const Value sent = recordsOf(calls[0]);
    // The whole block becomes one record within the same launch: its third line is sent as the
    // reason and the two frame lines as the stack array.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent.arrayItems()[0].findString("reason"), "Signal 11 was raised.");
    EXPECT_EQ(*sent.arrayItems()[0].find("stack"), Value::array({"frame 1", "frame 2"}));
    EXPECT_EQ(*sent.arrayItems()[0].findString("type"), "1");
}

TEST_F(LogUploadTest, LoneErrorRecordKeepsItsOwnValuesAndIsKeptWhenRefused)
{
    struct Case {
        const char* name;
        PublisherReply reply;
        // Number of records expected in the error file once the attempt has settled.
        size_t stored;
    } cases[] = {
        {"accepted", code("1000"), 0},
        {"refused", code("5000"), 1},
        {"hung up", PublisherReply::hangUp(), 1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must start with no stored errors. Otherwise the record kept by the refused
        // case would be sent in place of the one made for the hang-up case.
        BQLogHandle::deleteLogFile(BQLogHandle::kOstremErrorLogFile);
        // The publisher's list grows over the cases, so this count is also the index of the first
        // call of the current one.
        const size_t before = publisher->calls(kErrorPath).size();
        publisher->script(kErrorPath, c.reply);
        cv::BQPublicFunction::setSDKSteps(std::string("step1"));
        BQLogMessage record;
        record.type = std::string("3");
        record.machineid = std::string("own");
        record.postContent = std::string("account=a&password=hunter2");
        int completions = 0;
        // The block refers to a local of this round, so the uploads have to settle before the
        // round ends.
        BQLogHandle::sendErrorLogInfoComplete(record,
                                              [&completions](const Value*, const plat::Error*) { ++completions; });
        ASSERT_TRUE(waitSettled());
        EXPECT_EQ(completions, 1);

        const std::vector<PublisherCall> calls = publisher->calls(kErrorPath);
        // Further calls are allowed; the checks below read the first one of this case.
        ASSERT_GE(calls.size(), before + 1);
        const Value sent = recordsOf(calls[before]);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(*sent.arrayItems()[0].findString("machineid"), "own");
        EXPECT_EQ(*sent.arrayItems()[0].findString("steps"), "step1");
        EXPECT_EQ(*sent.arrayItems()[0].findString("gamecode"), kGame);
        // Only the password's value has to be gone from the text; the rest of postContent is not
        // checked.
        EXPECT_EQ(sent.arrayItems()[0].findString("postContent")->find("hunter2"), std::string::npos);

        const std::optional<Value> stored = BQLogHandle::readLogFile(BQLogHandle::kOstremErrorLogFile);
        // A file that cannot be read and an empty list both count as 0 records.
        EXPECT_EQ(stored ? stored->size() : 0u, c.stored);
    }
}

TEST_F(LogUploadTest, StoredErrorsAreSentInPlaceOfANewRecord)
{
    BQLogMessage old;
    old.errorid = std::string("old");
    BQLogHandle::recordErrorLogComplete(old, nullptr); // refused: stays stored
    ASSERT_TRUE(waitSettled());
    const size_t before = publisher->calls(kErrorPath).size();

    publisher->script(kErrorPath, code("1000"));
    BQLogMessage fresh;
    fresh.errorid = std::string("new");
    // With an older error still in the file, that one is uploaded and the new record is not part
    // of the call.
    BQLogHandle::sendErrorLogInfoComplete(fresh, nullptr);
    ASSERT_TRUE(waitSettled());
    const std::vector<PublisherCall> calls = publisher->calls(kErrorPath);
    ASSERT_EQ(calls.size(), before + 1);
    const Value sent = recordsOf(calls.back());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent.arrayItems()[0].findString("errorid"), "old");
    EXPECT_EQ(sizeOf(BQLogHandle::kOstremErrorLogFile), 0);
}

TEST_F(LogUploadTest, FailedPublisherCallsReachTheErrorLogOnceInstalled)
{
    // Must come before the failing call: installing the store is what leads publisher failures
    // into the error log.
    BQLogHandle::installLogStore();
    publisher->script(kErrorPath, code("1000"));
    // Any publisher call refused by its server leaves a failure record.
    publisher->script(cv::BQRequest::tourLoginRequest().URL()->substr(publisher->base().size()),
                      PublisherReply::json(Value::dict({{"code", "2001"}, {"message", "no"}})));
    send(cv::BQRequest::tourLoginRequest());
    // settled() alone would be true at once, since no upload runs until the sign-in has been
    // refused. The wait therefore also asks for the error call to have arrived.
    ASSERT_TRUE(plat::MainLoop::runUntil([&] { return !publisher->calls(kErrorPath).empty() && settled(); }, kWait));
    const Value sent = recordsOf(publisher->calls(kErrorPath)[0]);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent.arrayItems()[0].findString("type"), "3");
    // The id ends in the code of the refused reply: "101" followed by "2001".
    EXPECT_EQ(*sent.arrayItems()[0].findString("errorid"), "1012001");
}

} // namespace
} // namespace cvtest
