-- The sprite benchmark's game: N sprites of one texture, every one moved by
-- this script on every frame. N comes from the environment variable
-- FW_BENCH_SPRITES (the benchmark driver sets it; 1000 when unset), so the
-- same folder also runs under the farrowind program.
local count = tonumber(os.getenv("FW_BENCH_SPRITES") or "1000")
if not count or count < 0 or count ~= math.floor(count) then
    error("FW_BENCH_SPRITES must be a whole number of sprites, not " .. tostring(os.getenv("FW_BENCH_SPRITES")))
end

local director = fw.Director:getInstance()
local size = director:getWinSize()
local scene = fw.Scene:create()

-- A fixed sequence, so every run moves the same sprites the same way.
local seed = 12345
local function nextRandom()
    seed = (seed * 1103515245 + 12345) % 2147483648
    return seed / 2147483648
end

local movers = {}
for i = 1, count do
    local sprite = fw.Sprite:create("dot.png")
    if not sprite then
        error("dot.png could not be loaded")
    end
    scene:addChild(sprite)
    movers[i] = {
        sprite = sprite,
        x = nextRandom() * size.width,
        y = nextRandom() * size.height,
        vx = (nextRandom() - 0.5) * 8,
        vy = (nextRandom() - 0.5) * 8,
    }
end

-- Moves every sprite by its velocity, bouncing off the edges; a step per
-- frame, not per second, so the work is the same at any frame rate.
local width, height = size.width, size.height
scene:scheduleUpdateWithPriorityLua(function(dt)
    for i = 1, count do
        local m = movers[i]
        local x, y = m.x + m.vx, m.y + m.vy
        if x < 0 or x > width then
            m.vx = -m.vx
            x = m.x + m.vx
        end
        if y < 0 or y > height then
            m.vy = -m.vy
            y = m.y + m.vy
        end
        m.x, m.y = x, y
        m.sprite:setPosition(x, y)
    end
end, 0)

director:runWithScene(scene)
release_print("sprite-game: " .. count .. " sprites")
