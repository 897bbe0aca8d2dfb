-- The easing demo's scene. On the left, nine panels each trace one ease
-- action's curve: the real action, wrapped round a move, is stepped through
-- its time on a node that is never shown, and the heights that node reaches
-- are drawn. Beside each panel a dot rises and falls under the same ease. On
-- the right a signal lamp plays a four-frame animation, a strip below it
-- holds each frame of that animation, and a card turns under an orbiting
-- camera. On the first frame every moving thing stands at its start and
-- every traced curve is complete, so that frame always looks the same.
local EasingScene = {}

local function point(x, y)
    return { x = x, y = y }
end

local function colour(r, g, b, a)
    return { r = r, g = g, b = b, a = a or 1 }
end

-- A panel's curve area in points: progress 0 at its bottom edge, 1 at its top.
EasingScene.panel = { width = 170, height = 120 }

-- The lower left corner of panel `index` (1 to 9, row by row from the top).
function EasingScene.panelOrigin(index)
    local column = (index - 1) % 3
    local row = math.floor((index - 1) / 3)
    return point(50 + column * 200, 440 - row * 190)
end

EasingScene.colours = {
    frame = colour(0.35, 0.40, 0.55),
    housing = colour(0.16, 0.18, 0.25),
    card = { r = 230, g = 200, b = 120 },
}

-- The eases shown, in panel order, each with the colour of its trace.
EasingScene.curves = {
    { name = "sine in-out", colour = colour(0.95, 0.45, 0.35),
      make = function(action) return fw.EaseSineInOut:create(action) end },
    { name = "exponential in", colour = colour(0.95, 0.75, 0.25),
      make = function(action) return fw.EaseExponentialIn:create(action) end },
    { name = "back out", colour = colour(0.55, 0.85, 0.35),
      make = function(action) return fw.EaseBackOut:create(action) end },
    { name = "elastic out", colour = colour(0.30, 0.80, 0.75),
      make = function(action) return fw.EaseElasticOut:create(action) end },
    { name = "bounce out", colour = colour(0.40, 0.60, 1.00),
      make = function(action) return fw.EaseBounceOut:create(action) end },
    { name = "rate 3 in", colour = colour(0.75, 0.50, 0.95),
      make = function(action) return fw.EaseIn:create(action, 3) end },
    { name = "circle in-out", colour = colour(0.95, 0.50, 0.75),
      make = function(action) return fw.EaseCircleActionInOut:create(action) end },
    { name = "quintic out", colour = colour(0.85, 0.85, 0.85),
      make = function(action) return fw.EaseQuinticActionOut:create(action) end },
    { name = "bezier", colour = colour(1.00, 0.60, 0.20),
      make = function(action)
          local ease = fw.EaseBezierAction:create(action)
          ease:setBezierParamer(0, 1.4, -0.4, 1)
          return ease
      end },
}

-- The lamp's frames, shown for `lampFrameTime` seconds each.
EasingScene.lampFrames = { "lamp-0.png", "lamp-1.png", "lamp-2.png", "lamp-3.png" }
EasingScene.lampFrameTime = 0.3
EasingScene.lampPlace = point(800, 480)
-- The strip's first picture and the distance between pictures.
EasingScene.stripStart = point(695, 300)
EasingScene.stripStep = 70
EasingScene.cardPlace = point(800, 120)

local function sequence(...)
    local action = fw.Sequence:new()
    action:init({ ... })
    return action
end

-- The heights (0 to 1) a node reaches under the ease at each of `steps` + 1
-- evenly spaced times, stepping the real action by hand.
local function trace(make, steps)
    local probe = fw.Node:create()
    local ease = make(fw.MoveBy:create(1, point(0, 1000)))
    ease:startWithTarget(probe)
    local heights = {}
    for i = 0, steps do
        ease:update(i / steps)
        heights[i] = probe:getPositionY() / 1000
    end
    ease:stop()
    return heights
end

