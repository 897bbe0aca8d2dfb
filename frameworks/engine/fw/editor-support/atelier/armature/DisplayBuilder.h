// Turns display records into nodes and keeps a shown display in step with
// its bone.
#pragma once

#include <string>

namespace fw {
class Node;
}

namespace atelier {

class Bone;
class DecorativeDisplay;
class DisplayData;
class Skin;

class DisplayBuilder {
public:
    static void addDisplay(Bone* bone, DecorativeDisplay* slot, DisplayData* record);
    static void addSprite(Bone* bone, DecorativeDisplay* slot, DisplayData* record);
    static void addArmature(Bone* bone, DecorativeDisplay* slot, DisplayData* record);
    static void addParticles(Bone* bone, DecorativeDisplay* slot, DisplayData* record);
    static void buildDisplay(Bone* bone, DecorativeDisplay* slot);
    static void buildSprite(Bone* bone, DecorativeDisplay* slot);
    // A particle system of the record's file, placed by the bone's armature.
    static void buildParticles(Bone* bone, DecorativeDisplay* slot);
    static void prepareSprite(Bone* bone, DecorativeDisplay* slot, const std::string& displayName, Skin* skin);
    // Called for a bone every frame; `dirty` when the bone or its armature
    // moved.
    static void refreshDisplay(Bone* bone, bool dirty, float delta);
    // Moves a particle display to its bone and runs it for `delta`.
    static void refreshParticles(Bone* bone, fw::Node* node, float delta);

    // Armatures shown inside bones nest at most this deep.
    static constexpr int MAX_ARMATURE_NESTING = 8;
};

} // namespace atelier
