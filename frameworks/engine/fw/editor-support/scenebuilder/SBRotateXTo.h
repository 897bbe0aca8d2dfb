// Turns a node's rotation skew X to an angle in degrees over a duration.
#pragma once

#include "editor-support/scenebuilder/SBRotation.h"

namespace scenebuilder {

class SBRotateXTo : public SBRotation<SBRotateXTo, &fw::Node::getRotationSkewX, &fw::Node::setRotationSkewX> {};

} // namespace scenebuilder
