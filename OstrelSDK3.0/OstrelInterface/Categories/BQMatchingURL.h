// Addresses of the publisher's server calls. Every call is named by a URL id
// (101 guest sign-in, 701 purchase order ...); its address is the base of
// the service that answers it, taken from the region's built-in host set or,
// when the downloaded host override file "HttpDomain.plist" exists, from that
// file alone, followed by the call's path. Nothing is cached: the region and
// the override file are read again on every call.
#pragma once

#include <string>

#include "Core/CVValue.h"
#include "Foundation/BQHostSets.h"

// One row per URL id: id, address method, service, path. The two log ids'
// addresses are their bases alone; the three legal pages (801 to 803) have
// rules of their own.
#define CV_URL_TABLE(X)                                                                                                \
    X(101, BQLogin_tourLogin, User, "/user/tourLogin")                                                                 \
    X(102, BQLogin_tpLogin, User, "/user/tpLogin")                                                                     \
    X(103, BQLogin_phEmailLogin, User, "/user/phELogin.php")                                                           \
    X(104, BQLogin_freeLogin, User, "/user/sants.php")                                                                 \
    X(201, BQUserInfo_emailBind, User, "/user/emailBind")                                                              \
    X(202, BQUserInfo_forgetPwdSMS, User, "/user/forgetPwdSMS")                                                        \
    X(203, BQUserInfo_mobileBind, User, "/user/mobileBind")                                                            \
    X(204, BQUserInfo_forgotNMobileBind, User, "/user/forgotNMobileBind")                                              \
    X(205, BQUserInfo_forgotNEmailBind, User, "/user/forgotNEmailBind")                                                \
    X(206, BQUserInfo_mobileEMAIL, User, "/user/mobileEMAIL")                                                          \
    X(207, BQUserInfo_forgotPwd, User, "/user/forgotPwd")                                                              \
    X(208, BQUserInfo_changePwd, User, "/user/changePwd")                                                              \
    X(209, BQUserInfo_checkRecoverInfo, User, "/user/checkTouristPwd")                                                 \
    X(210, BQUserInfo_userBindSMS, User, "/user/userBindSMS")                                                          \
    X(211, BQUserInfo_validsms, User, "/user/validsms")                                                                \
    X(212, BQUserInfo_forgetPwdMail, User, "/user/forgetPwdMail")                                                      \
    X(213, BQUserInfo_validmail, User, "/user/validmail")                                                              \
    X(214, BQUserInfo_facebookBind, User, "/user/tourBindFB")                                                          \
    X(301, BQService_QAlist, Service, "/gameQuestion/QA/list")                                                         \
    X(302, BQService_questionlist, Service, "/gameQuestion/question/list")                                             \
    X(303, BQService_answerlist, Service, "/gameQuestion/answer/list")                                                 \
    X(304, BQService_questionmark, Service, "/gameQuestion/question/mark")                                             \
    X(305, BQService_questionsave, Service, "/gameQuestion/question/save")                                             \
    X(306, BQService_answersave, Service, "/gameQuestion/answer/save")                                                 \
    X(401, BQConfig_configInfo, Config, "/mobile/get/config")                                                          \
    X(402, BQConfig_AssignServer, Config, "/server/get/appoint/server")                                                \
    X(403, BQConfig_serverList, Config, "/server/get/server/list")                                                     \
    X(404, BQConfig_serverCheck, Config, "/server/check")                                                              \
    X(406, BQConfig_payitem, Config, "/item/get/itemList")                                                             \
    X(407, BQConfig_getStoreList, Config, "/data/getStoreList")                                                        \
    X(408, BQActive_GameMessage, Config, "/data/getGameMessage")                                                       \
    X(409, BQConfig_phoneArea, Config, "/enum/getPhoneArea")                                                           \
    X(410, BQConfig_QAType, Config, "/enum/getCustomerType")                                                           \
    X(601, BQActive_GamePackge, Active, "/active/getGamePackage")                                                      \
    X(602, BQActive_GamePackageNum, Active, "/active/getGamePackageNum")                                               \
    X(701, BQPay_orderId, Pay, "/apple/order")                                                                         \
    X(702, BQPay_payback, Pay, "/apple/pay")                                                                           \
    X(703, BQPay_reissue, Pay, "/apple/pay4miss")                                                                      \
    X(901, BQAd_OpenApps, Ad, "/adv/openApps")                                                                         \
    X(1001, BQLog_ErrorLog, ErrorLog, "")                                                                              \
    X(1002, BQLog_NormalLog, NormalLog, "")

namespace cv {

class BQMatchingURL {
public:
    // The address of the URL id, with the receiver appended when it is not
    // empty (every caller passes the empty text); nothing for an id that is
    // not in the table (405, for one). A service without a usable base
    // prints it as "(null)" in front of the path: the request built from
    // such an address has none and fails without sending anything.
    static Text matchingURLOfType(int urlId, const std::string& receiver = std::string());

    // The service's base. From the override file when it exists (nothing
    // when its entry is missing or not https), else from the region's set:
    // "TW" and "Ferrasol" the TW set, "Talvaro" its own, anything else the
    // default one.
    static Text domainName(HostRole role);
    static Text getUserDomainName() { return domainName(HostRole::User); }
    static Text getServiceDomainName() { return domainName(HostRole::Service); }
    static Text getConfigDomainName() { return domainName(HostRole::Config); }
    static Text getActiveDomainName() { return domainName(HostRole::Active); }
    static Text getPayDomainName() { return domainName(HostRole::Pay); }
    static Text getAdDomainName() { return domainName(HostRole::Ad); }
    static Text getErrorLogDomainName() { return domainName(HostRole::ErrorLog); }
    static Text getNormalLogDomainName() { return domainName(HostRole::NormalLog); }

#define CV_URL_METHOD(id, name, role, path) static std::string name();
    CV_URL_TABLE(CV_URL_METHOD)
#undef CV_URL_METHOD

    // The legal pages (801, 802, 803): from the override file when it
    // exists; else Talvaro's from the web site's Chinese folder, Ferrasol's
    // from the regional site (standing rules: the web site's Chinese page),
    // and every other region's by the language area.
    static Text BQPrivacypolicyURL();
    static Text BQServicetermURL();
    static Text BQStandingrulesURL();
};

} // namespace cv
