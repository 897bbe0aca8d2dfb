// The voice kit's engine as scripts use it (module gv) against the recording
// kit: the arguments and defaults each method passes, the error texts, and
// notifications delivered to the scripts' handlers from inside Poll.
#include <gtest/gtest.h>

#include <string>

#include "LuaScriptTest.h"
#include "voice/VoiceKitStandIn.h"
#include "voice/lua_GCloudVoice_manual.h"

namespace {

class VoiceScriptTest : public fw::test::LuaScriptTest {
protected:
    void SetUp() override
    {
        // The kit is one object shared by all tests, so recorded calls, results and queued
        // notifications from an earlier test have to go first.
        kit().reset();
        LuaScriptTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        register_all_fw_zq_gcloud_voice_manual(L());
        // hear writes a table argument as its entries in brackets with spaces between them, so a
        // list can't be mistaken for several arguments: "[11 1 12 0],2" is one list and one
        // number.
        run("engine = gv.IGCloudVoiceEngine:GetVoiceEngine()\n"
            "heard = {}\n"
            "function hear(...)\n"
            "  local parts = {}\n"
            "  for i = 1, select('#', ...) do\n"
            "    local v = select(i, ...)\n"
            "    parts[i] = type(v) == 'table' and ('[' .. table.concat(v, ' ') .. ']') or tostring(v)\n"
            "  end\n"
            "  heard[#heard + 1] = table.concat(parts, ',')\n"
            "end");
    }
    void TearDown() override
    {
        // The Lua side goes first, so whatever it still does to the kit while ending is wiped by
        // the reset after it.
        LuaScriptTest::TearDown();
        kit().reset();
    }

    static VoiceKitStandIn& kit() { return VoiceKitStandIn::instance(); }

    // The kit's last call as "Name(a,b,...)".
    static std::string lastCall()
    {
        const auto calls = kit().calls();
        if (calls.empty()) {
            return "";
        }
        // The kit keeps its arguments as text, with booleans as 0 or 1. Before the first call the
        // result is the empty string.
        std::string out = calls.back().name + "(";
        for (size_t i = 0; i < calls.back().arguments.size(); ++i) {
            out += (i ? "," : "") + calls.back().arguments[i];
        }
        return out + ")";
    }

