-- The tile-map demo's scene: an orthogonal meadow written by MeadowMap and
-- scrolled sideways by a per-frame update, with an isometric island read from
-- "island.tmx" in front of it. The script changes a few cells of the meadow
-- once built (a chest, a turned and a mirrored chest) and reads tiles, their
-- flip bits and a tile's properties back. Everything moves by the frame
-- count, so a given frame always looks the same.
local MeadowMap = require("MeadowMap")

local TileMapScene = {}

-- Points the meadow moves a frame, and how far it goes before turning back.
TileMapScene.scrollSpeed = 2
TileMapScene.islandPosition = { x = 440, y = 330 }
-- The chests the script places on the decoration layer.
TileMapScene.chest = { x = 2, y = 13 }
TileMapScene.turnedChest = { x = 4, y = 13 }
TileMapScene.mirroredChest = { x = 6, y = 13 }

-- The top three bits of a tile id flip it: across, upside down, axes swapped.
local FLIP_HORIZONTAL = 0x80000000
local FLIP_DIAGONAL = 0x20000000

local function pingPong(travelled, span)
    local t = travelled % (2 * span)
    if t < span then
        return t
    end
    return 2 * span - t
end

function TileMapScene.create(director)
    local scene = fw.Scene:create()
    local size = director:getWinSize()
    director:setClearColor({ r = 0.05, g = 0.05, b = 0.08, a = 1 })

    local meadow = fw.TMXTiledMap:createWithXML(MeadowMap.text(), "")
    scene:addChild(meadow)
    local decor = meadow:getLayer("decor")
    decor:setTileGID(MeadowMap.CHEST, TileMapScene.chest)
    decor:setTileGID(MeadowMap.CHEST, TileMapScene.turnedChest, FLIP_DIAGONAL)
    decor:setTileGID(MeadowMap.CHEST, TileMapScene.mirroredChest, FLIP_HORIZONTAL)
    local path = meadow:getLayer("ground"):getTileGIDAt({ x = 5, y = MeadowMap.pathRow })
    release_print(string.format("tilemap-demo: meadow '%s', %d layers, path tile %d",
        meadow:getProperty("title"), meadow:getLayerNum(), path))
    -- Asked with a second argument, a cell also answers its flip bits, as a
    -- signed word: the flip across is the sign bit.
    local gid, flags = decor:getTileGIDAt(TileMapScene.mirroredChest, 0)
    local sea = meadow:getLayer("ground"):getTileGIDAt({ x = 0, y = MeadowMap.height - 1 })
    release_print(string.format("tilemap-demo: mirrored chest tile %d, flags %d; the sea is %s",
        gid, flags, meadow:getPropertiesForGID(sea).kind))

    local island = fw.TMXTiledMap:create("island.tmx")
    island:setPosition(TileMapScene.islandPosition.x, TileMapScene.islandPosition.y)
    scene:addChild(island)
    local pier = island:getObjectGroup("harbour"):getObject("pier")
    release_print(string.format("tilemap-demo: island '%s', pier at (%d, %d)",
        island:getProperty("title"), pier.x, pier.y))

    local span = meadow:getContentSize().width - size.width
    local frame = 0
    scene:scheduleUpdateWithPriorityLua(function(dt)
        meadow:setPositionX(-pingPong(frame * TileMapScene.scrollSpeed, span))
        frame = frame + 1
    end, 0)
    return scene
end

return TileMapScene
