#include <cstdio>
#include <thread>

#include "CorvanelTest.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"

using cv::BQLanguage;
using cv::Value;

namespace {

class LanguageTest : public cvtest::CorvanelTest {
protected:
    void writeTable(const std::string& bundle, const Value& table) { writePlist(bundle + "/LanguageKit.strings", table); }
};

TEST_F(LanguageTest, TheAreaComesFromTheFirstPreferredLanguage)
{
    const std::pair<Value, const char*> cases[] = {
        {Value::array({"zh-Hant-TW", "en"}), "zh-Hant"},
        {Value::array({"zh-Hans-CN"}), "zh-Hans"},
        {Value::array({"pt-BR", "id-ID"}), "en"},
        {Value::array({"id-ID"}), "id"},
        {Value::array({"th-TH"}), "th"},
        {Value::array({"ko"}), "ko"},
        {Value::array({}), "en"},
        {Value("id"), "en"},
    };
    for (const auto& c : cases) {
        defaults().set("AppleLanguages", c.first);
        EXPECT_EQ(BQLanguage::localSystemLanguage(), c.second) << c.first.description();
    }
}

TEST_F(LanguageTest, TheFirstLookupStoresTheSystemArea)
{
    defaults().set("AppleLanguages", Value::array({"ko-KR"}));
    EXPECT_EQ(BQLanguage::languageArea(), "ko");
    defaults().set("AppleLanguages", Value::array({"th"}));
    EXPECT_EQ(BQLanguage::languageArea(), "ko"); // stored, not asked again
    BQLanguage::setLanguageArea(std::string("zh-Hant"));
    EXPECT_EQ(BQLanguage::languageArea(), "zh-Hant");
}

TEST_F(LanguageTest, TextsComeFromOneTableWithoutFallback)
{
    writeTable(shippedBundle(), Value::dict({{"yes_en", "Yes"}, {"yes_ko", "Ye"}, {"only_ko", "K"}}));
    BQLanguage::setLanguageArea(std::string("en"));
    EXPECT_EQ(BQLanguage::languageStringWithKey("yes"), "Yes");
    EXPECT_EQ(BQLanguage::languageStringWithKey("only"), "only_en"); // another area's text is not used
    EXPECT_EQ(BQLanguage::languageStringWithKey("gone"), "gone_en");

    // Once the package is unpacked, texts come from it alone.
    writeTable(downloadedBundle(), Value::dict({{"no_en", "No"}}));
    EXPECT_EQ(BQLanguage::languageStringWithKey("no"), "No");
    EXPECT_EQ(BQLanguage::languageStringWithKey("yes"), "yes_en");
}

TEST_F(LanguageTest, AReplacedTableIsReadAgain)
{
    BQLanguage::setLanguageArea(std::string("en"));
    writeTable(shippedBundle(), Value::dict({{"k_en", "before"}}));
    EXPECT_EQ(BQLanguage::languageStringWithKey("k"), "before");
    writeTable(shippedBundle(), Value::dict({{"k_en", "after, and longer"}}));
    EXPECT_EQ(BQLanguage::languageStringWithKey("k"), "after, and longer");
    std::remove((shippedBundle() + "/LanguageKit.strings").c_str());
    EXPECT_EQ(BQLanguage::languageStringWithKey("k"), "k_en");
}

TEST_F(LanguageTest, FontSizesFollowTheAreaAndTheLayoutScale)
{
    plat::ScreenSettings::setBounds(plat::Size{320, 568});
    plat::ScreenSettings::setIdiom(plat::DeviceIdiom::Phone);
    const double s = cv::BQPublicFunction::proportion();
    const std::pair<const char*, double> cases[] = {
        {"zh-Hans", 16}, {"zh-Hant", 16}, {"en", 14}, {"id", 13}, {"th", 12}, {"ko", 15}, {"fr", 16},
    };
    for (const auto& c : cases) {
        BQLanguage::setLanguageArea(std::string(c.first));
        plat::ui::Font font = BQLanguage::fontSizeCHENINTHKO(16, 14, 13, 12, 15);
        EXPECT_DOUBLE_EQ(font.pointSize, c.second * s) << c.first;
        EXPECT_FALSE(font.bold);
        EXPECT_TRUE(BQLanguage::font_boldSizeCHENINTHKO(16, 14, 13, 12, 15).bold);
    }
}

TEST_F(LanguageTest, TheShippedTableHasEveryKeyInEveryArea)
{
    Value table;
    std::string error;
    ASSERT_TRUE(plat::readPropertyListFile(CV_SHIPPED_BUNDLE "/LanguageKit.strings", &table, &error)) << error;
    const char* const areas[] = {"en", "id", "th", "ko", "zh-Hans", "zh-Hant"};
    for (const auto& item : table.dictItems()) {
        const size_t underscore = item.first.rfind('_');
        ASSERT_NE(underscore, std::string::npos) << item.first;
        const std::string key = item.first.substr(0, underscore);
        for (const char* area : areas) {
            EXPECT_NE(table.find(key + "_" + area), nullptr) << key << "_" << area;
        }
    }
}

} // namespace
