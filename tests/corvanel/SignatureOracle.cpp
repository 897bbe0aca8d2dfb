/*
 * Recomputes a call's signature from its decoded form and compares it with the one sent. The
 * constructor fills a table from path to input order, and check() looks the path up, joins the
 * inputs, adds the key where the path uses it and hashes the result. Since the table is written
 * out by hand and not taken from the request code, a changed order on either side shows as a
 * mismatch. Later expect() calls can add paths or replace an order already there.
 */
#include "SignatureOracle.h"

#include <openssl/evp.h>

#include <cstdio>

namespace cvtest {

namespace {

// MD5 as lowercase hex: 16 bytes give 32 characters. The comparison in check() is exact, so a
// signature in uppercase would not match.
std::string md5Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        // Two digits for each byte keep the leading zero: 0x0a becomes "0a", not "a". The buffer
        // holds those two and the terminator.
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

// The first value of the name, as the servers' form parsers keep it.
std::optional<std::string> first(const FormPairs& form, const std::string& name)
{
    for (const auto& pair : form) {
        if (pair.first == name) {
            return pair.second;
        }
    }
    return std::nullopt;
}

} // namespace

// The key must be the one the requests are signed with, or each path that uses it fails. Paths
// carry no host and must match in full, ".php" included. The order inside each list matters, since
// the values are joined in that order.
SignatureOracle::SignatureOracle(std::string key) : _key(std::move(key))
{
    const std::string account = "/user/";
    // Sign-in and account calls.
    expect(account + "tourLogin", {"machineid", "gamecode", "=cv", "comefrom", "timestamp"});
    expect(account + "tpLogin", {"thirdid", "gamecode", "=fb", "comefrom", "machineid", "timestamp"});
    expect(account + "phELogin.php", {"username", "password", "gamecode", "comefrom", "machineid", "timestamp"});
    expect(account + "sants.php", {"sessionid", "gamecode", "machineid", "type", "timestamp"});
    // "=cv" puts the letters "cv" into the signed text at this position without looking for a form
    // field, so the body need not send them.
    expect(account + "emailBind",
           {"sessionid", "token", "machineid", "gamecode", "=cv", "comefrom", "username", "showname", "timestamp"});
    expect(account + "forgetPwdSMS", {"mobile", "gamecode", "timestamp"});
    expect(account + "mobileBind", {"sessionid", "token", "machineid", "gamecode", "=cv", "comefrom", "mobile",
                                    "showname", "smscode", "timestamp"});
    expect(account + "forgotNMobileBind",
           {"showid", "machineid", "gamecode", "=cv", "mobile", "randPwd", "smscode", "timestamp"});
    expect(account + "forgotNEmailBind", {"showid", "machineid", "gamecode", "=cv", "email", "randPwd", "timestamp"});
    expect(account + "forgotPwd", {"username", "password", "validCode", "gamecode", "timestamp"});
    expect(account + "changePwd", {"sessionid", "token", "gamecode", "oldPwd", "newPwd", "timestamp"});
    expect(account + "checkTouristPwd", {"showid", "gamecode", "=cv", "randPwd", "timestamp"});
    expect(account + "userBindSMS", {"mobile", "gamecode", "timestamp"});
    expect(account + "validsms", {"mobile", "smscode", "timestamp"});
    expect(account + "forgetPwdMail", {"email", "gamecode", "timestamp"});
    expect(account + "validmail", {"email", "mailcode", "timestamp"});
    expect(account + "tourBindFB", {"sessionid", "token", "gamecode", "fbid", "timestamp"});
    // Customer service (the lists are not signed; the rating is, without the key).
    expect("/gameQuestion/question/mark", {"qpid", "mark", "timestamp"}, false);
    expect("/gameQuestion/question/save", {"gamecode", "type", "timestamp"});
    expect("/gameQuestion/answer/save", {"qpid", "timestamp"});
    // Servers, store items, messages and gift packages.
    const std::vector<std::string> session = {"sessionid", "token",    "gamecode", "platform",
                                              "comefrom",  "language", "version",  "timestamp"};
    expect("/server/get/appoint/server", session);
    expect("/server/get/server/list", session);
    expect("/server/check", session);
    expect("/item/get/itemList", {"sessionid", "token", "gamecode", "servercode", "version", "language", "platform",
                                  "comefrom", "=ios", "timestamp"});
    expect("/data/getStoreList", {"sessionid", "token", "gamecode", "platform", "comefrom", "timestamp"});
    expect("/data/getGameMessage", {"sessionid", "token", "gamecode", "language", "timestamp"});
    expect("/active/getGamePackage", {"sessionid", "token", "gamecode", "version", "timestamp"});
    expect("/active/getGamePackageNum", {"sessionid", "token", "gamecode", "servercode", "id", "timestamp"});
    // The purchase order (the confirmations carry an authorization instead).
    expect("/apple/order",
           {"machineid", "sessionid", "token", "itemid", "gamecode", "servercode", "comefrom", "timestamp"});
    // The start-up's configuration fetch (a GET: the inputs are in its query).
    expect("/mobile/get/config", {"version", "sdkVersion", "gamecode", "platform", "comefrom", "timestamp"});
    // The log uploads sign their timestamp alone.
    expect("/errorlog/sdk", {"timestamp"});
    expect("/log/db", {"timestamp"});
}

// Assigns through the map's index, so a second call for the same path replaces both the inputs and
// the key setting instead of adding to them.
void SignatureOracle::expect(const std::string& path, std::vector<std::string> inputs, bool withKey)
{
    _orders[path] = Order{std::move(inputs), withKey};
}

// The paths come out in the map's sorted order, not in the order they were registered.
std::vector<std::string> SignatureOracle::signedPaths() const
{
    std::vector<std::string> paths;
    for (const auto& entry : _orders) {
        paths.push_back(entry.first);
    }
    return paths;
}

// Three results: nothing for an unknown path, true for a match, false for a mismatch. For
// "/user/validsms" with mobile 5, smscode 12 and timestamp 100, the hashed text is "512100"
// followed by the key.
std::optional<bool> SignatureOracle::check(const std::string& path, const FormPairs& form) const
{
    auto found = _orders.find(path);
    if (found == _orders.end()) {
        return std::nullopt;
    }
    std::string joined;
    for (const std::string& input : found->second.inputs) {
        // A field sent empty adds nothing, while a field not sent adds "(null)", so the two give
        // different signatures. When a name occurs twice, the first value is signed, so a call's
        // own field wins over one of the same name in the common tail.
        joined += input.compare(0, 1, "=") == 0 ? input.substr(1) : first(form, input).value_or("(null)");
    }
    if (found->second.withKey) {
        joined += _key;
    }
    // Compares an optional with a string: a known path whose body has no "signature" gives false,
    // not the empty result kept for unsigned paths.
    return first(form, "signature") == md5Hex(joined);
}

} // namespace cvtest
