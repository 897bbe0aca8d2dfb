/*
 * Runs a scripted HTTPS server that plays the publisher for the SDK's tests and judges each
 * request before answering it. The constructor makes the process trust the test authority, routes
 * the known and the signed paths, and writes the host file that leads the SDK here. Each routed
 * path ends in answer(), which decodes the form, checks signature and receipt, records the call,
 * and only then picks a reply: a keyed script, the path's own queue, its responder, or a 404.
 * Scripts, counters, recorded calls and the oracle are shared between the test and the server's
 * handlers under _mutex.
 */
#include "FakePublisher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "Core/CVBuildSettings.h"
#include "Core/CVJson.h"
#include "Foundation/BQParameters.h"
#include "plat/DeviceDirectories.h"
#include "plat/PropertyList.h"
#include "plat/TextCodec.h"
#include "plat/URLSession.h"

namespace cvtest {

using fw::test::ServerRequest;
using fw::test::ServerResponse;

namespace {

// Every path the SDK's calls go to, so that each is recorded and checked
// even when a test scripts nothing for it.
const char* const kKnownPaths[] = {
    "/gameQuestion/QA/list",
    "/gameQuestion/question/list",
    "/gameQuestion/answer/list",
    "/mobile/get/config",
    "/enum/getPhoneArea",
    "/enum/getCustomerType",
    "/apple/pay",
    "/apple/pay4miss",
    "/adv/openApps",
    "/errorlog/sdk",
    "/log/db",
};

// What the payment server makes of a receipt: the store's header, an
// HMAC-SHA256 of the purchase lines under the key, and, for a bought
// transaction, its line among them.
bool receiptHolds(const std::string& token, const std::string& key, const std::string& transaction)
{
    // A decoded token has three parts: the header line, a line with the MAC in hex, and everything
    // after the second newline as the signed payload.
    std::string bytes;
    if (!plat::base64Decode(token, &bytes)) {
        return false;
    }
    // A missing first newline carries npos into second, so the one check below rejects tokens with
    // fewer than two newlines before first is used as a length.
    const size_t first = bytes.find('\n');
    const size_t second = first == std::string::npos ? first : bytes.find('\n', first + 1);
    if (second == std::string::npos || bytes.compare(0, first, "STORE-RECEIPT 1") != 0) {
        return false;
    }
    const std::string mac = bytes.substr(first + 1, second - first - 1);
    const std::string payload = bytes.substr(second + 1);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(payload.data()),
         payload.size(), digest, &length);
    // The digest is turned into lower-case hex because the token carries its MAC as text: 32 bytes
    // become 64 characters, and a MAC in upper case does not match.
    std::string expected;
    char hex[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", digest[i]);
        expected += hex;
    }
    // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
    // sides.
    if (mac.size() != expected.size() || CRYPTO_memcmp(mac.data(), expected.data(), mac.size()) != 0) {
        return false;
    }
    if (transaction.empty()) {
        return true;
    }
    std::istringstream lines(payload);
    std::string line;
    while (std::getline(lines, line)) {
        // The blank belongs to the match, so that transaction "T1" is found in "T1 gem" but not in
        // "T12 gem".
        if (line.compare(0, transaction.size() + 1, transaction + " ") == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string PublisherCall::field(const std::string& name) const
{
    for (const auto& pair : form) {
        if (pair.first == name) {
            return pair.second;
        }
    }
    return "<absent>";
}

PublisherReply PublisherReply::json(const cv::Value& body, int status)
{
    // A value that cannot be written goes out as the JSON text null, still with the status asked
    // for.
    return jsonText(cv::writeJson(body).value_or("null"), status);
}

PublisherReply PublisherReply::coded(const char* code, const std::string& message, const cv::Value& extra)
{
    cv::Value body = cv::Value::dict({{"code", code}, {"message", message}});
    for (const auto& entry : extra.dictItems()) {
        body.set(entry.first, entry.second);
    }
    return json(body);
}

PublisherReply PublisherReply::jsonText(std::string text, int status)
{
    PublisherReply reply;
    reply.response.status = status;
    reply.response.body = std::move(text);
    reply.response.headers.emplace_back("Content-Type", "application/json;charset=UTF-8");
    return reply;
}

PublisherReply PublisherReply::raw(std::string body, int status, std::string contentType)
{
    PublisherReply reply;
    reply.response.status = status;
    reply.response.body = std::move(body);
    reply.response.headers.emplace_back("Content-Type", std::move(contentType));
    return reply;
}

PublisherReply PublisherReply::stall()
{
    PublisherReply reply = jsonText("{\"code\":\"1000\"}");
    // Cut short when the server stops.
    reply.response.delay = std::chrono::hours(1);
    return reply;
}

PublisherReply PublisherReply::trickle()
{
    PublisherReply reply = jsonText("{\"code\":\"1000\",\"data\":{}}");
    reply.response.pauseGate = std::make_shared<fw::test::Gate>(); // opens when the server stops
    // The five bytes sent are {"cod, so the client holds the start of an object it cannot parse
    // yet.
    reply.response.pauseAfterBodyBytes = 5;
    return reply;
}

PublisherReply PublisherReply::huge(size_t bytes)
{
    // The filler alone has the size asked for and the JSON around it adds 36 bytes: huge(1000)
    // gives a body of 1036.
    return jsonText("{\"code\":\"1000\",\"data\":{\"filler\":\"" + std::string(bytes, 'x') + "\"}}");
}

PublisherReply PublisherReply::redirect(const std::string& location)
{
    PublisherReply reply;
    reply.response = fw::test::ServerResponse::redirect(302, location);
    return reply;
}

PublisherReply PublisherReply::hangUp()
{
    PublisherReply reply;
    reply.response.hangUp = true;
    return reply;
}

PublisherReply PublisherReply::resetMidAnswer(std::string firstBytes)
{
    PublisherReply reply;
    // The length promises 100 bytes more than are sent, so the client is still waiting for the
    // body when the reset comes. With 5 first bytes it announces 105.
    reply.response.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                         std::to_string(firstBytes.size() + 100) + "\r\n\r\n" + firstBytes;
    reply.response.reset = true;
    return reply;
}

PublisherReply PublisherReply::truncatedFile(const std::string& bytes)
{
    PublisherReply reply;
    // The head announces the full size while the body stops one byte short: 10 bytes are announced
    // and 9 sent. The file needs at least one byte, since an empty one gives a complete, empty
    // answer.
    reply.response.raw =
        "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: " + std::to_string(bytes.size()) +
        "\r\n\r\n" + bytes.substr(0, bytes.size() - 1);
    return reply;
}

PublisherReply PublisherReply::file(std::string bytes)
{
    PublisherReply reply;
    // The bytes are kept aside instead of put in the response, because the range to serve is known
    // only once answer() has the request.
    reply.ranged = true;
    reply.content = std::move(bytes);
    return reply;
}

// The certificate for _server is issued by _authority in the initializer list, which works because
// the header declares _authority first. Keep that order.
FakePublisher::FakePublisher(uint16_t port)
    : _oracle(cv::CVBuildSettings::signingKey()),
      _server(std::make_unique<fw::test::LoopbackServer>(_authority.issueForLoopback(), port))
{
    const std::string authorityFile = plat::DeviceDirectories::getTemporaryDirectory() + "/publisher-authority.pem";
    std::filesystem::create_directories(plat::DeviceDirectories::getTemporaryDirectory());
    {
        // The file is closed at the end of this block, so the whole certificate has been flushed
        // before its path goes to the transport configuration.
        std::FILE* out = std::fopen(authorityFile.c_str(), "wb");
        if (!out) {
            throw std::runtime_error("cannot write " + authorityFile);
        }
        std::fwrite(_authority.authorityPem().data(), 1, _authority.authorityPem().size(), out);
        std::fclose(out);
    }
    plat::URLSession::setTransportConfig({authorityFile});
    for (const char* path : kKnownPaths) {
        route(path);
    }
    // A path may be routed more than once, here or by a later script call; each registration leads
    // to the same answer().
    for (const std::string& path : _oracle.signedPaths()) {
        route(path);
    }
    pointHostsAt(base());
}

FakePublisher::~FakePublisher()
{
    // The servers are stopped while the whole object still exists. Members are destroyed in
    // reverse order of declaration, so _mutex and the scripts would be gone before _server, whose
    // handlers use them through answer().
    _server->stop();
    if (_unknownAuthority) {
        _unknownAuthority->stop();
    }
    plat::URLSession::setTransportConfig({});
}

std::string FakePublisher::base() const
{
    return _server->url("");
}

void FakePublisher::pointHostsAt(const std::string& base)
{
    cv::Value hosts = cv::Value::dict({
        {"UserDomain", base},
        {"ServiceDomain", base},
        {"ConfigDomain", base},
        {"ActiveDomain", base},
        {"PayDomain", base},
        {"AdDomain", base},
        {"ErrorLogDomain", base + "/errorlog/sdk"},
        {"NormalLogDomain", base + "/log/db"},
        {"ConfigHttp", base + "/mobile/get/config"},
        {"PrivacypolicyURL", base + "/pages/privacy.html"},
        {"ServicetermURL", base + "/pages/serviceterms.html"},
        {"StandingrulesURL", base + "/pages/rules.html"},
    });
    const std::string path = cv::BQParameters::httpDomainPath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string error;
    if (!plat::writePropertyListFile(path, hosts, &error)) {
        throw std::runtime_error("cannot write the host override file: " + error);
    }
}

std::string FakePublisher::unknownAuthorityBase()
{
    if (!_unknownAuthority) {
        // This authority lives only for this block and its certificate is never given to the
        // transport configuration, which is what makes the server unknown to the sessions.
        fw::test::TestCertificates stranger;
        _unknownAuthority = std::make_unique<fw::test::LoopbackServer>(stranger.issueForLoopback());
        _unknownAuthority->route("/", [](const ServerRequest&) { return ServerResponse::text(200, "{}"); });
    }
    return _unknownAuthority->url("");
}

std::string FakePublisher::closedPortBase()
{
    // A server takes a port first so that the number is a real one, and is stopped before the
    // address is handed out.
    fw::test::LoopbackServer closed;
    const std::string url = "https://127.0.0.1:" + std::to_string(closed.port());
    closed.stop();
    return url;
}

void FakePublisher::route(const std::string& path)
{
    // The handler keeps a bare pointer to the publisher, so it may run only while the publisher
    // lives.
    _server->route(path, [this](const ServerRequest& request) { return answer(request); });
}

// The reply is queued before the path is routed, so a request that comes right after finds it. The
// inner block releases _mutex before the server is called, since its handlers take the same mutex.
void FakePublisher::script(const std::string& path, PublisherReply reply)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _scripts[path].push_back(std::move(reply));
    }
    route(path);
}

void FakePublisher::scriptWhere(const std::string& path, const std::string& field, const std::string& value,
                                PublisherReply reply)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // There is one entry for each path, field and value, so scripting the same three again
        // extends its queue. A value of "<absent>" matches requests without the field, because
        // field() returns that text for them.
        auto it = std::find_if(_keyedScripts.begin(), _keyedScripts.end(),
                               [&](const Keyed& k) { return k.path == path && k.field == field && k.value == value; });
        if (it == _keyedScripts.end()) {
            _keyedScripts.push_back(Keyed{path, field, value, {}});
            // push_back may move the vector's storage, so the iterator is taken anew.
            it = _keyedScripts.end() - 1;
        }
        it->replies.push_back(std::move(reply));
    }
    route(path);
}

