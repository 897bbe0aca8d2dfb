// The registry of the older UI files' animations, by file name (the part of
// the path after its last "/"), through which the game and scripts play and
// stop them by name.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <unordered_map>

#include "base/Ref.h"
#include "base/fwVector.h"
#include "editor-support/atelier/uiactions/ActionObject.h"

namespace fw {
class CallFunc;
}

namespace atelier {

class AtelierLoader;
struct stExpAtelierNode;

class ActionManagerEx : public fw::Ref {
public:
    static ActionManagerEx* getInstance();
    static void destroyInstance();

    ~ActionManagerEx() override;

    // Reads the "actionlist" of a JSON UI file's "animation" value; the file's
    // earlier list, if any, is replaced.
    void initWithDictionary(const char* jsonName, const rapidjson::Value& dic, fw::Ref* root, int version = 1600);
    void initWithBinary(const char* file, fw::Ref* root, AtelierLoader* loader, stExpAtelierNode* node);

    // The first object of the file with that name, or null.
    ActionObject* getActionByName(const char* jsonName, const char* actionName);
    ActionObject* playActionByName(const char* jsonName, const char* actionName);
    ActionObject* playActionByName(const char* jsonName, const char* actionName, fw::CallFunc* func);
    ActionObject* stopActionByName(const char* jsonName, const char* actionName);

    // Stops every object and forgets every file.
    void releaseActions();
    int getStudioVersionNumber() const { return _studioVersionNumber; }

private:
    ActionManagerEx();

    std::unordered_map<std::string, fw::Vector<ActionObject*>> _actionDic;
    // The layout readers' version until a JSON file sets one.
    int _studioVersionNumber = 1600;
};

} // namespace atelier
