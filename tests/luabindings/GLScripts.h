// Scripts that the tests drawing through the gl table share: the GL
// constants they use, helpers that build programs and read pixels, and a
// program of one flat colour.
#pragma once

namespace fw::test {

// The constants the scripts below use, and two helpers that build programs.
inline const char* const kGLPrelude = R"(
GL = {
    POINTS = 0x0000, TRIANGLES = 0x0004, FLOAT = 0x1406, UNSIGNED_BYTE = 0x1401, UNSIGNED_SHORT = 0x1403,
    UNSIGNED_INT = 0x1405, RGBA = 0x1908, RGB = 0x1907, ALPHA = 0x1906, TEXTURE_2D = 0x0DE1,
    ARRAY_BUFFER = 0x8892, ELEMENT_ARRAY_BUFFER = 0x8893, STATIC_DRAW = 0x88E4, COLOR_BUFFER_BIT = 0x4000,
    VERTEX_SHADER = 0x8B31, FRAGMENT_SHADER = 0x8B30, LINK_STATUS = 0x8B82, COMPILE_STATUS = 0x8B81,
    PACK_ALIGNMENT = 0x0D05, UNPACK_ALIGNMENT = 0x0CF5, UNPACK_ROW_LENGTH = 0x0CF2, FLOAT_VEC2 = 0x8B50,
    TEXTURE_MAG_FILTER = 0x2800, NEAREST = 0x2600, LINEAR = 0x2601, BLEND = 0x0BE2, LEQUAL = 0x0203,
    COMPRESSED_ETC1 = 0x8D64,
}
function shader(kind, source)
    local s = gl._createShader(kind)
    gl._shaderSource(s, source)
    gl._compileShader(s)
    return s
end
function program(vertex, fragment)
    local p = gl._createProgram()
    gl._attachShader(p, shader(GL.VERTEX_SHADER, vertex))
    gl._attachShader(p, shader(GL.FRAGMENT_SHADER, fragment))
    gl._bindAttribLocation(p, 0, 'a_position')
    gl._linkProgram(p)
    return p
end
-- "r g b a" of a pixel, y from the bottom.
function pixel(x, y)
    local p = gl.readPixels(x, y, 1, 1, GL.RGBA, GL.UNSIGNED_BYTE, 4)
    return table.concat(p, ' ')
end
)";

// Flat colour over clip-space positions.
inline const char* const kFlatProgram = R"(
flat = program([[
attribute vec2 a_position;
void main() { gl_Position = vec4(a_position, 0.0, 1.0); }
]], [[
precision mediump float;
uniform vec4 u_color;
void main() { gl_FragColor = u_color; }
]])
)";

} // namespace fw::test
