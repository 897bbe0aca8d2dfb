-- The demo paints its own sprite sheet and then draws from it:
--   update 1  four coloured cells are painted side by side into a render
--             texture (the painter, shown along the top of the stage at four
--             times its size);
--   update 2  the painter's picture becomes a texture of the texture cache,
--             the sheet's frames go into the sprite-frame cache and an
--             animation of the four frames into the animation cache; a batch
--             node draws a grid of sprites of the sheet in one go, and a big
--             sprite on the left plays the animation;
--   later     every update moves each sprite on to its next frame.
-- Frames change by the update count, so a given frame looks the same on
-- every run.
local SheetScene = {}

SheetScene.background = { r = 20 / 255, g = 24 / 255, b = 40 / 255, a = 1 }
-- A frame's side in the sheet, in pixels, and how much the stage enlarges it.
SheetScene.cell = 16
SheetScene.scale = 4
SheetScene.names = { "red.png", "green.png", "blue.png", "yellow.png" }
SheetScene.colours = {
    { r = 230, g = 50, b = 50, a = 255 },
    { r = 70, g = 190, b = 90, a = 255 },
    { r = 60, g = 110, b = 230, a = 255 },
    { r = 240, g = 210, b = 40, a = 255 },
}
SheetScene.columns = 6
SheetScene.rows = 4

-- The frame (1 to 4) the sprite of column, row (from 0) shows after `updates`.
function SheetScene.frameAt(column, row, updates)
    return (column + row + updates) % #SheetScene.names + 1
end

-- The centre of the sprite of column, row (from 0), in points.
function SheetScene.spotOf(column, row)
    return { x = 230 + column * 100, y = 90 + row * 100 }
end

-- The frame the animated sprite shows after `updates`.
function SheetScene.heroFrameAt(updates)
    return updates % #SheetScene.names + 1
end

-- The sheet as a property list: one row of cells, left to right.
local function sheetText()
    local cell = SheetScene.cell
    local entries = {}
    for i, name in ipairs(SheetScene.names) do
        entries[#entries + 1] = string.format(
            "<key>%s</key><dict><key>x</key><integer>%d</integer><key>y</key><integer>0</integer>"
                .. "<key>width</key><integer>%d</integer><key>height</key><integer>%d</integer>"
                .. "<key>originalWidth</key><integer>%d</integer>"
                .. "<key>originalHeight</key><integer>%d</integer></dict>",
            name, (i - 1) * cell, cell, cell, cell, cell)
    end
    return '<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>frames</key><dict>'
        .. table.concat(entries) .. "</dict></dict></plist>"
end

-- Paints the cells into the painter: one colour layer per cell.
local function paint(painter)
    local cell = SheetScene.cell
    painter:beginWithClear(0, 0, 0, 0)
    for i, colour in ipairs(SheetScene.colours) do
        local swatch = fw.LayerColor:create(colour, cell, cell)
        swatch:setPosition((i - 1) * cell, 0)
        swatch:visit()
    end
    painter:endToLua()
end

-- Turns the painted picture into the sheet and builds what draws from it;
-- answers the function that moves the sprites on for an update count.
local function build(scene, painter)
    local image = painter:newImage()
    local texture = fw.Director:getInstance():getTextureCache():addImage(image, "painted-sheet")
    -- The picture is the script's until it lets go of it.
    image:release()
    -- Enlarged cells keep sharp edges instead of taking in their neighbours.
    texture:setAliasTexParameters()

    fw.SpriteFrameCache:getInstance():addSpriteFramesWithFileContent(sheetText(), texture)
    local animations = fw.AnimationCache:getInstance()
    animations:addAnimationsWithDictionary({ animations = { cycle = { frames = SheetScene.names, delay = 0.1 } } }, "")
    local cycle = animations:getAnimation("cycle"):getFrames()

    local batch = fw.SpriteBatchNode:createWithTexture(texture)
    local sprites = {}
    for row = 0, SheetScene.rows - 1 do
        for column = 0, SheetScene.columns - 1 do
            local sprite = fw.Sprite:createWithSpriteFrameName(SheetScene.names[1])
            sprite:setScale(SheetScene.scale)
            sprite:setPosition(SheetScene.spotOf(column, row))
            batch:addChild(sprite)
            sprites[#sprites + 1] = { sprite = sprite, column = column, row = row }
        end
    end
    scene:addChild(batch)

    local hero = fw.Sprite:createWithSpriteFrame(cycle[1]:getSpriteFrame())
    hero:setScale(SheetScene.scale * 2.5)
    hero:setPosition(100, 300)
    scene:addChild(hero)

    local application = fw.Application:getInstance()
    release_print(string.format("sprite-sheet-demo: %d sprites in one batch node, a %d-frame animation, version %s",
        #batch:getChildren(), #cycle, application and application:getVersion() or "unknown"))

    return function(updates)
        for _, entry in ipairs(sprites) do
            entry.sprite:setSpriteFrame(SheetScene.names[SheetScene.frameAt(entry.column, entry.row, updates)])
        end
        hero:setSpriteFrame(cycle[SheetScene.heroFrameAt(updates)]:getSpriteFrame())
    end
end

function SheetScene.create()
    local scene = fw.Scene:create()
    fw.Director:getInstance():setClearColor(SheetScene.background)

    local painter = fw.RenderTexture:create(SheetScene.cell * #SheetScene.names, SheetScene.cell)
    painter:setScale(SheetScene.scale)
    painter:setPosition(480, 590)
    scene:addChild(painter)

    local updates = 0
    local step = nil
    scene:scheduleUpdateWithPriorityLua(function()
        updates = updates + 1
        if updates == 1 then
            paint(painter)
        elseif updates == 2 then
            -- The painting was drawn at the end of the last frame.
            step = build(scene, painter)
        end
        if step then
            step(updates)
        end
    end, 0)
    return scene
end

return SheetScene
