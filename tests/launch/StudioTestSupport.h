// For the studio SDK layer's and the edition's tests: the studio's HTTP API
// on loopback HTTPS (its own test authority, trusted through the transport
// setting) with scripted replies per path and the forms it received, and a
// publisher facade that records what it is asked in order and answers with
// scripted outcomes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LoopbackServer.h"
#include "SandboxRoot.h"
#include "ShellTestSupport.h"
#include "TestCertificates.h"
#include "plat/DeviceDirectories.h"
#include "plat/MainLoop.h"
#include "plat/URLSession.h"
#include "sdk/PublisherFacade.h"
#include "sdk/YKStudioRequest.h"

namespace studiotest {

// The constructor of FakeStudioApi gives each of these three paths a default reply, so a path
// added here needs adding to its loop as well if tests are to call it without scripting it first.
constexpr const char* kVerify = "/API/verifySd.ashx";
constexpr const char* kOrderId = "/API/generateOrderId";
constexpr const char* kGameInfo = "/API/saveUserGameInfo";

using Form = std::map<std::string, std::string>;

// A '%' is decoded only when two more characters follow, so "a%4" keeps its '%' as text, while
// "%41+b" becomes "A b". If the character after '%' cannot start a hex number, std::stoi throws,
// and the test fails loudly rather than comparing a wrong form.
inline std::string percentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A form body as a server reads it.
inline Form decodeForm(const std::string& body)
{
    Form form;
    size_t start = 0;
    // The bound is <= because start moves to one past the separator. For "a=1&b" the pairs are
    // [0,3) and [4,5), then start is 6 and the loop ends. An empty body makes one pass with an
    // empty pair, which is skipped, and gives an empty form.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) {
            end = body.size();
        }
        const std::string pair = body.substr(start, end - start);
        const size_t equals = pair.find('=');
        if (!pair.empty()) {
            // The pair is split before it is decoded, so an encoded "%3D" or "%26" inside a value
            // stays part of that value. A key without '=' gets an empty string, and when a key is
            // repeated the last value wins.
            form[percentDecode(pair.substr(0, equals))] =
                equals == std::string::npos ? std::string() : percentDecode(pair.substr(equals + 1));
        }
        start = end + 1;
    }
    return form;
}

// Replaces the whole header list that text() set up, so Content-Type is the only header given
// here.
inline fw::test::ServerResponse json(int status, const std::string& body)
{
    fw::test::ServerResponse response = fw::test::ServerResponse::text(status, body);
    response.headers = {{"Content-Type", "application/json"}};
    return response;
}

// Construction issues the server's certificate, makes the sessions trust its authority, scripts
// the default replies and points YKStudioRequest at the server. Both the transport setting and the
// base address are set through static calls, so two of these alive at once would overwrite each
// other's settings.
class FakeStudioApi {
public:
    FakeStudioApi() : _server(_authority.issueForLoopback())
    {
        const std::string dir = plat::DeviceDirectories::getTemporaryDirectory();
        std::filesystem::create_directories(dir);
        const std::string file = dir + "/studio-authority.pem";
        std::FILE* out = std::fopen(file.c_str(), "wb");
        // The file has to be written and closed before its path goes into the transport setting,
        // because the setting carries only the path and not the certificate itself.
        std::fwrite(_authority.authorityPem().data(), 1, _authority.authorityPem().size(), out);
        std::fclose(out);
        plat::URLSession::setTransportConfig({file});
        for (const char* path : {kVerify, kOrderId, kGameInfo}) {
            reply(path, json(200, R"({"Code":0,"Message":"","Data":{}})"));
        }
        YKStudioRequest::setBaseAddress(_server.url(""));
    }
    ~FakeStudioApi()
    {
        // The server stops before the transport setting goes back to its default, so it is not
        // left serving once its authority is no longer the configured one.
        _server.stop();
        plat::URLSession::setTransportConfig({});
    }

    void reply(const std::string& path, fw::test::ServerResponse response)
    {
        // The handler holds its own copy of the response and returns it for each request it
        // serves, so a scripted reply is not used up by the first one.
        _server.route(path, [response](const fw::test::ServerRequest&) { return response; });
    }
    // The forms the path received, in order.
    std::vector<Form> forms(const std::string& path) const
    {
        std::vector<Form> found;
        for (const fw::test::ServerRequest& request : _server.requests()) {
            if (request.path == path) {
                found.push_back(decodeForm(request.body));
            }
        }
        return found;
    }
    std::vector<fw::test::ServerRequest> requests() const { return _server.requests(); }
    // The authority the sessions trust while the API lives: another server
    // it issues for is trusted too.
    const fw::test::TestCertificates& authority() const { return _authority; }
    std::string base() const { return _server.url(""); }
    // Runs the main loop until the server has had n requests and n replies
    // have reached their completions (each logs its "response:" line).
    bool waitForRequests(size_t n)
    {
        // Both counts are running totals, not counts since this call: after a wait for one
        // request, the wait for the next one needs n = 2. The server's count alone is not enough,
        // since it can rise before the client has handled the reply. The wait gives up after 20
        // seconds.
        return plat::MainLoop::runUntil(
            [&] {
                size_t answered = 0;
                for (const std::string& line : shelltest::LogLines::lines()) {
                    // rfind with position 0 matches only at the start of the line, so a line that
                    // merely mentions "response:" further on is not counted.
                    answered += line.rfind("response:", 0) == 0 ? 1 : 0;
                }
                return _server.requestCount() >= n && answered >= n;
            },
            20.0);
    }

private:
    // Must stay declared before _server: members are built in declaration order, and the server's
    // certificate is issued by this authority.
    fw::test::TestCertificates _authority;
    fw::test::LoopbackServer _server;
};

