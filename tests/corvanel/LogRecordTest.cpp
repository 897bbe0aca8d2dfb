// The log records and files without the network: how a record becomes a
// dictionary, the signed upload body, error ids, and the files' limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/CVBuildSettings.h"
#include "Core/CVJson.h"
#include "FormDecoding.h"
#include "Foundation/BQParameters.h"
#include "Foundation/BQPublicFunction.h"
#include "Log/BQLogHandle.h"
#include "Log/BQLogNetwork.h"
#include "RequestFixture.h"
#include "SandboxRoot.h"
#include "plat/MainLoop.h"
#include "plat/OutsideClients.h"
#include "plat/PropertyList.h"
#include "plat/TextCodec.h"

namespace cvtest {
namespace {

using cv::BQLogHandle;
using cv::BQLogMessage;
using cv::BQLogNetwork;
using cv::Value;

// Clears the log handle's state before the base fixture takes its own part down, so one test's
// records and sink do not reach the next.
class LogRecordTest : public RequestTest {
protected:
    void TearDown() override
    {
        BQLogHandle::reset();
        RequestTest::TearDown();
    }
};

// Three kinds of "no value" are told apart: a missing field and the text "(null)" leave their key
// out, while an empty text is a value and stays.
TEST_F(LogRecordTest, DictionaryKeepsTextsButNotMissingOrNullMarkers)
{
    BQLogMessage record;
    record.actionType = std::string("31");
    record.url = std::string("(null)");
    record.steps = std::string();
    record.machineid = std::nullopt;
    record.heigthdpi = std::string("1334");
    record.roleLevle = std::string("7");
    // Nulls are dropped inside nested values too: the key "gone" disappears and the list [null, 2]
    // becomes [2], so a list's positions can shift.
    record.resultContent = Value::dict({{"code", "1"}, {"gone", Value()}, {"list", Value::array({Value(), 2})}});

    const Value dictionary = BQLogHandle::dictionaryTransformFromModel(record);
    EXPECT_EQ(dictionary, Value::dict({{"actionType", "31"},
                                       {"steps", ""},
                                       {"heigthdpi", "1334"},
                                       {"roleLevle", "7"},
                                       {"resultContent", Value::dict({{"code", "1"}, {"list", Value::array({2})}})}}));
}

// An empty stack leaves the key out altogether, so a reader gets a null pointer from find and not
// an empty list.
TEST_F(LogRecordTest, StackIsWrittenOnlyWithLines)
{
    BQLogMessage record;
    EXPECT_EQ(BQLogHandle::dictionaryTransformFromModel(record).find("stack"), nullptr);
    record.stack = {"a", "b"};
    EXPECT_EQ(*BQLogHandle::dictionaryTransformFromModel(record).find("stack"), Value::array({"a", "b"}));
}

// Pins the full set of common fields: exactly 15, each a text. A field added to or taken from the
// record's common part has to change this count.
TEST_F(LogRecordTest, CommonFieldsComeFromTheConfigurationAndPlayer)
{
    const Value common = BQLogHandle::defaultLogInfo();
    EXPECT_EQ(common.size(), 15u);
    EXPECT_EQ(*common.findString("gamecode"), kGame);
    EXPECT_EQ(*common.findString("comefrom"), kComefrom);
    EXPECT_EQ(*common.findString("platform"), kPlatform);
    EXPECT_EQ(*common.findString("machineid"), kMachine);
    EXPECT_EQ(*common.findString("roleid"), kRole);
    EXPECT_EQ(*common.findString("servercode"), kServer);
    EXPECT_EQ(*common.findString("gameVersion"), kVersion);
    // Searching backwards from position 0 can only match at the start, so this is a prefix check;
    // what follows the dash is left open.
    EXPECT_EQ(common.findString("sdkVersion")->rfind("1.3.0517-", 0), 0u);
    // An unknown user id is sent as an empty text and still counts among the 15 fields.
    EXPECT_EQ(*common.findString("userid"), "");
    for (const auto& entry : common.dictItems()) {
        EXPECT_TRUE(entry.second.isString()) << entry.first;
    }
}

// A text is encoded as it stands, without JSON quotes; a list or dictionary is first written as
// JSON without spaces. "hi?>" is chosen because its encoding holds a slash and padding: the
// standard alphabet is used, not the one for URLs.
TEST_F(LogRecordTest, ContentIsBase64OfTheTextOrCompactJson)
{
    EXPECT_EQ(BQLogNetwork::handleLogContent(Value("")), "");
    EXPECT_EQ(BQLogNetwork::handleLogContent(Value("hi?>")), "aGk/Pg==");
    const Value records = Value::array({Value::dict({{"a", "1"}})});
    EXPECT_EQ(BQLogNetwork::handleLogContent(records), cv::BQPublicFunction::base64Encoding("[{\"a\":\"1\"}]"));
}

// The timestamp comes first and the key directly after it, with no separator. The digest is
// written as 32 lowercase hex digits; a receiver comparing texts would not match uppercase ones.
TEST_F(LogRecordTest, SignatureIsMd5OfTimestampThenKey)
{
    const std::string signature = BQLogNetwork::signatureWithKeyAndTimestamp("key", "1700000000");
    EXPECT_EQ(signature, cv::BQPublicFunction::md5("1700000000key"));
    ASSERT_EQ(signature.size(), 32u);
    EXPECT_EQ(signature.find_first_not_of("0123456789abcdef"), std::string::npos);
}

// The content has a plus, slashes and equals signs, which mean something else in a form body: a
// bare plus, for one, decodes to a space. Getting the same text back shows that they are escaped.
// The pairs are compared by position, so their order is fixed too.
TEST_F(LogRecordTest, BodyKeepsItsOrderAndBase64SurvivesFormDecoding)
{
    const std::string content = "aGk/Pg+/==";
    const std::string body = BQLogNetwork::bodyWithContent(content, "1700000000", "abc");
    const FormPairs pairs = decodeForm(body);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>("content", content)));
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>("timestamp", "1700000000")));
    EXPECT_EQ(pairs[2], (std::pair<std::string, std::string>("signature", "abc")));
}

