/*
 * Simulates a store's payment queue, product requests and receipt inside the process, with results
 * scripted beforehand. A payment becomes a purchasing transaction; later main loop turns show it
 * to the observers, settle its outcome, write the queue and then the receipt to disk, and notify
 * again. A settled transaction stays queued, across relaunches too, until finishTransaction takes
 * it out. All of this works on one State without a lock, so calls belong on the main loop's
 * thread. Posted work carries the run number it was made in and does nothing once a relaunch has
 * changed it.
 */
#include "plat/PaymentQueue.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

#include "plat/AtomicFile.h"
#include "plat/DeviceDirectories.h"
#include "plat/Log.h"
#include "plat/MainLoop.h"
#include "plat/PropertyList.h"
#include "plat/TextCodec.h"

namespace plat {

// How the store moves a transaction on; nobody else may.
struct StoreTransactionAccess {
    // All three fields are replaced together, so a transaction cannot keep an identifier or an
    // error from its former state. Passing nullopt clears the field.
    static void conclude(StoreTransaction& t, StoreTransactionState state, std::optional<std::string> identifier,
                         std::optional<Error> error)
    {
        t._state = state;
        t._identifier = std::move(identifier);
        t._error = std::move(error);
    }
};

namespace {

namespace fs = std::filesystem;

const char* const kUnfinishedFile = "StoreKit/UnfinishedTransactions.plist";
// First line of a receipt, followed by the digest line and the purchases. A file that starts
// otherwise counts as holding no purchases.
const char* const kReceiptHeader = "STORE-RECEIPT 1";
// More would not be a queue a player could have built up.
constexpr size_t kMaxUnfinished = 10000;

// relaunch clears the process side and leaves the store's side alone, as a restarted application
// would find it. reset clears both, except for receiptKey.
struct State {
    // The process side: the queue as read from disk, and who listens.
    bool loaded = false;
    // Handed to DeviceDirectories::movedSince, through which ensureLoaded learns that the queue's
    // file now lies elsewhere.
    unsigned loadedGeneration = 0;
    uint64_t run = 0; // counts relaunches, so work of an earlier run does nothing
    StoreTransactions transactions;
    // Weak, so registering does not keep an observer alive. Expired entries are passed over when
    // notifying and swept out by removeTransactionObserver.
    std::vector<std::weak_ptr<StoreTransactionObserver>> observers;
    std::string lastLoadError;
    // The store's side.
    std::vector<StoreProduct> products;
    bool canMakePayments = true;
    // Outcomes still to come for each product, taken from the front, one per payment.
    std::map<std::string, std::deque<StoreSimulator::Outcome>> scripts;
    // Used up by one request. When both this and nextAnswer are set, the failure is given first
    // and nextAnswer waits for the request after it.
    std::optional<Error> failNextRequest;
    std::optional<std::vector<StoreProduct>> nextAnswer;
    std::vector<std::set<std::string>> productRequests;
    std::vector<StorePayment> payments;
    std::string receiptKey;
    bool writesReceipt = true;
};

State& state()
{
    static auto* const s = new State(); // never destroyed: callable from exit handlers
    return *s;
}

std::string unfinishedPath()
{
    return DeviceDirectories::getLibraryDirectory() + "/" + kUnfinishedFile;
}

std::string randomBytes(size_t count)
{
    std::string bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&bytes[0]), static_cast<int>(count)) != 1) {
        plat::log("StoreSimulator: no random bytes from the system");
    }
    return bytes;
}

// Without a key from setReceiptKey, 32 random bytes are drawn at first use and kept in memory
// only. Another process draws its own, so the digest on the same purchases differs there.
const std::string& receiptKey()
{
    State& s = state();
    if (s.receiptKey.empty()) {
        s.receiptKey = randomBytes(32);
    }
    return s.receiptKey;
}

// HMAC-SHA256 gives 32 bytes; the buffer has room for the longest digest the library knows, and
// length tells how much of it was filled.
std::string hmacHex(const std::string& key, const std::string& payload)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(payload.data()),
         payload.size(), digest, &length);
    return hexText(digest, length);
}

