/*
 * Gives a FakePublisher a fixed answer for each path the SDK calls, and puts the game's language
 * table where the SDK reads it. No accounts are stored: session, token and user id are all worked
 * out from one text, such as the machine id or user name, and a later order is checked by
 * comparing session and token. The only state the answers keep is two order counters, one for the
 * publisher and one for the studio. Publisher replies carry a text "code", studio replies a
 * numeric "Code", so the two sets of reply helpers must not be mixed.
 */
#include "LoopbackRecords.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "Core/CVJson.h"
#include "Core/CVValue.h"
#include "Foundation/BQParameters.h"

namespace cvtest {

namespace {

using cv::Value;

// Takes its own copy of the body and sets the two status fields on it, replacing any already
// there. The body has to be a dictionary; without one the reply holds just the status.
PublisherReply ok(Value body = Value::dict({}))
{
    body.set("code", "1000");
    body.set("message", "ok");
    return PublisherReply::json(body);
}

// A refusal is a normal JSON reply as well; the caller tells it from a success by its code alone.
PublisherReply refused(const char* code, const char* message)
{
    return PublisherReply::json(Value::dict({{"code", code}, {"message", message}}));
}

// A field as sent, or the fallback when the call did not carry it.
std::string fieldOr(const PublisherCall& call, const char* name, const std::string& fallback)
{
    // The marker "<absent>", the text "(null)" and an empty value all count as not sent, so a
    // caller can pass an empty fallback and test for that alone.
    const std::string value = call.field(name);
    return value == "<absent>" || value == "(null)" || value.empty() ? fallback : value;
}

// The account's user id: one player per machine id, so the same device
// signs in to the same account.
std::string userIdOf(const std::string& who)
{
    // The remainder is joined without padding: 42 gives "100042" and 7 gives "10007". The same
    // text gives the same id on each call, which stands in for a stored account.
    return "1000" + std::to_string(std::hash<std::string>()(who) % 100000);
}

// For "abc" the session is "S-abc" and the token "T-abc". The order check and the studio's sign-in
// check rely on these prefixes, so they must change together.
Value account(const std::string& who, const std::string& showName, const char* type)
{
    return Value::dict({{"sessionid", "S-" + who},
                        {"token", "T-" + who},
                        {"userid", userIdOf(who)},
                        {"showname", showName},
                        {"currentType", type}});
}

// Whether the call comes from a signed-in player: its session and token
// are those of one account this publisher gave out (they are made from the
// account, so a session outlives a restart of the publisher).
bool signedIn(const PublisherCall& call)
{
    const std::string session = fieldOr(call, "sessionid", "");
    const std::string token = fieldOr(call, "token", "");
    // The length check refuses a bare "S-", which names no account, and a missing session, which
    // arrives here as an empty text. "S-abc" passes with "T-abc" and fails with "T-abd".
    return session.size() > 2 && session.compare(0, 2, "S-") == 0 && token == "T-" + session.substr(2);
}

Value server(const std::string& code, const std::string& name, int status)
{
    // The status goes out as text: 1 for an open server becomes "1", and 0 for a closed one "0".
    return Value::dict({{"servercode", code}, {"servername", name}, {"status", std::to_string(status)}});
}

// The studio's replies: "Code" 0 with "Data", or a refusal with a message.
PublisherReply studio(Value data)
{
    return PublisherReply::json(Value::dict({{"Code", 0}, {"Message", "ok"}, {"Data", std::move(data)}}));
}

PublisherReply studioRefused(const char* message)
{
    return PublisherReply::json(Value::dict({{"Code", 1}, {"Message", message}}));
}

// The studio's API beside the publisher's: the sign-in check gives the
// studio's token of the account the publisher's session belongs to, an
// order gets an id of its own.
void serveStudio(FakePublisher& publisher)
{
    publisher.answerWith("/API/verifySd.ashx", [](const PublisherCall& call) {
        // The sign-in data is JSON inside a single form field. The two pointers below point into
        // the parsed value, which therefore has to live until the reply is made.
        const std::optional<Value> info = cv::parseJson(fieldOr(call, "LoginInfo", ""));
        const std::string* session = info && info->isDict() ? info->findString("sessionid") : nullptr;
        const std::string* token = info && info->isDict() ? info->findString("token") : nullptr;
        // The order matters: the null tests come before the session is read through its pointer,
        // and the first true condition ends the evaluation.
        if (fieldOr(call, "AppId", "").empty() || !session || !token || session->compare(0, 2, "S-") != 0) {
            return studioRefused("unknown session");
        }
        // Cutting off "S-" gives back the text the account was made from, so the studio's token
        // carries the same user id as the publisher's sign-in reply.
        return studio(Value::dict({{"Token", "studio-" + userIdOf(session->substr(2))}}));
    });
    // The handler outlives this function, so it shares ownership of the counter. An atomic cannot
    // be copied, but a shared pointer to one can, and calls at the same time still get different
    // numbers.
    auto orders = std::make_shared<std::atomic<int>>(0);
    publisher.answerWith("/API/generateOrderId", [orders](const PublisherCall& call) {
        if (fieldOr(call, "AppId", "").empty() || fieldOr(call, "ProductId", "").empty()) {
            return studioRefused("no such product");
        }
        // The counter is raised before use, so the first order is "YK1". It starts again from
        // there with each new publisher.
        return studio(
            Value::dict({{"OrderId", "YK" + std::to_string(++*orders)}, {"SdkUserId", fieldOr(call, "UserId", "")}}));
    });
    publisher.answerWith("/API/saveUserGameInfo", [](const PublisherCall&) { return studio(Value::dict({})); });
}

} // namespace

void serveLoopbackRecords(FakePublisher& publisher)
{
    publisher.answerWith("/mobile/get/config", [](const PublisherCall&) {
        return ok(Value::dict({{"data", Value::dict({{"isShowFb", false}, {"commentOn", false}})}}));
    });
    // One machine id gives the same account and the same guest name each time; a remainder of 42
    // shows as "guest42". A call without a machine id signs in as the account "guest".
    publisher.answerWith("/user/tourLogin", [](const PublisherCall& call) {
        const std::string machine = fieldOr(call, "machineid", "guest");
        Value reply = account(machine, "guest" + std::to_string(std::hash<std::string>()(machine) % 10000), "2");
        return ok(reply);
    });
    // Any name with a password that is not empty signs in, and the name itself is the account's
    // text, so no registration is needed first.
    publisher.answerWith("/user/phELogin.php", [](const PublisherCall& call) {
        const std::string name = fieldOr(call, "username", "");
        if (name.empty() || fieldOr(call, "password", "").empty()) {
            return refused("1002", "account or password missing");
        }
        return ok(account(name, name, "3"));
    });
    publisher.answerWith("/user/tpLogin", [](const PublisherCall& call) {
        const std::string id = fieldOr(call, "thirdid", "social");
        return ok(account(id, "friend" + id, "1"));
    });
    publisher.answerWith("/user/sants.php", [](const PublisherCall& call) {
        const std::string session = fieldOr(call, "sessionid", "again");
        return ok(account(session, "player", "5"));
    });
    publisher.answerWith("/server/get/appoint/server", [](const PublisherCall&) {
        return ok(Value::dict({{"data", server("s1", "Loopback One", 1)}}));
    });
    publisher.answerWith("/server/get/server/list", [](const PublisherCall&) {
        // The list of nearest servers is sent empty rather than left out, so the reply keeps its
        // full shape.
        return ok(Value::dict({{"data", Value::dict({{"serverList", Value::array({server("s1", "Loopback One", 1),
                                                                                  server("s2", "Loopback Two", 1)})},
                                                     {"nearestServerList", Value::array({})}})}}));
    });
    publisher.answerWith("/server/check", [](const PublisherCall& call) {
        const std::string code = fieldOr(call, "servercode", "s1");
        // The server code alone decides the result, which lets a game try both cases: "s2" is
        // answered as "Loopback s2" with status 1, "closed-1" as "Closed" with status 0.
        const bool closed = code.find("closed") != std::string::npos;
        return ok(Value::dict({{"data", server(code, closed ? "Closed" : "Loopback " + code, closed ? 0 : 1)}}));
    });
    // The item's "id" is a number, while "amount" is a text.
    publisher.answerWith("/item/get/itemList", [](const PublisherCall&) {
        return ok(Value::dict({{"data", Value::array({Value::dict({{"productId", "demo.gem.small"},
                                                                   {"gameItemId", "gem1"},
                                                                   {"id", 1},
                                                                   {"currency", "USD"},
                                                                   {"amount", "60"}}),
                                                      Value::dict({{"productId", "demo.gem.large"},
                                                                   {"gameItemId", "gem2"},
                                                                   {"id", 2},
                                                                   {"currency", "USD"},
                                                                   {"amount", "330"}})})}}));
    });
    // Separate from the studio's counter, so both series start at 1 and differ by their prefix:
    // "CV1" here, "YK1" there.
    auto orders = std::make_shared<std::atomic<int>>(0);
    // An order needs a signed-in player; "2011" (the session is no longer
    // valid) makes the SDK sign out and ask the game for a new sign-in.
    publisher.answerWith("/apple/order", [orders](const PublisherCall& call) {
        // Checked before the counter is touched, so a refused call uses up no order number.
        if (!signedIn(call)) {
            return refused("2011", "not signed in");
        }
        return ok(Value::dict({{"cvOrderid", "CV" + std::to_string(++*orders)}}));
    });
    publisher.answerWith("/apple/pay", [](const PublisherCall&) { return ok(); });
    publisher.answerWith("/apple/pay4miss", [](const PublisherCall&) { return ok(); });
    // The member centre's and customer service's lists: empty but well
    // formed; the uploads and pings are accepted.
    for (const char* path : {"/data/getStoreList", "/data/getGameMessage", "/active/getGamePackage",
                             "/enum/getPhoneArea", "/enum/getCustomerType", "/gameQuestion/QA/list",
                             "/gameQuestion/question/list", "/gameQuestion/answer/list"}) {
        // The list is empty but present, so a reader finds "data" with the right type and nothing
        // in it.
        publisher.answerWith(path, [](const PublisherCall&) { return ok(Value::dict({{"data", Value::array({})}})); });
    }
    for (const char* path : {"/adv/openApps", "/errorlog/sdk", "/log/db", "/gameQuestion/question/mark",
                             "/gameQuestion/question/save", "/gameQuestion/answer/save", "/user/changePwd",
                             "/user/emailBind", "/user/mobileBind", "/user/userBindSMS", "/user/validsms"}) {
        publisher.answerWith(path, [](const PublisherCall&) { return ok(); });
    }
    serveStudio(publisher);
}

bool copyLanguageTable(const std::string& game)
{
    namespace fs = std::filesystem;
    const fs::path from = fs::path(game) / "CorvanelResources.bundle" / "LanguageKit.strings";
    // The target is beside the host override file, so the documents directory must be set before
    // this call. Copying makes no folders; the target's folder has to exist already.
    const fs::path to = fs::path(cv::BQParameters::httpDomainPath()).parent_path() / "LanguageKit.strings";
    std::error_code error;
    // Overwriting lets a second start use the same writable folder. With the error code passed in,
    // a failed copy is reported below and returned as false instead of thrown.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error) {
        std::fprintf(stderr, "cannot copy %s to %s: %s\n", from.c_str(), to.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

} // namespace cvtest
