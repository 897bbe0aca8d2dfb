-- The demo's two scenes and the transition between them on a 960 x 640
-- stage:
--   the first scene  orange, with a white post along its left edge;
--   the second scene blue, with a progress bar filling from 20 to 100 per
--                    cent over two seconds on a dark track;
--   the transition   the second scene slides in from the left over two
--                    seconds, pushing the first one out to the right.
-- The two scenes and the bar take their actions from a manager of the
-- demo's own, stepped by 1/60 s on each update: the transition is caught
-- half a second in, whatever the frame times, and held there.
local TransitionsScene = {}

TransitionsScene.duration = 2
-- Updates of the manager: the first only starts the actions, each further
-- one adds 1/60 s.
TransitionsScene.steps = 31
TransitionsScene.step = 1 / 60

TransitionsScene.colours = {
    first = { r = 230, g = 120, b = 40, a = 255 },
    post = { r = 255, g = 255, b = 255, a = 255 },
    second = { r = 40, g = 80, b = 200, a = 255 },
    track = { r = 20, g = 30, b = 80, a = 255 },
    bar = { r = 250, g = 210, b = 60 },
}

-- Where the bar lies in the second scene, in points from the bottom left.
TransitionsScene.bar = { x = 560, y = 300, width = 320, height = 40 }

local function firstScene(size)
    local scene = fw.Scene:create()
    local colours = TransitionsScene.colours
    scene:addChild(fw.LayerColor:create(colours.first, size.width, size.height))
    scene:addChild(fw.LayerColor:create(colours.post, 40, size.height))
    return scene
end

local function secondScene(size, manager)
    local scene = fw.Scene:create()
    local colours = TransitionsScene.colours
    local bar = TransitionsScene.bar
    scene:setActionManager(manager)
    scene:addChild(fw.LayerColor:create(colours.second, size.width, size.height))

    local track = fw.LayerColor:create(colours.track, bar.width, bar.height)
    track:setPosition(bar.x, bar.y)
    scene:addChild(track)

    local picture = fw.Sprite:create("bar.png")
    assert(picture, "bar.png did not load")
    local timer = fw.ProgressTimer:create(picture)
    timer:setType(1) -- a bar
    timer:setMidpoint({ x = 0, y = 0 })
    timer:setBarChangeRate({ x = 1, y = 0 })
    timer:setColor(colours.bar)
    timer:setPercentage(20)
    timer:setPosition(bar.x + bar.width / 2, bar.y + bar.height / 2)
    timer:setActionManager(manager)
    -- From the 20 shown now.
    timer:runAction(fw.ProgressTo:create(TransitionsScene.duration, 100))
    scene:addChild(timer)
    return scene
end

-- The first scene. On its first update it starts the transition to the
-- second; on the next ones it steps the demo's manager until the moment to
-- hold, then lets the actions go so that nothing moves further.
function TransitionsScene.create()
    local director = fw.Director:getInstance()
    local size = director:getWinSize()
    local manager = fw.ActionManager:new()
    local scene = firstScene(size)
    scene:setActionManager(manager)

    local updates = 0
    scene:scheduleUpdateWithPriorityLua(function()
        updates = updates + 1
        if updates == 1 then
            local transition = fw.TransitionSlideInL:create(TransitionsScene.duration, secondScene(size, manager))
            director:replaceScene(transition)
        elseif updates <= TransitionsScene.steps + 1 then
            manager:update(TransitionsScene.step)
            if updates == TransitionsScene.steps + 1 then
                manager:removeAllActions()
                release_print(string.format("transitions-demo: held at %.2f s",
                                            (TransitionsScene.steps - 1) * TransitionsScene.step))
            end
        end
    end, 0)
    return scene
end

return TransitionsScene