local function drawPanel(stage, index, curve)
    local w, h = EasingScene.panel.width, EasingScene.panel.height
    local origin = EasingScene.panelOrigin(index)
    stage:drawRect(origin, point(origin.x + w, origin.y + h), EasingScene.colours.frame)

    local fine = trace(curve.make, 48)
    for i = 1, 48 do
        stage:drawSegment(point(origin.x + w * (i - 1) / 48, origin.y + h * fine[i - 1]),
            point(origin.x + w * i / 48, origin.y + h * fine[i]), 1.5, curve.colour)
    end
    -- Marks at every eighth of the time.
    local marks = trace(curve.make, 8)
    for i = 0, 8 do
        stage:drawDot(point(origin.x + w * i / 8, origin.y + h * marks[i]), 4, curve.colour)
    end
end

-- A dot beside the panel that rises and falls under the panel's ease (the
-- way down runs the ease's reverse).
local function addRunner(stage, index, curve)
    local origin = EasingScene.panelOrigin(index)
    local runner = fw.DrawNode:create()
    runner:drawDot(point(0, 0), 7, curve.colour)
    runner:setPosition(origin.x + EasingScene.panel.width + 16, origin.y)
    stage:addChild(runner, 1)
    local up = curve.make(fw.MoveBy:create(1.6, point(0, EasingScene.panel.height)))
    runner:runAction(fw.RepeatForever:create(sequence(up, fw.DelayTime:create(0.4), up:reverse(),
        fw.DelayTime:create(0.4))))
end

-- Each lamp picture is a 64 x 64 image; a frame covers the whole of it and
-- is shown for one delay unit.
EasingScene.lampSize = 64

local function lampAnimation()
    local side = EasingScene.lampSize
    local frames = {}
    for i, file in ipairs(EasingScene.lampFrames) do
        local picture = fw.SpriteFrame:create(file, { x = 0, y = 0, width = side, height = side })
        frames[i] = fw.AnimationFrame:create(picture, 1, { index = i })
    end
    return fw.Animation:create(frames, EasingScene.lampFrameTime)
end

local function addLamps(stage)
    local housing = fw.DrawNode:create()
    housing:drawSolidRect(point(660, 250), point(940, 600), EasingScene.colours.housing)
    stage:addChild(housing)

    local lamp = fw.Sprite:create(EasingScene.lampFrames[1])
    lamp:setPosition(EasingScene.lampPlace.x, EasingScene.lampPlace.y)
    lamp:setScale(2)
    stage:addChild(lamp, 1)
    lamp:runAction(fw.RepeatForever:create(fw.Animate:create(lampAnimation())))

    -- Each picture of the strip is the animation stopped in its frame's
    -- time: its own Animate, moved there by hand.
    local count = #EasingScene.lampFrames
    for i = 0, count - 1 do
        local still = fw.Sprite:create(EasingScene.lampFrames[1])
        still:setPosition(EasingScene.stripStart.x + i * EasingScene.stripStep, EasingScene.stripStart.y)
        stage:addChild(still, 1)
        local animate = fw.Animate:create(lampAnimation())
        animate:startWithTarget(still)
        animate:update((i + 0.5) / count)
    end
end

local function addCard(stage)
    local card = fw.Sprite:create()
    card:setTextureRect({ x = 0, y = 0, width = 160, height = 90 })
    card:setColor(EasingScene.colours.card)
    card:setPosition(EasingScene.cardPlace.x, EasingScene.cardPlace.y)
    stage:addChild(card, 1)
    -- The eye circles the card from straight in front, about its upright axis.
    card:runAction(fw.RepeatForever:create(sequence(fw.DelayTime:create(0.5),
        fw.OrbitCamera:create(2.5, 1, 0, 0, 360, 0, 0))))
end

function EasingScene.create(director)
    local scene = fw.Scene:create()
    director:setClearColor(colour(0.07, 0.08, 0.12))

    local stage = fw.DrawNode:create()
    scene:addChild(stage)
    for index, curve in ipairs(EasingScene.curves) do
        drawPanel(stage, index, curve)
        addRunner(stage, index, curve)
    end
    addLamps(stage)
    addCard(stage)
    return scene
end

return EasingScene