// Writes the bundle's ykConf.plist.
inline void writeYkConf(const std::map<std::string, std::string>& values)
{
    // Keys and values go into the XML as they are, so a caller has to pass '&' and '<' already
    // escaped.
    std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    for (const auto& entry : values) {
        plist += "<key>" + entry.first + "</key><string>" + entry.second + "</string>";
    }
    fwtest::SandboxRoot::write(plat::DeviceDirectories::getResourceRoot() + "/ykConf.plist",
                               plist + "</dict></plist>\n");
}

// Records the publisher calls in order; answers as scripted.
class StudioFacade : public PublisherFacade {
public:
    // Completes at once and leaves no entry in calls, so tests that compare the whole list need
    // not allow for the start.
    void corvanelStartWithSuperView(PublisherView*, Completion completion) override
    {
        completion(plat::Value(), plat::Value());
    }
    void corvanelLoginWithSuperView(PublisherView*, Completion completion) override
    {
        calls.push_back("login");
        // Login is the call that stays open: the completion is kept and the test runs it when it
        // wants the login to end. A second login replaces the kept completion.
        login = std::move(completion);
    }
    bool corvanelLogout() override
    {
        calls.push_back("logout");
        return true;
    }
    void setDelegate(PublisherFacadeDelegate*) override {}
    PublisherFacadeDelegate* delegate() const override { return nullptr; }
    bool didFinishLaunchingWithOptions(const plat::Value&) override { return true; }
    bool openURLWithOptions(const std::string&, const plat::Value&) override { return true; }
    bool openURLFromSourceApplication(const std::string&, const std::string&, const plat::Value&) override
    {
        return true;
    }
    bool handleOpenURL(const std::string&) override { return true; }

    void corvanelCheckServerWithServerId(const std::string& serverId, Completion completion) override
    {
        calls.push_back("checkServer " + serverId);
        // The completion runs before this method returns, with either an empty dictionary or the
        // error, never both. The call is recorded first, so calls made from within the completion
        // come after it in the list.
        completion(checkError.isNull() ? plat::Value::dict({}) : plat::Value(), checkError);
    }
    void corvanelStoreWithProItemid(const std::string& itemId, Completion completion) override
    {
        calls.push_back("store " + itemId);
        completion(storeError.isNull() ? storeResult : plat::Value(), storeError);
    }
    void corvanelLogEventWithName(const std::string& name, const plat::Value& parameters) override
    {
        // Without parameters the entry is just "event " and the name, with no trailing blank to
        // match.
        calls.push_back("event " + name + (parameters.isNull() ? "" : " " + parameters.description()));
    }
    bool corvanelSaveRoleName(const std::string& name, const std::string& roleId, const std::string& level) override
    {
        calls.push_back("saveRole (" + name + "," + roleId + "," + level + ")");
        return true;
    }
    bool corvanelNewRoleName(const std::string& name, const std::string& roleId) override
    {
        calls.push_back("newRole (" + name + "," + roleId + ")");
        return true;
    }
    void corvanelCsWithSuperView(PublisherView*) override { calls.push_back("customerService"); }
    void corvanelMemberCenterWithSuperView(PublisherView*) override { calls.push_back("memberCenter"); }
    void corvanelAPPScore() override { calls.push_back("appScore"); }
    void corvanelFacebookShareLink(const std::string& link, std::function<void(bool)> completion) override
    {
        calls.push_back("shareFB " + link);
        completion(shareSucceeds);
    }
    void LineShareWithContentMessage(const std::string& message) override { calls.push_back("shareLine " + message); }
    void showSignInFailure(const std::string& message, std::function<void()> dismissed) override
    {
        calls.push_back("signInFailure " + message);
        // Nothing dismisses the prompt by itself; the test runs the kept function to act as the
        // button press.
        dismissSignInFailure = std::move(dismissed);
    }

    // One text entry per recorded call with its arguments inside, such as "saveRole (Ann,7,12)",
    // so a test can check order and arguments by comparing strings.
    std::vector<std::string> calls;
    Completion login;
    std::function<void()> dismissSignInFailure; // the prompt's button
    plat::Value checkError;
    // Handed out while storeError is null; once storeError is set, the completion gets a null
    // value in its place.
    plat::Value storeResult = plat::Value::dict({{"code", 1000}});
    plat::Value storeError;
    bool shareSucceeds = true;
};

} // namespace studiotest
