// The publisher's start-up: the signed configuration fetch, its failures,
// the update prompts, the resource package and the finish with its
// announcement, walked through the facade's start call.
#include <filesystem>
#include <string>
#include <vector>

#include "Foundation/BQLanguage.h"
#include "Foundation/BQParameters.h"
#include "Network/BQAnswerLimits.h"
#include "PackageZip.h"
#include "Start/BQStartHandle.h"
#include "Start/BQStartView.h"
#include "StartUpFixture.h"
#include "Views/BQContactView.h"

using cv::BQStartView;
using cv::Value;
using cvtest::PublisherReply;
namespace fs = std::filesystem;

namespace {

// The address in the configuration ends with this path and the publisher's replies are scripted
// under it, so the call count for it is the number of downloads that reached the publisher.
constexpr const char* kPackagePath = "/pkg/res.zip";

// Builds the package and the configuration reply that announces it, on top of the fixture's start
// call and waits. The tests script the publisher first, then start, then watch the alerts, the
// status text and the count in Started.
class StartUpFlowTest : public cvtest::StartUpTest {
protected:
    // A package whose bundle brings its own configuration.
    std::string packageBytes()
    {
        // The plist and the zip are made one level above the documents folder, so the tests'
        // checks of what the start-up left inside documents do not meet them.
        const std::string plist = sandbox.documents() + "/../made-config.plist";
        // The game code differs from kGame on purpose: reading it back through BQParameters tells
        // whether the package's configuration or the earlier one is in force.
        writePlist(plist, Value::dict({{"GameCode", "fromPackage"}, {"Comefrom", kComefrom}, {"Platform", kPlatform}}));
        const std::string config = fwtest::SandboxRoot::read(plist);
        // The picture entry holds just the three letters "png". It is read back as text after an
        // install and is not decoded as an image.
        return cvtest::writeZip(sandbox.documents() + "/../made.zip",
                                {{"CorvanelResources.bundle/CorvanelConfig.plist", config},
                                 {"CorvanelResources.bundle/Images/extra.png", "png"}});
    }

    // Size and key are given apart from the bytes so that a case can announce a value that does
    // not fit the package, as the upper-case key case does. The address is built from the
    // publisher's base at call time, so the publisher must be running.
    Value packageConfig(const std::string& bytes, int64_t fileSize, const std::string& key)
    {
        return Value::dict({{"sdkUpdate", true},
                            {"sdkUpdateUrl", publisher->base() + kPackagePath},
                            {"fileSize", fileSize},
                            {"sdkFileKey", key}});
    }

    // The announcement that agrees with the package: its exact length and the digest of the same
    // bytes. Cases that use this form and still fail must fail for another reason than size or
    // key.
    Value packageConfig(const std::string& bytes)
    {
        return packageConfig(bytes, static_cast<int64_t>(bytes.size()), cv::BQPublicFunction::md5(bytes));
    }

    // True once the completion has run at least once, false when kWait passes first. It does not
    // show that the completion ran just once; tests that care compare calls afterwards. The
    // completion writes through a reference, so the Started must outlive the screen that reports
    // to it.
    bool waitForFinish(const Started& started)
    {
        return waitFor([&] { return started.calls > 0; });
    }
};

TEST_F(StartUpFlowTest, TheFetchIsASignedGetWhoseValuesAreEscapedAndSignedRaw)
{
    // The ampersand would split the pair in a query and the space would break it if either were
    // sent as it stands. Getting "g&1 2" back whole shows the escaping, while the accepted
    // signature covers the unescaped value.
    configure(Value::dict({{"GameCode", "g&1 2"}, {"SDKVersion", "3.1"}}));
    publisher->pointHostsAt(publisher->base());
    // The region is dropped on the way: "ko-KR" must arrive as "ko".
    defaults().set("AppleLanguages", Value::array({"ko-KR"}));
    scriptConfig(Value::dict({}));
    Started started;
    start(started);
    ASSERT_TRUE(waitForFinish(started));

    const auto calls = publisher->calls(kConfigPath);
    ASSERT_EQ(calls.size(), 1u);
    const cvtest::PublisherCall& call = calls.front();
    EXPECT_EQ(call.method, "GET");
    EXPECT_TRUE(call.signatureAccepted);
    // The names are compared as a sequence, so their order counts as well as their presence.
    // "language" is sent but is not among the names the fixture gives the publisher for the
    // signature; a change to the signed set must be made in both places.
    std::vector<std::string> names;
    for (const auto& pair : call.form) {
        names.push_back(pair.first);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"sdkVersion", "version", "platform", "comefrom", "gamecode", "signature",
                                               "timestamp", "language"}));
    EXPECT_EQ(call.field("gamecode"), "g&1 2");
    EXPECT_EQ(call.field("sdkVersion"), "3.1");
    EXPECT_EQ(call.field("version"), kVersion);
    // The system's language, not the stored area.
    EXPECT_EQ(call.field("language"), "ko");
}

