-- The particle benchmark's game: S particle systems of P particles each,
-- with a 2 x 2 px texture, emitting continuously (P per lifetime), under
-- gravity and tangential acceleration, changing colour and size over their
-- life. S and P come from the environment variables FW_BENCH_SYSTEMS and
-- FW_BENCH_PARTICLES (the benchmark driver sets them; 20 and 1000 when
-- unset), so the same folder also runs under the farrowind program.
local function wholeNumber(name, default)
    local value = tonumber(os.getenv(name) or default)
    if not value or value < 1 or value ~= math.floor(value) then
        error(name .. " must be a whole number from 1, not " .. tostring(os.getenv(name)))
    end
    return value
end
local systems = wholeNumber("FW_BENCH_SYSTEMS", "20")
local particles = wholeNumber("FW_BENCH_PARTICLES", "1000")

local director = fw.Director:getInstance()
local size = director:getWinSize()
local scene = fw.Scene:create()
local dot = fw.Sprite:create("dot.png")
if not dot then
    error("dot.png could not be loaded")
end
local texture = dot:getTexture()

local columns = math.ceil(math.sqrt(systems))
local rows = math.ceil(systems / columns)
for i = 1, systems do
    local system = fw.ParticleSystemQuad:createWithTotalParticles(particles)
    system:setTexture(texture)
    system:setDuration(-1)
    system:setLife(2)
    system:setLifeVar(0)
    -- P per lifetime: the system holds about P once it has run that long.
    system:setEmissionRate(particles / 2)
    system:setAngle(90)
    system:setAngleVar(40)
    system:setSpeed(120)
    system:setSpeedVar(30)
    system:setGravity({ x = 0, y = -90 })
    system:setTangentialAccel(25)
    system:setTangentialAccelVar(10)
    system:setStartColor({ r = 1, g = 0.8, b = 0.2, a = 1 })
    system:setEndColor({ r = 0.8, g = 0.1, b = 0.1, a = 0.2 })
    system:setStartSize(2)
    system:setEndSize(6)
    local column = (i - 1) % columns
    local row = math.floor((i - 1) / columns)
    system:setPosition((column + 0.5) * size.width / columns, (row + 0.25) * size.height / rows)
    scene:addChild(system)
end

director:runWithScene(scene)
release_print("particle-game: " .. systems .. " systems of " .. particles .. " particles")
