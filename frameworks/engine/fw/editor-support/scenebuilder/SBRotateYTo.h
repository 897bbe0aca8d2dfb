// Turns a node's rotation skew Y to an angle in degrees over a duration.
#pragma once

#include "editor-support/scenebuilder/SBRotation.h"

namespace scenebuilder {

class SBRotateYTo : public SBRotation<SBRotateYTo, &fw::Node::getRotationSkewY, &fw::Node::setRotationSkewY> {};

} // namespace scenebuilder
