// A purchase through the store window's handle and the simulated store,
// killed right after each file it writes, then the next run's launch and
// resends: every charge the receipt lists reaches the payment server, with a
// receipt that holds it, and the next run confirms each store transaction at
// most once. The publisher and the next run are this process; the purchase
// is a child that reaches the publisher through the host file and the
// authority file of its sandbox, a copy of this test's.
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FakePublisher.h"
#include "Foundation/BQUserInfoCenter.h"
#include "KillAtReplacement.h"
#include "Log/BQLogHandle.h"
#include "Network/BQURLSession.h"
#include "RequestFixture.h"
#include "Store/BQStoreHandle.h"
#include "plat/DeviceDirectories.h"
#include "plat/MainLoop.h"
#include "plat/PaymentQueue.h"
#include "plat/URLSession.h"

using cv::BQStoreHandle;
using cv::BQUserInfoCenter;
using cv::Value;
using cvtest::FakePublisher;
using cvtest::PublisherReply;
using plat::MainLoop;
using plat::StorePaymentQueue;
using plat::StoreSimulator;

namespace fs = std::filesystem;

using cvtest::kItem;
using cvtest::kList;
using cvtest::kMiss;
using cvtest::kOrder;
using cvtest::kPay;

namespace {

bool listEmpty(const std::optional<Value>& list)
{
    return !list || list->arrayItems().empty();
}

class PaymentsAcrossAKillTest : public cvtest::RequestTest {
protected:
    static constexpr double kWait = 20.0; // real seconds, a bound only

    // What the store told the child. A member, not a local: a confirmed
    // purchase reloads the item list, and that answer may come while the
    // tear-down still runs the loop, after the test body has returned.
    std::vector<int> codes;

    void SetUp() override
    {
        RequestTest::SetUp();
        MainLoop::reset(MainLoop::Clock::Real);
        StoreSimulator::reset();
        StoreSimulator::setReceiptKey(FakePublisher::kReceiptKey);
        StoreSimulator::setProducts({{"gem", "0.99", "en_US@currency=USD"}});
        cv::BQLogHandle::setActivitySink([](const cv::BQLogMessage&) {});
        cv::BQURLSession::setErrorLogSink([](const cv::BQLogMessage&) {});
    }

    void TearDown() override
    {
        MainLoop::runUntil([] { return cv::BQLogHandle::uploadsRunning() == 0; }, kWait);
        BQStoreHandle::destroyInstance();
        cv::BQLogHandle::reset();
        cv::BQURLSession::setErrorLogSink(nullptr);
        StoreSimulator::reset();
        MainLoop::reset(MainLoop::Clock::Real);
        RequestTest::TearDown();
    }

    // In a child: works in the sandbox the parent named, with the parent's
    // publisher; answers that sandbox.
    std::string enterParentsSandbox()
    {
        const char* root = std::getenv("CV_PAY_SANDBOX");
        if (root == nullptr) {
            return std::string();
        }
        defaults().synchronize();
        fs::remove_all(sandbox.path());
        plat::DeviceDirectories::setRoot(root);
        plat::URLSession::setTransportConfig({std::string(root) + "/tmp/publisher-authority.pem"});
        return root;
    }

    // The receipt's transaction ids in the sandbox.
    static std::vector<std::string> receiptIds(const std::string& root)
    {
        std::istringstream lines(fwtest::SandboxRoot::read(root + "/Library/StoreKit/receipt"));
        std::vector<std::string> ids;
        std::string line;
        for (int n = 0; std::getline(lines, line); ++n) {
            if (n >= 2 && !line.empty()) {
                ids.push_back(line.substr(0, line.find(' ')));
            }
        }
        return ids;
    }

