// What the widgets of this folder share about the nodes that draw them.
#pragma once

#include <string>

#include "ui/Widget.h"

namespace fw::ui {

// The tag and local Z order a widget gives the node that draws it.
constexpr int kRendererTag = -1;
constexpr int kRendererZOrder = -1;

// A texture as a widget reports it: its name and where it was loaded from.
inline TextureResource resourceOf(TextureSource type, const std::string& file)
{
    TextureResource resource;
    resource.type = type;
    resource.file = file;
    return resource;
}

} // namespace fw::ui
