-- The demo's scene: a stage node that holds what is shown, and a per-frame
-- update that fades the background through the palette below, one step per
-- frame, so the frames show the scripts running.
local DemoScene = {}

-- Background colours, visited in order and back to the first.
DemoScene.palette = {
    { r = 0.08, g = 0.10, b = 0.30 },
    { r = 0.05, g = 0.35, b = 0.40 },
    { r = 0.30, g = 0.12, b = 0.35 },
}
-- Frames spent fading from one palette colour to the next.
DemoScene.framesPerColour = 90

-- The background colour after `frame` updates.
function DemoScene.colourAt(frame)
    local palette = DemoScene.palette
    local steps = DemoScene.framesPerColour
    local position = frame % (#palette * steps)
    local index = math.floor(position / steps)
    local t = (position % steps) / steps
    local from = palette[index + 1]
    local to = palette[(index + 1) % #palette + 1]
    return {
        r = from.r + (to.r - from.r) * t,
        g = from.g + (to.g - from.g) * t,
        b = from.b + (to.b - from.b) * t,
        a = 1,
    }
end

-- What the stage shows. The sprites of the demo are added here once the
-- sprite classes are bound for scripts; until then the stage is empty and
-- the background carries the demo.
local function populateStage(stage, size)
end

function DemoScene.create(director)
    local scene = fw.Scene:create()
    local size = director:getWinSize()

    local stage = fw.Node:create()
    stage:setName("stage")
    stage:setContentSize(size)
    scene:addChild(stage)
    populateStage(stage, size)

    local frame = 0
    director:setClearColor(DemoScene.colourAt(frame))
    scene:scheduleUpdateWithPriorityLua(function(dt)
        frame = frame + 1
        director:setClearColor(DemoScene.colourAt(frame))
    end, 0)
    return scene
end

return DemoScene
