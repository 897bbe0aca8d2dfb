-- The transitions demo's first script. The host runs it once at launch with
-- the game's "src" and "res" folders in its search paths; it builds the
-- first scene and hands it to the director, which draws it every frame.
release_print("transitions-demo: starting")

local TransitionsScene = require("TransitionsScene")

local director = fw.Director:getInstance()
local scene = TransitionsScene.create()
if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
