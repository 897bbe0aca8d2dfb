-- The smallest game: the first script, which the Lua host runs once the
-- engine has started. It shows one line of text, and the frame statistics
-- (numbers only) in the bottom left corner.
release_print("hello from src/main.lua")

local director = fw.Director:getInstance()
director:setDisplayStats(true)

local scene = fw.Scene:create()
local size = director:getWinSize()
-- A face by its name: a generic family ("sans") is whichever face the
-- machine prefers, and the line would look different on every machine.
local label = fw.Label:createWithSystemFont("Hello from src/main.lua", "DejaVu Sans", 40)
label:setPosition(size.width / 2, size.height / 2)
scene:addChild(label)

if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
