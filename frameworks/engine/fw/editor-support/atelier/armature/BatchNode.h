// A node meant to hold armatures; an armature keeps the batch node it was
// added to.
#pragma once

#include "2d/Node.h"

namespace atelier {

class BatchNode : public fw::Node {
public:
    static BatchNode* create();
};

} // namespace atelier
