// The simulated application store: when observers hear of transactions,
// what outcomes payments reach, what survives a restart (and a damaged
// file), product requests, and the signed receipt.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "KillAtReplacement.h"
#include "SandboxRoot.h"
#include "SettingsFileStandIns.h"
#include "plat/DeviceDirectories.h"
#include "plat/Log.h"
#include "plat/MainLoop.h"
#include "plat/PaymentQueue.h"

using plat::MainLoop;
using plat::StorePaymentQueue;
using plat::StoreSimulator;
using plat::StoreTransaction;
using plat::StoreTransactions;
using State = plat::StoreTransactionState;

namespace {

// Notes every update and removal as "<state>:<product>" / "-<product>".
class Listener : public plat::StoreTransactionObserver {
public:
    // One note per transaction, not per call, so a call that carries two transactions leaves two
    // entries in the order they were given.
    void paymentQueueUpdatedTransactions(StorePaymentQueue&, const StoreTransactions& transactions) override
    {
        for (const auto& t : transactions) {
            // The state is noted as its number. The expected strings below rely on 0 for
            // purchasing, 1 for purchased and 2 for failed, so renumbering the enum breaks them.
            heard.push_back(std::to_string(static_cast<int>(t->transactionState())) + ":" +
                            t->payment().productIdentifier);
            // Shared ownership keeps the transaction readable even after the queue has let go of
            // it. Removals do not touch this field.
            last = t;
        }
    }
    void paymentQueueRemovedTransactions(StorePaymentQueue&, const StoreTransactions& transactions) override
    {
        for (const auto& t : transactions) {
            heard.push_back("-" + t->payment().productIdentifier);
        }
    }
    std::vector<std::string> heard;
    std::shared_ptr<StoreTransaction> last;
};

// Keeps the latest response and the latest error, and counts both kinds of answer in one number,
// so a test can tell a request that stayed silent from one that answered twice.
class Products : public plat::StoreProductsRequestDelegate {
public:
    void productsRequestDidReceiveResponse(plat::StoreProductsRequest&, const plat::StoreProductsResponse& r) override
    {
        response = r;
        ++answers;
    }
    void requestDidFailWithError(plat::StoreProductsRequest&, const plat::Error& e) override
    {
        error = e;
        ++answers;
    }
    plat::StoreProductsResponse response;
    std::optional<plat::Error> error;
    int answers = 0;
};

// The main loop, the simulator and the log sink are shared by the whole process, so both ends of
// each test put them back. A test drives the loop itself: nothing is delivered until it calls
// runOnce or advance.
class PaymentQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MainLoop::reset(MainLoop::Clock::Virtual);
        StoreSimulator::reset();
        // The receipt test below computes its HMAC with the same text, so the two must change
        // together.
        StoreSimulator::setReceiptKey("receipt-test-key");
        // The sink captures the fixture, so it must not outlive it; TearDown takes it out again.
        plat::setLogSink([this](const std::string& line) { logs.push_back(line); });
    }
    void TearDown() override
    {
        // Goes first: from here on no line can reach the vector of a fixture that is about to be
        // destroyed.
        plat::setLogSink(nullptr);
        StoreSimulator::reset();
        MainLoop::reset(MainLoop::Clock::Real);
    }
    static StorePaymentQueue& queue() { return StorePaymentQueue::defaultQueue(); }
    static void buy(const std::string& product) { queue().addPayment(plat::StorePayment{product, "user", 1}); }

    // As a member it is built before SetUp and destroyed after TearDown, so both resets of the
    // simulator still find the sandbox in place.
    fwtest::SandboxRoot sandbox;
    std::vector<std::string> logs;
};

TEST_F(PaymentQueueTest, ObserversHearOfAPaymentOnLaterTurnsUntilItIsFinished)
{
    auto listener = std::make_shared<Listener>();
    queue().addTransactionObserver(listener);
    buy("gem");
    EXPECT_TRUE(listener->heard.empty()) << "never inside addPayment";
    // Single turns instead of advance(0), to show that the purchasing state and the outcome arrive
    // on two separate turns.
    MainLoop::runOnce();
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"0:gem"}));
    MainLoop::runOnce();
    ASSERT_EQ(listener->heard, (std::vector<std::string>{"0:gem", "1:gem"}));
    ASSERT_TRUE(listener->last->transactionIdentifier());
    EXPECT_EQ(queue().transactions().size(), 1u);

    // The queue drops the transaction at once, but the observer hears of the removal only on the
    // next turn.
    queue().finishTransaction(listener->last);
    EXPECT_TRUE(queue().transactions().empty());
    MainLoop::runOnce();
    EXPECT_EQ(listener->heard.back(), "-gem");
}

