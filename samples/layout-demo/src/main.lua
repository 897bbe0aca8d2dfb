-- The layout demo's first script. The host runs it once at launch with the
-- game's "src" and "res" folders in its search paths. It builds the menu
-- layout the editor exported as "menu.atb", naming each object as the loader
-- makes it, and plays the layout's own timeline once: the star slides to
-- the right and the picture fades in.
release_print("layout-demo: starting")

local LAYOUT = "menu.atb"

local root = fw.ATLoader:createNode(LAYOUT, function(object)
    release_print(string.format("layout-demo: built %s %s", tolua.type(object), object:getName()))
end)
if not root then
    error("layout-demo: " .. LAYOUT .. " is not a layout")
end

local timeline = fw.ATLoader:createTimeline(LAYOUT)
if not timeline then
    error("layout-demo: " .. LAYOUT .. " has no timeline")
end
root:runAction(timeline)
timeline:gotoFrameAndPlay(0, false)
release_print(string.format("layout-demo: playing %d frames of the timeline", timeline:getDuration()))

local scene = fw.Scene:create()
scene:addChild(root)

local director = fw.Director:getInstance()
if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
