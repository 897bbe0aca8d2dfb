// A node component whose behaviour is a Lua script: the script file returns a
// table of functions, and the component calls its "onEnter", "onExit" and
// "update" when the engine calls its own. Each component keeps its own table
// (in the registry table "component", under a key of its own), so several
// components may run one script with separate state.
#pragma once

#include <string>

#include "2d/Component.h"

struct lua_State;

namespace fw {

class ComponentLua : public Component {
public:
    // When no file of the name exists, the name's ending is swapped between
    // ".lua" and ".luac" first. Autoreleased; a script that cannot be loaded
    // still gives a component, which does nothing.
    static ComponentLua* create(const std::string& scriptFileName);

    // Loads and runs the file as it is named.
    explicit ComponentLua(const std::string& scriptFileName);
    ~ComponentLua() override;

    // Pushes the registry table "component" and then this component's table
    // (nil when its script gave none) on the script engine's stack; returns
    // null.
    void* getScriptObject() const;
    // Pushes this component's table (nil when none) on L, a state of the
    // script engine or one of its threads.
    void pushScriptObject(lua_State* L) const;

    void update(float delta) override;
    void onEnter() override;
    void onExit() override;

    const std::string& getScriptFileName() const { return _scriptFile; }
    // Whether the script ran and returned a table.
    bool isLoaded() const { return _loaded; }
    // This component's key in the registry table "component" ("1", "2" ...);
    // empty when it is not loaded.
    const std::string& getTableKey() const { return _tableKey; }

private:
    bool loadAndExecuteScript();
    void storeTable(lua_State* L);
    // Pushes the script's function of that name; false (nothing pushed) when
    // there is none.
    bool pushScriptFunction(lua_State* L, const char* name) const;
    void callScript(const char* name, bool withDelta, float delta);

    std::string _scriptFile;
    bool _loaded = false;
    std::string _tableKey;
};

} // namespace fw
