/*
 * Keeps lists of animation objects under the bare name of the UI file they came from, and plays or
 * stops them by file and action name. The two init methods read a file's action list from JSON or
 * from binary nodes and store it under that key, replacing what was there. Lookups go through
 * getActionByName, so the play and stop calls share its rules for unknown names. The single
 * instance is made on first use, and destroyInstance stops the objects before letting it go.
 */
#include "editor-support/atelier/uiactions/ActionManagerEx.h"

#include <cstring>
#include <new>

#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/DictionaryHelper.h"

namespace atelier {

namespace {

ActionManagerEx* s_actionManagerEx = nullptr;

// Gives the key of a file: "ui/menu/Main.json" becomes "Main.json", and a path without "/" is kept
// whole. Null gives an empty key. Files of the same name in different folders therefore share one
// entry, and the one read last holds it.
std::string fileNameOf(const char* path)
{
    if (!path) {
        return {};
    }
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The action found by name, after `act` ran on it; null when none was found.
template <class Act>
ActionObject* actOnFound(ActionObject* action, Act act)
{
    if (action) {
        act(action);
    }
    return action;
}

} // namespace

ActionManagerEx* ActionManagerEx::getInstance()
{
    // The allocation does not throw, so a failed one yields null here and is tried again at the
    // next call.
    if (!s_actionManagerEx) {
        s_actionManagerEx = new (std::nothrow) ActionManagerEx();
    }
    return s_actionManagerEx;
}

void ActionManagerEx::destroyInstance()
{
    if (s_actionManagerEx) {
        s_actionManagerEx->releaseActions();
        s_actionManagerEx->release();
        s_actionManagerEx = nullptr;
    }
}

ActionManagerEx::ActionManagerEx()
{
    _actionDic.max_load_factor(1.0f);
}

ActionManagerEx::~ActionManagerEx() = default;

void ActionManagerEx::initWithDictionary(const char* jsonName, const rapidjson::Value& dic, fw::Ref* root, int version)
{
    // Set before the actions are read, because ActionNode::initFromJson asks this manager for the
    // version to decide on its anchor shift: 1599 may shift, 1600 does not. The binary reader
    // leaves the number as it was.
    _studioVersionNumber = version;
    DictionaryHelper* json = DictionaryHelper::getInstance();
    fw::Vector<ActionObject*> list;
    const int count = json->getArrayCount_json(dic, "actionlist");
    for (int i = 0; i < count; ++i) {
        auto* action = new ActionObject();
        // The creating reference is handed to the autorelease pool, and the list's own reference
        // keeps the object from then on.
        action->autorelease();
        action->initWithDictionary(json->getSubDictionary_json(dic, "actionlist", i), root);
        list.pushBack(action);
    }
    _actionDic[fileNameOf(jsonName)] = std::move(list);
}

void ActionManagerEx::initWithBinary(const char* file, fw::Ref* root, AtelierLoader* loader, stExpAtelierNode* node)
{
    fw::Vector<ActionObject*> list;
    if (loader && node) {
        const int count = node->getChildNum();
        stExpAtelierNode* members = node->getChildArray(loader);
        for (int i = 0; members && i < count; ++i) {
            if (std::strcmp(members[i].getName(loader), "actionlist") != 0) {
                continue;
            }
            const int actions = members[i].getChildNum();
            stExpAtelierNode* entries = members[i].getChildArray(loader);
            for (int a = 0; entries && a < actions; ++a) {
                auto* action = new ActionObject();
                action->autorelease();
                action->initWithBinary(loader, &entries[a], root);
                list.pushBack(action);
            }
            // Only the first "actionlist" member is read.
            break;
        }
    }
    // Stored even when the loader or node is null or no list was found, so the file then has an
    // empty entry in place of any earlier one.
    _actionDic[fileNameOf(file)] = std::move(list);
}

ActionObject* ActionManagerEx::getActionByName(const char* jsonName, const char* actionName)
{
    // The caller may pass a full path or a bare file name, since both reduce to the same key. An
    // action name of null finds nothing.
    auto it = _actionDic.find(fileNameOf(jsonName));
    if (it == _actionDic.end() || !actionName) {
        return nullptr;
    }
    for (ActionObject* action : it->second) {
        if (std::strcmp(action->getName(), actionName) == 0) {
            return action;
        }
    }
    return nullptr;
}

ActionObject* ActionManagerEx::playActionByName(const char* jsonName, const char* actionName)
{
    return actOnFound(getActionByName(jsonName, actionName), [](ActionObject* action) { action->play(); });
}

ActionObject* ActionManagerEx::playActionByName(const char* jsonName, const char* actionName, fw::CallFunc* func)
{
    return actOnFound(getActionByName(jsonName, actionName), [func](ActionObject* action) { action->play(func); });
}

ActionObject* ActionManagerEx::stopActionByName(const char* jsonName, const char* actionName)
{
    return actOnFound(getActionByName(jsonName, actionName), [](ActionObject* action) { action->stop(); });
}

void ActionManagerEx::releaseActions()
{
    for (auto& entry : _actionDic) {
        // The copy holds its own references, so the objects and the order being walked stay put
        // even if stopping one changes the stored list.
        const fw::Vector<ActionObject*> list = entry.second;
        for (ActionObject* action : list) {
            action->stop();
        }
    }
    _actionDic.clear();
}

} // namespace atelier