TEST_F(StartUpFlowTest, AStoredConfigurationFixesTheLanguageArea)
{
    // The language in the data counts only when isAppointLanguage is true. With the flag false the
    // same "ko" is passed over and the area follows the system's "id-ID", giving "id".
    struct Case {
        Value data;
        std::string area;
    };
    defaults().set("AppleLanguages", Value::array({"id-ID"}));
    for (const Case& c : std::vector<Case>{{Value::dict({{"isAppointLanguage", true}, {"language", "ko"}}), "ko"},
                                           {Value::dict({{"isAppointLanguage", false}, {"language", "ko"}}), "id"}}) {
        // "th" is neither of the expected areas, so each case shows that the start itself changed
        // the area and that nothing was carried over from the case before.
        cv::BQLanguage::setLanguageArea(std::string("th"));
        scriptConfig(c.data);
        Started started;
        start(started);
        ASSERT_TRUE(waitForFinish(started));
        // The data is stored as it came, including the flag and the language that the second case
        // does not use.
        EXPECT_EQ(defaults().get(cv::BQStartHandle::kConfigInfoKey), c.data);
        EXPECT_EQ(cv::BQLanguage::languageArea(), c.area);
    }
}

TEST_F(StartUpFlowTest, FetchFailuresShowTheContactPromptWhoseButtonsBothFetchAgain)
{
    // The four replies fail at different depths: no answer, a bad status around a good body, a
    // good status with another code, and a body that does not parse. The screen must treat them
    // alike.
    struct Case {
        const char* what;
        PublisherReply reply;
    };
    const std::vector<Case> cases = {
        {"a hang-up", PublisherReply::hangUp()},
        {"status 500", PublisherReply::json(Value::dict({{"code", 1000}, {"data", Value::dict({})}}), 500)},
        {"code 1001", PublisherReply::json(Value::dict({{"code", "1001"}, {"data", Value::dict({})}}))},
        {"a body that is not JSON", PublisherReply::raw("<html>busy</html>", 200)},
    };
    for (const Case& c : cases) {
        // Two failures and one good reply are queued. The start takes the first, the retry button
        // the second and the cancel button the third, which makes the three calls counted below.
        // With one failure fewer the second prompt would not appear.
        publisher->script(kConfigPath, c.reply);
        publisher->script(kConfigPath, c.reply);
        scriptConfig(Value::dict({}));
        const size_t before = publisher->calls(kConfigPath).size();
        Started started;
        start(started);

        // Retry is tapped first and cancel second. Cancel does not give up here: its tap leads to
        // the fetch that succeeds.
        for (bool retry : {true, false}) {
            cv::BQContactView* prompt = nullptr;
            ASSERT_TRUE(waitFor([&] {
                // The predicate passes over a prompt that has no superview, so one already taken
                // off the screen is not mistaken for the next.
                prompt = driver->find<cv::BQContactView>([](const cv::BQContactView& v) { return v.superview(); });
                return prompt != nullptr;
            })) << c.what;
            EXPECT_EQ(prompt->viewTitle(), std::optional<std::string>("getconfigFail")) << c.what;
            EXPECT_TRUE(prompt->withoutLogin()) << c.what;
            EXPECT_FALSE(prompt->closeSelfAfterShowServiceView()) << c.what;
            EXPECT_EQ(started.calls, 0) << c.what;
            ASSERT_TRUE(driver->tap(retry ? prompt->retryButton().get() : prompt->cancelButton().get()))
                << driver->lastRefusal();
            driver->advance(0.3);
        }
        ASSERT_TRUE(waitForFinish(started)) << c.what;
        EXPECT_EQ(publisher->calls(kConfigPath).size() - before, 3u) << c.what;
        // The facade goes while started is still in scope, because the completion holds a
        // reference to it. The next case then begins with a fresh facade and screen.
        cv::CorvanelManager::destroyInstance();
    }
}

