-- The menu demo's first script. The host runs it once at launch; it builds
-- the demo's scene and hands it to the director.
release_print("menu-demo: starting")

local MenuScene = require("MenuScene")

local director = fw.Director:getInstance()
local scene = MenuScene.create(director)
if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
