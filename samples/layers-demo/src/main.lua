-- The layers demo's first script. The host runs it once at launch; it builds
-- the demo's scene and hands it to the director. From then on the scene's
-- update scrolls the landscape by the frame count.
release_print("layers-demo: starting")

local LayersScene = require("LayersScene")

local director = fw.Director:getInstance()
local scene = LayersScene.create(director)
if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
