// The crash-report client as the scripts reach it: six global functions.
//   crashReportLuaException(message, traceback)  reports a script error
//   crashReportSetUserId(id)                     the player's id
//   crashReportSetTag(number)                    a tag for the next reports
//   crashReportAddUserValue(key, value)          a value sent with reports
//   crashReportRemoveUserValue(key)
//   crashReportLog(level, tag, text)             a log line; levels 0 to 4
// Texts may be given as numbers; anything else raises a Lua error.
#pragma once

struct lua_State;

// Starts the client with the game's id at the service (debug mode off, the
// default log level) and registers the six functions as globals.
void startCrashReporter(lua_State* L);
void register_crash_report_functions(lua_State* L);
