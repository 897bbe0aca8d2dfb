-- The particle demo's scene: built-in effects in the corners, an effect read
-- from a property list (its ring picture embedded in the file) in the middle,
-- and two meteors drawn together by one batch node.
local ParticleScene = {}

-- Seconds each effect runs before the first frame, so that a screenshot of
-- the first frames shows them in full flow rather than just starting.
ParticleScene.warmUp = 2.0
local step = 1 / 30

local function warm(system)
    for _ = 1, math.floor(ParticleScene.warmUp / step) do
        system:update(step)
    end
end

function ParticleScene.create(director)
    local scene = fw.Scene:create()
    local size = director:getWinSize()
    director:setClearColor({ r = 0.02, g = 0.02, b = 0.06, a = 1 })

    -- Built-in effects, each moved from the place it picks for itself.
    local fire = fw.ParticleFire:create()
    fire:setPosition(size.width * 0.17, 60)
    scene:addChild(fire)

    local galaxy = fw.ParticleGalaxy:create()
    galaxy:setPosition(size.width * 0.19, size.height * 0.75)
    scene:addChild(galaxy)

    local sun = fw.ParticleSun:create()
    sun:setPosition(size.width * 0.81, size.height * 0.75)
    scene:addChild(sun)

    -- The property list places its own emitter in the middle.
    local ring = fw.ParticleSystemQuad:create("ring.plist")
    scene:addChild(ring)

    -- Two meteors in one batch node: one draw for both.
    local first = fw.ParticleMeteor:createWithTotalParticles(100)
    local batch = fw.ParticleBatchNode:createWithTexture(first:getTexture())
    scene:addChild(batch)
    for i, meteor in ipairs({ first, fw.ParticleMeteor:createWithTotalParticles(100) }) do
        meteor:setPosition(size.width * (0.68 + 0.16 * (i - 1)), size.height * 0.22)
        batch:addChild(meteor)
    end

    for _, system in ipairs({ fire, galaxy, sun, ring }) do
        warm(system)
    end
    for _, meteor in ipairs(batch:getChildren()) do
        warm(meteor)
    end
    return scene
end

return ParticleScene
