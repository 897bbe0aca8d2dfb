-- The demo's scene: one picture (four coloured quarters around a white
-- block) shown four times on a 960 x 640 stage, each copy inside a grid node
-- under its own grid effect:
--   top left      ripples spreading from the middle of the picture;
--   top right     tiles switching off one by one in a seeded order;
--   bottom left   the picture flipping over about its vertical axis;
--   bottom right  the rows of the picture sliding apart, left and right.
-- Each effect is held still by a speed of 0 and given its time by the
-- update count, so a given frame shows the same picture on every run.
local GridEffectsScene = {}

GridEffectsScene.background = { r = 20 / 255, g = 24 / 255, b = 40 / 255, a = 1 }

-- Where each copy of the picture lies, in points from the bottom left. The
-- flip turns the picture about the window's left edge, so its copy starts
-- there.
GridEffectsScene.panels = {
    ripple = { x = 80, y = 360, width = 320, height = 240 },
    tiles = { x = 560, y = 360, width = 320, height = 240 },
    flip = { x = 0, y = 0, width = 320, height = 240 },
    split = { x = 560, y = 40, width = 320, height = 240 },
}

-- 0 at the start of each period of `period` updates, 1 halfway, 0 at its end.
function GridEffectsScene.triangle(updates, period)
    local phase = (updates % period) / period
    if phase <= 0.5 then
        return phase * 2
    end
    return (1 - phase) * 2
end

-- Each effect's time after `updates` updates.
GridEffectsScene.timeAt = {
    ripple = function(updates) return (updates % 40) / 40 end,
    tiles = function(updates) return (updates % 20) / 20 end,
    flip = function(updates) return GridEffectsScene.triangle(updates, 20) end,
    split = function(updates) return 0.05 * GridEffectsScene.triangle(updates, 20) end,
}

-- A grid node holding the picture, ten times its size, over the rectangle.
local function addPanel(scene, rect)
    local node = fw.NodeGrid:create(rect)
    local picture = fw.Sprite:create("quads.png")
    assert(picture, "quads.png did not load")
    -- Hard edges between the quarters, however large the picture is drawn.
    picture:getTexture():setAliasTexParameters()
    picture:setScale(10)
    picture:setPosition(rect.x + rect.width / 2, rect.y + rect.height / 2)
    node:addChild(picture)
    scene:addChild(node)
    return node
end

-- Runs the effect on the node without letting the clock move it, and
-- returns the step that sets its time from the update count.
local function drive(node, effect, timeAt)
    node:runAction(fw.Speed:create(effect, 0))
    local function step(updates)
        effect:update(timeAt(updates))
    end
    step(0)
    return step
end

local function effects(scene)
    local panels = GridEffectsScene.panels
    local timeAt = GridEffectsScene.timeAt
    local ripple = panels.ripple
    return {
        drive(addPanel(scene, ripple),
              fw.Ripple3D:create(4, { width = 32, height = 24 },
                                 { x = ripple.x + ripple.width / 2, y = ripple.y + ripple.height / 2 }, 140, 3, 60),
              timeAt.ripple),
        drive(addPanel(scene, panels.tiles), fw.TurnOffTiles:create(4, { width = 8, height = 6 }, 7), timeAt.tiles),
        drive(addPanel(scene, panels.flip), fw.FlipX3D:create(2), timeAt.flip),
        drive(addPanel(scene, panels.split), fw.SplitRows:create(2, 4), timeAt.split),
    }
end

function GridEffectsScene.create()
    local scene = fw.Scene:create()
    fw.Director:getInstance():setClearColor(GridEffectsScene.background)
    local steps = effects(scene)
    local updates = 0
    scene:scheduleUpdateWithPriorityLua(function()
        updates = updates + 1
        for _, step in ipairs(steps) do
            step(updates)
        end
    end, 0)
    return scene
end

return GridEffectsScene
