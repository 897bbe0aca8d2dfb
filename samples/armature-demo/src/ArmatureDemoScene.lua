-- Two figures of one armature file: on the left one swinging its arm, whose
-- movement and frame events the script prints; on the right one held at the
-- middle of the arm's rise.
local ArmatureDemoScene = {}

ArmatureDemoScene.background = { r = 20, g = 25, b = 45, a = 255 }

-- The kinds a movement callback is told, by their numbers.
local movementEvents = { [0] = "started", [1] = "completed", [2] = "loop completed" }

local function swinging()
    local figure = atl.Armature:create("figure")
    figure:setPosition(240, 140)
    local animation = figure:getAnimation()
    animation:setMovementEventCallFunc(function(armature, kind, movement)
        release_print(string.format("armature-demo: %s %s of %s", movement, movementEvents[kind] or tostring(kind),
            armature:getName()))
    end)
    animation:setFrameEventCallFunc(function(bone, event, origin, current)
        release_print(string.format("armature-demo: event %s on %s at frame %d", event, bone:getName(), origin))
    end)
    animation:play("swing")
    return figure
end

local function held()
    local figure = atl.Armature:create("figure")
    figure:setPosition(640, 140)
    local names = {}
    for name in pairs(figure:getBoneDic()) do
        names[#names + 1] = name
    end
    table.sort(names)
    release_print("armature-demo: bones " .. table.concat(names, ", "))
    local animation = figure:getAnimation()
    animation:play("swing")
    -- Frame 15 of 60: the arm half way up.
    animation:gotoAndPause(15)
    return figure
end

function ArmatureDemoScene.create()
    atl.ArmatureDataManager:getInstance():addArmatureFileInfo("figure.json")
    local scene = fw.Scene:create()
    scene:addChild(fw.LayerColor:create(ArmatureDemoScene.background))
    scene:addChild(swinging())
    scene:addChild(held())
    return scene
end

return ArmatureDemoScene
