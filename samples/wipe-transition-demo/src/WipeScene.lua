-- Two scenes and a radial wipe between them on a 960 x 640 stage:
--   the first scene  orange, with a white post along its left edge;
--   the second scene blue, with a yellow square in its top left quarter;
--   the transition   a picture of the first scene is swept away counter-
--                    clockwise around the middle over two seconds, from
--                    twelve o'clock, uncovering the second scene.
-- The wipe's action is moved onto an action manager of the demo's own as
-- soon as the transition has started it (the timer holds that manager), and
-- that manager is stepped by 1/60 s on each update: the wipe is caught half a second in (a quarter of
-- the picture gone), whatever the frame times, and held there.
local WipeScene = {}

WipeScene.duration = 2
-- Updates of the demo's manager: the first only restarts the wipe, each
-- further one adds 1/60 s.
WipeScene.steps = 31
WipeScene.step = 1 / 60
-- The tag of the wipe's progress timer on the transition (0xC001).
WipeScene.timerTag = 49153

WipeScene.colours = {
    first = { r = 230, g = 120, b = 40, a = 255 },
    post = { r = 255, g = 255, b = 255, a = 255 },
    second = { r = 40, g = 80, b = 200, a = 255 },
    square = { r = 250, g = 210, b = 60, a = 255 },
}

-- The yellow square of the second scene, in points from the bottom left.
WipeScene.square = { x = 160, y = 400, side = 160 }

local function firstScene(size)
    local scene = fw.Scene:create()
    local colours = WipeScene.colours
    scene:addChild(fw.LayerColor:create(colours.first, size.width, size.height))
    scene:addChild(fw.LayerColor:create(colours.post, 40, size.height))
    return scene
end

local function secondScene(size)
    local scene = fw.Scene:create()
    local colours = WipeScene.colours
    local square = WipeScene.square
    scene:addChild(fw.LayerColor:create(colours.second, size.width, size.height))
    local layer = fw.LayerColor:create(colours.square, square.side, square.side)
    layer:setPosition(square.x, square.y)
    scene:addChild(layer)
    return scene
end

-- The first scene. On its first update it starts the wipe to the second;
-- once the wipe has entered it takes the wipe's action over, then steps it
-- until the moment to hold.
function WipeScene.create()
    local director = fw.Director:getInstance()
    local size = director:getWinSize()
    local scene = firstScene(size)

    local transition = nil
    local timer = nil
    local manager = nil
    local steps = 0
    scene:scheduleUpdateWithPriorityLua(function()
        if not transition then
            transition = fw.TransitionProgressRadialCCW:create(WipeScene.duration, secondScene(size))
            director:replaceScene(transition)
        elseif not timer then
            timer = transition:getChildByTag(WipeScene.timerTag)
            if timer then
                -- Its one action (untagged) moves to a manager of the
                -- timer's own, and starts again from the beginning there.
                local wipe = director:getActionManager():getActionByTag(-1, timer)
                wipe:retain()
                manager = fw.ActionManager:new()
                timer:setActionManager(manager)
                manager:addAction(wipe, timer, false)
                wipe:release()
            end
        elseif steps < WipeScene.steps then
            manager:update(WipeScene.step)
            steps = steps + 1
            if steps == WipeScene.steps then
                release_print(string.format("wipe-transition-demo: held at %.2f s, %d per cent left",
                                            (steps - 1) * WipeScene.step, math.floor(timer:getPercentage() + 0.5)))
            end
        end
    end, 0)
    return scene
end

return WipeScene