std::string newTransactionIdentifier()
{
    // Sixteen decimal digits, as unlikely to repeat across runs as the
    // store's own.
    std::string digits;
    for (unsigned char c : randomBytes(16)) {
        // The loop variable is unsigned so that the remainder lies in 0 to 9: byte 137 gives 7 and
        // thus the digit '7'. A negative char would give a character below '0'.
        digits += static_cast<char>('0' + c % 10);
    }
    return digits;
}

// A folder that already exists is no error for create_directories, so this can run before each
// write.
bool makeFolderOf(const std::string& path)
{
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    return !ec;
}

// The purchase lines of the receipt on disk; none when there is no receipt
// or it is not one of ours. Nothing when the receipt is refused (no regular
// file, or more than kMaxReceiptBytes, stands there): it is named in one
// log line and left as it stands.
std::optional<std::vector<std::string>> readReceiptLines()
{
    std::string text;
    std::string why;
    ReadFailure failure = ReadFailure::None;
    std::vector<std::string> lines;
    // The two empty-handed results mean different things to addToReceipt. An empty list lets it
    // write a new receipt over whatever is there, while nullopt makes it leave the file alone.
    if (!readWholeFile(DeviceDirectories::getAppStoreReceiptPath(), &text, &why, kMaxReceiptBytes, &failure)) {
        if (failure == ReadFailure::Missing) {
            return lines;
        }
        plat::log("StoreSimulator: the receipt is not read: %s", why.c_str());
        return std::nullopt;
    }
    std::istringstream in(text);
    std::string line;
    // The order of the tests matters: the first getline reads the header, and only after it
    // matched does the second step over the digest line. A file with nothing but the header ends
    // here with an empty list.
    if (!std::getline(in, line) || line != kReceiptHeader || !std::getline(in, line)) {
        return lines;
    }
    while (std::getline(in, line)) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Requires an identifier as well as the state, which lets receiptLine dereference the identifier
// without asking again.
bool isBought(const StoreTransaction& t)
{
    return (t.transactionState() == StoreTransactionState::Purchased ||
            t.transactionState() == StoreTransactionState::Restored) &&
           t.transactionIdentifier();
}

// "<transaction id> <product id>"; nothing when either would not read back
// as one line of two words.
std::optional<std::string> receiptLine(const StoreTransaction& t)
{
    const std::string& id = *t.transactionIdentifier();
    const std::string& product = t.payment().productIdentifier;
    // The cast keeps bytes of non-ASCII text from counting as control characters: 0xC3 is 195 as
    // unsigned but -61 as a signed char, which would be below the space. Spaces, tabs and line
    // ends are refused because they would split the line or its words.
    const auto plain = [](const std::string& word) {
        return !word.empty() && std::none_of(word.begin(), word.end(), [](char c) {
            return static_cast<unsigned char>(c) <= ' ' || c == '\x7f';
        });
    };
    if (!plain(id) || !plain(product)) {
        return std::nullopt;
    }
    return id + " " + product;
}

// Adds the bought transactions that the receipt does not list yet, in one
// write.
void addToReceipt(const StoreTransactions& transactions)
{
    if (!state().writesReceipt) {
        return;
    }
    std::optional<std::vector<std::string>> kept = readReceiptLines();
    if (!kept) {
        return;
    }
    std::vector<std::string> lines = std::move(*kept);
    std::set<std::string> listed;
    for (const std::string& line : lines) {
        // The identifier is the part before the first space: "1234567890123456 gems" is listed as
        // "1234567890123456". A line without a space is listed whole.
        listed.insert(line.substr(0, line.find(' ')));
    }
    bool added = false;
    for (const auto& t : transactions) {
        if (!isBought(*t)) {
            continue;
        }
        const auto line = receiptLine(*t);
        // insert reports true only for an identifier not seen before, whether on disk or earlier
        // in this list. Offering the same transactions again is therefore harmless, which load
        // relies on when it passes the whole queue.
        if (line && listed.insert(*t->transactionIdentifier()).second) {
            lines.push_back(*line);
            added = true;
        }
    }
    if (!added) {
        return;
    }
    std::string payload;
    for (const std::string& line : lines) {
        payload += line + "\n";
    }
    // The digest covers the purchase lines with their line ends, but not the header. Two purchases
    // make a file of four lines: header, digest and one line for each.
    const std::string bytes = std::string(kReceiptHeader) + "\n" + hmacHex(receiptKey(), payload) + "\n" + payload;
    const std::string path = DeviceDirectories::getAppStoreReceiptPath();
    // Checked before writing, since readReceiptLines refuses a larger file. The receipt on disk
    // stays as it was, with its earlier purchases still readable.
    if (bytes.size() > kMaxReceiptBytes) {
        plat::log("StoreSimulator: the receipt %s would hold more than the %zu bytes it may; the purchases are not "
                  "added",
                  path.c_str(), kMaxReceiptBytes);
        return;
    }
    // Preset for the case that makeFolderOf fails, which gives no reason of its own.
    std::string why = "its folder cannot be made";
    if (!makeFolderOf(path) || !writeFileAtomically(path, bytes.data(), bytes.size(), -1, &why)) {
        plat::log("StoreSimulator: the receipt %s cannot be written: %s", path.c_str(), why.c_str());
    }
}

// The counterpart of readTransaction: a key changed here must change there too. The state is
// stored as its number, so renumbering StoreTransactionState would change the meaning of files
// already written. A missing identifier or error is left out and reads back as nullopt.
Value describeTransaction(const StoreTransaction& t)
{
    Value entry = Value::dict({{"state", static_cast<int>(t.transactionState())},
                               {"productIdentifier", t.payment().productIdentifier},
                               {"applicationUsername", t.payment().applicationUsername},
                               {"quantity", t.payment().quantity}});
    if (t.transactionIdentifier()) {
        entry.set("transactionIdentifier", *t.transactionIdentifier());
    }
    if (t.error()) {
        entry.set("errorDomain", t.error()->domain);
        entry.set("errorCode", static_cast<long long>(t.error()->code));
        entry.set("errorDescription", t.error()->localizedDescription());
    }
    return entry;
}

// A transaction as kept on disk; nothing when the entry is not one.
std::shared_ptr<StoreTransaction> readTransaction(const Value& entry)
{
    if (!entry.isDict()) {
        return nullptr;
    }
    const Value* stateValue = entry.find("state");
    const std::string* product = entry.findString("productIdentifier");
    // Without a state and a product there is no transaction to rebuild. The fields further down
    // are optional and fall back to their defaults.
    if (stateValue == nullptr || !stateValue->isInteger() || product == nullptr || product->empty()) {
        return nullptr;
    }
    const int64_t number = stateValue->integerValue();
    // A purchasing transaction is never kept: nothing was paid yet.
    if (number < 1 || number > 4) {
        return nullptr;
    }
    StorePayment payment;
    payment.productIdentifier = *product;
    if (const std::string* user = entry.findString("applicationUsername")) {
        payment.applicationUsername = *user;
    }
    // A quantity outside 1 to 10, such as 0 or 11, is ignored and leaves the payment's default;
    // the entry itself is still accepted.
    if (const Value* quantity = entry.find("quantity"); quantity != nullptr && quantity->isInteger() &&
                                                        quantity->integerValue() > 0 &&
                                                        quantity->integerValue() <= 10) {
        payment.quantity = static_cast<int>(quantity->integerValue());
    }
    std::optional<std::string> identifier;
    if (const std::string* id = entry.findString("transactionIdentifier")) {
        identifier = *id;
    }
    std::optional<Error> error;
    // The domain decides whether there is an error at all. A code or description without one is
    // ignored.
    if (const std::string* domain = entry.findString("errorDomain")) {
        Error e;
        e.domain = *domain;
        if (const Value* code = entry.find("errorCode"); code != nullptr && code->isInteger()) {
            e.code = code->integerValue();
        }
        if (const std::string* text = entry.findString("errorDescription")) {
            e.userInfo = Value::dict({{"NSLocalizedDescription", *text}});
        }
        error = e;
    }
    // Each load makes new objects. Since the queue compares transactions by pointer, one held from
    // before a reload no longer matches its successor.
    return std::make_shared<StoreTransaction>(static_cast<StoreTransactionState>(number), identifier, payment, error);
}

// Keeps a file that cannot be read whole beside it, under a name no later
// write uses, so that nothing in it is lost.
std::string setAside(const std::string& path, bool move)
{
    // Tries "name.damaged", then "name.damaged.2", "name.damaged.3" and so on while the name is
    // taken. An empty result tells the caller that the move or copy failed.
    std::string target = path + ".damaged";
    for (int n = 2; fs::exists(target) && n < 1000; ++n) {
        target = path + ".damaged." + std::to_string(n);
    }
    std::error_code ec;
    if (move) {
        fs::rename(path, target, ec);
    } else {
        fs::copy_file(path, target, ec);
    }
    return ec ? std::string() : target;
}

// Writes the whole queue each time, readable and writable by the owner only. Purchasing
// transactions are left out, so one that is unanswered when the process ends is gone at the next
// start. If writing fails, the queue in memory still stands and the failure is logged.
void save()
{
    State& s = state();
    Value list{Value::Array()};
    for (const auto& t : s.transactions) {
        if (t->transactionState() != StoreTransactionState::Purchasing) {
            list.append(describeTransaction(*t));
        }
    }
    const std::string path = unfinishedPath();
    std::string error;
    if (!makeFolderOf(path) || !writePropertyListFile(path, list, &error, 0600)) {
        plat::log("StoreSimulator: the unfinished transactions cannot be kept in %s: %s", path.c_str(), error.c_str());
    }
}

void load()
{
    State& s = state();
    // Emptied before the file is looked for, so a missing file means an empty queue and not the
    // transactions of the previous place.
    s.transactions.clear();
    s.lastLoadError.clear();
    const std::string path = unfinishedPath();
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        return;
    }
    Value list;
    std::string error;
    // The size is checked before anything is read: 10000 transactions at 4096 bytes each allow
    // 40,960,000 bytes. A size that cannot be determined takes this branch as well.
    if (fs::file_size(path, ec) > kMaxUnfinished * 4096 || ec) {
        error = "the file is larger than any queue";
    } else if (!readPropertyListFile(path, &list, &error, kMaxUnfinished * 4096)) {
        // error says where
    } else if (!list.isArray()) {
        error = "the file holds no list";
    } else if (list.arrayItems().size() > kMaxUnfinished) {
        error = "the file holds more transactions than any queue";
    }
    if (!error.empty()) {
        // The whole file is moved away here, because nothing in it was usable and the next save
        // would write over it. The queue then starts empty.
        const std::string kept = setAside(path, true);
        s.lastLoadError = "the unfinished transactions in " + path + " cannot be read (" + error + ")" +
                          (kept.empty() ? std::string("; the file stays where it is") : "; kept as " + kept);
        plat::log("StoreSimulator: %s", s.lastLoadError.c_str());
        return;
    }
    size_t skipped = 0;
    for (const Value& entry : list.arrayItems()) {
        if (auto t = readTransaction(entry)) {
            s.transactions.push_back(std::move(t));
        } else {
            ++skipped;
        }
    }
    if (skipped > 0) {
        // Copied, not moved, since the good entries are in use. With one bad entry among five, the
        // copy holds all five, and the save below rewrites the file with the four that were read,
        // so the next load does not report the bad one again.
        const std::string kept = setAside(path, false);
        s.lastLoadError = std::to_string(skipped) + " of the unfinished transactions in " + path + " cannot be read" +
                          (kept.empty() ? std::string() : "; the file is kept as " + kept);
        plat::log("StoreSimulator: %s", s.lastLoadError.c_str());
        save();
    }
    // A run killed between keeping a bought transaction and writing it into
    // the receipt: the store finishes its own write.
    addToReceipt(s.transactions);
}