ServerResponse FakePublisher::answer(const ServerRequest& request)
{
    PublisherCall call;
    call.method = request.method;
    call.path = request.path;
    call.headers = request.headers;
    call.body = request.body;
    // A GET carries its fields in the query.
    call.form = decodeForm(request.method == "GET" ? request.query : request.body);

    // The lock is held until the reply is chosen, so two requests cannot take the same queued
    // reply. Decoding needs only the request and stays outside.
    std::lock_guard<std::mutex> lock(_mutex);
    call.signatureAccepted = _oracle.check(request.path, call.form).value_or(true);
    // Counted before the checks, so a rejected request uses up a number: the retry after a bad
    // signature is attempt 2.
    call.attempt = ++_attempts[request.path];
    const bool payment = request.path == "/apple/pay" || request.path == "/apple/pay4miss";
    const std::string token = call.field("sdkToken");
    if (payment && !_receiptKey.empty() && token != "<absent>") {
        // A failed payment has no transaction to look for.
        const std::string order = call.field("iosOrderid");
        // Only a status of "1" with a real order id asks for a line in the receipt. With
        // sdkStatus=1 and iosOrderid=T1 the payload must list T1; with another status the header
        // and the MAC are enough.
        const bool bought = call.field("sdkStatus") == "1" && order != "(null)" && order != "<absent>";
        call.receiptAccepted = receiptHolds(token, _receiptKey, bought ? order : std::string());
    }
    // Recorded with both verdicts before any rejection is sent, so tests can see the refused calls
    // too.
    if (_recordCalls) {
        _calls.push_back(call);
    }
    // Both rejections return before the queues are touched, so a scripted reply stays in place for
    // the next accepted request.
    if (!call.signatureAccepted) {
        return PublisherReply::json(cv::Value::dict({{"code", kSignatureRejected}, {"message", "bad signature"}}))
            .response;
    }
    if (!call.receiptAccepted) {
        return PublisherReply::json(cv::Value::dict({{"code", kReceiptRejected}, {"message", "bad receipt"}})).response;
    }
    // The first entry that matches and still has replies wins, in the order the entries were first
    // scripted. Used-up entries are passed over, and the request falls through to the path's own
    // queue.
    for (Keyed& keyed : _keyedScripts) {
        if (keyed.path == request.path && !keyed.replies.empty() && call.field(keyed.field) == keyed.value) {
            PublisherReply reply = std::move(keyed.replies.front());
            keyed.replies.pop_front();
            return reply.ranged ? ServerResponse::ranged(request, reply.content) : reply.response;
        }
    }
    auto& queue = _scripts[request.path];
    if (queue.empty()) {
        const auto responder = _responders.find(request.path);
        if (responder != _responders.end()) {
            return responder->second(call).response;
        }
        return ServerResponse::text(404, "no scripted reply for " + request.path);
    }
    PublisherReply reply = std::move(queue.front());
    queue.pop_front();
    return reply.ranged ? ServerResponse::ranged(request, reply.content) : reply.response;
}

