-- The sample game's first script. The Lua host runs it once the engine has
-- started: it shows an empty scene with the frame statistics.
release_print("hello from src/main.lua")

local director = fw.Director:getInstance()
director:setDisplayStats(true)

local scene = fw.Scene:create()
if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