void ensureLoaded()
{
    State& s = state();
    // Asked before the condition and not inside it: behind the || it would be skipped while loaded
    // is still false, and the first load would pass without it.
    const bool moved = DeviceDirectories::movedSince(&s.loadedGeneration);
    if (!s.loaded || moved) {
        s.loaded = true;
        load();
    }
}

// Works on a copy of the list, so an observer may add or remove observers from within its
// callback. One removed during the round is still called if it is alive. The locked pointer keeps
// each observer alive for the length of its call.
void notifyUpdated(const StoreTransactions& transactions)
{
    const auto observers = state().observers; // observers may come and go meanwhile
    for (const auto& weak : observers) {
        if (auto observer = weak.lock()) {
            observer->paymentQueueUpdatedTransactions(StorePaymentQueue::defaultQueue(), transactions);
        }
    }
}

void conclude(const std::shared_ptr<StoreTransaction>& t, StoreSimulator::Outcome outcome);
void applyOutcome(StoreTransaction& t, StoreSimulator::Outcome outcome);

} // namespace

StoreTransaction::StoreTransaction(StoreTransactionState state, std::optional<std::string> identifier,
                                   StorePayment payment, std::optional<Error> error)
    : _state(state), _identifier(std::move(identifier)), _payment(std::move(payment)), _error(std::move(error))
{
}

