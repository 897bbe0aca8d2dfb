-- A lit cube turning under a camera that circles it: the cube is a model
-- read from an OBJ file, lit from straight above by a directional light and
-- everywhere by an ambient one, so its top shows its whole colour and its
-- sides a quarter of it, whichever way cube and camera turn.
local ModelDemoScene = {}

ModelDemoScene.background = { r = 0.08, g = 0.1, b = 0.18, a = 1 }
ModelDemoScene.colour = { r = 240, g = 160, b = 60 }
-- The 3D camera's flag; the cube and the lights answer only to it.
ModelDemoScene.cameraFlag = 2
-- The camera circles at this distance and height, a quarter turn a second.
ModelDemoScene.orbitRadius = 6
ModelDemoScene.orbitHeight = 8
ModelDemoScene.orbitSpeed = math.pi / 2

local function placeCamera(camera, angle)
    camera:setPosition3D({
        x = ModelDemoScene.orbitRadius * math.sin(angle),
        y = ModelDemoScene.orbitHeight,
        z = ModelDemoScene.orbitRadius * math.cos(angle),
    })
    camera:lookAt({ x = 0, y = 0, z = 0 }, { x = 0, y = 1, z = 0 })
end

function ModelDemoScene.create()
    local scene = fw.Scene:create()
    scene:getDefaultCamera():setBackgroundBrush(fw.CameraBackgroundBrush:createColorBrush(ModelDemoScene.background, 1))

    local size = fw.Director:getInstance():getWinSize()
    local camera = fw.Camera:createPerspective(60, size.width / size.height, 1, 100)
    camera:setCameraFlag(ModelDemoScene.cameraFlag)
    camera:setDepth(1)
    camera:setBackgroundBrush(fw.CameraBackgroundBrush:createDepthBrush(1))
    placeCamera(camera, 0)
    scene:addChild(camera)

    local cube = fw.Sprite3D:create("cube.obj")
    cube:setScale(2)
    cube:setColor(ModelDemoScene.colour)
    cube:setCameraMask(ModelDemoScene.cameraFlag)
    cube:runAction(fw.RepeatForever:create(fw.RotateBy:create(4, { x = 0, y = 360, z = 0 })))
    scene:addChild(cube)

    -- Three quarters of white from above, a quarter of white everywhere.
    local sun = fw.DirectionLight:create({ x = 0, y = -1, z = 0 }, { r = 191, g = 191, b = 191 })
    sun:setCameraMask(ModelDemoScene.cameraFlag)
    scene:addChild(sun)
    local ambient = fw.AmbientLight:create({ r = 64, g = 64, b = 64 })
    ambient:setCameraMask(ModelDemoScene.cameraFlag)
    scene:addChild(ambient)

    local box = cube:getAABB()
    release_print(string.format("model-demo: %d mesh, box from %g to %g", cube:getMeshCount(), box._min.x, box._max.x))

    local elapsed = 0
    local reported = false
    scene:scheduleUpdateWithPriorityLua(function(dt)
        elapsed = elapsed + dt
        placeCamera(camera, elapsed * ModelDemoScene.orbitSpeed)
        if not reported and elapsed >= 1 - 1e-6 then
            reported = true
            local at = camera:getPosition3D()
            -- Rounded to whole units: a frame's length varies a little.
            release_print(string.format("model-demo: after a second the camera is at x %d, z %d",
                math.floor(at.x + 0.5), math.floor(at.z + 0.5)))
        end
    end, 0)
    return scene
end

return ModelDemoScene
