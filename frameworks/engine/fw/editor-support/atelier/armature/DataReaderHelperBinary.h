// The armature binary file (".atb"): the armature JSON data stored in the
// editor's binary JSON container.
#pragma once

#include <string>

namespace atelier {

class ArmatureLoadContext;

// Decodes the container in `bytes` and hands its armatures, animations,
// textures and sheets to the context, in file order. A file that is not a
// whole container with an object root, or whose armatures, sprite displays
// or skins lack the members read by position, is refused: nothing is added.
void readBinaryData(const std::string& bytes, ArmatureLoadContext& context);

} // namespace atelier