// Does nothing by default, so an observer that has no interest in finished transactions need not
// override it.
void StoreTransactionObserver::paymentQueueRemovedTransactions(StorePaymentQueue&, const StoreTransactions&)
{
}

StorePaymentQueue& StorePaymentQueue::defaultQueue()
{
    static auto* const queue = new StorePaymentQueue(); // never destroyed: callable from exit handlers
    return *queue;
}

bool StorePaymentQueue::canMakePayments()
{
    return state().canMakePayments;
}

void StorePaymentQueue::addTransactionObserver(const std::shared_ptr<StoreTransactionObserver>& observer)
{
    State& s = state();
    ensureLoaded();
    if (!observer) {
        return;
    }
    // Registering the same observer twice has no effect; a second entry would have it called twice
    // for each update.
    for (const auto& weak : s.observers) {
        if (weak.lock() == observer) {
            return;
        }
    }
    s.observers.push_back(observer);
    if (s.transactions.empty()) {
        return;
    }
    // The transactions already there, as far as they are still there then
    // and it still listens; later ones it hears of as everyone does.
    const uint64_t run = s.run;
    std::weak_ptr<StoreTransactionObserver> weak = observer;
    // Posted, so the observer is not called from within its own registration. If three
    // transactions wait now and one is finished before that turn, it hears of two.
    MainLoop::post([run, weak, waiting = s.transactions] {
        State& s = state();
        auto listener = weak.lock();
        if (s.run != run || !listener) {
            return;
        }
        StoreTransactions left;
        for (const auto& t : waiting) {
            if (std::find(s.transactions.begin(), s.transactions.end(), t) != s.transactions.end()) {
                left.push_back(t);
            }
        }
        // Being alive is not enough: an observer removed in the meantime may still be owned by
        // someone else, so the list is asked again.
        const bool listening = std::any_of(s.observers.begin(), s.observers.end(),
                                           [&listener](const auto& w) { return w.lock() == listener; });
        if (listening && !left.empty()) {
            listener->paymentQueueUpdatedTransactions(defaultQueue(), left);
        }
    });
}

