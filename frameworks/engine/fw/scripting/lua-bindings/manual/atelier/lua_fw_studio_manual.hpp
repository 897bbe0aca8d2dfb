// Module atl for scripts: the generated studio classes, the layout loader,
// the hand-written callbacks (armature movement and frame events, the
// asynchronous armature load, timeline frame events), the timeline cache's
// singleton, and the reader of script-defined widgets.
#pragma once

#include <string>
#include <vector>

struct lua_State;

// Adds the hand-written functions to the class tables of atl.ArmatureAnimation,
// atl.ArmatureDataManager, atl.Bone, atl.ActionTimelineCache and
// atl.ActionTimeline; a class without a table gets nothing. The stack ends as
// it began; returns 0.
int register_all_fw_atelier_manual(lua_State* L);

// The whole module, once per state after module fw: the generated classes,
// the layout loader's generated functions, the hand-written functions, the
// layout loader's hand-written ones, then the custom widget reader. Registers
// nothing when "_G" is not a table; the stack ends as it began. Returns 1.
int register_atelier_module(lua_State* L);

namespace fw::luamanual {

// The method names the hand-written part stores into luaType's class table,
// in registration order.
std::vector<std::string> atelierHandWrittenNames(const char* luaType);

} // namespace fw::luamanual
