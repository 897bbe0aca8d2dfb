// The base of the loaders that make and fill the node of one editor class.
#pragma once

#include "base/Ref.h"

namespace scenebuilder {

class NodeLoader : public fw::Ref {
public:
    ~NodeLoader() override = default;
};

} // namespace scenebuilder