// The fetch under the start screen: every way it fails reports the fault
// (the screen's prompt) once, with one log line that shows neither the
// signed address nor any value of the answer; a huge answer is cut at its
// bound and a trickling one at its deadline. Only the trickle, which never
// ends, has a short deadline: every other row keeps the default, far above
// what it needs however loaded the machine, so that it ends its own way.
TEST_F(StartUpFlowTest, HostileConfigurationAnswersFailTheFetchWithOneLogLine)
{
    // The address answers with a redirect to itself, so following it does not end by itself; the
    // client's own limit on redirects has to stop it.
    publisher->answerWith("/loop", [this](const cvtest::PublisherCall&) {
        return PublisherReply::redirect(publisher->base() + "/loop");
    });
    // Each row arranges one kind of failure and names a piece of the log line it must leave. In
    // the first row the broken body {"code": is eight characters long, which is where "(8 bytes)"
    // comes from: the line gives the size and not the text.
    const struct {
        const char* name;
        std::function<void()> arrange;
        const char* line;
        double deadline = cv::BQAnswerLimits::kConfigSeconds;
    } rows[] = {
        {"broken JSON", [&] { publisher->script(kConfigPath, PublisherReply::jsonText("{\"code\":")); },
         "(8 bytes) is not a JSON object"},
        {"an HTML page", [&] { publisher->script(kConfigPath, PublisherReply::raw("<html>busy</html>", 200)); },
         "is not a JSON object"},
        {"status 500", [&] { publisher->script(kConfigPath, PublisherReply::raw("oops", 500, "text/plain")); },
         "answered HTTP 500"},
        {"another code", [&] { scriptConfig(Value::dict({}), Value("1001")); }, "has no code 1000"},
        {"a redirect loop",
         [&] { publisher->script(kConfigPath, PublisherReply::redirect(publisher->base() + "/loop")); },
         "(NSURLErrorDomain -1007)"},
        {"a hang-up", [&] { publisher->script(kConfigPath, PublisherReply::hangUp()); }, "(NSURLErrorDomain -1005)"},
        {"a trickle past the deadline", [&] { publisher->script(kConfigPath, PublisherReply::trickle()); },
         "(NSURLErrorDomain -1001)", 1.0},
        {"an answer over the bound", [&] { publisher->script(kConfigPath, PublisherReply::huge(2 << 20)); },
         "(NSURLErrorDomain -1103)"},
        {"an unknown authority's certificate", [&] { publisher->pointHostsAt(publisher->unknownAuthorityBase()); },
         "(NSURLErrorDomain -1202)"},
        {"a refused connection", [&] { publisher->pointHostsAt(publisher->closedPortBase()); },
         "(NSURLErrorDomain -1004)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The last two rows point the hosts at other addresses. Going back to the good base before
        // each row keeps the order of the rows free.
        publisher->pointHostsAt(publisher->base());
        row.arrange();
        auto heard = std::make_shared<ConfigHeard>();
        // The handle is used without the facade or a screen, so no prompt fetches again and the
        // counts belong to a single fetch.
        auto handle = cv::BQStartHandle::create();
        handle->setDelegate(heard);
        // The byte bound stays at its default in each row; the deadline alone varies. The row with
        // the huge answer therefore meets the default bound.
        handle->setConfigLimits(cv::BQAnswerLimits::kConfigBytes, row.deadline);
        // A new capture begins before the fetch, so a line written at once is caught and lines
        // from earlier rows are not counted.
        cvtest::LogCapture log;
        handle->getConfigInfo();
        // The wait outlasts the deadline: the fetch, not the wait, ends a row.
        ASSERT_TRUE(driver->runUntil([&] { return heard->faults + heard->successes > 0; }, row.deadline + kWait));
        EXPECT_EQ(heard->faults, 1);
        EXPECT_EQ(heard->successes, 0);
        // The first count allows one line from the handle whatever it says, the second asks for
        // the reason this row expects. A second line with another wording would fail the first
        // count.
        EXPECT_EQ(log.lines.countContaining("BQStartHandle: "), 1u) << log.all();
        EXPECT_EQ(log.lines.countContaining(row.line), 1u) << log.all();
        // The search covers the whole captured log, not just the handle's line, so another
        // component that printed the signed address would also fail the row.
        EXPECT_EQ(log.all().find("signature"), std::string::npos) << log.all();
        EXPECT_EQ(log.all().find(kConfigPath), std::string::npos) << log.all();
    }
}

TEST_F(StartUpFlowTest, BecomingActiveDuringTheFetchStartsNoSecondOne)
{
    scriptConfig(Value::dict({}));
    // The spare reply is there so that a mistaken second fetch would be answered and show up as a
    // second call, not as some other failure.
    scriptConfig(Value::dict({}));
    Started started;
    start(started);
    // Both calls come straight after the start, before the test lets the loop run, so the first
    // fetch is still open when the application becomes active.
    facade().applicationDidBecomeActive();
    facade().applicationDidBecomeActive();
    ASSERT_TRUE(waitForFinish(started));
    EXPECT_EQ(publisher->calls(kConfigPath).size(), 1u);
}

TEST_F(StartUpFlowTest, TheForcedUpdateOpensThePackagePageAndStaysUntilTheNextFetch)
{
    const std::string page = "https://store.example/app/1";
    scriptConfig(Value::dict({{"packageUpdate", true}, {"packageUrl", page}}));
    Started started;
    start(started);
    ASSERT_TRUE(waitForAlert(BQStartView::kForcedUpdateTag));
    auto alert = alertTagged(BQStartView::kForcedUpdateTag);
    EXPECT_EQ(alert->title(), "updateWarningtitle");
    EXPECT_EQ(alert->message(), "updateWarningbody");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "updateButton");
    ASSERT_TRUE(alert->clickButtonAtIndex(0));
    EXPECT_EQ(plat::SystemApplication::openedExternalURLs(), std::vector<std::string>{page});
    // Opening the page is not a finish: five seconds of the virtual clock pass and the completion
    // must still be silent.
    driver->advance(5.0);
    EXPECT_EQ(started.calls, 0);

    // Back from the store: the configuration no longer forces the update.
    scriptConfig(Value::dict({}));
    // With no fetch running, becoming active does start one, unlike in the test above. The new
    // data asks for no update, so the start goes through to its finish on the second call.
    facade().applicationDidBecomeActive();
    ASSERT_TRUE(waitForFinish(started));
    EXPECT_EQ(publisher->calls(kConfigPath).size(), 2u);
}

