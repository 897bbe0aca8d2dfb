-- The camera demo's first script. The host runs it once at launch; it builds
-- the demo's scene and hands it to the director, which draws it every frame.
release_print("camera-demo: starting")

local CameraScene = require("CameraScene")

local director = fw.Director:getInstance()
local scene = CameraScene.create()
if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