TEST_F(PaymentQueueTest, ScriptedOutcomesReachTheirStatesOnePaymentEach)
{
    struct Case {
        StoreSimulator::Outcome outcome;
        State state;
        bool identifier;
        // Zero cannot stand for a missing error, because the Failed case expects an error whose
        // code is 0.
        int64_t errorCode; // -1: no error
    };
    const std::vector<Case> cases = {
        {StoreSimulator::Outcome::Purchased, State::Purchased, true, -1},
        {StoreSimulator::Outcome::Failed, State::Failed, false, 0},
        {StoreSimulator::Outcome::Cancelled, State::Failed, false, StoreSimulator::kPaymentCancelledCode},
        {StoreSimulator::Outcome::Deferred, State::Deferred, false, -1},
        {StoreSimulator::Outcome::Restored, State::Restored, true, -1},
    };
    auto listener = std::make_shared<Listener>();
    queue().addTransactionObserver(listener);
    for (const Case& c : cases) {
        // A script serves one payment, so each round sets its own just before buying. The purchase
        // after the loop depends on none being left over.
        StoreSimulator::scriptOutcome("gem", c.outcome);
        buy("gem");
        // One advance(0) carries the payment through both of its updates, so the listener's last
        // transaction already has its outcome.
        MainLoop::advance(0);
        ASSERT_TRUE(listener->last);
        EXPECT_EQ(listener->last->transactionState(), c.state);
        EXPECT_EQ(listener->last->transactionIdentifier().has_value(), c.identifier);
        EXPECT_EQ(listener->last->error() ? listener->last->error()->code : -1, c.errorCode);
    }
    buy("gem"); // the scripts are used up: bought
    MainLoop::advance(0);
    EXPECT_EQ(listener->last->transactionState(), State::Purchased);
    // Payments are counted whatever became of them: five scripted ones, failed and cancelled
    // included, and the one bought without a script.
    EXPECT_EQ(StoreSimulator::payments().size(), cases.size() + 1);
}

TEST_F(PaymentQueueTest, UnfinishedTransactionsComeBackAfterARestartToTheNextObserver)
{
    // One bought and one cancelled payment, so that an identifier as well as an error has to
    // survive the restart.
    StoreSimulator::scriptOutcome("b", StoreSimulator::Outcome::Cancelled);
    buy("a");
    buy("b");
    MainLoop::advance(0);
    // This copy holds the transactions from before the restart, to compare their identifiers with
    // those that are loaded again.
    const auto before = queue().transactions();
    ASSERT_EQ(before.size(), 2u);

    StoreSimulator::relaunch();
    auto listener = std::make_shared<Listener>();
    queue().addTransactionObserver(listener);
    queue().addTransactionObserver(listener); // once is enough
    // Adding an observer does not call it back on the spot either; the waiting transactions come
    // with a later turn.
    EXPECT_TRUE(listener->heard.empty());
    MainLoop::advance(0);
    // Each transaction is heard once and in the order of buying, though the listener was added
    // twice. No "0:" entries appear, since both payments had reached their outcome before the
    // restart.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"1:a", "2:b"}));
    const auto after = queue().transactions();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0]->transactionIdentifier(), before[0]->transactionIdentifier());
    ASSERT_TRUE(after[1]->error());
    EXPECT_EQ(after[1]->error()->code, StoreSimulator::kPaymentCancelledCode);
    EXPECT_EQ(after[0]->payment().applicationUsername, "user");
    EXPECT_TRUE(StoreSimulator::lastLoadError().empty());
}

