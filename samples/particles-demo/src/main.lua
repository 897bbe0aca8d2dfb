-- The particle demo's first script. The host runs it once at launch with the
-- game's "src" and "res" folders in its search paths; it builds the demo's
-- scene and hands it to the director, which draws it every frame from then on.
release_print("particles-demo: starting")

local ParticleScene = require("ParticleScene")

local director = fw.Director:getInstance()
local scene = ParticleScene.create(director)
if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
