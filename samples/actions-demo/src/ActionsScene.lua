-- The actions demo's scene: a stage drawn once into a draw node (a floor, a
-- grid, a frame, a track and a few curves) and actors that actions keep
-- moving: a dot sliding along the track, a square turning, a ball hopping, a
-- disc pulsing, a triangle leaning, a tile fading out and in, a tile changing
-- colour, a blinking light whose rounds a script function counts and a
-- marker steered from another node. On the first frame every action stands
-- at its start, so that frame always looks the same.
local ActionsScene = {}

local function point(x, y)
    return { x = x, y = y }
end

local function colour(r, g, b, a)
    return { r = r, g = g, b = b, a = a or 1 }
end

-- Colours of the stage and the actors, as the draw node takes them (0 to 1).
ActionsScene.colours = {
    floor = colour(0.20, 0.24, 0.32),
    grid = colour(0.16, 0.19, 0.27),
    frame = colour(0.50, 0.55, 0.70),
    track = colour(0.35, 0.40, 0.55),
    curve = colour(0.90, 0.75, 0.30),
    slider = colour(1.00, 0.55, 0.10),
    spinner = colour(0.10, 0.75, 0.70),
    hopper = colour(0.95, 0.30, 0.35),
    pulser = colour(0.80, 0.30, 0.85),
    leaner = colour(0.40, 0.85, 0.35),
    light = colour(1.00, 1.00, 0.60),
    marker = colour(0.55, 0.70, 1.00),
}

-- Where the actors start, in points of the 960 x 640 design.
ActionsScene.places = {
    slider = point(120, 200),
    spinner = point(160, 450),
    hopper = point(330, 400),
    pulser = point(500, 450),
    leaner = point(680, 450),
    fader = point(840, 470),
    tinter = point(840, 360),
    light = point(680, 330),
    marker = point(480, 110),
}

local function sequence(...)
    return fw.Sequence:create(...)
end

local function spawn(...)
    return fw.Spawn:create(...)
end

local function forever(action)
    return fw.RepeatForever:create(action)
end

-- There and back again, for any action with a reverse.
local function andBack(action)
    return forever(sequence(action, action:reverse()))
end

local function drawStage(size)
    local c = ActionsScene.colours
    local stage = fw.DrawNode:create()
    for x = 0, size.width, 80 do
        stage:drawLine(point(x, 60), point(x, size.height), c.grid)
    end
    for y = 60, size.height, 80 do
        stage:drawLine(point(0, y), point(size.width, y), c.grid)
    end
    stage:drawSolidRect(point(0, 0), point(size.width, 60), c.floor)
    stage:drawRect(point(40, 290), point(920, 600), c.frame)
    stage:drawSegment(point(120, 200), point(840, 200), 6, c.track)
    stage:drawCircle(ActionsScene.places.pulser, 64, 0, 48, false, c.frame)
    stage:drawQuadBezier(point(60, 250), point(480, 330), point(900, 250), 32, c.curve)
    stage:drawCubicBezier(point(60, 90), point(300, 20), point(660, 160), point(900, 90), 48, c.curve)
    return stage
end

-- A draw node holding one shape around its own origin, placed at `at`.
local function actor(parent, at, draw)
    local node = fw.DrawNode:create()
    draw(node)
    node:setPosition(at.x, at.y)
    parent:addChild(node, 1)
    return node
end

-- A plain square sprite of the given side (the shared white picture,
-- stretched), placed at `at`.
local function tile(parent, at, side)
    local sprite = fw.Sprite:create()
    sprite:setTextureRect({ x = 0, y = 0, width = side, height = side })
    sprite:setPosition(at.x, at.y)
    parent:addChild(sprite, 1)
    return sprite
end

local function populate(stage)
    local c = ActionsScene.colours
    local at = ActionsScene.places

    local slider = actor(stage, at.slider, function(d) d:drawDot(point(0, 0), 22, c.slider) end)
    slider:runAction(andBack(fw.MoveBy:create(2.5, point(720, 0))))

    local spinner = actor(stage, at.spinner, function(d)
        d:drawSolidRect(point(-45, -45), point(45, 45), c.spinner)
        d:drawSegment(point(-30, 0), point(30, 0), 5, c.floor)
    end)
    spinner:runAction(forever(fw.RotateBy:create(3, 360)))

    local hopper = actor(stage, at.hopper, function(d) d:drawDot(point(0, 0), 28, c.hopper) end)
    hopper:runAction(forever(fw.JumpBy:create(1.5, point(0, 0), 90, 2)))

    local pulser = actor(stage, at.pulser, function(d) d:drawSolidCircle(point(0, 0), 40, 0, 40, c.pulser) end)
    pulser:runAction(forever(sequence(fw.ScaleTo:create(0.8, 1.5), fw.ScaleTo:create(0.8, 1.0))))

    local leaner = actor(stage, at.leaner, function(d)
        d:drawTriangle(point(-45, -40), point(45, -40), point(0, 50), c.leaner)
    end)
    leaner:runAction(andBack(fw.SkewBy:create(1, 30, 0)))

    -- A fade out and its reverse, which fades back to where the first began.
    local fader = tile(stage, at.fader, 80)
    fader:runAction(andBack(fw.FadeOut:create(1.2)))

    local tinter = tile(stage, at.tinter, 80)
    tinter:runAction(forever(sequence(fw.TintTo:create(1, 255, 90, 90), fw.TintTo:create(1, 90, 170, 255),
        fw.TintTo:create(1, 255, 255, 255))))

    -- Each round of the light begins with a script function, handed the
    -- light and a table of its own.
    local light = actor(stage, at.light, function(d) d:drawDot(point(0, 0), 14, c.light) end)
    local round = { blinks = 3, count = 0 }
    local announce = fw.CallFunc:create(function(node, data)
        data.count = data.count + 1
        release_print(string.format("actions-demo: light round %d, %d blinks", data.count, data.blinks))
    end, round)
    light:runAction(forever(sequence(announce, fw.DelayTime:create(0.5), fw.Blink:create(1, round.blinks))))

    -- The marker draws nothing of its own accord: a plain node steers it,
    -- sliding it along the floor while it turns.
    local marker = actor(stage, at.marker, function(d)
        d:drawSolidRect(point(-20, -20), point(20, 20), c.marker)
    end)
    local driver = fw.Node:create()
    stage:addChild(driver)
    driver:runAction(andBack(fw.TargetedAction:create(marker,
        spawn(fw.MoveBy:create(2, point(300, 0)), fw.RotateBy:create(2, 180)))))
end

function ActionsScene.create(director)
    local scene = fw.Scene:create()
    local size = director:getWinSize()
    director:setClearColor(colour(0.07, 0.08, 0.12))

    local stage = drawStage(size)
    scene:addChild(stage)
    populate(stage)
    return scene
end

return ActionsScene
