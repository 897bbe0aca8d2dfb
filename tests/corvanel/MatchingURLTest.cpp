#include "Categories/BQMatchingURL.h"
#include "Foundation/BQParameters.h"
#include "RequestFixture.h"
#include "SettingsFileStandIns.h"

using cv::BQHostSets;
using cv::BQMatchingURL;
using cv::HostRole;
using cv::HostSet;
using cv::Value;

namespace {

const HostRole kRoles[] = {HostRole::User, HostRole::Service, HostRole::Config,   HostRole::Active,
                           HostRole::Pay,  HostRole::Ad,      HostRole::ErrorLog, HostRole::NormalLog};

class MatchingURLTest : public cvtest::RequestTest {
protected:
    void setRegion(const Value& area) { configure(area.isNull() ? Value::dict({}) : Value::dict({{"SDKArea", area}})); }
    std::string hostOverride() const { return downloadedBundle() + "/HttpDomain.plist"; }

    // An override file with an https address for every role and page.
    static Value overrides()
    {
        return Value::dict({{"UserDomain", "https://u.example"},
                            {"ServiceDomain", "https://s.example"},
                            {"ConfigDomain", "https://c.example"},
                            {"ActiveDomain", "https://a.example"},
                            {"PayDomain", "https://p.example"},
                            {"AdDomain", "https://ad.example"},
                            {"ErrorLogDomain", "https://l.example/errorlog/sdk"},
                            {"NormalLogDomain", "https://l.example/log/db"},
                            {"PrivacypolicyURL", "https://w.example/privacy"},
                            {"ServicetermURL", "https://w.example/terms"},
                            {"StandingrulesURL", "https://w.example/rules"}});
    }
};

TEST_F(MatchingURLTest, TheRegionChoosesTheHostSet)
{
    const std::pair<Value, HostSet> cases[] = {
        {Value("TW"), HostSet::TW},      {Value("Ferrasol"), HostSet::TW}, {Value("Talvaro"), HostSet::Talvaro},
        {Value(""), HostSet::Default},   {Value(), HostSet::Default},      {Value("KR"), HostSet::Default},
        {Value("tw"), HostSet::Default},
    };
    for (const auto& c : cases) {
        setRegion(c.first);
        for (HostRole role : kRoles) {
            EXPECT_EQ(BQMatchingURL::domainName(role), BQHostSets::domain(c.second, role))
                << c.first.description() << " role " << static_cast<int>(role);
        }
    }
    // The three sets are really apart.
    EXPECT_NE(BQHostSets::domain(HostSet::TW, HostRole::Pay), BQHostSets::domain(HostSet::Talvaro, HostRole::Pay));
    EXPECT_NE(BQHostSets::domain(HostSet::TW, HostRole::Pay), BQHostSets::domain(HostSet::Default, HostRole::Pay));
}

TEST_F(MatchingURLTest, AnIdsAddressIsItsServicesBaseAndPath)
{
    setRegion(Value("TW"));
    const std::string user = *BQMatchingURL::getUserDomainName();
    // The TW user service sits on a bare address and port, and its base ends in "//".
    EXPECT_EQ(user.compare(user.size() - 8, 8, ":10266//"), 0) << user;
    EXPECT_EQ(BQMatchingURL::matchingURLOfType(101), user + "/user/tourLogin");
    EXPECT_EQ(BQMatchingURL::BQLogin_tourLogin(), user + "/user/tourLogin");
    EXPECT_NE(BQMatchingURL::matchingURLOfType(101)->find(":10266///user/"), std::string::npos);
    EXPECT_EQ(BQMatchingURL::matchingURLOfType(408), *BQMatchingURL::getConfigDomainName() + "/data/getGameMessage");
    EXPECT_EQ(BQMatchingURL::matchingURLOfType(701), *BQMatchingURL::getPayDomainName() + "/apple/order");
    EXPECT_EQ(BQMatchingURL::matchingURLOfType(1001), BQMatchingURL::getErrorLogDomainName());
    EXPECT_EQ(BQMatchingURL::matchingURLOfType(1002), BQMatchingURL::getNormalLogDomainName());
    EXPECT_EQ(BQMatchingURL::matchingURLOfType(301, "?page=2"),
              *BQMatchingURL::getServiceDomainName() + "/gameQuestion/QA/list?page=2");
    for (int unknown : {405, 0, 100, 800, 804, 1003, -101}) {
        EXPECT_EQ(BQMatchingURL::matchingURLOfType(unknown), std::nullopt) << unknown;
        EXPECT_EQ(BQMatchingURL::matchingURLOfType(unknown, "x"), std::nullopt) << unknown;
    }
}

TEST_F(MatchingURLTest, LegalPagesFollowTheRegionThenTheLanguage)
{
    const std::string site = BQHostSets::webSite(), regional = BQHostSets::regionalWebSite();
    struct Case {
        Value region;
        const char* language;
        std::string privacy, terms, rules;
    };
    const Case cases[] = {
        {Value("Talvaro"), "en", site + "/CH/privacy.html", site + "/CH/serviceterms.html",
         site + "/CH/suratcara.html"},
        {Value("Ferrasol"), "th", regional + "/QY/privacy.html", regional + "/QY/serviceterms.html",
         site + "/CH/suratcara.html"},
        {Value("TW"), "ko", site + "/KR/privacy.html", site + "/KR/serviceterms.html", site + "/EN/suratcara.html"},
        {Value(), "zh-Hant", site + "/CH/privacy.html", site + "/CH/serviceterms.html", site + "/CH/suratcara.html"},
        {Value(), "zh-Hans", site + "/CH/privacy.html", site + "/CH/serviceterms.html", site + "/CH/suratcara.html"},
        {Value("KR"), "th", site + "/TH/privacy.html", site + "/TH/serviceterms.html", site + "/TH/suratcara.html"},
        {Value(""), "id", site + "/EN/privacy.html", site + "/EN/serviceterms.html", site + "/EN/suratcara.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region.description() + " " + c.language);
        setRegion(c.region);
        cv::BQLanguage::setLanguageArea(std::string(c.language));
        EXPECT_EQ(BQMatchingURL::matchingURLOfType(801), c.privacy);
        EXPECT_EQ(BQMatchingURL::matchingURLOfType(802), c.terms);
        EXPECT_EQ(BQMatchingURL::matchingURLOfType(803), c.rules);
    }
}

TEST_F(MatchingURLTest, TheOverrideFileReplacesEveryAddressWhateverTheRegion)
{
    writePlist(hostOverride(), overrides());
    for (const char* region : {"TW", "Talvaro", "Ferrasol", "KR"}) {
        setRegion(Value(region));
        EXPECT_EQ(BQMatchingURL::matchingURLOfType(101), "https://u.example/user/tourLogin");
        EXPECT_EQ(BQMatchingURL::matchingURLOfType(306), "https://s.example/gameQuestion/answer/save");
        EXPECT_EQ(BQMatchingURL::matchingURLOfType(602), "https://a.example/active/getGamePackageNum");
        EXPECT_EQ(BQMatchingURL::matchingURLOfType(901), "https://ad.example/adv/openApps");
        EXPECT_EQ(BQMatchingURL::matchingURLOfType(1002), "https://l.example/log/db");
        EXPECT_EQ(BQMatchingURL::matchingURLOfType(801), "https://w.example/privacy");
        EXPECT_EQ(BQMatchingURL::matchingURLOfType(802), "https://w.example/terms");
        EXPECT_EQ(BQMatchingURL::matchingURLOfType(803), "https://w.example/rules");
    }
}

TEST_F(MatchingURLTest, AMissingOrPlainHttpOverrideEntryLeavesTheCallWithoutAnAddress)
{
    Value entries = overrides();
    entries.erase("UserDomain");
    entries.set("PayDomain", "http://p.example");
    entries.set("ServicetermURL", "http://w.example/terms");
    writePlist(hostOverride(), entries);

    cvtest::LogCapture log;
    EXPECT_EQ(BQMatchingURL::getUserDomainName(), std::nullopt);
    EXPECT_EQ(BQMatchingURL::getPayDomainName(), std::nullopt);
    EXPECT_EQ(BQMatchingURL::matchingURLOfType(701), "(null)/apple/order");
    EXPECT_EQ(BQMatchingURL::matchingURLOfType(802), std::nullopt);
    EXPECT_NE(log.all().find("PayDomain of the host override file is not an https address"), std::string::npos);

    // What is built on such an address is never sent.
    for (const cv::BQRequest& request : {cv::BQRequest::requestWithAccountPassword("a", "p"),
                                         cv::BQRequest::getPayOrderWithPayTypeAndPid("", "item1")}) {
        EXPECT_EQ(request.URL(), std::nullopt) << request.urlID();
    }
    EXPECT_EQ(cv::BQRequest::serverListRequest().URL(), "https://c.example/server/get/server/list");
}

// A damaged override file, or one larger than any settings file (refused
// by its size before it is read), still retires the built-in sets; each
// read names it in one line.
TEST_F(MatchingURLTest, AnUnreadableOverrideFileStillRetiresTheBuiltInSets)
{
    const struct {
        const char* what;
        int64_t sparseBytes; // 0: a damaged list
        const char* reason;
    } cases[] = {
        {"a damaged list", 0, "the host override file cannot be read as a dictionary: not XML"},
        {"a sparse file past the bound", int64_t{plat::kMaxSettingsFileBytes} + 1,
         "HttpDomain.plist holds 4194305 bytes, more than the 4194304 it may hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.sparseBytes > 0) {
            ASSERT_TRUE(fwtest::makeSparseFile(hostOverride(), c.sparseBytes));
        } else {
            fwtest::SandboxRoot::write(hostOverride(), "<plist><dict><key>UserDomain</key>");
        }
        cvtest::LogCapture log;
        for (HostRole role : kRoles) {
            EXPECT_EQ(BQMatchingURL::domainName(role), std::nullopt);
        }
        EXPECT_EQ(BQMatchingURL::matchingURLOfType(1001), "(null)");
        EXPECT_EQ(BQMatchingURL::matchingURLOfType(803), std::nullopt);
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines.countContaining(c.reason), log.lines.size()) << log.all();
    }
}

TEST_F(MatchingURLTest, EveryBuiltInAddressIsHttps)
{
    for (HostSet set : {HostSet::TW, HostSet::Talvaro, HostSet::Default}) {
        for (HostRole role : kRoles) {
            EXPECT_TRUE(BQHostSets::isSecureAddress(BQHostSets::domain(set, role))) << BQHostSets::domain(set, role);
        }
    }
    EXPECT_TRUE(BQHostSets::isSecureAddress(BQHostSets::webSite()));
    EXPECT_TRUE(BQHostSets::isSecureAddress(BQHostSets::regionalWebSite()));
    for (const char* region : {"TW", "Talvaro", "Ferrasol", ""}) {
        setRegion(Value(region));
        for (int id : {101, 214, 306, 410, 602, 703, 801, 802, 803, 901, 1001, 1002}) {
            EXPECT_TRUE(BQHostSets::isSecureAddress(*BQMatchingURL::matchingURLOfType(id))) << region << " " << id;
        }
    }
}

TEST_F(MatchingURLTest, OnlyAbsoluteHttpsAddressesWithAHostAreSecure)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://h.example", true},
        {"HTTPS://h.example/p?q=1", true},
        {"https://10.0.0.1:10266//", true},
        {"http://h.example", false},
        {"https://", false},
        {"https:///p", false},
        {"https://:443/p", false},
        {"(null)/user/tourLogin", false},
        {"//h.example/p", false},
        {" https://h.example", false},
        {"https://h.example/a b", false},
        {"https://h.example\n", false},
        {"ftp://h.example", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BQHostSets::isSecureAddress(c.first), c.second) << c.first;
    }
}

} // namespace