void StorePaymentQueue::removeTransactionObserver(const StoreTransactionObserver* observer)
{
    auto& observers = state().observers;
    observers.erase(std::remove_if(observers.begin(), observers.end(),
                                   [observer](const std::weak_ptr<StoreTransactionObserver>& weak) {
                                       // Expired entries go too. That also covers an observer that
                                       // removes itself in its destructor, where lock() already
                                       // yields null and the pointer comparison could not match.
                                       auto locked = weak.lock();
                                       return !locked || locked.get() == observer;
                                   }),
                    observers.end());
}

// Counts only the living; expired entries may still be in the list until the next removal.
size_t StorePaymentQueue::observerCount() const
{
    size_t count = 0;
    for (const auto& weak : state().observers) {
        count += weak.expired() ? 0 : 1;
    }
    return count;
}

void StorePaymentQueue::addPayment(const StorePayment& payment)
{
    State& s = state();
    ensureLoaded();
    s.payments.push_back(payment);
    auto t = std::make_shared<StoreTransaction>(StoreTransactionState::Purchasing, std::nullopt, payment, std::nullopt);
    s.transactions.push_back(t);
    StoreSimulator::Outcome outcome = StoreSimulator::Outcome::Purchased;
    auto script = s.scripts.find(payment.productIdentifier);
    // The outcome is taken when the payment is added, not when it is answered, so payments for one
    // product get their outcomes in the order they were made. With Failed and then Purchased
    // scripted, the first fails, the second succeeds, and a third gets the default, Purchased.
    if (script != s.scripts.end() && !script->second.empty()) {
        outcome = script->second.front();
        script->second.pop_front();
    }
    const uint64_t run = s.run;
    // The sheet shows on one turn; the player answers on a later one.
    MainLoop::post([run, t, outcome] {
        // Checked on both turns, as a relaunch can fall before either of them.
        if (state().run != run) {
            return;
        }
        notifyUpdated({t});
        MainLoop::post([run, t, outcome] {
            if (state().run == run) {
                conclude(t, outcome);
            }
        });
    });
}