    // The next run, here: the launch hears of what the queue kept, and the
    // role save resends both lists.
    static void relaunchAndResend(const std::string& root)
    {
        BQStoreHandle::destroyInstance();
        plat::DeviceDirectories::setRoot(root);
        StoreSimulator::relaunch();
        BQStoreHandle& handle = BQStoreHandle::sharedManagerWithView(nullptr);
        handle.addListen();
        EXPECT_TRUE(MainLoop::runUntil([] { return StorePaymentQueue::defaultQueue().transactions().empty(); }, kWait));
        handle.repayback();
        handle.reissueRequestAction();
        EXPECT_TRUE(MainLoop::runUntil(
            [] {
                return listEmpty(BQUserInfoCenter::getPaybackArray()) &&
                       listEmpty(BQUserInfoCenter::getReissueArray()) && cv::BQLogHandle::uploadsRunning() == 0;
            },
            kWait));
    }
};

TEST_F(PaymentsAcrossAKillTest, APurchaseKilledAtAnyWriteIsConfirmedOnceByTheNextRun)
{
    // What the session formats, in the bundle the publisher's host file makes
    // the downloaded one.
    writePlist(downloadedBundle() + "/LanguageKit.strings",
               Value::dict({{std::string("serverWrong_") + kLanguage, "wrong %@"},
                            {std::string("serverConnectFail_") + kLanguage, "no connection %@"}}));
    FakePublisher publisher;
    publisher.checkReceipts();
    BQUserInfoCenter::setCurrentUserInfo(Value::dict({{"userid", "u77"}}));
    defaults().synchronize();
    const std::string start = sandbox.path();
    std::string root;
    size_t first = 0; // the first call of this run
    const int kills = fw::test::runKilledAtEachReplacement(
        "PaymentsAcrossAKillTest.DISABLED_BuyUntilKilled",
        [&](int n) {
            // Every run from the same start: a copy of this sandbox.
            root = start + "/runs/" + std::to_string(n);
            for (const char* folder : {"Bundle", "Documents", "Library", "tmp"}) {
                fs::create_directories(root + "/" + folder);
                fs::copy(start + "/" + folder, root + "/" + folder, fs::copy_options::recursive);
            }
            publisher.script(kList, PublisherReply::coded("1000", "m", Value::dict({{"data", Value::array({kItem})}})));
            publisher.script(kOrder, PublisherReply::coded("1000", "m", Value::dict({{"cvOrderid", "CV1"}})));
            for (int i = 0; i < 2; ++i) {
                publisher.script(kPay, PublisherReply::coded("1000", "m"));
                publisher.script(kMiss, PublisherReply::coded("1000", "m"));
            }
            first = publisher.calls().size();
            return std::vector<std::string>{"CV_PAY_SANDBOX=" + root};
        },
        [&](int n, bool) {
            SCOPED_TRACE("killed after write " + std::to_string(n));
            const size_t relaunch = publisher.calls().size();
            relaunchAndResend(root);
            const auto calls = publisher.calls();
            std::map<std::string, int> sentByRelaunch;
            std::map<std::string, int> accepted;
            for (size_t i = first; i < calls.size(); ++i) {
                if (calls[i].path != kPay && calls[i].path != kMiss) {
                    continue;
                }
                const std::string id = calls[i].field("iosOrderid");
                EXPECT_TRUE(calls[i].receiptAccepted) << calls[i].path << " " << id;
                accepted[id] += calls[i].receiptAccepted ? 1 : 0;
                sentByRelaunch[id] += i >= relaunch ? 1 : 0;
            }
            for (const auto& sent : sentByRelaunch) {
                EXPECT_LE(sent.second, 1) << "the next run confirmed " << sent.first << " more than once";
            }
            for (const std::string& id : receiptIds(root)) {
                EXPECT_GE(accepted[id], 1) << "the charge " << id << " never reached the payment server";
            }
        });
    EXPECT_GE(kills, 4);
    BQStoreHandle::destroyInstance();
    plat::DeviceDirectories::setRoot(start);
}

// The purchase, killed at the write the parent names.
TEST_F(PaymentsAcrossAKillTest, DISABLED_BuyUntilKilled)
{
    const std::string root = enterParentsSandbox();
    ASSERT_FALSE(root.empty());
    BQStoreHandle& handle = BQStoreHandle::sharedManagerWithView(nullptr);
    handle.startListenWithCompletion([this](const Value&, int code) { codes.push_back(code); });
    ASSERT_TRUE(MainLoop::runUntil([&] { return !codes.empty(); }, kWait));
    ASSERT_EQ(codes, (std::vector<int>{0}));

    fw::test::armKillAtReplacement();
    handle.startBuyProduct(kItem);
    ASSERT_TRUE(MainLoop::runUntil([&] { return codes.size() > 1; }, kWait));
    EXPECT_EQ(codes, (std::vector<int>{0, 2}));
    EXPECT_TRUE(MainLoop::runUntil([] { return cv::BQLogHandle::uploadsRunning() == 0; }, kWait));
    EXPECT_TRUE(listEmpty(BQUserInfoCenter::getPaybackArray()));
    plat::DeviceDirectories::setRoot(sandbox.path()); // the tear-down's reset stays out of the parent's folder
}

} // namespace
