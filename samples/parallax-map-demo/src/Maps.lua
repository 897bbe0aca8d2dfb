-- Writes the demo's two orthogonal maps as TMX text: a ground strip over
-- "ground.png" (grass, soil, and a marker post every eight cells) and a row
-- of hills over "hills.png" whose heights repeat every four columns. Cells
-- count from the top-left corner.
local Maps = {}

Maps.tileSize = 32
Maps.width = 60

-- Tile ids of the two tilesets.
Maps.GRASS, Maps.SOIL, Maps.POST = 1, 2, 3
Maps.HILL, Maps.CREST = 1, 2

-- Columns 4, 12, 20 ... carry a post.
Maps.firstPost, Maps.postEvery = 4, 8
Maps.groundHeight = 4
-- Hill heights in cells, column by column, repeated.
Maps.hillHeights = { 2, 3, 5, 3 }
Maps.hillsHeight = 6

local function csv(width, height, cellAt)
    local rows = {}
    for y = 0, height - 1 do
        local row = {}
        for x = 0, width - 1 do
            row[#row + 1] = tostring(cellAt(x, y))
        end
        rows[#rows + 1] = table.concat(row, ",")
    end
    return table.concat(rows, ",\n")
end

local function map(name, image, imageWidth, height, cellAt)
    local t = Maps.tileSize
    return table.concat({
        '<?xml version="1.0" encoding="UTF-8"?>\n',
        string.format('<map version="1.0" orientation="orthogonal" width="%d" height="%d" tilewidth="%d" tileheight="%d">\n',
            Maps.width, height, t, t),
        string.format('<properties><property name="title" value="%s"/></properties>\n', name),
        string.format('<tileset firstgid="1" name="%s" tilewidth="%d" tileheight="%d">\n', name, t, t),
        string.format('<image source="%s" width="%d" height="%d"/>\n', image, imageWidth, t),
        '</tileset>\n',
        string.format('<layer name="%s" width="%d" height="%d">\n<data encoding="csv">\n%s\n</data>\n</layer>\n',
            name, Maps.width, height, csv(Maps.width, height, cellAt)),
        '</map>\n',
    })
end

function Maps.ground()
    return map("ground", "ground.png", 96, Maps.groundHeight, function(x, y)
        if y == 0 then
            return (x % Maps.postEvery == Maps.firstPost) and Maps.POST or 0
        end
        return y == 1 and Maps.GRASS or Maps.SOIL
    end)
end

function Maps.hillHeight(x)
    return Maps.hillHeights[x % #Maps.hillHeights + 1]
end

function Maps.hills()
    return map("hills", "hills.png", 64, Maps.hillsHeight, function(x, y)
        local top = Maps.hillsHeight - Maps.hillHeight(x)
        if y < top then
            return 0
        end
        return y == top and Maps.CREST or Maps.HILL
    end)
end

return Maps