namespace {

// The player's answer: the transaction's new state, and for a bought one
// its identifier (the receipt follows once the transaction is kept).
void applyOutcome(StoreTransaction& t, StoreSimulator::Outcome outcome)
{
    using Outcome = StoreSimulator::Outcome;
    using State = StoreTransactionState;
    switch (outcome) {
    case Outcome::Purchased:
    case Outcome::Restored:
        StoreTransactionAccess::conclude(t, outcome == Outcome::Purchased ? State::Purchased : State::Restored,
                                         newTransactionIdentifier(), std::nullopt);
        break;
    // Failed and Cancelled both end in the state Failed; an observer can tell them apart by the
    // error code, which is 0 here and kPaymentCancelledCode for a cancelled payment.
    case Outcome::Failed:
        StoreTransactionAccess::conclude(
            t, State::Failed, std::nullopt,
            Error{StoreSimulator::kErrorDomain, 0,
                  Value::dict({{"NSLocalizedDescription", "Cannot connect to the store"}})});
        break;
    case Outcome::Cancelled:
        StoreTransactionAccess::conclude(t, State::Failed, std::nullopt,
                                         Error{StoreSimulator::kErrorDomain, StoreSimulator::kPaymentCancelledCode,
                                               Value::dict({{"NSLocalizedDescription", "The payment was cancelled"}})});
        break;
    case Outcome::Deferred:
        // With neither identifier nor error, a deferred transaction is saved in the queue but does
        // not count as bought, so no receipt line is written.
        StoreTransactionAccess::conclude(t, State::Deferred, std::nullopt, std::nullopt);
        break;
    }
}

// Keeps the queue, then writes a bought transaction into the receipt: a
// process killed in between finds the charged transaction kept (and load
// writes its receipt line), never a charge in the receipt that no
// transaction stands for.
void keep(const std::shared_ptr<StoreTransaction>& t)
{
    // Failed and deferred transactions are saved as well; addToReceipt passes over them.
    save();
    addToReceipt({t});
}

void conclude(const std::shared_ptr<StoreTransaction>& t, StoreSimulator::Outcome outcome)
{
    applyOutcome(*t, outcome);
    // Kept before anyone hears of it: a paid transaction survives a crash
    // in an observer.
    keep(t);
    notifyUpdated({t});
}

} // namespace

