// The event bridge: carries native events to the scripts. A script registers
// one Lua function per event, by name; native code sends the event by
// identifier or by name with one text, and the function runs with that text
// on the main thread. Built-in names have fixed small identifiers; any other
// name a script registers gets the next identifier from 10019 up, which it
// keeps for the bridge's life. Main thread only.
#pragma once

#include <string>
#include <unordered_map>

// The built-in events and their identifiers.
namespace ZQEvent {
constexpr int LOGIN = 3;
constexpr int LOGOUT = 4;
constexpr int BINDING = 5;
constexpr int LOGINVOICE = 6;
constexpr int VOICELBS = 7;
constexpr int VOICESEND = 8;
constexpr int VOICERECEIVED = 9;
constexpr int VOICECHANNELCHANGE = 10;
constexpr int VOICERECORDFINISH = 11;
constexpr int VOICEPLAYFINISH = 12;
constexpr int VOICEDOWNLOAD = 13;
constexpr int VOICECHISTORY = 14;
constexpr int VOICENETWORKSTATUS = 15;
constexpr int VOICENETRECONNECT = 16;
constexpr int LUASCRIPT = 17;
constexpr int RECHARGEBEG = 18;
constexpr int RECHARGEEND = 19;
} // namespace ZQEvent

class ZQHandlerHelper {
public:
    // The process-wide bridge, which every native sender uses.
    static ZQHandlerHelper* getInstance();

    // A further, empty bridge (scripts make these).
    ZQHandlerHelper() = default;

    // Stores the Lua handler for the identifier; an earlier one is replaced
    // after a log line. Handler identifiers are kept, never released.
    void addEventHandler(int eventId, int handler);
    // The name's custom identifier, handed out on first use (built-in names
    // are not looked up here).
    void addEventHandler(const std::string& name, int handler);
    // Calls the identifier's handler with the text (up to its first zero
    // byte) as its one argument on the main Lua stack, which is emptied
    // afterwards; logs when no handler is stored.
    void sendEvent(int eventId, const std::string& data);
    // Sends under the name's custom identifier; nothing for a name without one.
    void sendEvent(const std::string& name, const std::string& data);
    void removeEventHandler(int eventId);
    // Forgets every handler; custom identifiers stay handed out.
    void removeAllEventHandler();

    // The name's custom identifier, or -1.
    int findCustomEventId(const std::string& name) const;
    // The handler stored for the identifier, or 0.
    int handlerFor(int eventId) const;

    // The identifier of a name: built-in first, then the process-wide
    // bridge's custom names; -1 when neither knows it.
    static int eventNameToId(const std::string& name);
    // A built-in name's identifier, or -1.
    static int builtInEventId(const std::string& name);

private:
    std::unordered_map<int, int> _handlers;
    std::unordered_map<std::string, int> _customNames;
    int _nextCustom = 10000;
};