// An upload goes to an https address only; any other fails before a
// transfer starts (a closed port would fail with the network's own error).
TEST_F(LogRecordTest, AnUploadToAnAddressThatIsNotHttpsFailsWithoutATransfer)
{
    // Three ways to lack a usable address: the wrong scheme, the right scheme without a host, and
    // no address at all.
    for (const cv::Text& address : {cv::Text("http://127.0.0.1:1/errorlog/sdk"), cv::Text("https://"), cv::Text()}) {
        auto upload = std::make_shared<BQLogNetwork>(BQLogNetwork::kErrorLogType);
        int completions = 0;
        std::optional<plat::Error> failure;
        upload->sendLogWithURL(Value("a record"), address,
                               [&](const Value*, const std::string&, const std::string&, const plat::Error* error,
                                   const cv::Text&, const std::string&) {
                                   ++completions;
                                   if (error) {
                                       failure = *error;
                                   }
                               });
        // The completion is waited for on the main loop, for at most 20 seconds. The description
        // of the address tells which case failed.
        ASSERT_TRUE(plat::MainLoop::runUntil([&] { return completions > 0; }, 20.0)) << cv::describe(address);
        EXPECT_EQ(completions, 1);
        ASSERT_TRUE(failure) << cv::describe(address);
        EXPECT_EQ(failure->domain, "BQLogNetwork") << cv::describe(address);
        EXPECT_EQ(failure->code, -1002) << cv::describe(address);
    }
}

// An id is the log type's prefix followed by the code: "501" and "1000" give "5011000" for an
// error log, and "502" gives "5021000" for an activity log. A network error's code loses its sign,
// so -1001 ends in "1001". With neither a reply nor an error there is no id.
TEST_F(LogRecordTest, ErrorIdsJoinTheLogTypeAndTheCode)
{
    BQLogNetwork errors(BQLogNetwork::kErrorLogType);
    BQLogNetwork activity(BQLogNetwork::kNormalLogType);
    const Value accepted = Value::dict({{"code", "1000"}});
    const plat::Error timeout{"NSURLErrorDomain", -1001, Value()};
    struct Case {
        const BQLogNetwork& upload;
        const Value* reply;
        const plat::Error* error;
        cv::Text expected;
    } cases[] = {
        {errors, &accepted, nullptr, std::string("5011000")},
        {activity, &accepted, nullptr, std::string("5021000")},
        {errors, nullptr, &timeout, std::string("5011001")},
        {errors, nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.upload.logSessionResultAndError(c.reply, c.error), c.expected);
    }
    // The code is joined without padding: 7 gives "5017", not a fixed width.
    EXPECT_EQ(errors.errorIDWithError(plat::Error{"x", 7, Value()}), "5017");
}

