// One animated property of one node in one sequence (or a sequence's
// callback or sound channel) with its keyframes in document order.
#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "base/fwVector.h"
#include "editor-support/scenebuilder/SBKeyframe.h"

namespace scenebuilder {

class SBSequenceProperty : public fw::Ref {
public:
    static SBSequenceProperty* create();

    SBSequenceProperty() { init(); }
    ~SBSequenceProperty() override = default;

    virtual bool init() { return true; }

    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    // A property kind of the node loaders: how the keyframe values are shaped.
    int32_t getPropertyKind() const { return _propertyKind; }
    void setPropertyKind(int32_t propertyKind) { _propertyKind = propertyKind; }
    // The list itself, to which the reader appends.
    fw::Vector<SBKeyframe*>& getKeyframes() { return _keyframes; }
    const fw::Vector<SBKeyframe*>& getKeyframes() const { return _keyframes; }

private:
    std::string _name;
    int32_t _propertyKind = 0;
    fw::Vector<SBKeyframe*> _keyframes;
};

} // namespace scenebuilder
