/*
 * Lets a pair of Lua functions stand in for a native widget class. Creating a reader files it with
 * the object factory, which calls back to make a widget, and with the layout readers, which call
 * back to apply custom properties. Both hold plain pointers to the reader, so the readers are
 * listed and kept alive. Without an engine or a function reference, the callbacks do nothing.
 */
#include "scripting/lua-bindings/manual/atelier/CustomGUIReader.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <new>
#include <vector>

#include "base/ObjectFactory.h"
#include "editor-support/atelier/readers/GUIReader.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "ui/Widget.h"

extern "C" {
#include "lua.h"
}

namespace atelier {

namespace {
// Every reader made: the object factory and the layout readers point to them
// without owning them, so they are kept for the rest of the process, even
// when a later registration or a new layout reader no longer names them.
std::vector<CustomGUIReader*>& everyReader()
{
    // Never destroyed, as the readers it lists are not.
    static auto* readers = new std::vector<CustomGUIReader*>();
    return *readers;
}
} // namespace

CustomGUIReader* CustomGUIReader::create(const std::string& className, int createFunc, int setPropsFunc)
{
    auto* reader = new (std::nothrow) CustomGUIReader();
    if (reader) {
        everyReader().push_back(reader);
        reader->init(className, createFunc, setPropsFunc);
    }
    return reader;
}

// The reader owns both function references and gives them back here, provided an engine still
// exists to take them.
CustomGUIReader::~CustomGUIReader()
{
    if (fw::LuaEngine* engine = fw::LuaEngine::peekInstance()) {
        if (_createFunc != 0) {
            engine->removeScriptHandler(_createFunc);
        }
        if (_setPropsFunc != 0) {
            engine->removeScriptHandler(_setPropsFunc);
        }
    }
    _createFunc = 0;
    _setPropsFunc = 0;
}

// Both registrations capture or pass this as a raw pointer, so the reader must outlive them. If a
// name is used twice, the factory keeps the first reader for creation while the second one applies
// the properties.
void CustomGUIReader::init(const std::string& className, int createFunc, int setPropsFunc)
{
    _className = className;
    _createFunc = createFunc;
    _setPropsFunc = setPropsFunc;
    if (fw::ObjectFactory* factory = fw::ObjectFactory::getInstance()) {
        factory->registerType(fw::ObjectFactory::TInfo(className, [this]() { return createInstance(); }));
    }
    if (GUIReader* gui = GUIReader::getInstance()) {
        gui->registerCustomReader(
            className, this,
            [](fw::Ref* object, const std::string& classType, fw::ui::Widget* widget, const rapidjson::Value& custom) {
                // The downcast holds because the object filed with this callback is the reader
                // itself.
                static_cast<CustomGUIReader*>(object)->setCustomProps(classType, widget, custom);
            });
    }
}

fw::Ref* CustomGUIReader::createInstance()
{
    fw::LuaEngine* engine = fw::LuaEngine::peekInstance();
    if (!engine || _createFunc == 0) {
        return nullptr;
    }
    fw::Ref* result = nullptr;
    // Calls the script with no arguments and asks for one result. The lambda writes to a local by
    // reference, which stays null if no engine object comes back.
    engine->getLuaStack()->executeFunction(_createFunc, 0, 1, [&result](lua_State* L, int) {
        // Only an engine object: any other value makes no widget.
        result = fw::luaconv::refAt(L, -1);
        lua_pop(L, 1);
    });
    return result;
}

void CustomGUIReader::setCustomProps(const std::string& classType, fw::Ref* widget,
                                     const rapidjson::Value& customOptions)
{
    fw::LuaEngine* engine = fw::LuaEngine::peekInstance();
    if (!engine || _setPropsFunc == 0) {
        return;
    }
    // The options cross into Lua as text: an object with a single member a of 1 arrives as
    // {"a":1}, for the script to parse.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    customOptions.Accept(writer);

    fw::LuaStack* stack = engine->getLuaStack();
    // The push order is the script's parameter order: class name, widget, JSON text. The 3 passed
    // below must match the number of pushes.
    stack->pushString(classType.c_str(), static_cast<int>(classType.size()));
    stack->pushObject(widget, "fw.Ref");
    stack->pushString(buffer.GetString(), static_cast<int>(buffer.GetSize()));
    stack->executeFunctionByHandler(_setPropsFunc, 3);
}

} // namespace atelier
