-- The demo's scene: a stage of sprites that a per-frame update moves (balls
-- bouncing, stars turning, arrows sliding and turning round) in front of a
-- background fading through the palette below. Everything moves by the
-- frame count, not by the frame time, so a given frame always looks the same.
local DemoScene = {}

-- Background colours, visited in order and back to the first.
DemoScene.palette = {
    { r = 0.08, g = 0.10, b = 0.30 },
    { r = 0.05, g = 0.35, b = 0.40 },
    { r = 0.30, g = 0.12, b = 0.35 },
}
-- Frames spent fading from one palette colour to the next.
DemoScene.framesPerColour = 90

-- The background colour after `frame` updates.
function DemoScene.colourAt(frame)
    local palette = DemoScene.palette
    local steps = DemoScene.framesPerColour
    local position = frame % (#palette * steps)
    local index = math.floor(position / steps)
    local t = (position % steps) / steps
    local from = palette[index + 1]
    local to = palette[(index + 1) % #palette + 1]
    return {
        r = from.r + (to.r - from.r) * t,
        g = from.g + (to.g - from.g) * t,
        b = from.b + (to.b - from.b) * t,
        a = 1,
    }
end

-- Side of a floor tile in pixels ("tile.png" is 48 x 48).
DemoScene.tileSize = 48
-- Height above the floor at which the balls turn round, and the balls' radius.
DemoScene.bounceHeight = 220
local ballRadius = 30

-- Distance travelled after `frame` frames by something going back and forth
-- over `span` at `speed` pixels a frame, and whether it is on its way back.
local function pingPong(frame, span, speed)
    local travelled = (frame * speed) % (2 * span)
    if travelled < span then
        return travelled, false
    end
    return 2 * span - travelled, true
end

-- Builds the stage's sprites and answers the function that places them for
-- a frame number.
local function populateStage(stage, size)
    local width, height = size.width, size.height
    local tile = DemoScene.tileSize

    -- A floor of tiles along the bottom edge; they never move.
    for i = 0, math.ceil(width / tile) - 1 do
        local floorTile = fw.Sprite:create("tile.png")
        floorTile:setPosition(tile / 2 + i * tile, tile / 2)
        stage:addChild(floorTile)
    end

    -- Balls bouncing on the floor, each with its own phase; the last two are
    -- see-through.
    local balls = {}
    local ballCount = 5
    for i = 1, ballCount do
        local ball = fw.Sprite:create("ball.png")
        ball:setOpacity(i > 3 and 140 or 255)
        stage:addChild(ball, 2)
        balls[i] = { sprite = ball, x = width * i / (ballCount + 1), phase = i * 17 }
    end

    -- Stars turning at different speeds; the middle one is tinted pink,
    -- the last one spins backwards at half size.
    local stars = {}
    local starDefs = {
        { x = 0.2, speed = 3, scale = 1.0, colour = nil },
        { x = 0.5, speed = 5, scale = 1.5, colour = { r = 255, g = 120, b = 200 } },
        { x = 0.8, speed = -7, scale = 0.6, colour = nil },
    }
    for i, def in ipairs(starDefs) do
        local star = fw.Sprite:create("star.png")
        star:setPosition(width * def.x, height - 90)
        star:setScale(def.scale)
        if def.colour then
            star:setColor(def.colour)
        end
        stage:addChild(star, 1)
        stars[i] = { sprite = star, speed = def.speed }
    end

    -- White arrows tinted by their node colour, sliding across the middle;
    -- each is flipped to point left while it travels back. The second starts
    -- further on, so the two are seldom side by side.
    local arrows = {}
    local arrowDefs = {
        { y = height * 0.55, speed = 4, start = 0, colour = { r = 90, g = 200, b = 255 } },
        { y = height * 0.55 - 70, speed = 6, start = 100, colour = { r = 140, g = 255, b = 110 } },
    }
    for i, def in ipairs(arrowDefs) do
        local arrow = fw.Sprite:create("arrow.png")
        arrow:setColor(def.colour)
        stage:addChild(arrow, 3)
        arrows[i] = { sprite = arrow, y = def.y, speed = def.speed, start = def.start }
    end

    return function(frame)
        for _, ball in ipairs(balls) do
            -- Quadratic height over a bounce: the ball slows at the top.
            local t = ((frame + ball.phase) % 60) / 60
            local lift = 4 * t * (1 - t) * DemoScene.bounceHeight
            ball.sprite:setPosition(ball.x, tile + ballRadius + lift)
        end
        for _, star in ipairs(stars) do
            star.sprite:setRotation((frame * star.speed) % 360)
        end
        for _, arrow in ipairs(arrows) do
            local margin = 40
            local offset, back = pingPong(frame + arrow.start, width - 2 * margin, arrow.speed)
            arrow.sprite:setPosition(margin + offset, arrow.y)
            arrow.sprite:setFlippedX(back)
        end
    end
end

function DemoScene.create(director)
    local scene = fw.Scene:create()
    local size = director:getWinSize()

    local stage = fw.Node:create()
    stage:setName("stage")
    stage:setContentSize(size)
    scene:addChild(stage)
    local place = populateStage(stage, size)

    local frame = 0
    director:setClearColor(DemoScene.colourAt(frame))
    place(frame)
    scene:scheduleUpdateWithPriorityLua(function(dt)
        frame = frame + 1
        director:setClearColor(DemoScene.colourAt(frame))
        place(frame)
    end, 0)
    return scene
end

return DemoScene