TEST_F(PaymentQueueTest, ADamagedFileIsKeptAsideWithAClearErrorAndNothingIsLost)
{
    struct Case {
        std::string name;
        std::string bytes;
        // How many transactions the queue still holds after loading the file.
        size_t kept;
        bool moved; // the whole file could not be read
    };
    const std::string good =
        "<dict><key>state</key><integer>1</integer><key>productIdentifier</key><string>gem</string>"
        "<key>transactionIdentifier</key><string>77</string></dict>";
    const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    // The first two files fail as a whole and leave nothing to keep. In the other two a single
    // entry is dropped and its good neighbour stays. An entry in state 0, purchasing, counts as
    // damage even though it is well formed.
    const std::vector<Case> cases = {
        {"not a property list", "\x01garbage<<", 0, true},
        {"not a list", head + "<string>x</string></plist>", 0, true},
        {"one bad entry", head + "<array>" + good + "<string>junk</string></array></plist>", 1, false},
        {"a purchasing entry",
         head +
             "<array><dict><key>state</key><integer>0</integer><key>productIdentifier</key>"
             "<string>x</string></dict>" +
             good + "</array></plist>",
         1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = StoreSimulator::unfinishedTransactionsPath();
        // Without this, the copy compared below might be the one left by the case before.
        std::filesystem::remove(path + ".damaged");
        // The bytes have to be in place before the relaunch, which makes the queue load its file
        // anew.
        fwtest::SandboxRoot::write(path, c.bytes);
        StoreSimulator::relaunch();
        EXPECT_EQ(queue().transactions().size(), c.kept);
        const std::string error = StoreSimulator::lastLoadError();
        EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
        EXPECT_NE(error.find(".damaged"), std::string::npos) << error;
        // The copy is the whole file byte for byte, also when only one entry was bad and the rest
        // was kept.
        EXPECT_EQ(fwtest::SandboxRoot::read(path + ".damaged"), c.bytes);
        // A file that fails as a whole is gone from its own path; one with a good entry still has
        // a file there.
        EXPECT_EQ(std::filesystem::exists(path), !c.moved);
        ASSERT_FALSE(logs.empty());
        // The log is not emptied between cases, so the newest line is the one that belongs to this
        // case.
        EXPECT_NE(logs.back().find("cannot be read"), std::string::npos);
    }
}

// Purchases killed right after any file they write: the next run finds every
// charge the receipt lists among its unfinished transactions, so the game
// hears of it, and the receipt lists every bought transaction it finds.
TEST_F(PaymentQueueTest, PurchasesKilledAtAnyWriteLeaveEveryChargeInTheQueue)
{
    // Shared by the two callbacks: the first picks the folder for run n, the second opens that
    // same folder once the run is over.
    std::string root;
    const int kills = fw::test::runKilledAtEachReplacement(
        "PaymentQueueTest.DISABLED_BuyUntilKilled",
        [&](int n) {
            // A folder of its own for each run, so that no run starts with the transactions or the
            // receipt of an earlier one.
            root = sandbox.path() + "/run" + std::to_string(n);
            return std::vector<std::string>{"PLAT_STORE_SANDBOX=" + root};
        },
        [&](int n, bool) {
            SCOPED_TRACE("killed after write " + std::to_string(n));
            // The root must change before the relaunch. The other way round, the queue would be
            // loaded from the folder set before.
            plat::DeviceDirectories::setRoot(root);
            StoreSimulator::relaunch();
            std::set<std::string> kept;
            for (const auto& t : queue().transactions()) {
                // The cancelled payment has no identifier and was never charged, so only bought
                // transactions are held against the receipt.
                if (t->transactionIdentifier()) {
                    kept.insert(*t->transactionIdentifier() + " " + t->payment().productIdentifier);
                }
            }
            const auto receipt = StoreSimulator::receiptPurchases();
            EXPECT_EQ(std::set<std::string>(receipt.begin(), receipt.end()), kept);
            // Turning the receipt into a set hides repeated lines; comparing the sizes catches a
            // charge that is listed twice.
            EXPECT_EQ(receipt.size(), kept.size());
        });
    // With too few kills the checks above would hardly have run, and the test would pass without
    // showing anything.
    EXPECT_GE(kills, 4);
}

// The run that gets killed. The test above starts it by its name, so both must be renamed
// together, and hands it the folder in PLAT_STORE_SANDBOX. The DISABLED_ prefix keeps it out of
// ordinary runs, where the variable is not set and the first assertion would fail.
TEST_F(PaymentQueueTest, DISABLED_BuyUntilKilled)
{
    const char* root = std::getenv("PLAT_STORE_SANDBOX");
    ASSERT_TRUE(root);
    // A killed process does not get to its tear-down, so the fixture's own folder is removed now
    // or it would be left on the disk.
    std::filesystem::remove_all(sandbox.path());
    std::filesystem::create_directories(std::string(root) + "/Documents");
    plat::DeviceDirectories::setRoot(root);
    // Armed once the folder is ready and before the first payment, so that the kill falls among
    // the writes of the purchases.
    fw::test::armKillAtReplacement();
    StoreSimulator::scriptOutcome("b", StoreSimulator::Outcome::Cancelled);
    buy("a");
    buy("b");
    buy("c");
    MainLoop::advance(0);
    // Reached only by a run that was not killed on the way. The cancelled "b" waits in the queue
    // like the others but is no purchase, hence three transactions and two receipt entries.
    EXPECT_EQ(queue().transactions().size(), 3u);
    EXPECT_EQ(StoreSimulator::receiptPurchases().size(), 2u);
    plat::DeviceDirectories::setRoot(sandbox.path()); // the tear-down's reset stays out of the parent's folder
}

TEST_F(PaymentQueueTest, APurchasingTransactionCannotBeFinished)
{
    buy("gem");
    // No turn has run since the payment was added, so the transaction is still purchasing.
    auto t = queue().transactions().at(0);
    queue().finishTransaction(t);
    EXPECT_EQ(queue().transactions().size(), 1u);
    EXPECT_NE(logs.back().find("cannot be finished"), std::string::npos);
}

TEST_F(PaymentQueueTest, ProductRequestsAnswerLaterWithKnownAndUnknownIdentifiers)
{
    StoreSimulator::setProducts({{"a", "0.99", "en_US@currency=USD"}, {"b", "1.99", "en_US@currency=USD"}});
    auto delegate = std::make_shared<Products>();
    auto request = plat::StoreProductsRequest::create({"b", "zz"});
    request->setDelegate(delegate);
    request->start();
    request.reset(); // a started request keeps itself
    EXPECT_EQ(delegate->answers, 0);
    MainLoop::advance(0);
    ASSERT_EQ(delegate->answers, 1);
    ASSERT_EQ(delegate->response.products.size(), 1u);
    EXPECT_EQ(delegate->response.products[0].price, "1.99");
    EXPECT_EQ(delegate->response.invalidProductIdentifiers, (std::vector<std::string>{"zz"}));

    StoreSimulator::failNextProductsRequest(plat::Error{"SKErrorDomain", 0, plat::Value()});
    auto failing = plat::StoreProductsRequest::create({"a"});
    failing->setDelegate(delegate);
    failing->start();
    auto cancelled = plat::StoreProductsRequest::create({"a"});
    cancelled->setDelegate(delegate);
    cancelled->start();
    cancelled->cancel();
    // Both requests are started before the loop runs. The failing one brings the count from 1 to
    // 2, and the cancelled one adds nothing.
    MainLoop::advance(0);
    EXPECT_EQ(delegate->answers, 2);
    EXPECT_TRUE(delegate->error);
    // A cancelled request is still on record: one answered, one failed, one cancelled.
    EXPECT_EQ(StoreSimulator::productRequests().size(), 3u);
}

TEST_F(PaymentQueueTest, TheReceiptListsEveryPurchaseUnderAnHmacOfTheKey)
{
    buy("a");
    buy("b");
    MainLoop::advance(0);
    const auto purchases = StoreSimulator::receiptPurchases();
    ASSERT_EQ(purchases.size(), 2u);
    EXPECT_EQ(purchases[0], *queue().transactions()[0]->transactionIdentifier() + " a");

    const std::string receipt = fwtest::SandboxRoot::read(plat::DeviceDirectories::getAppStoreReceiptPath());
    // Two lines come before the payload, and the second is its digest in hex. In "h\nabcd\np" the
    // breaks are at 1 and 6, so the payload is "p" and substr(2, 4) gives "abcd".
    const size_t first = receipt.find('\n');
    const size_t second = receipt.find('\n', first + 1);
    // Covers a missing first break too: npos + 1 wraps to 0, and the search from there finds
    // nothing either.
    ASSERT_NE(second, std::string::npos);
    const std::string payload = receipt.substr(second + 1);
    const std::string key = "receipt-test-key";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(payload.data()),
         payload.size(), digest, &length);
    std::string hex;
    // Two hex digits and the closing null that snprintf adds.
    char byte[3];
    for (unsigned int i = 0; i < length; ++i) {
        snprintf(byte, sizeof byte, "%02x", digest[i]);
        hex += byte;
    }
    EXPECT_EQ(receipt.substr(first + 1, second - first - 1), hex);
}

// A receipt past its bound is neither read nor added to: the purchase goes
// through, and the receipt stays as it stands, named in one line.
TEST_F(PaymentQueueTest, AReceiptPastItsBoundStaysAsItStands)
{
    const std::string path = plat::DeviceDirectories::getAppStoreReceiptPath();
    // A sparse file has the size, one byte past the bound, without that many bytes being written.
    ASSERT_TRUE(fwtest::makeSparseFile(path, plat::kMaxReceiptBytes + 1));
    auto listener = std::make_shared<Listener>();
    queue().addTransactionObserver(listener);
    buy("a");
    MainLoop::advance(0);
    ASSERT_EQ(listener->heard, (std::vector<std::string>{"0:a", "1:a"}));
    EXPECT_EQ(std::filesystem::file_size(path), plat::kMaxReceiptBytes + 1);
    ASSERT_EQ(logs.size(), 1u) << ::testing::PrintToString(logs);
    // The message is spelled out with its numbers, so a change of kMaxReceiptBytes has to be
    // repeated here.
    EXPECT_NE(logs[0].find("the receipt is not read: " + path + " holds 1048577 bytes, more than the 1048576"),
              std::string::npos)
        << logs[0];
}

} // namespace