TEST_F(StartUpFlowTest, TheOptionalUpdateCancelGoesOnAndAPlainHttpPageIsNeverOpened)
{
    scriptConfig(Value::dict({{"showPackageUpdateView", true},
                              {"updateContent", "new things"},
                              {"packageUrl", "http://store.example/app/1"}}));
    Started started;
    start(started);
    ASSERT_TRUE(waitForAlert(BQStartView::kOptionalUpdateTag));
    auto alert = alertTagged(BQStartView::kOptionalUpdateTag);
    EXPECT_EQ(alert->message(), "new things");
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "cancelButton");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "updateButton");
    // Choosing the update with a plain http address opens nothing and does not go on with the
    // start either, so the completion stays uncalled until a later prompt is cancelled.
    ASSERT_TRUE(alert->clickButtonAtIndex(1));
    EXPECT_TRUE(plat::SystemApplication::openedExternalURLs().empty());
    EXPECT_EQ(started.calls, 0);

    scriptConfig(Value::dict({{"showPackageUpdateView", true}}));
    facade().applicationDidBecomeActive();
    ASSERT_TRUE(waitForAlert(BQStartView::kOptionalUpdateTag));
    ASSERT_TRUE(alertTagged(BQStartView::kOptionalUpdateTag)->clickButtonAtIndex(0));
    // There is no wait here: cancelling must finish the start within the click itself.
    EXPECT_EQ(started.calls, 1);
}