    std::string heard() { return value("table.concat(heard, '|')"); }
};

TEST_F(VoiceScriptTest, MethodsPassTheirArgumentsAndDefaults)
{
    // Where a script leaves out trailing arguments, the expected call shows the default: 10000 for
    // the room and key methods, 60000 for files and speech, then 0 for the last argument of
    // speech, and 1 for GetMicLevel. With a single argument SetAppInfo fills in the first two
    // values itself.
    const struct {
        const char* code;
        const char* call;
    } cases[] = {
        {"engine:JoinTeamRoom('r')", "JoinTeamRoom(r,10000)"},
        {"engine:JoinTeamRoom('r', 5)", "JoinTeamRoom(r,5)"},
        {"engine:JoinTeamRoomEx('r', 't', 3)", "JoinTeamRoomEx(r,t,3,10000)"},
        {"engine:JoinNationalRoom('r', 2)", "JoinNationalRoom(r,2,10000)"},
        {"engine:JoinNationalRoomEx('r', 2, 't', 3, 9)", "JoinNationalRoomEx(r,2,t,3,9)"},
        {"engine:JoinFMRoom('r')", "JoinFMRoom(r,10000)"},
        {"engine:QuitRoom('r')", "QuitRoom(r,10000)"},
        {"engine:ApplyMessageKey()", "ApplyMessageKey(10000)"},
        {"engine:ApplyMessageKeyEx('t', 1)", "ApplyMessageKeyEx(t,1,10000)"},
        {"engine:UploadRecordedFile('/f')", "UploadRecordedFile(/f,60000)"},
        {"engine:DownloadRecordedFile('id', '/f')", "DownloadRecordedFile(id,/f,60000)"},
        {"engine:SpeechToText('id')", "SpeechToText(id,60000,0)"},
        {"engine:SpeechToText('id', 5, 2)", "SpeechToText(id,5,2)"},
        {"engine:SpeechToTextEx('/f', 't', 1)", "SpeechToTextEx(/f,t,1,60000,0)"},
        {"engine:GetMicLevel()", "GetMicLevel(1)"},
        {"engine:GetMicLevel(false)", "GetMicLevel(0)"},
        {"engine:ForbidMemberVoice(7, true)", "ForbidMemberVoice(7,1)"},
        {"engine:SetMode(2)", "SetMode(2)"},
        {"engine:SetAppInfo('open')", "SetAppInfo(1234567890,0123456789abcdef0123456789abcdef,open)"},
        {"engine:SetAppInfo('app', 'key', 'open')", "SetAppInfo(app,key,open)"},
    };
    // An unusual result, so that getting it back in every case shows the kit's own answer reaching
    // the script unchanged.
    kit().setResult(4097);
    for (const auto& c : cases) {
        EXPECT_EQ(value(c.code), "4097") << c.code;
        EXPECT_EQ(lastCall(), c.call) << c.code;
    }
}

TEST_F(VoiceScriptTest, OutValuesAndTheObjectComeBack)
{
    kit().setFileParam(2048, 1.5f);
    kit().setResult("GetFileParam", 3);
    // The kit's two out values follow the result code as further return values, in the kit's
    // order.
    EXPECT_EQ(value("table.concat({engine:GetFileParam('/f')}, ',')"), "3,2048,1.5");
    // EnableLog returns the engine itself where the methods above return a code, so calls can be
    // chained on it.
    EXPECT_EQ(value("engine:EnableLog(true) == engine"), "true");
    EXPECT_EQ(lastCall(), "EnableLog(1)");
}

TEST_F(VoiceScriptTest, BadCallsRaiseTheirTexts)
{
    // An optional argument of the wrong type, as in JoinTeamRoom('r', 'slow'), is reported as a
    // wrong count although two arguments are allowed. Some texts spell the method differently from
    // the call, and they are matched as they stand.
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"engine:SetAppInfo('a', 'b')",
         "gv.IGCloudVoiceEngine:SetAppInfo has wrong number of arguments: 2, was expecting 1 or 3 \n"},
        {"engine:SetAppInfo({})", "invalid arguments in function 'lua_IGCloudVoiceEngine_SetAppInfo'"},
        {"engine:invoke(1, 2, 3, 4)",
         "invalid arguments in function 'lua_fw_zq_gcloud_voice_IGCloudVoiceEngineExtension_invoke'"},
        {"engine:invoke(1, 2, 3, {})",
         "invalid arguments in function 'lua_fw_zq_gcloud_voice_IGCloudVoiceEngineExtension_invoke'"},
        {"engine:Poll(1)", "gv.IGCloudVoiceEngine:Poll has wrong number of arguments: 1, was expecting 0 \n"},
        {"engine:SetMode('x')", "invalid arguments in function 'lua_fw_zq_gcloud_voice_IGCloudVoiceEngine_SetMode'"},
        {"engine:JoinTeamRoom()",
         "gv.IGCloudVoiceEngine:JoinTeamRoom has wrong number of arguments: 0, was expecting 1 \n"},
        {"engine:JoinTeamRoom('r', 'slow')",
         "gv.IGCloudVoiceEngine:JoinTeamRoom has wrong number of arguments: 2, was expecting 1 \n"},
        {"engine:SetNotify(1)",
         "'setNotify' function of IGCloudVoiceEngine wrong number of arguments: 1, was expecting 0 \n"},
        {"gv.IGCloudVoiceEngine:GetVoiceEngine(1)",
         "gv.IGCloudVoiceEngine:GetVoiceEngine has wrong number of arguments: 1, was expecting 0\n "},
        {"engine:RegisterScriptHandler(68)",
         "IGCloudVoiceEngine:registerScriptHandler has wrong number of arguments: 1, was expecting 2\n"},
        {"engine:UnregisterScriptHandler()",
         "gv.IGCloudVoiceEngine:unregisterScriptHandler has wrong number of arguments: 0, was expecting 1\n"},
        {"engine:GetFileParam({})", "invalid arguments in function 'lua_IGCloudVoiceEngineExtension_GetFileParam'"},
        {"engine:GetFileParam()",
         "gv.IGCloudVoiceEngineExtension:GetFileParam has wrong number of arguments: 0, was expecting 1 \n"},
    };
    for (const auto& c : cases) {
        const std::string error = errorOf(c.code);
        const std::string expected = c.error;
        // Without this check a shorter message would make the subtraction below wrap around.
        ASSERT_GE(error.size(), expected.size()) << c.code << ": " << error;
        EXPECT_EQ(error.substr(error.size() - expected.size()), expected) << c.code;
    }
    // None of them reached the kit.
    EXPECT_TRUE(kit().calls().empty());
}

