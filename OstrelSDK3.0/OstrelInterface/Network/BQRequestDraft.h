// What every request builder shares: one timestamp for the signature and the
// body, the signature rule, the address of the URL id, and short names for
// the values most calls send. Private to the builders.
#pragma once

#include <initializer_list>
#include <string>

#include "Categories/BQMatchingURL.h"
#include "Core/CVBuildSettings.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQParameters.h"
#include "Foundation/BQPublicFunction.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Foundation/BRisqaSingleID.h"
#include "Network/BQRequest.h"
#include "plat/DeviceInfo.h"

namespace cv::request {

class Draft {
public:
    explicit Draft(int urlId) : _urlId(urlId), _timestamp(BQPublicFunction::getCurrentTimestamp()) {}

    const std::string& timestamp() const { return _timestamp; }

    // The MD5 of the inputs joined without separators (a missing one as
    // "(null)") and followed by the signing key.
    static std::string sign(std::initializer_list<Text> inputs)
    {
        return BQPublicFunction::md5(joined(inputs) + CVBuildSettings::signingKey());
    }
    static std::string signWithoutKey(std::initializer_list<Text> inputs)
    {
        return BQPublicFunction::md5(joined(inputs));
    }

    BQRequest finish(const BQRequest::Fields& fields) const
    {
        BQRequest request;
        request.setUrlID(std::to_string(_urlId));
        request.sethttpUrlBodyString(BQMatchingURL::matchingURLOfType(_urlId), fields);
        return request;
    }

private:
    static std::string joined(std::initializer_list<Text> inputs)
    {
        std::string text;
        for (const Text& input : inputs) {
            text += describe(input);
        }
        return text;
    }

    int _urlId;
    std::string _timestamp;
};

inline Text machineID()
{
    return BRisqaSingleID::singleID();
}
inline Text gameCode()
{
    return BQParameters::getGamecode();
}
inline Text comefrom()
{
    return BQParameters::comefrom();
}
inline Text platform()
{
    return BQParameters::platform();
}
inline Text version()
{
    return BQParameters::getAppVersion();
}
inline Text language()
{
    return BQLanguage::languageArea();
}
inline Text idfa()
{
    return plat::DeviceInfo::advertisingIdentifier();
}
inline Text sessionID()
{
    return BQUserInfoCenter::getCurrentUserSessionID();
}
inline Text token()
{
    return BQUserInfoCenter::getCurrentUserToken();
}
inline Text showName()
{
    return BQUserInfoCenter::getCurrentUserShowName();
}
inline Text loginType()
{
    return BQUserInfoCenter::getUserCurrentType();
}
inline Text serverCode()
{
    return BQUserInfoCenter::getCurrentServerCode();
}
inline Text roleID()
{
    return BQUserInfoCenter::getCurrentUserRoleID();
}
inline Text roleName()
{
    return BQUserInfoCenter::getCurrentUserRoleName();
}

// The site codes of the publisher's own accounts and of Facebook sign-in.
inline const Text kSiteCV = std::string("cv");
inline const Text kSiteFB = std::string("fb");

} // namespace cv::request
