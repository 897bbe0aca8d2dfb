-- The easing demo's first script. The host runs it once at launch with the
-- game's "src" and "res" folders in its search paths; it builds the demo's
-- scene and hands it to the director. From then on actions move everything,
-- with no per-frame script.
release_print("easing-demo: starting")

local EasingScene = require("EasingScene")

local director = fw.Director:getInstance()
local scene = EasingScene.create(director)
if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
