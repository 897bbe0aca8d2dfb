-- The armature demo's first script. The host runs it once at launch with the
-- game's "src" and "res" folders in its search paths; it builds the demo's
-- scene and hands it to the director, which draws it every frame.
release_print("armature-demo: starting")

local ArmatureDemoScene = require("ArmatureDemoScene")

local director = fw.Director:getInstance()
local scene = ArmatureDemoScene.create()
if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
