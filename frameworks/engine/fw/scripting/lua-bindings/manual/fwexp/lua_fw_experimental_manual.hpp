// The hand-written functions of module fwexp's fast tile map, video player
// and web view. register_all_fw_experimental_manual (declared with the
// stack's registrations) and the video and web view registrations (declared
// with the UI module's) store them.
#pragma once

#include <string>
#include <vector>

namespace fw::luamanual {

// The names stored into luaType's class table, in order.
std::vector<std::string> experimentalHandWrittenNames(const char* luaType);

} // namespace fw::luamanual