// Reading is what enforces a file's size: one over its limit yields nothing and is removed by the
// same call. The error log has a limit constant of its own, while the daily and the crash log
// share one.
TEST_F(LogRecordTest, FilesOverTheirLimitAreDeletedWhenRead)
{
    struct Case {
        const char* file;
        long long limit;
    } cases[] = {{BQLogHandle::kOstrelUserDaileLogFile, BQLogHandle::kDailyLogLimit},
                 {BQLogHandle::kOstremErrorLogFile, BQLogHandle::kErrorLogLimit},
                 {BQLogHandle::kOstrelCrashLogFile, BQLogHandle::kDailyLogLimit}};
    ASSERT_TRUE(BQLogHandle::createLogDirectory());
    for (const Case& c : cases) {
        std::string text;
        // The padding alone is as long as the limit, so the list's markup around it takes the file
        // over.
        ASSERT_TRUE(
            plat::writePropertyList(Value::array({Value::dict({{"pad", std::string(size_t(c.limit), 'x')}})}), &text));
        fwtest::SandboxRoot::write(BQLogHandle::filePath(c.file), text);
        EXPECT_FALSE(BQLogHandle::readLogFile(c.file)) << c.file;
        EXPECT_FALSE(BQLogHandle::isExistFile(c.file)) << c.file;
    }
}

// Covers an empty file, text that is no property list, and a valid property list whose top value
// is a dictionary and not a list. Unlike a file over its limit, these are refused but left in
// place.
TEST_F(LogRecordTest, UnreadableOrEmptyFilesYieldNothingAndStayUntilUploaded)
{
    ASSERT_TRUE(BQLogHandle::createLogDirectory());
    const std::string file = BQLogHandle::kOstrelCrashLogFile;
    for (const char* content : {"", "not a list", "<?xml version=\"1.0\"?><plist><dict/></plist>"}) {
        fwtest::SandboxRoot::write(BQLogHandle::filePath(file), content);
        EXPECT_FALSE(BQLogHandle::readLogFile(file)) << content;
        EXPECT_TRUE(BQLogHandle::isExistFile(file));
    }
}

// The steps build on each other: creating fails while there is no folder, then replaces old
// content with an empty file. Deleting reports that the file is gone, so it also succeeds when
// there was none.
TEST_F(LogRecordTest, CreatingAFileReplacesItAndNeedsTheFolder)
{
    const std::string file = BQLogHandle::kOstremErrorLogFile;
    EXPECT_FALSE(BQLogHandle::createLogFile(file)); // no folder yet: stops
    ASSERT_TRUE(BQLogHandle::createLogDirectory());
    EXPECT_TRUE(BQLogHandle::checkLogDirectory());
    fwtest::SandboxRoot::write(BQLogHandle::filePath(file), "old");
    EXPECT_TRUE(BQLogHandle::createLogFile(file));
    EXPECT_EQ(fwtest::SandboxRoot::read(BQLogHandle::filePath(file)), "");
    EXPECT_TRUE(BQLogHandle::deleteLogFile(file));
    EXPECT_FALSE(BQLogHandle::isExistFile(file));
    EXPECT_TRUE(BQLogHandle::deleteLogFile(file)); // nothing to remove
}

// Where a record and the common fields share a key, the common value is stored: "own" gives way to
// the fixture's machine id, while "type", which only the record has, is kept. The password in the
// posted body must not reach the file.
TEST_F(LogRecordTest, CrashAppendsStoreRecordsWithCommonFieldsWinning)
{
    BQLogMessage record;
    record.type = std::string("1");
    record.machineid = std::string("own");
    record.postContent = std::string("account=a&password=secret");
    BQLogHandle::recordCrashLogComplete(record, nullptr);
    BQLogHandle::recordCrashLogComplete(record, nullptr);
    // The file is read right after the two calls, without running the main loop, so an append has
    // to be complete when it returns. No folder was made beforehand either; the append makes it.
    const std::optional<Value> stored = BQLogHandle::readLogFile(BQLogHandle::kOstrelCrashLogFile);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 2u);
    const Value& first = stored->arrayItems()[0];
    EXPECT_EQ(*first.findString("type"), "1");
    EXPECT_EQ(*first.findString("machineid"), kMachine);
    EXPECT_EQ(*first.findString("gamecode"), kGame);
    EXPECT_EQ(first.findString("postContent")->find("secret"), std::string::npos);
}

// The append has no way to report the failure through a null completion, so the test asks only
// that it returns and leaves no readable records.
TEST_F(LogRecordTest, AppendStopsWhenTheFolderCannotBeMade)
{
    // A file where the folder should be: neither folder nor file can be made.
    fwtest::SandboxRoot::write(sandbox.documents() + "/" + BQLogHandle::kOstrelLogDirectoryPath, "in the way");
    BQLogMessage record;
    record.type = std::string("1");
    BQLogHandle::recordCrashLogComplete(record, nullptr);
    EXPECT_FALSE(BQLogHandle::readLogFile(BQLogHandle::kOstrelCrashLogFile));
}