TEST_F(StartUpFlowTest, FreeSpaceOfExactlyThreeTimesThePackageIsTooLittle)
{
    const std::string bytes = packageBytes();
    scriptConfig(packageConfig(bytes));
    // The free space must be greater than three times the package. For a package of 1000 bytes,
    // 3000 free bytes bring the prompt and 3001 let the download begin.
    plat::DeviceInfo::setFreeDiskSpace(3.0 * static_cast<double>(bytes.size()));
    publisher->script(kPackagePath, PublisherReply::file(bytes));
    Started started;
    start(started);
    ASSERT_TRUE(waitForAlert(BQStartView::kNoMemoryTag));
    auto alert = alertTagged(BQStartView::kNoMemoryTag);
    EXPECT_EQ(alert->message(), "noMemory");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Confirm");
    // The reply for the package was already scripted, so an empty call list means that the space
    // was checked before anything was requested.
    EXPECT_TRUE(publisher->calls(kPackagePath).empty());

    plat::DeviceInfo::setFreeDiskSpace(3.0 * static_cast<double>(bytes.size()) + 1);
    // Confirming checks the space again. The one byte added just before is enough for the download
    // to follow and the start to finish.
    ASSERT_TRUE(alert->clickButtonAtIndex(0));
    ASSERT_TRUE(waitForFinish(started));
    EXPECT_EQ(publisher->calls(kPackagePath).size(), 1u);
}

TEST_F(StartUpFlowTest, AShortPackageFailsWithItsCountShownAndTryAgainDownloadsAgain)
{
    const std::string bytes = packageBytes();
    scriptConfig(packageConfig(bytes));
    // The first reply lacks its last byte and the second is complete. The transfer itself ends
    // normally, so it is the comparison with the announced values that has to refuse the first.
    publisher->script(kPackagePath, PublisherReply::file(bytes.substr(0, bytes.size() - 1)));
    publisher->script(kPackagePath, PublisherReply::file(bytes));
    Started started;
    start(started);
    ASSERT_TRUE(waitForAlert(BQStartView::kUpdateFailTag));
    auto alert = alertTagged(BQStartView::kUpdateFailTag);
    EXPECT_EQ(alert->message(), "updateFail");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "tryAgain");
    // Both sides of the counter show what arrived. A package announced with 1000 bytes and sent
    // with 999 reads 999/999, so the total on the screen is not the fileSize from the
    // configuration.
    const std::string shortCount = std::to_string(bytes.size() - 1);
    EXPECT_EQ(statusText(), "downLoading(" + shortCount + "/" + shortCount + ")");
    EXPECT_FALSE(facade().startView()->bottomView()->progressView()->isHidden());
    // The game code is still the earlier one, so a refused package has not replaced the
    // configuration in force.
    EXPECT_EQ(cv::BQParameters::getGamecode(), std::optional<std::string>(kGame));

    ASSERT_TRUE(alert->clickButtonAtIndex(0));
    ASSERT_TRUE(waitForFinish(started));
    EXPECT_EQ(publisher->calls(kPackagePath).size(), 2u);
    EXPECT_EQ(statusText(), "updateSuccess");
    // The downloaded configuration counts from now on; the package is gone.
    EXPECT_EQ(cv::BQParameters::getGamecode(), std::optional<std::string>("fromPackage"));
    EXPECT_EQ(fwtest::SandboxRoot::read(downloadedBundle() + "/Images/extra.png"), "png");
    EXPECT_FALSE(fs::exists(sandbox.documents() + "/Corvanel/res.zip"));
    // The package brings no HttpDomain.plist, yet the downloaded bundle must have one after the
    // install. Unpacking must not leave the bundle with the package's entries alone.
    EXPECT_TRUE(fs::exists(downloadedBundle() + "/HttpDomain.plist"));
}

