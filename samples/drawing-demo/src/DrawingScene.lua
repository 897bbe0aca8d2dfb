-- The drawing demo's scene on a 960 x 640 stage (points from the bottom
-- left):
--   top left      shapes a draw node makes from arrays of points: a filled
--                 hexagon with a white border, a triangle's outline, a row of
--                 large dots, a Catmull-Rom curve and a cardinal spline;
--   bottom left   a red and a green square drawn adding their light, so that
--                 they make yellow where they overlap;
--   top right     a badge traced from its picture into a polygon sprite;
--   bottom right  the badge in grey tones tinted blue by a shader of the
--                 demo's own, and a square that a script component turns.
-- Nothing moves with time but the square, one degree an update.
local DrawingScene = {}

DrawingScene.background = { r = 20 / 255, g = 24 / 255, b = 40 / 255, a = 1 }

local GL_ONE = 1
local GL_NEAREST = 0x2600
local GL_CLAMP_TO_EDGE = 0x812F

local TEAL = { r = 40 / 255, g = 170 / 255, b = 160 / 255, a = 1 }
local WHITE = { r = 1, g = 1, b = 1, a = 1 }
local YELLOW = { r = 250 / 255, g = 220 / 255, b = 60 / 255, a = 1 }
local ORANGE = { r = 240 / 255, g = 150 / 255, b = 40 / 255, a = 1 }
local MAGENTA = { r = 220 / 255, g = 60 / 255, b = 200 / 255, a = 1 }
local CYAN = { r = 60 / 255, g = 200 / 255, b = 230 / 255, a = 1 }
local RED = { r = 1, g = 0, b = 0, a = 1 }
local GREEN = { r = 0, g = 1, b = 0, a = 1 }
local BRICK = { r = 230 / 255, g = 90 / 255, b = 60 / 255, a = 1 }

-- The corners of a regular polygon of n sides around (x, y).
local function regular(x, y, radius, n, turn)
    local points = {}
    for i = 1, n do
        local angle = turn + (i - 1) * 2 * math.pi / n
        points[i] = { x = x + radius * math.cos(angle), y = y + radius * math.sin(angle) }
    end
    return points
end

local function rectangle(x0, y0, x1, y1)
    return { { x = x0, y = y0 }, { x = x1, y = y0 }, { x = x1, y = y1 }, { x = x0, y = y1 } }
end

local function addShapes(scene)
    local shapes = fw.DrawNode:create()
    shapes:drawPolygon(regular(130, 500, 70, 6, 0), 6, TEAL, 3, WHITE)
    shapes:drawPoly(regular(320, 500, 70, 3, math.pi / 2), 3, true, YELLOW)
    local dots = {}
    for i = 1, 5 do
        dots[i] = { x = 60 * i, y = 390 }
    end
    shapes:drawPoints(dots, 5, 12, ORANGE)
    shapes:drawCatmullRom({ { x = 40, y = 600 }, { x = 150, y = 630 }, { x = 260, y = 590 }, { x = 370, y = 630 },
        { x = 450, y = 600 } }, 48, MAGENTA)
    shapes:drawCardinalSpline({ { x = 40, y = 340 }, { x = 150, y = 360 }, { x = 260, y = 330 }, { x = 370, y = 360 },
        { x = 450, y = 340 } }, 0.2, 48, CYAN)
    scene:addChild(shapes)
end

-- Source and destination both at full weight: the colours add up.
local function addLight(scene)
    local light = fw.DrawNode:create()
    light:setBlendFunc(GL_ONE, GL_ONE)
    light:drawSolidPoly(rectangle(80, 60, 220, 200), 4, RED)
    light:drawSolidPoly(rectangle(160, 100, 300, 240), 4, GREEN)
    scene:addChild(light)
end

-- The badge six times its size, its pixels kept sharp.
local function badgeSprite(sprite, x, y)
    sprite:getTexture():setTexParameters(GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE)
    sprite:setScale(6)
    sprite:setPosition(x, y)
    return sprite
end

local function addTracedBadge(scene)
    local outline = fw.AutoPolygon:generatePolygon("badge.png")
    release_print(string.format("drawing-demo: the badge traced into %d triangles", outline:getTrianglesCount()))
    scene:addChild(badgeSprite(fw.Sprite:create(outline), 720, 480))

    local picture = fw.Image:new()
    picture:initWithImageFile("badge.png")
    release_print(string.format("drawing-demo: badge %dx%d, %d bits a pixel, %s",
        picture:getWidth(), picture:getHeight(), picture:getBitPerPixel(),
        picture:hasAlpha() and "with alpha" or "opaque"))
end

local function addTintedBadge(scene)
    local program = fw.GLProgram:create("tint.vsh", "tint.fsh")
    assert(program:link(), program:getFragmentShaderLog())
    program:updateUniforms()
    local state = fw.GLProgramState:create(program)
    state:setUniformVec4("u_tint", { x = 0.4, y = 0.6, z = 1, w = 1 })
    local badge = badgeSprite(fw.Sprite:create("badge.png"), 600, 160)
    badge:setGLProgramState(state)
    scene:addChild(badge)
end

local function addSpinner(scene)
    local square = fw.DrawNode:create()
    square:drawSolidPoly(rectangle(-40, -40, 40, 40), 4, BRICK)
    square:setPosition(840, 160)
    square:addComponent(fw.ComponentLua:create("Spinner.lua"))
    scene:addChild(square)
end

function DrawingScene.create(director)
    director:setClearColor(DrawingScene.background)
    local scene = fw.Scene:create()
    addShapes(scene)
    addLight(scene)
    addTracedBadge(scene)
    addTintedBadge(scene)
    addSpinner(scene)
    return scene
end

return DrawingScene
