// Turns a node's rotation (both rotation skews) to an angle in degrees over a duration.
#pragma once

#include "editor-support/scenebuilder/SBRotation.h"

namespace scenebuilder {

class SBRotateTo : public SBRotation<SBRotateTo, &fw::Node::getRotation, &fw::Node::setRotation> {};

} // namespace scenebuilder