TEST_F(VoiceScriptTest, PollDeliversNotificationsToTheirHandlers)
{
    // SetNotify gives the kit an object to notify, and the handlers are registered by number. 70,
    // which belongs to OnQuitRoom, is left out on purpose to show that a notification without a
    // handler is dropped quietly.
    run("engine:SetNotify()\n"
        "for _, type in ipairs({68, 71, 72, 75, 77}) do engine:RegisterScriptHandler(type, hear) end");
    // The count passed with this array is 2 although it holds four numbers, so it counts pairs.
    // The handler gets all four in one table, and the count unchanged.
    const unsigned int members[] = {11, 1, 12, 0};
    kit().queueNotification([](auto& n) { n.OnJoinRoom(0, "room", 7); });
    // Captures the array by reference and runs only inside Poll, so the array must outlive that
    // call.
    kit().queueNotification([&](auto& n) { n.OnMemberVoice(members, 2); });
    // A null list with a count of 0 must reach the script as an empty table, not as nil.
    kit().queueNotification([](auto& n) { n.OnMemberVoice(nullptr, 0); });
    kit().queueNotification([](auto& n) { n.OnQuitRoom(0, "room"); }); // no handler
    kit().queueNotification([](auto& n) { n.OnUploadFile(0, "/f", "id"); });
    // The text is cut at its zero byte, but the 5 passed along with it arrives as given.
    kit().queueNotification([](auto& n) { n.OnRecording("ab\0cd", 5); });
    kit().queueNotification([](auto& n) { n.OnApplyMessageKey(9); });
    // Queueing alone runs no handler; that happens on the script's own call to Poll.
    EXPECT_EQ(heard(), "");
    run("engine:Poll()");
    EXPECT_EQ(heard(), "0,room,7|[11 1 12 0],2|[],0|0,/f,id|ab,5|9");
}

TEST_F(VoiceScriptTest, HandlersCanBeSilencedAndRemoved)
{
    // Registering something that isn't a function raises no error and still replaces the earlier
    // handler, so 75 falls silent just as the unregistered 70 does.
    run("engine:SetNotify()\n"
        "engine:RegisterScriptHandler(75, hear)\n"
        "engine:RegisterScriptHandler(70, hear)\n"
        "engine:RegisterScriptHandler(75, 'not a function')\n"
        "engine:UnregisterScriptHandler(70)");
    kit().queueNotification([](auto& n) { n.OnApplyMessageKey(1); });
    kit().queueNotification([](auto& n) { n.OnQuitRoom(0, "room"); });
    run("engine:Poll()");
    EXPECT_EQ(heard(), "");
}

TEST_F(VoiceScriptTest, ALaterNotifyReplacesTheEarlierOne)
{
    run("engine:SetNotify()");
    // Kept only to compare addresses. It must not be used after the next SetNotify, when the
    // object may be gone.
    auto* first = kit().notify();
    // The handler is registered after the second SetNotify, so it is the newer object that has to
    // find it.
    run("engine:SetNotify()\nengine:RegisterScriptHandler(75, hear)");
    EXPECT_NE(kit().notify(), nullptr);
    EXPECT_NE(kit().notify(), first);
    kit().queueNotification([](auto& n) { n.OnApplyMessageKey(2); });
    run("engine:Poll()");
    // A single "2": the notification is delivered once, not once for each SetNotify.
    EXPECT_EQ(heard(), "2");
}

} // namespace
