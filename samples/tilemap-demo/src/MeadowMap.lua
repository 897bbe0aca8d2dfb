-- Writes the demo's orthogonal map as TMX text: a meadow 48 cells wide and
-- 20 high over "terrain.png", with a wall along the top, a stone path across
-- the middle, a beach and the sea along the bottom, and trees and flowers
-- strewn by a fixed rule. Cells count from the top-left corner.
local MeadowMap = {}

MeadowMap.width = 48
MeadowMap.height = 20
MeadowMap.tileSize = 32
MeadowMap.pathRow = 9

-- Tile ids of "terrain.png": ground in the first row, decoration (on a
-- transparent surround) in the second.
MeadowMap.GRASS, MeadowMap.WATER, MeadowMap.SAND, MeadowMap.STONE = 1, 2, 3, 4
MeadowMap.TREE, MeadowMap.FLOWERS, MeadowMap.WALL, MeadowMap.CHEST = 5, 6, 7, 8

local function groundAt(x, y)
    local h = MeadowMap.height
    if y >= h - 2 then
        return MeadowMap.WATER
    elseif y == h - 3 then
        return MeadowMap.SAND
    elseif y == MeadowMap.pathRow then
        return MeadowMap.STONE
    end
    return MeadowMap.GRASS
end

local function decorAt(x, y)
    if y == 0 then
        return MeadowMap.WALL
    end
    if groundAt(x, y) ~= MeadowMap.GRASS or y > MeadowMap.height - 5 then
        return 0
    end
    if (x * 7 + y * 13) % 17 == 0 then
        return MeadowMap.TREE
    elseif (x * 5 + y * 3) % 23 == 0 then
        return MeadowMap.FLOWERS
    end
    return 0
end

-- One layer's cells as CSV rows, the way editors write them.
local function csv(cellAt)
    local rows = {}
    for y = 0, MeadowMap.height - 1 do
        local row = {}
        for x = 0, MeadowMap.width - 1 do
            row[#row + 1] = tostring(cellAt(x, y))
        end
        rows[#rows + 1] = table.concat(row, ",")
    end
    return table.concat(rows, ",\n")
end

local function layer(name, cellAt)
    return string.format('<layer name="%s" width="%d" height="%d">\n<data encoding="csv">\n%s\n</data>\n</layer>\n',
        name, MeadowMap.width, MeadowMap.height, csv(cellAt))
end

function MeadowMap.text()
    local t = MeadowMap.tileSize
    return table.concat({
        '<?xml version="1.0" encoding="UTF-8"?>\n',
        string.format('<map version="1.0" orientation="orthogonal" width="%d" height="%d" tilewidth="%d" tileheight="%d">\n',
            MeadowMap.width, MeadowMap.height, t, t),
        '<properties><property name="title" value="Meadow"/></properties>\n',
        string.format('<tileset firstgid="1" name="terrain" tilewidth="%d" tileheight="%d" spacing="2" margin="1">\n', t, t),
        '<image source="terrain.png" width="136" height="68"/>\n',
        -- What the game knows of a tile, by its id within the set (id - 1).
        string.format('<tile id="%d"><properties><property name="kind" value="water"/></properties></tile>\n',
            MeadowMap.WATER - 1),
        '</tileset>\n',
        layer("ground", groundAt),
        layer("decor", decorAt),
        '</map>\n',
    })
end

return MeadowMap
