// One named animation of an older UI file: its action nodes played together,
// once or looping, with an optional callback on each completion. While it
// runs, a check on the scheduler waits for every node to be done.
#pragma once

#include <rapidjson/document.h>

#include <string>

#include "base/Ref.h"
#include "base/fwVector.h"
#include "editor-support/atelier/uiactions/ActionNode.h"

namespace fw {
class CallFunc;
class Scheduler;
} // namespace fw

namespace atelier {

class AtelierLoader;
struct stExpAtelierNode;

class ActionObject : public fw::Ref {
public:
    ActionObject();
    ~ActionObject() override;

    void setName(const char* name) { _name = name ? name : ""; }
    const char* getName() const { return _name.c_str(); }
    void setLoop(bool loop) { _loop = loop; }
    bool getLoop() const { return _loop; }
    void setUnitTime(float time);
    float getUnitTime() const { return _unitTime; }
    void setCurrentTime(float time) { _currentTime = time; }
    float getCurrentTime() const { return _currentTime; }
    float getTotalTime() const { return _totalTime; }
    bool isPlaying() const { return _playing; }

    void initWithDictionary(const rapidjson::Value& dic, fw::Ref* root);
    void initWithBinary(AtelierLoader* loader, stExpAtelierNode* node, fw::Ref* root);

    void addActionNode(ActionNode* node);
    void removeActionNode(ActionNode* node);
    const fw::Vector<ActionNode*>& getActionNodeList() const { return _actionNodeList; }

    void play();
    // Plays and keeps func as the callback of every completion.
    void play(fw::CallFunc* func);
    // Only marks the animation as not playing; its actions and check go on.
    void pause();
    void stop();
    void updateToFrameByTime(float time);
    void simulationActionUpdate(float dt);

private:
    void appendNode(ActionNode* node, int& longestSpan);

    fw::Vector<ActionNode*> _actionNodeList;
    std::string _name;
    bool _loop = false;
    bool _playing = false;
    float _unitTime = 0.1f;
    float _currentTime = 0.0f;
    fw::Scheduler* _scheduler = nullptr;
    fw::CallFunc* _callback = nullptr;
    float _totalTime = 0.0f;
};

} // namespace atelier