void StorePaymentQueue::finishTransaction(const std::shared_ptr<StoreTransaction>& transaction)
{
    State& s = state();
    ensureLoaded();
    if (!transaction) {
        return;
    }
    // Its answer is still due on a later turn, and conclude expects to settle it in the queue.
    if (transaction->transactionState() == StoreTransactionState::Purchasing) {
        plat::log("StorePaymentQueue: a purchasing transaction cannot be finished");
        return;
    }
    // Found by pointer. Finishing a transaction twice ends here the second time, with no further
    // write and no second notice.
    auto it = std::find(s.transactions.begin(), s.transactions.end(), transaction);
    if (it == s.transactions.end()) {
        return;
    }
    // Taken off and saved before observers hear of it, so a crash in one does not bring the
    // transaction back. Its line in the receipt stays.
    s.transactions.erase(it);
    save();
    const uint64_t run = s.run;
    MainLoop::post([run, transaction] {
        if (state().run != run) {
            return;
        }
        // Copied when the turn runs, so an observer added after the finish is told as well.
        const auto observers = state().observers;
        for (const auto& weak : observers) {
            if (auto observer = weak.lock()) {
                observer->paymentQueueRemovedTransactions(defaultQueue(), {transaction});
            }
        }
    });
}

// The list is a copy, so a caller can finish transactions while walking it; the transactions
// themselves are shared with the queue.
StoreTransactions StorePaymentQueue::transactions() const
{
    ensureLoaded();
    return state().transactions;
}

// start needs shared_from_this, which throws unless a shared_ptr already owns the request, so
// requests are made here.
std::shared_ptr<StoreProductsRequest> StoreProductsRequest::create(std::set<std::string> productIdentifiers)
{
    return std::make_shared<StoreProductsRequest>(std::move(productIdentifiers));
}

StoreProductsRequest::StoreProductsRequest(std::set<std::string> productIdentifiers)
    : _identifiers(std::move(productIdentifiers))
{
}

void StoreProductsRequest::start()
{
    State& s = state();
    s.productRequests.push_back(_identifiers);
    const uint64_t run = s.run;
    // The task owns the request, so it lives until its answer even if the caller lets go of it.
    // The delegate is only held weakly and may be gone by then.
    MainLoop::post([self = shared_from_this(), run] {
        State& s = state();
        // Tested before any script is used up: a cancelled request leaves the scripted failure or
        // answer to the next one.
        if (self->_cancelled || s.run != run) {
            return;
        }
        auto delegate = self->_delegate.lock();
        if (s.failNextRequest) {
            // Copied and cleared before the delegate is called, so the delegate can script another
            // failure from its callback without losing it.
            Error error = *s.failNextRequest;
            s.failNextRequest.reset();
            if (delegate) {
                delegate->requestDidFailWithError(*self, error);
            }
            return;
        }
        StoreProductsResponse response;
        // A scripted answer goes out as it is, without being matched against the identifiers asked
        // for.
        if (s.nextAnswer) {
            response.products = *s.nextAnswer;
            s.nextAnswer.reset();
        } else {
            for (const StoreProduct& product : s.products) {
                if (self->_identifiers.count(product.productIdentifier) != 0) {
                    response.products.push_back(product);
                }
            }
        }
        // Applies to scripted answers too: if a, b and c were asked for and the answer holds a and
        // c, b is reported as invalid.
        for (const std::string& id : self->_identifiers) {
            if (std::none_of(response.products.begin(), response.products.end(),
                             [&id](const StoreProduct& p) { return p.productIdentifier == id; })) {
                response.invalidProductIdentifiers.push_back(id);
            }
        }
        if (delegate) {
            delegate->productsRequestDidReceiveResponse(*self, response);
        }
    });
}

