-- The skeleton demo's first script. The host runs it once at launch with the
-- game's "src" and "res" folders in its search paths; it builds the demo's
-- scene and hands it to the director, which draws it every frame.
release_print("skeleton-demo: starting")

local SkeletonDemoScene = require("SkeletonDemoScene")

local director = fw.Director:getInstance()
local scene = SkeletonDemoScene.create()
if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