TEST_F(StartUpFlowTest, PackagesThatFailTheirChecksShowPromptFourteenAndInstallNothing)
{
    // bytes and config are functions because they need the sandbox and the publisher, and because
    // the configuration is derived from the finished bytes. requested says whether the publisher
    // should see a call; the plain http row names another host and expects none.
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
        std::function<Value(const std::string&)> config;
        bool requested;
    };
    const std::vector<Case> cases = {
        {"an upper-case key", [this] { return packageBytes(); },
         [this](const std::string& b) {
             std::string key = cv::BQPublicFunction::md5(b);
             // The digits are the same and just their case differs, so the row pins an exact
             // comparison with the lower-case digest.
             std::transform(key.begin(), key.end(), key.begin(), ::toupper);
             return packageConfig(b, static_cast<int64_t>(b.size()), key);
         },
         true},
        {"an entry climbing out",
         [this] {
             // Size and key fit this archive, so it gets past those checks and must be refused for
             // its entry names. The harmless entry "ok" comes second and must not be installed
             // either: one bad entry rejects the whole package.
             return cvtest::writeZip(sandbox.documents() + "/../evil.zip", {{"../x", "out"}, {"ok", "in"}});
         },
         [this](const std::string& b) { return packageConfig(b); }, true},
        {"an absolute entry",
         [this] {
             return cvtest::writeZip(sandbox.documents() + "/../evil.zip", {{"/tmp/cv-abs-x", "out"}});
         },
         [this](const std::string& b) { return packageConfig(b); }, true},
        {"a plain http address", [this] { return packageBytes(); },
         [this](const std::string& b) {
             Value config = packageConfig(b);
             config.set("sdkUpdateUrl", "http://cdn.example/res.zip");
             return config;
         },
         false},
    };
    for (const Case& c : cases) {
        const std::string bytes = c.bytes();
        scriptConfig(c.config(bytes));
        // The publisher's call list grows over the cases, so each one compares against the count
        // it started with.
        const size_t before = publisher->calls(kPackagePath).size();
        publisher->script(kPackagePath, PublisherReply::file(bytes));
        Started started;
        start(started);
        ASSERT_TRUE(waitForAlert(BQStartView::kUpdateFailTag)) << c.what;
        EXPECT_EQ(publisher->calls(kPackagePath).size() - before, c.requested ? 1u : 0u) << c.what;
        EXPECT_EQ(started.calls, 0) << c.what;
        // Where "../x" would land depends on the folder it is resolved against, so both the
        // documents folder and the one above it are checked.
        EXPECT_FALSE(fs::exists(sandbox.documents() + "/x")) << c.what;
        EXPECT_FALSE(fs::exists(sandbox.documents() + "/../x")) << c.what;
        EXPECT_FALSE(fs::exists("/tmp/cv-abs-x")) << c.what;
        EXPECT_FALSE(fs::exists(sandbox.documents() + "/Corvanel/ok")) << c.what;
        EXPECT_FALSE(fs::exists(sandbox.documents() + "/Corvanel/res.zip")) << c.what;
        EXPECT_EQ(cv::BQParameters::getGamecode(), std::optional<std::string>(kGame)) << c.what;
        // The alerts are closed and the facade dropped so that the next case's wait cannot be
        // satisfied by this case's prompt, which carries the same tag.
        plat::ui::AlertView::dismissAll();
        cv::CorvanelManager::destroyInstance();
    }
}

