-- The layers demo's scene: a gradient sky, a landscape of three depths in a
-- parallax node (far mountains, middle hills, near ground), each with a
-- marker post, and a half-transparent panel showing a score and a line of
-- digits from a character map. The update scrolls the parallax node by the
-- frame count, so the far layers move less than the near one and a given
-- frame always looks the same.
local LayersScene = {}

local function point(x, y)
    return { x = x, y = y }
end

-- Draw-node colours (0 to 1) and layer colours (0 to 255).
local function colourF(r, g, b)
    return { r = r, g = g, b = b, a = 1 }
end

local function colourB(r, g, b, a)
    return { r = r, g = g, b = b, a = a or 255 }
end

-- How far each depth moves for the parallax node's movement, and where its
-- marker post stands in its own layer.
LayersScene.ratios = { far = 0.25, middle = 0.5, near = 1 }
LayersScene.markerX = 600
LayersScene.landWidth = 2400

-- The parallax node's position at a frame: scrolling left, wrapping after
-- 1200 points.
function LayersScene.scrollAt(frame)
    return -((300 + 4 * frame) % 1200)
end

local function farMountains()
    local node = fw.DrawNode:create()
    local rock = colourF(0.42, 0.36, 0.62)
    for x = -120, LayersScene.landWidth, 240 do
        node:drawTriangle(point(x, 0), point(x + 300, 0), point(x + 150, 260), rock)
    end
    -- A pale tower, tall enough to rise over the hills in front.
    node:drawSolidRect(point(LayersScene.markerX, 0), point(LayersScene.markerX + 24, 300),
        colourF(0.85, 0.80, 1.00))
    return node
end

local function middleHills()
    local node = fw.DrawNode:create()
    local grass = colourF(0.25, 0.55, 0.30)
    for x = 0, LayersScene.landWidth, 200 do
        node:drawSolidCircle(point(x, 0), 110, 0, 48, grass)
    end
    node:drawSolidRect(point(LayersScene.markerX, 0), point(LayersScene.markerX + 24, 220),
        colourF(1.00, 0.85, 0.20))
    return node
end

local function nearGround()
    local ground = fw.LayerColor:create(colourB(90, 60, 40), LayersScene.landWidth, 80)
    local post = fw.LayerColor:create(colourB(230, 50, 50), 24, 140)
    post:setPosition(LayersScene.markerX, 80)
    ground:addChild(post)
    return ground
end

local function scorePanel()
    local panel = fw.LayerColor:create(colourB(0, 0, 0, 128), 330, 110)
    panel:setPosition(610, 510)
    -- From the image and the item size; each byte picks the item byte - '0'.
    local score = fw.LabelAtlas:_create("004250", "digits.png", 24, 32, string.byte("0"))
    score:setPosition(20, 60)
    panel:addChild(score)
    -- From the character map's property list, tinted.
    local line = fw.LabelAtlas:_create("1234567890", "digits.plist")
    line:setColor({ r = 255, g = 220, b = 0 })
    line:setPosition(20, 15)
    panel:addChild(line)
    return panel
end

function LayersScene.create(director)
    local scene = fw.Scene:create()
    local size = director:getWinSize()

    -- The sky runs from its start colour at the top to its end at the bottom.
    local sky = fw.LayerGradient:create(colourB(30, 40, 110), colourB(250, 170, 90))
    scene:addChild(sky)

    local land = fw.ParallaxNode:create()
    land:addChild(farMountains(), 1, point(LayersScene.ratios.far, 0), point(0, 160))
    land:addChild(middleHills(), 2, point(LayersScene.ratios.middle, 0), point(0, 80))
    land:addChild(nearGround(), 3, point(LayersScene.ratios.near, 0), point(0, 0))
    land:setPosition(LayersScene.scrollAt(0), 0)
    scene:addChild(land)

    scene:addChild(scorePanel())

    local frame = 0
    scene:scheduleUpdateWithPriorityLua(function()
        frame = frame + 1
        land:setPosition(LayersScene.scrollAt(frame), 0)
    end, 0)
    return scene
end

return LayersScene
