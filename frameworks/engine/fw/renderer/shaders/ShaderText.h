// Builds a GLSL text from pieces at compile time, so texts that share a chunk
// keep one copy of it and nothing is assembled while the program starts.
#pragma once

#include <array>
#include <cstddef>

namespace fw::shaders {

// The pieces laid end to end, with one terminating zero.
template <std::size_t... N>
constexpr std::array<char, (N + ... + 1) - sizeof...(N)> joinShaderText(const char (&... parts)[N])
{
    std::array<char, (N + ... + 1) - sizeof...(N)> text{};
    std::size_t at = 0;
    const auto append = [&text, &at](const char* part, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i) {
            text[at++] = part[i];
        }
    };
    (append(parts, N - 1), ...);
    return text;
}

// Empty pieces add nothing and the zero lands once, at the end.
constexpr auto kJoinedSample = joinShaderText("ab", "", "c");
static_assert(kJoinedSample.size() == 4 && kJoinedSample[0] == 'a' && kJoinedSample[1] == 'b' &&
              kJoinedSample[2] == 'c' && kJoinedSample[3] == '\0');

// Precision lines that open the 2D fragment texts; desktop GL has no default
// to set.
constexpr char kLowpFragmentPrecision[] = R"(
#ifdef GL_ES
precision lowp float;
#endif
)";

constexpr char kMediumpFragmentPrecision[] = R"(
#ifdef GL_ES
precision mediump float;
#endif
)";

// What the textured 2D vertex texts hand a fragment text.
constexpr char kColorTexCoordInputs[] = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
)";

// The tint a 2D vertex text hands on, at low precision on ES.
constexpr char kColorOutput[] = R"(
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif
)";

} // namespace fw::shaders