TEST_F(StartUpFlowTest, ADownloadThatEndsInAnErrorShowsPromptFourteen)
{
    const std::string bytes = packageBytes();
    scriptConfig(packageConfig(bytes));
    // Unlike the short package, this transfer breaks off and there is no finished file to check.
    // It must end at the same prompt and leave the completion uncalled.
    publisher->script(kPackagePath, PublisherReply::hangUp());
    Started started;
    start(started);
    ASSERT_TRUE(waitForAlert(BQStartView::kUpdateFailTag));
    EXPECT_EQ(started.calls, 0);
}

TEST_F(StartUpFlowTest, FinishingReportsOnceAndTheScreenLeavesASecondLater)
{
    scriptConfig(Value::dict({{"sdkUpdate", false}}));
    Started started;
    start(started);
    ASSERT_TRUE(waitForFinish(started));
    EXPECT_EQ(statusText(), "updateSuccess");
    // The code in the result is the text "1000", although the configuration reply carried the
    // number 1000. Callers that compare it must expect a string.
    EXPECT_EQ(started.result, Value::dict({{"code", "1000"}, {"message", "finish load message"}}));
    EXPECT_FALSE(started.errorGiven);
    EXPECT_TRUE(facade().finishStartCheck());

    // The plain pointer is read again after the screen has left the root view, so the test relies
    // on the facade still holding the screen then.
    BQStartView* screen = facade().startView().get();
    // The two steps bracket the second: at 0.99 the screen must still be in the root view, at 1.01
    // it must be gone.
    driver->advance(0.99);
    EXPECT_EQ(screen->superview(), &driver->rootView());
    driver->advance(0.02);
    EXPECT_EQ(screen->superview(), nullptr);

    // Becoming active now runs the activation work, never the start again.
    facade().applicationDidBecomeActive();
    driver->advance(2.0);
    EXPECT_EQ(started.calls, 1);
    EXPECT_EQ(publisher->calls(kConfigPath).size(), 1u);
}

TEST_F(StartUpFlowTest, TheAnnouncementShowsOverTheScreenAndClosingItFinishesOnce)
{
    scriptConfig(Value::dict({{"showNotice", true}, {"noticeUrl", "https://news.example/today"}}));
    Started started;
    start(started);
    ASSERT_TRUE(waitFor([&] { return facade().startView()->announcement() != nullptr; }));
    auto announcement = facade().startView()->announcement();
    EXPECT_EQ(announcement->superview(), facade().startView().get());
    EXPECT_EQ(announcement->messageWebview()->requestURL(), "https://news.example/today");
    // The status already reads as finished while the announcement is open, but the completion
    // waits for the closing. The status text is therefore no sign that the caller has been told.
    EXPECT_EQ(statusText(), "updateSuccess");
    EXPECT_EQ(started.calls, 0);
    driver->advance(0.3);
    EXPECT_NE(driver->findByText("announcement"), nullptr);

    ASSERT_TRUE(driver->tap(announcement->closeButton().get())) << driver->lastRefusal();
    EXPECT_EQ(started.calls, 1);
    EXPECT_EQ(announcement->superview(), nullptr);
    // A second close, called directly on the view already removed, must not report again.
    announcement->closeView();
    EXPECT_EQ(started.calls, 1);
}

TEST_F(StartUpFlowTest, ASecondStartReplacesTheFirstScreenWhoseWorkStops)
{
    scriptConfig(Value::dict({}));
    scriptConfig(Value::dict({}));
    Started first;
    Started second;
    start(first);
    // A weak pointer, so that the test does not itself keep the first screen alive and hide its
    // release.
    std::weak_ptr<BQStartView> firstScreen = facade().startView();
    start(second);
    ASSERT_TRUE(waitForFinish(second));
    // Two more seconds give the first screen's fetch and timers the chance to report late; its
    // count must still be zero afterwards.
    driver->advance(2.0);
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);
    // Either outcome is accepted: the first screen is destroyed, or something still holds it but
    // it is no longer in a view.
    EXPECT_TRUE(firstScreen.expired() || firstScreen.lock()->superview() == nullptr);
}

} // namespace
