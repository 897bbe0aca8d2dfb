-- The label benchmark's game: N TrueType labels (DejaVu Sans, 24 px), each
-- given a new string of 16 glyphs on every frame. N comes from the
-- environment variable FW_BENCH_LABELS (the benchmark driver sets it; 500
-- when unset), so the same folder also runs under the farrowind program.
local count = tonumber(os.getenv("FW_BENCH_LABELS") or "500")
if not count or count < 0 or count ~= math.floor(count) then
    error("FW_BENCH_LABELS must be a whole number of labels, not " .. tostring(os.getenv("FW_BENCH_LABELS")))
end

local FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
local director = fw.Director:getInstance()
local size = director:getWinSize()
local scene = fw.Scene:create()

-- The labels in columns of rows, wrapping over the screen when there are
-- more than fit.
local columns = 4
local rowHeight = 28
local rows = math.max(1, math.floor(size.height / rowHeight))
local labels = {}
for i = 1, count do
    local label = fw.Label:createWithTTF(string.format("t%03d:%011d", i % 1000, 0), FONT, 24)
    if not label then
        error(FONT .. " could not be loaded")
    end
    local slot = (i - 1) % (columns * rows)
    label:setAnchorPoint({ x = 0, y = 0 })
    label:setPosition((slot % columns) * size.width / columns + 4, math.floor(slot / columns) * rowHeight + 2)
    scene:addChild(label)
    labels[i] = label
end

-- Sixteen glyphs, none of them a space, different on every frame.
local frame = 0
scene:scheduleUpdateWithPriorityLua(function(dt)
    frame = frame + 1
    for i = 1, count do
        labels[i]:setString(string.format("t%03d:%011d", i % 1000, frame * 7919 + i))
    end
end, 0)

director:runWithScene(scene)
release_print("label-game: " .. count .. " labels")
