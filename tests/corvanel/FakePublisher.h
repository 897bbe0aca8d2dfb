// The publisher's servers on loopback, for the SDK's tests: one HTTPS server
// whose certificate comes from a test authority that the process's URL
// sessions trust (through the transport configuration, never by switching
// checks off), reached through the SDK's own seam: the downloaded host
// override file, which it writes with every base pointing at itself.
//
// Each path answers from a queue of scripted replies (JSON with a status,
// raw bytes, a stall, a hang-up, a reset mid-answer, a file with byte
// ranges); a path with nothing queued answers 404 with a text body. Signed
// calls (their fields in the body, or in the query of a GET) are checked
// first: a bad signature gets the rejection reply instead.
// The payment calls' receipts ("sdkToken" of "/apple/pay" and
// "/apple/pay4miss") are checked once checkReceipts is called: a receipt
// that is not the simulated store's, signed under the key, or that does not
// list the bought transaction gets the receipt rejection instead.
// Every request is recorded with its decoded form and its attempt number.
//
// Build it after the test's sandbox; it must not outlive it.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Core/CVValue.h"
#include "FormDecoding.h"
#include "LoopbackServer.h"
#include "SignatureOracle.h"
#include "TestCertificates.h"

namespace cvtest {

// The paths of the calls several tests script.
inline constexpr const char* kList = "/item/get/itemList";
inline constexpr const char* kOrder = "/apple/order";
inline constexpr const char* kPay = "/apple/pay";
inline constexpr const char* kMiss = "/apple/pay4miss";
inline constexpr const char* kErrorLog = "/errorlog/sdk";
inline constexpr const char* kQuestions = "/gameQuestion/question/list";
inline constexpr const char* kDialogue = "/gameQuestion/answer/list";
// The one item of the store list the purchase tests buy.
inline const cv::Value kItem =
    cv::Value::dict({{"productId", "gem"}, {"gameItemId", "g7"}, {"id", 42}, {"currency", "USD"}, {"amount", "30"}});

// One request as the publisher read it.
struct PublisherCall {
    std::string method;
    std::string path;
    fw::test::HeaderFields headers;
    std::string body;
    FormPairs form;
    int attempt = 0;               // 1 for the first request to its path, 2 for the next ...
    bool signatureAccepted = true; // also for paths without a signature
    bool receiptAccepted = true;   // also for calls that carry no receipt

    // The first value of the form name; "<absent>" without one.
    std::string field(const std::string& name) const;
};

struct PublisherReply {
    // A JSON body (the value written as JSON) with the status.
    static PublisherReply json(const cv::Value& body, int status = 200);
    // A JSON text as it is, for bodies no value writes (top-level arrays,
    // broken JSON).
    static PublisherReply jsonText(std::string text, int status = 200);
    // A JSON reply {"code": code, "message": message} with the extra
    // entries added.
    static PublisherReply coded(const char* code, const std::string& message,
                                const cv::Value& extra = cv::Value::dict({}));
    // Any body: an HTML error page, nothing at all.
    static PublisherReply raw(std::string body, int status, std::string contentType = "text/html");
    // No answer until the publisher stops: longer than any request waits.
    static PublisherReply stall();
    // The connection closes without an answer.
    static PublisherReply hangUp();
    // A JSON answer's head and first bytes, then nothing more until the
    // publisher stops: the connection stays busy, the answer never ends.
    static PublisherReply trickle();
    // A well-formed JSON object ("code" 1000 and a "data" dictionary) of
    // at least this many bytes.
    static PublisherReply huge(size_t bytes);
    // A redirect to the address.
    static PublisherReply redirect(const std::string& location);
    // The head and the first bytes of a JSON answer, then a TCP reset.
    static PublisherReply resetMidAnswer(std::string firstBytes);
    // A file, whole or in the byte range asked for.
    static PublisherReply file(std::string bytes);
    // A file's head and all its bytes but the last, then the end of the
    // connection.
    static PublisherReply truncatedFile(const std::string& bytes);

    fw::test::ServerResponse response;
    bool ranged = false;
    std::string content; // of a file
};

class FakePublisher {
public:
    // The "code" of the rejection reply.
    static constexpr const char* kSignatureRejected = "9403";
    // The "code" of the receipt rejection.
    static constexpr const char* kReceiptRejected = "9402";
    // The key the tests give the simulated store and this server.
    static constexpr const char* kReceiptKey = "loopback-receipt-key";

    // On the port given; 0 for a free one.
    explicit FakePublisher(uint16_t port = 0);
    // Stops the servers and forgets the test authority.
    ~FakePublisher();
    FakePublisher(const FakePublisher&) = delete;
    FakePublisher& operator=(const FakePublisher&) = delete;

    // "https://127.0.0.1:<port>".
    std::string base() const;
    // Rewrites the host override file with every base at this one (a server
    // with a certificate nobody trusts, a closed port ...).
    void pointHostsAt(const std::string& base);
    // The base of a server whose certificate comes from an authority the
    // sessions do not know; started on first use.
    std::string unknownAuthorityBase();
    // The base of a port that nothing listens on.
    std::string closedPortBase();

    // Queues the reply for the path; replies go out in order.
    void script(const std::string& path, PublisherReply reply);
    void scriptJson(const std::string& path, const cv::Value& body) { script(path, PublisherReply::json(body)); }
    // Queues the reply for the requests to the path whose form field has the
    // value, ahead of the path's own queue: for calls that go out at once and
    // arrive in any order.
    void scriptWhere(const std::string& path, const std::string& field, const std::string& value, PublisherReply reply);

    // Answers the path's requests while nothing is queued for them: a
    // standing answer, for the publisher a person runs. Called with the
    // publisher's lock held: it must not call back into the publisher.
    using Responder = std::function<PublisherReply(const PublisherCall& call)>;
    void answerWith(const std::string& path, Responder responder);
    // Off: requests are no longer kept (a long run keeps nothing).
    void setRecordCalls(bool record);

    std::vector<PublisherCall> calls() const;
    std::vector<PublisherCall> calls(const std::string& path) const;

    // Adds or replaces the signature order the server checks on the path.
    void expectSignature(const std::string& path, std::vector<std::string> inputs, bool withKey = true);
    bool isSigned(const std::string& path) const;
    // Checks the payment calls' receipts against the key from now on.
    void checkReceipts(const std::string& key = kReceiptKey);
    fw::test::LoopbackServer& server() { return *_server; }
    // The authority the sessions trust while the publisher lives: another
    // server it issues for is trusted too.
    const fw::test::TestCertificates& authority() const { return _authority; }
    // Null until unknownAuthorityBase() has started it.
    fw::test::LoopbackServer* unknownAuthorityServer() { return _unknownAuthority.get(); }

private:
    fw::test::ServerResponse answer(const fw::test::ServerRequest& request);
    void route(const std::string& path);

    fw::test::TestCertificates _authority;
    SignatureOracle _oracle; // guarded by _mutex
    std::unique_ptr<fw::test::LoopbackServer> _server;
    std::unique_ptr<fw::test::LoopbackServer> _unknownAuthority;

    mutable std::mutex _mutex;
    std::map<std::string, std::deque<PublisherReply>> _scripts;
    struct Keyed {
        std::string path, field, value;
        std::deque<PublisherReply> replies;
    };
    std::vector<Keyed> _keyedScripts;
    std::map<std::string, int> _attempts;
    std::map<std::string, Responder> _responders;
    bool _recordCalls = true;
    std::string _receiptKey; // empty: receipts are not checked
    std::vector<PublisherCall> _calls;
};

} // namespace cvtest
