-- The model demo's first script. The host runs it once at launch with the
-- game's "src" and "res" folders in its search paths; it builds the demo's
-- scene and hands it to the director, which draws it every frame.
release_print("model-demo: starting")

local ModelDemoScene = require("ModelDemoScene")

local director = fw.Director:getInstance()
local scene = ModelDemoScene.create()
if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