// The first record of a launch comes before the log system is registered:
// it makes the folder and the file itself. A sink takes records in place of
// the file.
TEST_F(LogRecordTest, AnActivityBeforeRegistrationIsKeptAndASinkTakesItsPlace)
{
    // The uploads the append starts go to a port nobody listens on.
    const std::string closed = "https://127.0.0.1:1";
    // The host file is written before the first record, since the append starts uploads that look
    // up their address there. Its folder may not exist yet in a new sandbox.
    std::filesystem::create_directories(std::filesystem::path(cv::BQParameters::httpDomainPath()).parent_path());
    ASSERT_TRUE(plat::writePropertyListFile(
        cv::BQParameters::httpDomainPath(),
        Value::dict({{"ErrorLogDomain", closed + "/errorlog/sdk"}, {"NormalLogDomain", closed + "/log/db"}})));
    std::vector<std::string> taken;
    BQLogHandle::setActivitySink(
        [&taken](const cv::BQLogMessage& record) { taken.push_back(record.actionType.value_or("")); });
    BQLogHandle::recordUserActivityType(BQLogHandle::kActivityBecameActive);
    EXPECT_EQ(taken, std::vector<std::string>{"32"});
    // A record given to the sink leaves no trace on disk: not even the log folder is made.
    EXPECT_FALSE(BQLogHandle::checkLogDirectory());

    // The sink refers to the local vector, so it must be removed before the test ends. From here
    // on records go to the file again.
    BQLogHandle::setActivitySink(nullptr);
    BQLogHandle::recordUserActivityType(BQLogHandle::kActivityAppLaunch);
    const std::optional<Value> stored = BQLogHandle::readLogFile(BQLogHandle::kOstrelUserDaileLogFile);
    ASSERT_TRUE(stored);
    // Only the launch record "31" is in the file; the "32" from before went to the sink and is not
    // written later.
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ(*stored->arrayItems()[0].findString("actionType"), "31");
    // Waits until the uploads have failed, so that none is still running when the fixture is torn
    // down.
    EXPECT_TRUE(plat::MainLoop::runUntil([] { return BQLogHandle::uploadsRunning() == 0; }, 20.0));
}

// Kinds 2 to 5 have a login type; the cases also take the numbers on both sides of that range,
// where nothing may be sent.
TEST_F(LogRecordTest, SignInKindsReachTheOutsideClientsOnlyWhenKnown)
{
    struct Case {
        unsigned kind;
        const char* loginType; // null: nothing sent
    } cases[] = {{0, nullptr},    {1, nullptr},     {2, "visitor"}, {3, "facebook"},
                 {4, "corvanel"}, {5, "freelogin"}, {6, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Drops the calls of the kind before, as the checks below count them from zero.
        plat::OutsideClients::reset();
        BQLogHandle::thirdPartyLogEven(c.kind);
        const std::vector<plat::OutsideCall> calls = plat::OutsideClients::calls();
        if (c.loginType == nullptr) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        // In this order; app analytics only while its switch is on.
        std::vector<plat::OutsideClient> expected = {plat::OutsideClient::SocialNetwork,
                                                     plat::OutsideClient::Attribution};
        if (cv::BQParameters::useFirebase()) {
            // App analytics goes in front, so the full order is app analytics, social network,
            // attribution; with the switch off the list has two entries.
            expected.insert(expected.begin(), plat::OutsideClient::AppAnalytics);
        }
        ASSERT_EQ(calls.size(), expected.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].client, expected[i]);
            // Attribution is last in either list and has its own event name, so the last index
            // gets "af_login" and the ones before it "login".
            EXPECT_EQ(calls[i].name, i + 1 == calls.size() ? "af_login" : "login");
            EXPECT_EQ(calls[i].values, Value::dict({{"loginType", c.loginType}}));
        }
    }
    plat::OutsideClients::reset();
}

// The price comes in as the text "4.99" and is reported as a number; a missing currency becomes
// "USD". Only the attribution client's calls are looked at here.
TEST_F(LogRecordTest, PurchaseWithoutCurrencyIsReportedInDollars)
{
    plat::OutsideClients::reset();
    BQLogHandle::payEventWithPriceCurrency("4.99", std::nullopt);
    const std::vector<plat::OutsideCall> calls = plat::OutsideClients::calls(plat::OutsideClient::Attribution);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].values, Value::dict({{"af_revenue", 4.99}, {"af_currency", "USD"}}));
    EXPECT_FALSE(BQLogHandle::checkLogDirectory()); // no record
    plat::OutsideClients::reset();
}

} // namespace
} // namespace cvtest
