-- The demo's scene on a 960 x 640 stage: one GL node whose draw handler,
-- called while the frame is rendered, draws
--   on the left   a triangle with a colour at each corner, through the gl
--                 table with a program and a vertex buffer of its own;
--   on the right  shapes of the engine's immediate drawing: a yellow disc, a
--                 magenta diamond, a ring, a curve, a row of points and a
--                 frame around them;
-- below the triangle a second GL node that turns a little each update and
-- draws its square in its own space, by loading the transform its handler
-- is given onto the director's matrix stack; and a caption over each half in
-- the older system-font label.
local GLNodeScene = {}

GLNodeScene.background = { r = 16 / 255, g = 20 / 255, b = 32 / 255, a = 1 }

local GL = {
    TRIANGLES = 0x0004, FLOAT = 0x1406, ARRAY_BUFFER = 0x8892, STATIC_DRAW = 0x88E4,
    VERTEX_SHADER = 0x8B31, FRAGMENT_SHADER = 0x8B30, COMPILE_STATUS = 0x8B81, LINK_STATUS = 0x8B82,
}

local VERTEX_SHADER = [[
attribute vec2 a_position;
attribute vec3 a_color;
varying vec3 v_color;
void main() {
    v_color = a_color;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
]]

local FRAGMENT_SHADER = [[
precision mediump float;
varying vec3 v_color;
void main() { gl_FragColor = vec4(v_color, 1.0); }
]]

-- The triangle's corners in stage points, each with its colour.
GLNodeScene.corners = {
    { x = 80, y = 120, r = 1, g = 0, b = 0 },
    { x = 400, y = 120, r = 0, g = 1, b = 0 },
    { x = 240, y = 520, r = 0, g = 0, b = 1 },
}

local function compile(kind, source)
    local shader = gl._createShader(kind)
    gl._shaderSource(shader, source)
    gl._compileShader(shader)
    assert(gl._getShaderParameter(shader, GL.COMPILE_STATUS) == 1, gl._getShaderInfoLog(shader))
    return shader
end

-- The program and the vertex buffer, made on the first draw, when the frame's
-- GL context is there.
local triangle
local function makeTriangle()
    local program = gl._createProgram()
    gl._attachShader(program, compile(GL.VERTEX_SHADER, VERTEX_SHADER))
    gl._attachShader(program, compile(GL.FRAGMENT_SHADER, FRAGMENT_SHADER))
    gl._bindAttribLocation(program, 0, "a_position")
    gl._bindAttribLocation(program, 1, "a_color")
    gl._linkProgram(program)
    assert(gl._getProgramParameter(program, GL.LINK_STATUS) == 1, gl._getProgramInfoLog(program))
    -- x, y in clip space, then r, g, b: five floats a vertex.
    local values = {}
    for _, corner in ipairs(GLNodeScene.corners) do
        for _, v in ipairs({ corner.x / 480 - 1, corner.y / 320 - 1, corner.r, corner.g, corner.b }) do
            values[#values + 1] = v
        end
    end
    local buffer = gl._createBuffer()
    gl._bindBuffer(GL.ARRAY_BUFFER, buffer)
    gl.bufferData(GL.ARRAY_BUFFER, #values, values, GL.STATIC_DRAW)
    return { program = program, buffer = buffer }
end

local function drawTriangle()
    triangle = triangle or makeTriangle()
    gl._useProgram(triangle.program)
    gl._bindBuffer(GL.ARRAY_BUFFER, triangle.buffer)
    gl.enableVertexAttribArray(0)
    gl.enableVertexAttribArray(1)
    gl.vertexAttribPointer(0, 2, GL.FLOAT, false, 20, 0)
    gl.vertexAttribPointer(1, 3, GL.FLOAT, false, 20, 8)
    gl.drawArrays(GL.TRIANGLES, 0, 3)
    gl.disableVertexAttribArray(1)
    gl._bindBuffer(GL.ARRAY_BUFFER, 0)
end

local function drawShapes()
    local DP = fw.DrawPrimitives
    DP.drawColor4B(255, 220, 40, 255)
    DP.drawSolidCircle({ x = 620, y = 440 }, 70, 0, 48)
    DP.drawSolidPoly({ { x = 830, y = 360 }, { x = 900, y = 440 }, { x = 830, y = 520 }, { x = 760, y = 440 } }, 4,
                     { r = 0.9, g = 0.2, b = 0.8, a = 1 })
    DP.drawColor4F(1, 1, 1, 1)
    DP.drawCircle({ x = 620, y = 440 }, 90, 0, 48, false)
    DP.drawCubicBezier({ x = 560, y = 120 }, { x = 650, y = 300 }, { x = 810, y = 0 }, { x = 900, y = 200 }, 32)
    DP.drawColor4F(0.3, 0.9, 1, 1)
    DP.setPointSize(6)
    local points = {}
    for i = 0, 9 do
        points[#points + 1] = { x = 580 + i * 34, y = 270 }
    end
    DP.drawPoints(points, #points)
    DP.drawColor4F(0.4, 1, 0.4, 1)
    DP.drawRect({ x = 530, y = 60 }, { x = 930, y = 580 })
end

-- A square of 40 points around the node's origin with a spoke to its right
-- edge, drawn in the node's space: the handler's transform is loaded onto
-- the matrix stack for it and the stack put back after.
local function drawTurningSquare(transform)
    local DP = fw.DrawPrimitives
    kmGLPushMatrix()
    kmGLLoadMatrix(transform)
    DP.drawSolidRect({ x = -20, y = -20 }, { x = 20, y = 20 }, { r = 1, g = 0.55, b = 0.1, a = 1 })
    DP.drawColor4F(1, 1, 1, 1)
    DP.drawLine({ x = 0, y = 0 }, { x = 20, y = 0 })
    kmGLPopMatrix()
end

local function addCaption(scene, text, x)
    local caption = fw.LabelTTF:create(text, "DejaVu Sans", 28)
    caption:setFontFillColor({ r = 235, g = 235, b = 235 })
    caption:setPosition(x, 610)
    scene:addChild(caption)
end

function GLNodeScene.create()
    fw.Director:getInstance():setClearColor(GLNodeScene.background)
    local scene = fw.Scene:create()
    local node = fw.GLNode:create()
    node:registerScriptDrawHandler(function(transform, flags)
        drawTriangle()
        drawShapes()
    end)
    scene:addChild(node)

    local turning = fw.GLNode:create()
    turning:setPosition(240, 60)
    turning:registerScriptDrawHandler(drawTurningSquare)
    scene:addChild(turning)
    local updates = 0
    scene:scheduleUpdateWithPriorityLua(function()
        updates = updates + 1
        turning:setRotation(updates * 15)
    end, 0)

    addCaption(scene, "gl table", 240)
    addCaption(scene, "fw.DrawPrimitives", 730)
    return scene
end

return GLNodeScene
