-- The widgets demo's first script. The host runs it once at launch; it builds
-- the demo's scene and hands it to the director. The widgets come from the
-- script module fwui; a host without it says so and shows nothing.
release_print("widgets-demo: starting")

if not fwui then
    release_print("widgets-demo: the widget module fwui is not registered")
    return
end

local WidgetsScene = require("WidgetsScene")

local director = fw.Director:getInstance()
local scene = WidgetsScene.create(director)
if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
