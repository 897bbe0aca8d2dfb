-- Two figures of one skeleton file: on the left an animation node waving its
-- arm, whose events the script hears; on the right the studio's skeleton
-- node made from a shared data record, held at the middle of the wave, with
-- a marker bound to its head bone.
local SkeletonDemoScene = {}

SkeletonDemoScene.background = { r = 20, g = 25, b = 45, a = 255 }
SkeletonDemoScene.marker = { r = 60, g = 200, b = 90, a = 255 }

local function waving()
    local figure = sn.SkeletonAnimation:createWithJsonFile("hero.json", "hero.atlas")
    figure:setPosition(240, 120)
    figure:setEventListener(function(event)
        release_print(string.format("skeleton-demo: event %s (%d) on track %d of %s", event.event.name,
            event.event.intValue, event.trackIndex, event.animationName))
    end)
    figure:setAnimation(0, "wave", true)
    return figure
end

local function held()
    local data = sn.SkeletonExtend:createSkeletonData("hero.json", "hero.atlas", 1)
    local figure = sn.SkeletonExtend:createWithData(data)
    -- The node holds the record now; the script gives its reference back.
    sn.SkeletonExtend:releaseSkeletonData(data)
    figure:setPosition(640, 120)
    release_print("skeleton-demo: animations " .. table.concat(figure:getAnimations(), ", "))
    figure:setAnimation(0, "wave", false)
    figure:setTimePercent(0.5)
    figure:setTimeScale(0)
    local marker = fw.LayerColor:create(SkeletonDemoScene.marker, 16, 16)
    figure:bindBoneNode("head"):addChild(marker)
    return figure
end

function SkeletonDemoScene.create()
    local scene = fw.Scene:create()
    scene:addChild(fw.LayerColor:create(SkeletonDemoScene.background))
    scene:addChild(waving())
    scene:addChild(held())
    return scene
end

return SkeletonDemoScene