void FakePublisher::answerWith(const std::string& path, Responder responder)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _responders[path] = std::move(responder);
    }
    route(path);
}

void FakePublisher::setRecordCalls(bool record)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _recordCalls = record;
    // Turning recording off also drops the calls kept so far, while the attempt numbers go on
    // counting.
    if (!record) {
        _calls.clear();
    }
}

void FakePublisher::expectSignature(const std::string& path, std::vector<std::string> inputs, bool withKey)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _oracle.expect(path, std::move(inputs), withKey);
    }
    route(path);
}

void FakePublisher::checkReceipts(const std::string& key)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _receiptKey = key;
}

bool FakePublisher::isSigned(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _oracle.isSigned(path);
}

std::vector<PublisherCall> FakePublisher::calls() const
{
    // The caller gets a copy made under the lock, so it can walk the calls while requests still
    // arrive.
    std::lock_guard<std::mutex> lock(_mutex);
    return _calls;
}

std::vector<PublisherCall> FakePublisher::calls(const std::string& path) const
{
    std::vector<PublisherCall> matching;
    // The lock is taken inside calls(). Taking it here as well would lock a non-recursive mutex
    // twice on one thread.
    for (const PublisherCall& call : calls()) {
        if (call.path == path) {
            matching.push_back(call);
        }
    }
    return matching;
}

} // namespace cvtest
