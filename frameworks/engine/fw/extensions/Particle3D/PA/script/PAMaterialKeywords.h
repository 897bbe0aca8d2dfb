// The vocabulary of material scripts, apart from the particle script's:
// section words, property keywords and fixed values, compared exactly.
#pragma once

#include <array>
#include <cstddef>

namespace fw {

// Each value is an index into PAMaterialKeywords, so a new word must go at the same position in
// both lists and before the count.
enum PAMaterialKeyword : size_t {
    MAT_TECHNIQUE,
    MAT_PASS,
    MAT_LIGHTING,
    MAT_AMBIENT,
    MAT_DIFFUSE,
    MAT_SPECULAR,
    MAT_EMISSIVE,
    MAT_SCENE_BLEND,
    MAT_DEPTH_CHECK,
    MAT_DEPTH_WRITE,
    MAT_TEXTURE_UNIT,
    MAT_TEXTURE,
    MAT_TEX_ADDRESS_MODE,
    MAT_ON,
    MAT_OFF,
    MAT_ADD,
    MAT_ALPHA_BLEND,
    MAT_COLOUR_BLEND,
    MAT_MODULATE,
    MAT_REPLACE,
    MAT_SRC_COLOUR,
    MAT_ONE,
    MAT_ZERO,
    MAT_DEST_COLOUR,
    MAT_REPEAT,
    MAT_CLAMP,
    MAT_MIRROR,
    MAT_KEYWORD_COUNT,
};

// The order matches the enum: MAT_TEXTURE is 11 and entry 11 is "texture". A missing string still
// compiles and leaves a null pointer at the end, which must not be compared with a std::string.
constexpr std::array<const char*, MAT_KEYWORD_COUNT> PAMaterialKeywords = {
    "technique",   "pass",        "lighting",    "ambient",      "diffuse",  "specular",         "emissive",
    "scene_blend", "depth_check", "depth_write", "texture_unit", "texture",  "tex_address_mode", "on",
    "off",         "add",         "alpha_blend", "colour_blend", "modulate", "replace",          "src_colour",
    "one",         "zero",        "dest_colour", "repeat",       "clamp",    "mirror",
};

} // namespace fw
