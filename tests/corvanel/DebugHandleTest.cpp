// The call history kept for the integration debug window.
#include <regex>
#include <string>

#include "CorvanelTest.h"
#include "Debug/BQDebugHandle.h"

using cv::BQDebugHandle;
using cv::Value;

namespace {

class DebugHandleTest : public cvtest::CorvanelTest {};

std::vector<std::string> infos(const std::string& name)
{
    std::vector<std::string> out;
    const Value data = BQDebugHandle::getDebugData();
    const Value* history = data.find(name);
    if (history != nullptr) {
        for (const Value& entry : history->arrayItems()) {
            const std::string* info = entry.findString("info");
            out.push_back(info ? *info : "<none>");
            EXPECT_EQ(entry.findString("time")->size(), std::string("MM/dd hh:mm:ss").size());
        }
    }
    return out;
}

TEST_F(DebugHandleTest, AHistoryKeepsTheLatestSixCallsOldestFirst)
{
    // Seven calls go into a history that holds six, so "1" drops out and "2" to "7" stay.
    for (int i = 1; i <= 7; ++i) {
        BQDebugHandle::apiRuningWithName("BQ_SaveRoleName", std::to_string(i));
    }
    BQDebugHandle::apiRuningWithName("BQ_Start", std::nullopt);
    EXPECT_EQ(infos("BQ_SaveRoleName"), (std::vector<std::string>{"2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(infos("BQ_Start"), (std::vector<std::string>{"<none>"}));

    // This variant replaces the whole history: the six earlier entries give way to the single new
    // one.
    BQDebugHandle::apiRuningOneWithName("BQ_SaveRoleName", std::string("only"));
    EXPECT_EQ(infos("BQ_SaveRoleName"), (std::vector<std::string>{"only"}));
    // Written to storage at once.
    plat::DefaultsStore reread(defaults().getPath());
    EXPECT_TRUE(reread.get(BQDebugHandle::kDebugDataKey)->find("BQ_Start") != nullptr);
}

TEST_F(DebugHandleTest, AStoredValueThatIsNoHistoryStartsANewOne)
{
    // Here the dictionary is sound but the entry under the name is a text. Further down the whole
    // stored value is a text, which reads as an empty dictionary.
    defaults().set(BQDebugHandle::kDebugDataKey, Value::dict({{"BQ_Start", "broken"}}));
    BQDebugHandle::apiRuningWithName("BQ_Start", std::string("a"));
    EXPECT_EQ(infos("BQ_Start"), (std::vector<std::string>{"a"}));
    defaults().set(BQDebugHandle::kDebugDataKey, Value("not a dictionary"));
    EXPECT_EQ(BQDebugHandle::getDebugData(), Value(Value::Dict()));
}

TEST_F(DebugHandleTest, TimesAreMonthDayAndATwelveHourClockWithoutDayPeriod)
{
    // regex_match must cover the whole text, so a trailing AM or PM would fail, as would the hours
    // 00 and 13.
    EXPECT_TRUE(std::regex_match(BQDebugHandle::date(),
                                 std::regex("(0[1-9]|1[0-2])/[0-3][0-9] (0[1-9]|1[0-2]):[0-5][0-9]:[0-5][0-9]")))
        << BQDebugHandle::date();
}

} // namespace
