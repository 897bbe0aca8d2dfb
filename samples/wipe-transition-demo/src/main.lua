-- The wipe demo's first script. The host runs it once at launch with the
-- game's "src" folder in its search paths; it builds the first scene and
-- hands it to the director, which draws it every frame.
release_print("wipe-transition-demo: starting")

local WipeScene = require("WipeScene")

local director = fw.Director:getInstance()
local scene = WipeScene.create()
if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
