-- The actions demo's first script. The host runs it once at launch; it builds
-- the demo's scene and hands it to the director. From then on the actions set
-- up there move everything, with no per-frame script.
release_print("actions-demo: starting")

local ActionsScene = require("ActionsScene")

local director = fw.Director:getInstance()
local scene = ActionsScene.create(director)
if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
