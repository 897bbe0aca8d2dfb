-- The demo's scene, in four corners of a 960 x 640 stage:
--   top left      a picture clipped to a circle by a stencil clipping node;
--   top right     a render texture that a brush paints a ring of dots into,
--                 one dot per update, over a blue clear;
--   bottom left   two progress timers filling up, a radial one and a bar;
--   bottom right  a motion streak trailing a point that weaves to the right;
--   top middle    shapes of a draw node cut to a box by a scissor clipping
--                 node (the square and the triangle reach past its sides).
-- Everything moves by the update count, not the frame time, so a given
-- frame shows the same picture on every run (only the streak's fading
-- follows the clock).
local SpecialNodesScene = {}

SpecialNodesScene.background = { r = 20 / 255, g = 24 / 255, b = 40 / 255, a = 1 }

-- Percentage the progress timers show after `updates` updates.
function SpecialNodesScene.percentageAt(updates)
    return math.min(100, updates * 5)
end

-- Where the brush paints its dot on update `updates`, in the canvas's points.
function SpecialNodesScene.brushAt(updates)
    local angle = updates * 0.5
    return { x = 120 + 80 * math.cos(angle), y = 120 + 80 * math.sin(angle) }
end

-- Where the streak's head is on update `updates`.
function SpecialNodesScene.headAt(updates)
    return { x = 600 + 24 * updates, y = 170 + 40 * math.sin(updates * 0.6) }
end

-- A picture of four colour bands, clipped to a circle of radius 100.
local function addClippedPicture(scene)
    local stencil = fw.DrawNode:create()
    stencil:drawSolidCircle({ x = 0, y = 0 }, 100, 0, 64, { r = 1, g = 1, b = 1, a = 1 })
    local clip = fw.ClippingNode:create(stencil)
    local picture = fw.Sprite:create("bands.png")
    assert(picture, "bands.png did not load")
    picture:setScale(4)
    clip:addChild(picture)
    clip:setPosition(240, 460)
    scene:addChild(clip)
end

-- Shapes drawn across the box from (380, 380) to (560, 540): what lies
-- outside it is cut away.
SpecialNodesScene.sketchBox = { x = 380, y = 380, width = 180, height = 160 }

local function addSketch(scene)
    local sketch = fw.DrawNode:create()
    sketch:drawSolidRect({ x = 350, y = 360 }, { x = 470, y = 470 }, { r = 0.2, g = 0.75, b = 0.7, a = 1 })
    sketch:drawTriangle({ x = 480, y = 400 }, { x = 590, y = 400 }, { x = 535, y = 510 },
        { r = 0.95, g = 0.4, b = 0.65, a = 1 })
    sketch:drawSegment({ x = 395, y = 515 }, { x = 545, y = 515 }, 6, { r = 1, g = 0.85, b = 0.2, a = 1 })
    sketch:drawQuadBezier({ x = 390, y = 490 }, { x = 470, y = 560 }, { x = 550, y = 490 }, 24,
        { r = 1, g = 1, b = 1, a = 1 })
    local box = fw.ClippingRectangleNode:create(SpecialNodesScene.sketchBox)
    box:addChild(sketch)
    scene:addChild(box)
end

-- A 240 x 240 canvas and the brush that paints into it.
local function addCanvas(scene)
    local canvas = fw.RenderTexture:create(240, 240)
    canvas:setPosition(720, 460)
    scene:addChild(canvas)
    local brush = fw.DrawNode:create()
    brush:drawDot({ x = 0, y = 0 }, 12, { r = 1, g = 0.85, b = 0.2, a = 1 })
    -- Kept for the scene's life: the brush is drawn only into the canvas.
    scene:addChild(brush)
    brush:setVisible(false)
    return function(updates)
        if updates == 1 then
            canvas:clear(0.1, 0.5, 0.9, 1)
        end
        brush:setPosition(SpecialNodesScene.brushAt(updates))
        brush:setVisible(true)
        canvas:begin()
        brush:visit()
        canvas:endToLua()
        brush:setVisible(false)
    end
end

-- A radial timer and a bar that grows from the left, both of a gauge picture.
local function addTimers(scene)
    local radial = fw.ProgressTimer:create(fw.Sprite:create("gauge.png"))
    radial:setScale(5)
    radial:setPosition(160, 170)
    scene:addChild(radial)

    local bar = fw.ProgressTimer:create(fw.Sprite:create("gauge.png"))
    bar:setType(1)
    bar:setMidpoint({ x = 0, y = 0.5 })
    bar:setBarChangeRate({ x = 1, y = 0 })
    bar:setScaleX(8)
    bar:setScaleY(2.5)
    bar:setPosition(400, 170)
    scene:addChild(bar)
    return function(updates)
        local percentage = SpecialNodesScene.percentageAt(updates)
        radial:setPercentage(percentage)
        bar:setPercentage(percentage)
    end
end

-- A streak of two seconds' fade, 24 points wide, behind a weaving point.
local function addStreak(scene)
    local streak = fw.MotionStreak:create(2, 3, 24, { r = 120, g = 220, b = 255 }, "trail.png")
    assert(streak, "trail.png did not load")
    scene:addChild(streak)
    return function(updates)
        streak:setPosition(SpecialNodesScene.headAt(updates))
    end
end

function SpecialNodesScene.create()
    local scene = fw.Scene:create()
    fw.Director:getInstance():setClearColor(SpecialNodesScene.background)
    addClippedPicture(scene)
    addSketch(scene)
    local steps = { addCanvas(scene), addTimers(scene), addStreak(scene) }
    local updates = 0
    scene:scheduleUpdateWithPriorityLua(function()
        updates = updates + 1
        for _, step in ipairs(steps) do
            step(updates)
        end
    end, 0)
    return scene
end

return SpecialNodesScene
