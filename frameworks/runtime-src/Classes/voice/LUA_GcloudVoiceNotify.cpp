/*
 * Passes voice engine notifications on to Lua functions. The overrides name a handler type and
 * give their arguments to deliver, which looks up the function registered for that engine and
 * type, pushes the arguments and calls it. OnMemberVoice takes these steps itself, since its
 * members go over as one Lua array. The engine pointer serves only as the lookup key, so handlers
 * must be registered under that same pointer.
 */
#include "LUA_GcloudVoiceNotify.h"

#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaValue.h"

namespace {

using fw::ScriptHandlerMgr;

// The handler types, in the order of the notify operations.
enum : int {
    // Only the first value is written out, so the order sets the rest: kStatusUpdate is 69 and
    // kRecording 77. An entry put in the middle would shift those after it away from the numbers
    // scripts register with.
    kJoinRoom = 68,
    kStatusUpdate,
    kQuitRoom,
    kMemberVoice,
    kUploadFile,
    kDownloadFile,
    kPlayRecordedFile,
    kApplyMessageKey,
    kSpeechToText,
    kRecording,
};

int handlerFor(void* engine, int type)
{
    return ScriptHandlerMgr::getInstance()->getObjectHandler(engine, static_cast<ScriptHandlerMgr::HandlerType>(type));
}

fw::LuaStack* stack()
{
    return fw::LuaEngine::getInstance()->getLuaStack();
}

// Texts are pushed up to their first zero byte; a null one as "".
void push(fw::LuaStack* s, const char* text)
{
    s->pushString(text ? text : "");
}

void push(fw::LuaStack* s, int value)
{
    s->pushInt(value);
}

template <class... Values>
void deliver(void* engine, int type, Values... values)
{
    const int handler = handlerFor(engine, type);
    // Checked before anything is pushed, so a notification without a handler leaves the Lua stack
    // as it was.
    if (handler == 0) {
        return;
    }
    fw::LuaStack* s = stack();
    (push(s, values), ...);
    // The count must match the pushes, which run left to right: OnJoinRoom(0, "r", 5) pushes 0,
    // "r" and 5 and calls with 3.
    s->executeFunctionByHandler(handler, static_cast<int>(sizeof...(values)));
}

} // namespace

void LUA_GcloudVoiceNotify::OnJoinRoom(int code, const char* roomName, int memberID)
{
    deliver(_engine, kJoinRoom, code, roomName, memberID);
}

void LUA_GcloudVoiceNotify::OnStatusUpdate(int status, const char* roomName, int memberID)
{
    deliver(_engine, kStatusUpdate, status, roomName, memberID);
}

void LUA_GcloudVoiceNotify::OnQuitRoom(int code, const char* roomName)
{
    deliver(_engine, kQuitRoom, code, roomName);
}

void LUA_GcloudVoiceNotify::OnMemberVoice(const unsigned int* members, int count)
{
    const int handler = handlerFor(_engine, kMemberVoice);
    if (handler == 0) {
        return;
    }
    fw::LuaValueArray values;
    // count is in pairs, so the members {7, 1, 9, 0} come with a count of 2 and give four array
    // entries. Null members give an empty array.
    for (int i = 0; members != nullptr && i < 2 * count; ++i) {
        values.push_back(fw::LuaValue::intValue(static_cast<int>(members[i])));
    }
    fw::LuaStack* s = stack();
    s->pushLuaValueArray(values);
    s->pushInt(count);
    s->executeFunctionByHandler(handler, 2);
}

void LUA_GcloudVoiceNotify::OnUploadFile(int code, const char* filePath, const char* fileID)
{
    deliver(_engine, kUploadFile, code, filePath, fileID);
}

void LUA_GcloudVoiceNotify::OnDownloadFile(int code, const char* filePath, const char* fileID)
{
    deliver(_engine, kDownloadFile, code, filePath, fileID);
}

void LUA_GcloudVoiceNotify::OnPlayRecordedFile(int code, const char* filePath)
{
    deliver(_engine, kPlayRecordedFile, code, filePath);
}

void LUA_GcloudVoiceNotify::OnApplyMessageKey(int code)
{
    deliver(_engine, kApplyMessageKey, code);
}

void LUA_GcloudVoiceNotify::OnSpeechToText(int code, const char* fileID, const char* result)
{
    deliver(_engine, kSpeechToText, code, fileID, result);
}

void LUA_GcloudVoiceNotify::OnRecording(const char* data, unsigned int dataLength)
{
    deliver(_engine, kRecording, data, static_cast<int>(dataLength));
}