// The posted task still runs, but sees the flag and returns without a callback. The request stays
// in productRequests.
void StoreProductsRequest::cancel()
{
    _cancelled = true;
}

void StoreSimulator::setProducts(std::vector<StoreProduct> products)
{
    state().products = std::move(products);
}

void StoreSimulator::setCanMakePayments(bool allowed)
{
    state().canMakePayments = allowed;
}

void StoreSimulator::scriptOutcome(const std::string& productIdentifier, Outcome outcome)
{
    state().scripts[productIdentifier].push_back(outcome);
}

void StoreSimulator::answerNextProductsRequest(std::vector<StoreProduct> products)
{
    state().nextAnswer = std::move(products);
}

void StoreSimulator::failNextProductsRequest(Error error)
{
    state().failNextRequest = std::move(error);
}

std::vector<std::set<std::string>> StoreSimulator::productRequests()
{
    return state().productRequests;
}

std::vector<StorePayment> StoreSimulator::payments()
{
    return state().payments;
}

// Takes effect with the next receipt written; one already on disk keeps its digest until then.
void StoreSimulator::setReceiptKey(const std::string& key)
{
    state().receiptKey = key;
}

// While off, bought transactions are still kept in the queue. Those unfinished at a later load get
// their receipt lines then, if writing is on again.
void StoreSimulator::setWritesReceipt(bool writes)
{
    state().writesReceipt = writes;
}

// A refused receipt gives an empty list here, just as a missing one does.
std::vector<std::string> StoreSimulator::receiptPurchases()
{
    return readReceiptLines().value_or(std::vector<std::string>());
}

// Puts a transaction in the queue as if from an earlier run: it is saved, and entered in the
// receipt when bought, but no observer is notified and payments() does not list it. It passes
// through applyOutcome to get the same identifiers and errors as a real payment. A purchasing one
// stays in memory only, with no answer posted for it.
std::shared_ptr<StoreTransaction> StoreSimulator::placeTransaction(StoreTransactionState transactionState,
                                                                   const std::string& productIdentifier)
{
    ensureLoaded();
    StorePayment payment;
    payment.productIdentifier = productIdentifier;
    auto t = std::make_shared<StoreTransaction>(StoreTransactionState::Purchasing, std::nullopt, payment, std::nullopt);
    switch (transactionState) {
    case StoreTransactionState::Purchased:
        applyOutcome(*t, Outcome::Purchased);
        break;
    case StoreTransactionState::Restored:
        applyOutcome(*t, Outcome::Restored);
        break;
    case StoreTransactionState::Failed:
        applyOutcome(*t, Outcome::Failed);
        break;
    case StoreTransactionState::Deferred:
        applyOutcome(*t, Outcome::Deferred);
        break;
    case StoreTransactionState::Purchasing:
        break;
    }
    State& s = state();
    s.transactions.push_back(t);
    keep(t);
    return t;
}

void StoreSimulator::relaunch()
{
    State& s = state();
    // Turns work already posted into no-ops. The files are left alone, and the next call to
    // ensureLoaded reads the queue back from disk.
    ++s.run;
    s.loaded = false;
    s.transactions.clear();
    s.observers.clear();
    s.lastLoadError.clear();
}

void StoreSimulator::reset()
{
    // First, so that posted work is void before the file goes and the next load finds no queue.
    // The receipt on disk is not removed.
    relaunch();
    std::error_code ec;
    fs::remove(unfinishedPath(), ec);
    State& s = state();
    s.products.clear();
    s.canMakePayments = true;
    s.writesReceipt = true;
    s.scripts.clear();
    s.failNextRequest.reset();
    s.nextAnswer.reset();
    s.productRequests.clear();
    s.payments.clear();
}

std::string StoreSimulator::unfinishedTransactionsPath()
{
    return unfinishedPath();
}

std::string StoreSimulator::lastLoadError()
{
    // Loads first, so the answer concerns the present file even when nothing has used the queue
    // yet.
    ensureLoaded();
    return state().lastLoadError;
}

} // namespace plat
