/*
 * Checks the text table from two sides. One part scans the SDK's sources with regular expressions
 * for literal keys and requires a text for each key in each area. The other runs the lookups
 * against small tables written into the test bundles, after setting the area or the system's
 * preferred languages. Both rest on the same naming rule: a text is stored under its key, an
 * underscore and the area.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "CorvanelTest.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"

using cv::BQLanguage;
using cv::Value;

namespace {

// These are the suffixes a key needs in the table: "yes" must be there as yes_en, yes_id and so on
// up to yes_zh-Hant.
const char* const kAreas[] = {"en", "id", "th", "ko", "zh-Hans", "zh-Hant"};

// The keys a source file hands to the string table as literals: in direct
// lookups, in the file's own one-argument wrappers around the lookup (a
// function or a lambda) and in the given helpers that pass one of their
// arguments on. Image names and other literals in a helper call do not look
// like keys and are skipped.
std::set<std::string> lookedUpKeys(const std::string& source, const std::vector<std::string>& helpers = {})
{
    // Collects the function names whose arguments will be searched: the caller's helpers, the
    // lookup itself and then the wrappers found in this source.
    std::vector<std::string> lookups = helpers;
    lookups.push_back("languageStringWithKey");
    // Group 1 is a lambda's name, group 2 a function's and group 3 the parameter. The
    // back-reference \3 demands that the body pass that same parameter to the lookup, so a
    // function that merely has a wrapper's name is left out.
    static const std::regex wrapper(
        R"((?:auto (\w+) = \[[^\]]*\]|(\w+))\((?:const std::string&|const char\*) (\w+)\)\s*)"
        R"(\{\s*return [^;]*languageStringWithKey\(\3\))");
    for (std::sregex_iterator it(source.begin(), source.end(), wrapper), end; it != end; ++it) {
        lookups.push_back((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    }
    // The closing quote must follow directly after letters and digits, so "kefu-1.png" does not
    // match at all.
    static const std::regex literal(R"re("([A-Za-z][A-Za-z0-9]*)")re");
    std::set<std::string> keys;
    for (const std::string& name : lookups) {
        // The name must start the text or follow a non-word character, so "mark" does not match
        // inside "remark(". The arguments may hold no parentheses: in showAlert(text("wrong")) the
        // inner call is the one that matches, and a lookup whose argument is itself a call adds
        // nothing.
        const std::regex call("(?:^|[^\\w])" + name + "\\(([^()]*)\\)");
        for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it) {
            const std::string arguments = (*it)[1].str();
            // One call can give several keys: bound ? "binded" : "notbinded" adds both.
            for (std::sregex_iterator key(arguments.begin(), arguments.end(), literal); key != end; ++key) {
                keys.insert((*key)[1].str());
            }
        }
    }
    return keys;
}

TEST(LookedUpKeysTest, FindsKeysInLookupsWrappersAndHelpers)
{
    struct Case {
        const char* source;
        std::vector<std::string> helpers;
        std::set<std::string> keys;
    };
    const Case cases[] = {
        {R"(label->setText(BQLanguage::languageStringWithKey("title"));)", {}, {"title"}},
        {R"(set(BQLanguage::languageStringWithKey(bound ? "binded" : "notbinded"));)", {}, {"binded", "notbinded"}},
        {"std::string text(const char* key)\n{\n    return BQLanguage::languageStringWithKey(key);\n}\n"
         "void f() { showAlert(text(\"wrong\")); g(text(error ? \"fail\" : \"saved\")); }",
         {},
         {"wrong", "fail", "saved"}},
        {"std::string key(const char* name)\n{\n    return BQLanguage::languageStringWithKey(name);\n}\n"
         "draw(key(\"tip\"));",
         {},
         {"tip"}},
        {"auto language = [&m](const char* key) { return m(BQLanguage::languageStringWithKey(key)); };\n"
         "show(language(\"noOrder\"));",
         {},
         {"noOrder"}},
        // A function named like a wrapper that is not one finds nothing.
        {R"(Text text(const char* key) { return find(key); } record(text("roleid"));)", {}, {}},
        // A lookup of data, not of a literal key, adds nothing.
        {R"(set(BQLanguage::languageStringWithKey(textIn(record.find("channel")))));)", {}, {}},
        {R"(mark("kefu-1.png", "Waiting"); other("Skipped");)", {"mark"}, {"Waiting"}},
        {R"(remark("Skipped");)", {"mark"}, {}},
    };
    for (const Case& c : cases) {
        // The source is printed on failure, since the cases have no names of their own.
        EXPECT_EQ(lookedUpKeys(c.source, c.helpers), c.keys) << c.source;
    }
}

TEST(LookedUpKeysTest, EveryKeyTheSdkLooksUpHasATextInEveryArea)
{
    // Helpers that take a key among other arguments, by the file that has them.
    const std::pair<const char*, std::vector<std::string>> helpers[] = {
        {"Login/BQAccountViews.cpp", {"tab"}},
        {"Login/BQLoginView.cpp", {"link", "caption"}},
        {"Login/BQMemberLoginView.cpp", {"link"}},
        {"MemberCenter/BQChangePasswordView.cpp", {"addField"}},
        {"MemberCenter/BQMemberCenterView.cpp", {"addFunctionButton"}},
        {"Service/BQServiceOnlineView.cpp", {"showMark"}},
        {"Service/BQServiceView.cpp", {"caption"}},
        {"Store/BQOrderInquiryView.cpp", {"makeButton"}},
        {"Views/BQContactView.cpp", {"choiceButton"}},
    };
    // Keys chosen into a variable before the lookup.
    const char* const heldKeys[] = {
        "allorders",    "successfulorders",   "failedorders",         "success", "initOrder", "fail",
        "questionType", "inputQuestionTitle", "inputQuestionContent",
    };

    Value table;
    std::string error;
    ASSERT_TRUE(plat::readPropertyListFile(CV_SHIPPED_BUNDLE "/LanguageKit.strings", &table, &error)) << error;

    namespace fs = std::filesystem;
    // Going up two levels from the bundle gives the root of the tree to scan; the names in the
    // helper list are relative to it.
    const fs::path root = fs::path(CV_SHIPPED_BUNDLE).parent_path().parent_path();
    std::map<std::string, std::set<std::string>> keysByFile;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) {
            continue;
        }
        // The generic form uses forward slashes on every platform, as the helper list does.
        const std::string name = entry.path().lexically_relative(root).generic_string();
        std::vector<std::string> fileHelpers;
        for (const auto& helper : helpers) {
            if (name == helper.first) {
                fileHelpers = helper.second;
            }
        }
        std::ifstream in(entry.path());
        std::stringstream source;
        source << in.rdbuf();
        // A file without keys still gets an entry, an empty set. That lets the check below tell a
        // file that is gone from one that looks nothing up.
        keysByFile[name] = lookedUpKeys(source.str(), fileHelpers);
    }
    // A renamed file would lose its helpers without a sign, and the keys passed through them would
    // go unchecked; this makes the test fail instead.
    for (const auto& helper : helpers) {
        EXPECT_EQ(keysByFile.count(helper.first), 1u) << helper.first << " is gone: update the helper list";
    }
    // The made-up file name puts these keys through the same loop and shows in a failure where
    // they came from.
    keysByFile["(held in variables)"].insert(std::begin(heldKeys), std::end(heldKeys));

    for (const auto& file : keysByFile) {
        for (const std::string& key : file.second) {
            for (const char* area : kAreas) {
                // EXPECT, not ASSERT, so that one run lists every missing text.
                EXPECT_NE(table.find(key + "_" + area), nullptr) << file.first << ": " << key << "_" << area;
            }
        }
    }
}

class LanguageTest : public cvtest::CorvanelTest {
protected:
    // Takes the bundle as a parameter because the tests write to both the shipped and the
    // downloaded one.
    void writeTable(const std::string& bundle, const Value& table)
    {
        writePlist(bundle + "/LanguageKit.strings", table);
    }
};

TEST_F(LanguageTest, TheAreaComesFromTheFirstPreferredLanguage)
{
    // Only the first entry counts: pt-BR has no area of its own and gives "en", although id-ID
    // comes next. An empty list and a value that is not a list also give "en".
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
    // An explicit choice replaces the stored area, which the changed system language did not.
    BQLanguage::setLanguageArea(std::string("zh-Hant"));
    EXPECT_EQ(BQLanguage::languageArea(), "zh-Hant");
}

TEST_F(LanguageTest, TextsComeFromOneTableWithoutFallback)
{
    writeTable(shippedBundle(), Value::dict({{"yes_en", "Yes"}, {"yes_ko", "Ye"}, {"only_ko", "K"}}));
    BQLanguage::setLanguageArea(std::string("en"));
    EXPECT_EQ(BQLanguage::languageStringWithKey("yes"), "Yes");
    // The table has only_ko but no only_en, so the lookup returns the full name it searched for,
    // and a missing text is visible on screen.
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
    // The new text also changes the file's length, so the two versions differ in size even if both
    // writes get the same timestamp.
    writeTable(shippedBundle(), Value::dict({{"k_en", "after, and longer"}}));
    EXPECT_EQ(BQLanguage::languageStringWithKey("k"), "after, and longer");
    std::remove((shippedBundle() + "/LanguageKit.strings").c_str());
    // A deleted table must not live on from an earlier read, so the lookup falls back to the bare
    // name.
    EXPECT_EQ(BQLanguage::languageStringWithKey("k"), "k_en");
}

TEST_F(LanguageTest, FontSizesFollowTheAreaAndTheLayoutScale)
{
    plat::ScreenSettings::setBounds(plat::Size{320, 568});
    plat::ScreenSettings::setIdiom(plat::DeviceIdiom::Phone);
    // The factor is read after the screen is set, since it depends on the bounds and the idiom.
    const double s = cv::BQPublicFunction::proportion();
    const std::pair<const char*, double> cases[] = {
        {"zh-Hans", 16}, {"zh-Hant", 16}, {"en", 14}, {"id", 13}, {"th", 12}, {"ko", 15}, {"fr", 16},
    };
    for (const auto& c : cases) {
        BQLanguage::setLanguageArea(std::string(c.first));
        // The sizes are given in the order Chinese, English, Indonesian, Thai, Korean. Both
        // Chinese areas use the first, and so does an area outside the list, such as "fr".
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
    for (const auto& item : table.dictItems()) {
        // The last underscore separates key from area, so a key may hold underscores itself; the
        // areas use hyphens. For example, yes_zh-Hans splits into "yes" and "zh-Hans".
        const size_t underscore = item.first.rfind('_');
        ASSERT_NE(underscore, std::string::npos) << item.first;
        const std::string key = item.first.substr(0, underscore);
        for (const char* area : kAreas) {
            // This starts from the table, not the sources, so it also covers keys that no scanned
            // call mentions: a text in one area requires the other five.
            EXPECT_NE(table.find(key + "_" + area), nullptr) << key << "_" << area;
        }
    }
}

} // namespace
