/*
 * Turns the key frames of one animated widget into engine actions, and can also set the widget to
 * the state of a given time. The JSON and binary readers sort frames into one list per frame type
 * and find the target by its action tag. rebuildSpawn chains each list into a sequence and joins
 * the sequences in a spawn, which playNodeAction wraps and runs on the target. The lists are used
 * in the order they were filled, so frames have to arrive by rising frame index. A spawn exists
 * only once rebuildSpawn, directly or through setFrameUnitTime, has run with a target set.
 */
#include "editor-support/atelier/uiactions/ActionNode.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "2d/Node.h"
#include "2d/actions/ActionInterval.h"
#include "base/RefAssign.h"
#include "editor-support/atelier/action/ActionFadeFrame.h"
#include "editor-support/atelier/action/ActionFrame.h"
#include "editor-support/atelier/action/ActionMoveFrame.h"
#include "editor-support/atelier/action/ActionRotationFrame.h"
#include "editor-support/atelier/action/ActionScaleFrame.h"
#include "editor-support/atelier/action/ActionTintFrame.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/uiactions/ActionManagerEx.h"
#include "math/NumberText.h"
#include "ui/Helper.h"
#include "ui/Layout.h"
#include "ui/Widget.h"

namespace atelier {

namespace {

// What every key frame of one frame entry shares.
struct FrameHeader {
    // Counted in frames, not seconds; multiplying by _unitTime gives the time.
    int index = 0;
    int easingType = 0;
    std::vector<float> easing;
};

// Makes an autoreleased frame of the given type with the shared header values copied in. Later
// changes to the header do not reach frames already made, which the binary reader has to allow
// for.
template <typename Frame>
Frame* makeFrame(const FrameHeader& header)
{
    auto* frame = new Frame();
    frame->autorelease();
    frame->setFrameIndex(header.index);
    frame->setEasingType(header.easingType);
    // Each frame is given a copy of the parameters, because one header may serve several frames
    // and is const here.
    std::vector<float> parameters = header.easing;
    frame->setEasingParameter(parameters);
    return frame;
}

float textFloat(AtelierLoader* loader, stExpAtelierNode& node)
{
    return static_cast<float>(fw::utils::atof(node.getValue(loader)));
}

// Keeps the low eight bits and does not clamp: 255 stays 255, 256 becomes 0 and 300 becomes 44.
uint8_t colorByte(int value)
{
    return static_cast<uint8_t>(value);
}

} // namespace

ActionNode::~ActionNode()
{
    if (_action) {
        _action->release();
    }
    if (_spawn) {
        _spawn->release();
    }
    if (_targetObject) {
        _targetObject->release();
    }
}

// Files the frame in the list of its type, at the end. Null and types outside the range of lists
// are ignored. Nothing sorts the list, and edgeFrameIndex, rebuildSpawn and updateActionToTime all
// take its order as the order in time.
void ActionNode::addFrame(ActionFrame* frame)
{
    if (!frame) {
        return;
    }
    const int kind = frame->getFrameType();
    if (kind >= 0 && kind < kFrameLists) {
        _frames[kind].pushBack(frame);
    }
}

void ActionNode::setTargetObject(fw::Ref* object)
{
    fw::assignRetained(_targetObject, object);
}

// Null when there is no target or it is not a node; the callers use this as their test for having
// something to animate.
fw::Node* ActionNode::getTargetNode()
{
    return dynamic_cast<fw::Node*>(_targetObject);
}

void ActionNode::setFrameUnitTime(float seconds)
{
    _unitTime = seconds;
    // The durations inside the spawn were computed from the old unit time, so it has to be built
    // again.
    rebuildSpawn();
}

// Looks up the widget carrying _actionTag under the root, so the tag must have been read before.
// If the root is no widget or nothing matches, the present target stays.
void ActionNode::bindTargetFromRoot(fw::Ref* root)
{
    auto* widget = dynamic_cast<fw::ui::Widget*>(root);
    if (!widget) {
        return;
    }
    if (fw::ui::Widget* found = fw::ui::Helper::seekActionWidgetByActionTag(widget, _actionTag)) {
        setTargetObject(found);
    }
}

void ActionNode::initFromJson(const rapidjson::Value& value, fw::Ref* root)
{
    auto* rootWidget = dynamic_cast<fw::ui::Widget*>(root);
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    // Without a root widget nothing is read at all, neither tag nor frames; the binary reader, in
    // contrast, still reads both.
    if (!rootWidget || !json) {
        return;
    }
    _actionTag = json->intMember(value, "ActionTag", 0);
    fw::ui::Widget* widget = fw::ui::Helper::seekActionWidgetByActionTag(rootWidget, _actionTag);
    // Older files placed moves relative to the parent's anchor.
    fw::Vec2 anchorShift;
    ActionManagerEx* manager = ActionManagerEx::getInstance();
    // The shift is taken only when the tagged widget exists, is not a Layout, has a parent, and
    // the file's version is 1599 or lower. With a parent anchor at (50, 20), a stored position of
    // (10, 5) then becomes (60, 25). In other cases the shift stays zero.
    if (widget && !dynamic_cast<fw::ui::Layout*>(widget) && widget->getParent() && manager &&
        manager->getStudioVersionNumber() <= 1599) {
        anchorShift = widget->getParent()->getAnchorPointInPoints();
    }

    const int count = json->arrayLength(value, "actionframelist", 0);
    for (int i = 0; i < count; ++i) {
        const rapidjson::Value& frame = json->objectElement(value, "actionframelist", i);
        FrameHeader header;
        header.index = json->intMember(frame, "frameid", 0);
        header.easingType = json->intMember(frame, "tweenType", 0);
        const int parameters = json->arrayLength(frame, "tweenParameter", 0);
        for (int p = 0; p < parameters; ++p) {
            header.easing.push_back(json->floatElement(frame, "tweenParameter", p, 0.0f));
        }
        // One entry can yield up to five frames, one per property, all with the same index and
        // easing. The first member of each property decides: "positionx" without "positiony" gives
        // a move with y 0, while "positiony" alone gives none.
        if (json->isPresent(frame, "positionx")) {
            auto* move = makeFrame<ActionMoveFrame>(header);
            move->setPosition(
                fw::Vec2(json->floatMember(frame, "positionx", 0.0f), json->floatMember(frame, "positiony", 0.0f)) +
                anchorShift);
            addFrame(move);
        }
        if (json->isPresent(frame, "scalex")) {
            auto* scale = makeFrame<ActionScaleFrame>(header);
            scale->setScaleX(json->floatMember(frame, "scalex", 0.0f));
            scale->setScaleY(json->floatMember(frame, "scaley", 0.0f));
            addFrame(scale);
        }
        if (json->isPresent(frame, "rotation")) {
            auto* rotation = makeFrame<ActionRotationFrame>(header);
            rotation->setRotation(json->floatMember(frame, "rotation", 0.0f));
            addFrame(rotation);
        }
        if (json->isPresent(frame, "opacity")) {
            auto* fade = makeFrame<ActionFadeFrame>(header);
            fade->setOpacity(json->intMember(frame, "opacity", 0));
            addFrame(fade);
        }
        // Red decides whether there is a tint; green and blue fall back to 0 here, where the
        // binary reader uses 255.
        if (json->isPresent(frame, "colorr")) {
            auto* tint = makeFrame<ActionTintFrame>(header);
            tint->setColor(fw::Color3B(colorByte(json->intMember(frame, "colorr", 0)),
                                       colorByte(json->intMember(frame, "colorg", 0)),
                                       colorByte(json->intMember(frame, "colorb", 0))));
            addFrame(tint);
        }
    }
    // Comes last because the search needs the tag read above.
    bindTargetFromRoot(root);
}

// Reads the same data as initFromJson, but the fields of an entry are handled in stored order,
// which makes that order matter. No anchor shift is applied to positions here. The target is
// looked up at the end even when there was nothing to read.
void ActionNode::initFromBinary(AtelierLoader* loader, stExpAtelierNode* node, fw::Ref* root)
{
    if (loader && node) {
        const int count = node->getChildNum();
        stExpAtelierNode* members = node->getChildArray(loader);
        stExpAtelierNode* frameList = nullptr;
        // The frame list is only noted in this pass and read afterwards, so the tag and the list
        // may come in either order.
        for (int i = 0; members && i < count; ++i) {
            const char* key = members[i].getName(loader);
            if (std::strcmp(key, "ActionTag") == 0) {
                _actionTag = containerInt(members[i].getValue(loader));
            } else if (std::strcmp(key, "actionframelist") == 0) {
                frameList = &members[i];
            }
        }
        const int frames = frameList ? frameList->getChildNum() : 0;
        stExpAtelierNode* entries = frameList ? frameList->getChildArray(loader) : nullptr;
        for (int f = 0; entries && f < frames; ++f) {
            // A member an entry lacks reads as 0 (255 for a colour part).
            FrameHeader header;
            float x = 0.0f;
            float scaleX = 0.0f;
            int green = 255;
            int blue = 255;
            const int fieldCount = entries[f].getChildNum();
            stExpAtelierNode* fields = entries[f].getChildArray(loader);
            for (int i = 0; fields && i < fieldCount; ++i) {
                stExpAtelierNode& field = fields[i];
                const char* key = field.getName(loader);
                // The header is copied into a frame at the moment the frame is made, so "frameid",
                // "tweenType" and "tweenParameter" count only for the properties stored after them
                // in the entry.
                if (std::strcmp(key, "frameid") == 0) {
                    header.index = containerInt(field.getValue(loader));
                } else if (std::strcmp(key, "tweenType") == 0) {
                    header.easingType = containerInt(field.getValue(loader));
                } else if (std::strcmp(key, "tweenParameter") == 0) {
                    header.easing.clear();
                    const int parameters = field.getChildNum();
                    stExpAtelierNode* elements = field.getChildArray(loader);
                    for (int p = 0; elements && p < parameters; ++p) {
                        header.easing.push_back(textFloat(loader, elements[p]));
                    }
                } else if (std::strcmp(key, "positionx") == 0) {
                    // Only remembered; the move is made when "positiony" arrives. An x stored
                    // after y, or without it, has no effect. The scale pair works the same way,
                    // with "scaley" making the frame.
                    x = textFloat(loader, field);
                } else if (std::strcmp(key, "positiony") == 0) {
                    auto* move = makeFrame<ActionMoveFrame>(header);
                    move->setPosition(fw::Vec2(x, textFloat(loader, field)));
                    addFrame(move);
                } else if (std::strcmp(key, "scalex") == 0) {
                    scaleX = textFloat(loader, field);
                } else if (std::strcmp(key, "scaley") == 0) {
                    auto* scale = makeFrame<ActionScaleFrame>(header);
                    scale->setScaleX(scaleX);
                    scale->setScaleY(textFloat(loader, field));
                    addFrame(scale);
                } else if (std::strcmp(key, "rotation") == 0) {
                    auto* rotation = makeFrame<ActionRotationFrame>(header);
                    rotation->setRotation(textFloat(loader, field));
                    addFrame(rotation);
                } else if (std::strcmp(key, "opacity") == 0) {
                    auto* fade = makeFrame<ActionFadeFrame>(header);
                    fade->setOpacity(containerInt(field.getValue(loader)));
                    addFrame(fade);
                } else if (std::strcmp(key, "colorb") == 0) {
                    // Blue and green wait for red, which makes the tint. Stored as blue 10, green
                    // 20, red 30 they give the colour (30, 20, 10); with red stored first, the
                    // other two would still be 255.
                    blue = containerInt(field.getValue(loader));
                } else if (std::strcmp(key, "colorg") == 0) {
                    green = containerInt(field.getValue(loader));
                } else if (std::strcmp(key, "colorr") == 0) {
                    auto* tint = makeFrame<ActionTintFrame>(header);
                    tint->setColor(fw::Color3B(colorByte(containerInt(field.getValue(loader))), colorByte(green),
                                               colorByte(blue)));
                    addFrame(tint);
                }
            }
        }
    }
    bindTargetFromRoot(root);
}

// Finds the lowest first index or the highest last index over the lists that have frames, looking
// only at their ends. With one list running from 5 to 30 and another from 10 to 45, the results
// are 5 and 45. With no frames at all it is 0.
int ActionNode::edgeFrameIndex(bool last) const
{
    bool any = false;
    int edge = 0;
    for (const auto& list : _frames) {
        if (list.empty()) {
            continue;
        }
        const int index = (last ? list.back() : list.front())->getFrameIndex();
        // The first list found sets the value outright; otherwise the starting 0 would win each
        // minimum.
        edge = !any ? index : last ? std::max(edge, index) : std::min(edge, index);
        any = true;
    }
    return edge;
}

int ActionNode::firstFrameIndex() const
{
    return edgeFrameIndex(false);
}

int ActionNode::lastFrameIndex() const
{
    return edgeFrameIndex(true);
}

// Builds one sequence per frame list and a spawn that runs them side by side. Without a target
// node it returns null and leaves an existing spawn alone; with a target but no usable steps the
// old spawn is dropped and null is returned.
fw::Spawn* ActionNode::rebuildSpawn()
{
    if (!getTargetNode()) {
        return nullptr;
    }
    fw::Vector<fw::FiniteTimeAction*> sequences;
    for (const auto& list : _frames) {
        if (list.empty()) {
            continue;
        }
        fw::Vector<fw::FiniteTimeAction*> steps;
        // A lone frame has no earlier one to measure from, so it becomes a step of zero length
        // that applies its value at once.
        if (list.size() == 1) {
            if (fw::ActionInterval* action = list.front()->getAction(0.0f)) {
                steps.pushBack(action);
            }
        } else {
            // Each step lasts as long as the gap between two frames: indices 0, 10 and 25 at 0.1
            // seconds a frame give steps of 1.0 and 1.5 seconds. The first frame's own index adds
            // no delay, so a list starting at 10 begins together with one starting at 0.
            for (ptrdiff_t i = 1; i < list.size(); ++i) {
                ActionFrame* previous = list.at(i - 1);
                ActionFrame* frame = list.at(i);
                const float duration =
                    static_cast<float>(frame->getFrameIndex() - previous->getFrameIndex()) * _unitTime;
                if (fw::ActionInterval* action = frame->getAction(duration, previous)) {
                    steps.pushBack(action);
                }
            }
        }
        if (!steps.empty()) {
            if (fw::Sequence* sequence = fw::Sequence::create(steps)) {
                sequences.pushBack(sequence);
            }
        }
    }
    // The running action wraps the old spawn, so both are let go together; playNodeAction makes a
    // new wrapper when next called.
    if (_action) {
        _action->release();
        _action = nullptr;
    }
    if (_spawn) {
        _spawn->release();
        _spawn = nullptr;
    }
    _spawn = sequences.empty() ? nullptr : fw::Spawn::create(sequences);
    if (_spawn) {
        // The created spawn is autoreleased, and this reference keeps it for later plays until the
        // next rebuild or the destructor.
        _spawn->retain();
    }
    return _spawn;
}

// Starts the animation from its beginning. It does nothing without a target and a spawn, so
// rebuildSpawn has to have succeeded first.
void ActionNode::playNodeAction()
{
    if (!_targetObject || !_spawn) {
        return;
    }
    // The spawn is shared by every run: a run still going would step it twice.
    stopNodeAction();
    if (_action) {
        _action->release();
        _action = nullptr;
    }
    // Each play gets a new sequence around the one spawn, so the frames need not be turned into
    // actions again.
    fw::Vector<fw::FiniteTimeAction*> wrapped;
    wrapped.pushBack(_spawn);
    _action = fw::Sequence::create(wrapped);
    if (_action) {
        _action->retain();
        runOnTarget();
    }
}

void ActionNode::runOnTarget()
{
    fw::Node* node = getTargetNode();
    if (node && _action) {
        node->runAction(_action);
    }
}

// Leaves _action in place, so isActionFinished goes on asking the stopped action until a new play
// or rebuild replaces it.
void ActionNode::stopNodeAction()
{
    fw::Node* node = getTargetNode();
    if (node && _action) {
        node->stopAction(_action);
    }
}

bool ActionNode::isActionFinished()
{
    // A node that has not been played, or whose spawn was just rebuilt, has no action and counts
    // as finished.
    return !_action || _action->isDone();
}

// Puts the target at a point of one step by driving the action by hand, without the node's action
// manager. A progress of 1 gives the destination frame's full value and 0.25 a quarter of the way,
// before any easing. A null source means there is no frame to tween from.
void ActionNode::applyFrameStep(float duration, float progress, ActionFrame* source, ActionFrame* destination)
{
    fw::Node* node = getTargetNode();
    if (!node || !destination) {
        return;
    }
    fw::ActionInterval* action = destination->getAction(duration, source);
    if (!action) {
        return;
    }
    action->startWithTarget(node);
    action->update(progress);
}

// Sets the target to its state at a time in seconds, handling each frame list on its own. The
// result is that of the last list that set it: true on or between frames, false before the first.
// A list already past its last frame changes neither the node nor the result.
bool ActionNode::updateActionToTime(float time)
{
    bool result = false;
    for (const auto& list : _frames) {
        if (list.empty()) {
            continue;
        }
        ActionFrame* first = list.front();
        // Before a list begins, the target is given that list's first value.
        if (time < static_cast<float>(first->getFrameIndex()) * _unitTime) {
            applyFrameStep(1.0f, 1.0f, nullptr, first);
            result = false;
            continue;
        }
        for (ptrdiff_t i = 0; i < list.size(); ++i) {
            ActionFrame* frame = list.at(i);
            const float frameTime = static_cast<float>(frame->getFrameIndex()) * _unitTime;
            // An exact hit applies the frame alone; this is also the only way the last frame of a
            // list is matched, since it has no successor to lie between.
            if (frameTime == time) {
                applyFrameStep(1.0f, 1.0f, nullptr, frame);
                result = true;
                break;
            }
            if (i + 1 < list.size()) {
                ActionFrame* next = list.at(i + 1);
                const float nextTime = static_cast<float>(next->getFrameIndex()) * _unitTime;
                if (frameTime < time && time < nextTime) {
                    const float step = static_cast<float>(next->getFrameIndex() - frame->getFrameIndex()) * _unitTime;
                    // The earlier frame is applied in full first, so the tween to the next one
                    // starts from its value and not from whatever the target shows now.
                    applyFrameStep(step, 1.0f, nullptr, frame);
                    // With frames at 0 and 10, 0.1 seconds each, and a time of 0.25, the step is
                    // 1.0 second and the progress 0.25. The time lies strictly between the two
                    // frames, so the step cannot be zero.
                    applyFrameStep(step, (time - frameTime) / step, frame, next);
                    result = true;
                    break;
                }
            }
        }
    }
    return result;
}

} // namespace atelier
