-- The parallax map demo's scene: three depths of one landscape in a parallax
-- node that a script component scrolls. Nearest is a ground strip from a TMX
-- map, at the full scroll; behind it a row of hills from another TMX map, at
-- half of it and drawn through a haze shader kept in the program cache; at
-- the back a band of clouds from a tile-map atlas (one map pixel a cell), at
-- a quarter. The script turns one cloud grey into white and reads a few
-- cells back, including one outside the cloud map, which is refused.
local Maps = require("Maps")

local ParallaxMapScene = {}

ParallaxMapScene.sky = { r = 30, g = 40, b = 90, a = 255 }
ParallaxMapScene.ratios = { clouds = 0.25, hills = 0.5, ground = 1 }
-- Where each depth's bottom edge sits, in points from the screen's bottom.
ParallaxMapScene.heights = { clouds = 540, hills = 96, ground = 0 }
-- The cloud the script whitens, a grey one in the map.
ParallaxMapScene.whitened = { x = 3, y = 0 }
ParallaxMapScene.hazeKey = "parallax-map-demo.haze"

-- Tiles as the batch draws them, mixed half-way towards a pale blue, so the
-- hills look further away.
local HAZE_VERTEX = [[
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying vec4 v_colour;
varying vec2 v_texCoord;
void main()
{
    gl_Position = FW_MVPMatrix * a_position;
    v_colour = a_color;
    v_texCoord = a_texCoord;
}
]]
local HAZE_FRAGMENT = [[
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_colour;
varying vec2 v_texCoord;
void main()
{
    vec4 c = v_colour * texture2D(FW_Texture0, v_texCoord);
    gl_FragColor = vec4(mix(c.rgb, vec3(0.6, 0.7, 0.85) * c.a, 0.5), c.a);
}
]]

local function point(x, y)
    return { x = x, y = y }
end

-- The haze program, made once and then found in the shared cache by key.
local function hazeProgram()
    local cache = fw.GLProgramCache:getInstance()
    local program = cache:getGLProgram(ParallaxMapScene.hazeKey)
    if not program then
        program = fw.GLProgram:createWithByteArrays(HAZE_VERTEX, HAZE_FRAGMENT)
        assert(program, "the haze shader did not build")
        cache:addGLProgram(program, ParallaxMapScene.hazeKey)
    end
    return cache:getGLProgram(ParallaxMapScene.hazeKey)
end

local function clouds()
    local atlas = fw.TileMapAtlas:create("clouds.png", "clouds.tga", 64, 32)
    local cell = ParallaxMapScene.whitened
    local before = atlas:getTileAt(cell).r
    atlas:setTile({ r = 1, g = 0, b = 0 }, cell)
    local outside = pcall(atlas.getTileAt, atlas, point(99, 0))
    release_print(string.format("parallax-map-demo: cloud %d turned from tile %d to %d; a cell outside the map is %s",
        cell.x, before, atlas:getTileAt(cell).r, outside and "read" or "refused"))
    return atlas
end

local function hills()
    local map = fw.TMXTiledMap:createWithXML(Maps.hills(), "")
    local layer = map:getLayer("hills")
    layer:setGLProgramState(fw.GLProgramState:create(hazeProgram()))
    release_print(string.format("parallax-map-demo: hills '%s' drawn with the cached haze program: %s",
        map:getProperty("title"), tostring(layer:getGLProgram() == hazeProgram())))
    return map
end

local function ground()
    local map = fw.TMXTiledMap:createWithXML(Maps.ground(), "")
    local layer = map:getLayer("ground")
    release_print(string.format("parallax-map-demo: ground %dx%d cells, post tile %d at column %d",
        layer:getLayerSize().width, layer:getLayerSize().height,
        (layer:getTileGIDAt(point(Maps.firstPost, 0))), Maps.firstPost))
    return map
end

function ParallaxMapScene.create(director)
    local scene = fw.Scene:create()
    local size = director:getWinSize()
    scene:addChild(fw.LayerColor:create(ParallaxMapScene.sky, size.width, size.height))

    local land = fw.ParallaxNode:create()
    local ratios, heights = ParallaxMapScene.ratios, ParallaxMapScene.heights
    land:addChild(clouds(), 1, point(ratios.clouds, 0), point(0, heights.clouds))
    land:addChild(hills(), 2, point(ratios.hills, 0), point(0, heights.hills))
    land:addChild(ground(), 3, point(ratios.ground, 0), point(0, heights.ground))

    local scroller = fw.ComponentLua:create("Scroller.lua")
    land:addComponent(scroller)
    land:setPositionX(-scroller:getScriptObject().start)
    scene:addChild(land)
    return scene
end

return ParallaxMapScene
