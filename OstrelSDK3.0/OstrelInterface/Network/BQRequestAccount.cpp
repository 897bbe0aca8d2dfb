// Sign-in and account calls (URL ids 101 to 214).
#include "Network/BQRequestDraft.h"

namespace cv {

using namespace request;

// Identifies the player by the machine id, with no account or password.
BQRequest BQRequest::tourLoginRequest()
{
    Draft d(101);
    const Text machine = machineID(), game = gameCode();
    // The order of the signed values is part of the call and differs from the order of the form
    // pairs, so neither list may be rearranged to match the other. comefrom is signed but not
    // listed below, because the common ending of the form carries it.
    const std::string signature = d.sign({machine, game, kSiteCV, comefrom(), d.timestamp()});
    return d.finish({{"machineid", machine},
                     {"gamecode", game},
                     {"sitecode", kSiteCV},
                     {"timestamp", d.timestamp()},
                     {"signature", signature}});
}

// Follows the pattern of tourLoginRequest(), with the Facebook id signed first and sent as
// "thirdid". The site code is kSiteFB here, and it has to be the same constant in the signature
// and in the form.
BQRequest BQRequest::facebookLoginRequestWithFacebookID(const Text& facebookId)
{
    Draft d(102);
    const Text machine = machineID(), game = gameCode();
    const std::string signature = d.sign({facebookId, game, kSiteFB, comefrom(), machine, d.timestamp()});
    return d.finish({{"machineid", machine},
                     {"gamecode", game},
                     {"sitecode", kSiteFB},
                     {"timestamp", d.timestamp()},
                     {"signature", signature},
                     {"thirdid", facebookId}});
}

// Unlike the two sign-ins above, this one neither signs nor sends a site code. The password goes
// into the signature as well as into the form, both times exactly as the caller passed it.
BQRequest BQRequest::requestWithAccountPassword(const Text& account, const Text& password)
{
    Draft d(103);
    const Text machine = machineID(), game = gameCode();
    const std::string signature = d.sign({account, password, game, comefrom(), machine, d.timestamp()});
    return d.finish({{"machineid", machine},
                     {"gamecode", game},
                     {"username", account},
                     {"password", password},
                     {"timestamp", d.timestamp()},
                     {"signature", signature}});
}

namespace {

// A code sent to a phone: the same form for binding and for recovery.
BQRequest smsCodeRequest(int urlId, const Text& phone, const Text& areaCode)
{
    // The area code is sent but takes no part in the signature; the number is signed as given,
    // without the area code joined to it.
    Draft d(urlId);
    const Text game = gameCode();
    const std::string signature = d.sign({phone, game, d.timestamp()});
    return d.finish({{"mobile", phone},
                     {"timestamp", d.timestamp()},
                     {"signature", signature},
                     {"areacode", areaCode},
                     {"gamecode", game}});
}

// Binds an email or a phone (`nameField`) to the signed-in player; the
// password only when one is given, the text code (`smsCode`) only for a
// phone.
BQRequest bindRequest(int urlId, const char* nameField, const Text& name, const Text& password, const Text* smsCode)
{
    Draft d(urlId);
    // Each value is read once and then used for both the signature and the form, so the two cannot
    // differ within one request.
    const Text machine = machineID(), game = gameCode(), session = sessionID(), tok = token(), shown = showName();
    // The text code sits just before the timestamp when there is one; otherwise its place is
    // dropped, not filled with a blank. The password is in neither list, which is why it can be
    // left out of the form without changing the signature.
    const std::string signature =
        smsCode != nullptr
            ? d.sign({session, tok, machine, game, kSiteCV, comefrom(), name, shown, *smsCode, d.timestamp()})
            : d.sign({session, tok, machine, game, kSiteCV, comefrom(), name, shown, d.timestamp()});
    BQRequest::Fields fields = {{"machineid", machine}, {"gamecode", game}, {nameField, name}};
    // A password that is present but empty is still sent; just a missing one is skipped, where
    // otherwise it would go out as "(null)".
    if (password) {
        fields.emplace_back("password", password);
    }
    fields.insert(fields.end(), {{"timestamp", d.timestamp()},
                                 {"signature", signature},
                                 {"showname", shown},
                                 {"sessionid", session},
                                 {"sitecode", kSiteCV},
                                 {"token", tok}});
    // The pointer, not the text, decides: a phone binding whose code is missing still signs it and
    // sends the field, while a null pointer means an e-mail binding without the field.
    if (smsCode != nullptr) {
        fields.emplace_back("smscode", *smsCode);
    }
    return d.finish(fields);
}

// Binds an email or a phone (`nameField`) to a recovered visitor account,
// proved by its id and recovery code; the text code (`smsCode`) only for a
// phone.
BQRequest recoveryBindRequest(int urlId, const char* nameField, const Text& name, const Text& uid,
                              const Text& randomPwd, const Text& password, const Text* smsCode)
{
    // No session, token or show name is used here, unlike bindRequest(): the account is named by
    // the uid, sent as "showid", and the recovery code, sent as "randPwd". The signature takes the
    // name before the recovery code, then the text code if there is one, then the timestamp.
    Draft d(urlId);
    const Text machine = machineID(), game = gameCode();
    const std::string signature = smsCode != nullptr
                                      ? d.sign({uid, machine, game, kSiteCV, name, randomPwd, *smsCode, d.timestamp()})
                                      : d.sign({uid, machine, game, kSiteCV, name, randomPwd, d.timestamp()});
    // The password is a fixed part of this form, so a missing one goes out as "(null)" instead of
    // being skipped as in bindRequest().
    BQRequest::Fields fields = {{"machineid", machine}, {"gamecode", game},           {nameField, name},
                                {"password", password}, {"timestamp", d.timestamp()}, {"signature", signature},
                                {"showid", uid},        {"sitecode", kSiteCV},        {"randPwd", randomPwd}};
    if (smsCode != nullptr) {
        fields.emplace_back("smscode", *smsCode);
    }
    return d.finish(fields);
}

// Signs in with a session kept from before. Session and type come from the caller, while machine
// id and game code are the current ones, so a saved record is presented as coming from this device
// and game. The signature puts the type after the machine id, though the form sends it last.
BQRequest freeLogin(const Text& session, const Text& type)
{
    Draft d(104);
    const Text machine = machineID(), game = gameCode();
    const std::string signature = d.sign({session, game, machine, type, d.timestamp()});
    return d.finish({{"machineid", machine},
                     {"gamecode", game},
                     {"sessionid", session},
                     {"timestamp", d.timestamp()},
                     {"signature", signature},
                     {"type", type}});
}

} // namespace

// Uses the session and login type currently held; switchLoginWithUser() builds the same call from
// a saved record.
BQRequest BQRequest::freeLoginCheckRequest()
{
    return freeLogin(sessionID(), loginType());
}

BQRequest BQRequest::switchLoginWithUser(const Value& record)
{
    // The record's "currentType" goes out under the name "type"; its other entries are not read.
    return freeLogin(textOf(record.find("sessionid")), textOf(record.find("currentType")));
}

BQRequest BQRequest::emailBindPassword(const Text& email, const Text& password)
{
    // The address travels as "username" here, but as "email" in the recovery call 205. The null
    // pointer selects the form and signature without a text code.
    return bindRequest(201, "username", email, password, nullptr);
}

BQRequest BQRequest::mobileSMSRequestAreacode(const Text& phone, const Text& areaCode)
{
    // Differs from verifyCodeWithPhoneAndAreaCode() in the URL id alone: 202 here, 210 there.
    return smsCodeRequest(202, phone, areaCode);
}

BQRequest BQRequest::mobileBindRequestPhoneNumberPassWord(const Text& smsCode, const Text& phone, const Text& password)
{
    // bindRequest() copies the code into the form, so passing the address of the caller's text is
    // enough for the length of the call.
    return bindRequest(203, "mobile", phone, password, &smsCode);
}

BQRequest BQRequest::forgotNMobileBindRequestUidRandomPwdPhoneNumberPassWord(const Text& smsCode, const Text& uid,
                                                                             const Text& randomPwd, const Text& phone,
                                                                             const Text& password)
{
    // The argument order changes on the way: the helper takes the name being bound before the uid.
    // All of these are Text, so a swap would compile and put values under the wrong names.
    return recoveryBindRequest(204, "mobile", phone, uid, randomPwd, password, &smsCode);
}

BQRequest BQRequest::forgotNEmailBindRequestUidRandomPwdEmailPassWord(const Text&, const Text& uid,
                                                                      const Text& randomPwd, const Text& email,
                                                                      const Text& password)
{
    // With a null text code the form has nine pairs before the common ending; the phone variant
    // adds "smscode" as a tenth.
    return recoveryBindRequest(205, "email", email, uid, randomPwd, password, nullptr);
}

BQRequest BQRequest::forgotPwdRequestPassWordValidCode(const Text& account, const Text& password, const Text& validCode)
{
    Draft d(207);
    const Text game = gameCode();
    // The valid code is signed between the password and the game code. No session is used: the
    // account name and this code identify the request.
    const std::string signature = d.sign({account, password, validCode, game, d.timestamp()});
    return d.finish({{"username", account},
                     {"password", password},
                     {"validCode", validCode},
                     {"timestamp", d.timestamp()},
                     {"signature", signature},
                     {"gamecode", game}});
}

BQRequest BQRequest::changePwdRequestNewPwd(const Text& oldPwd, const Text& newPwd)
{
    Draft d(208);
    const Text game = gameCode(), session = sessionID(), tok = token();
    // Both passwords are signed, old before new. They have the same type, so swapping them here
    // would go unnoticed by the compiler and give a signature that no longer fits the form.
    const std::string signature = d.sign({session, tok, game, oldPwd, newPwd, d.timestamp()});
    return d.finish({{"oldPwd", oldPwd},
                     {"newPwd", newPwd},
                     {"timestamp", d.timestamp()},
                     {"signature", signature},
                     {"gamecode", game},
                     {"sessionid", session},
                     {"token", tok}});
}

// Takes the same uid and recovery code as the recovery bindings 204 and 205 and sends them under
// the same names, "showid" and "randPwd", but binds nothing to the account and needs no machine
// id.
BQRequest BQRequest::checkUIDRequestAndRecoverCode(const Text& uid, const Text& recoverCode)
{
    Draft d(209);
    const Text game = gameCode();
    const std::string signature = d.sign({uid, game, kSiteCV, recoverCode, d.timestamp()});
    return d.finish({{"showid", uid},
                     {"gamecode", game},
                     {"sitecode", kSiteCV},
                     {"randPwd", recoverCode},
                     {"timestamp", d.timestamp()},
                     {"signature", signature}});
}

BQRequest BQRequest::verifyCodeWithPhoneAndAreaCode(const Text& phone, const Text& areaCode)
{
    return smsCodeRequest(210, phone, areaCode);
}

// The form carries neither game code nor session. The area code is sent unsigned, as in
// smsCodeRequest(), while the text code is signed after the number.
BQRequest BQRequest::checkSMSCodeWithPhoneAndArea(const Text& smsCode, const Text& phone, const Text& areaCode)
{
    Draft d(211);
    const std::string signature = d.sign({phone, smsCode, d.timestamp()});
    return d.finish({{"mobile", phone},
                     {"areacode", areaCode},
                     {"smscode", smsCode},
                     {"timestamp", d.timestamp()},
                     {"signature", signature}});
}

// The e-mail counterpart of call 210: address, game code and timestamp are signed in the same
// order, and there is no area code to send.
BQRequest BQRequest::verifyCodeForgetEmail(const Text& email)
{
    Draft d(212);
    const Text game = gameCode();
    const std::string signature = d.sign({email, game, d.timestamp()});
    return d.finish({{"email", email}, {"gamecode", game}, {"timestamp", d.timestamp()}, {"signature", signature}});
}

// The e-mail counterpart of call 211. The code is sent as "mailcode" and signed after the address,
// although the parameters come the other way round.
BQRequest BQRequest::checkEmailCodeWithEmail(const Text& code, const Text& email)
{
    Draft d(213);
    const std::string signature = d.sign({email, code, d.timestamp()});
    return d.finish({{"email", email}, {"mailcode", code}, {"timestamp", d.timestamp()}, {"signature", signature}});
}

// Adds a Facebook id to the session already held, so session and token are signed first. The id is
// sent as "fbid" here, not as "thirdid" as in the Facebook sign-in, and there is no machine id or
// site code.
BQRequest BQRequest::FacebookBindRequestWittFacebookIDWithLoginType(const Text& facebookId, const Text&)
{
    Draft d(214);
    const Text game = gameCode(), session = sessionID(), tok = token();
    const std::string signature = d.sign({session, tok, game, facebookId, d.timestamp()});
    return d.finish({{"sessionid", session},
                     {"token", tok},
                     {"gamecode", game},
                     {"fbid", facebookId},
                     {"timestamp", d.timestamp()},
                     {"signature", signature}});
}

} // namespace cv
