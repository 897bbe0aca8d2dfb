-- An agent walking a navigation mesh, seen from above as a map: the floor
-- (19.2 x 19.2 units, x to the right and z up the screen, 30 pixels a
-- unit), the goal, the agent's marker, a dot for each navigation update its
-- move callback heard, and a 3D motion streak behind the marker.
--
-- The mesh is stepped by a fixed 1/30 s once per scene update, so where the
-- agent stands depends only on how many updates ran.
local NavMeshDemoScene = {}

NavMeshDemoScene.background = { r = 20 / 255, g = 24 / 255, b = 40 / 255, a = 1 }
NavMeshDemoScene.floorColour = { r = 60 / 255, g = 70 / 255, b = 90 / 255, a = 1 }
NavMeshDemoScene.goalColour = { r = 1, g = 200 / 255, b = 60 / 255, a = 1 }
NavMeshDemoScene.markerColour = { r = 240 / 255, g = 80 / 255, b = 90 / 255, a = 1 }
NavMeshDemoScene.stepColour = { r = 1, g = 1, b = 1, a = 1 }
NavMeshDemoScene.start = { x = 2, y = 0, z = 2 }
NavMeshDemoScene.goal = { x = 16, y = 0, z = 16 }
NavMeshDemoScene.step = 1 / 30

-- Map pixels of a point on the floor.
function NavMeshDemoScene.toMap(p)
    return { x = 192 + 30 * p.x, y = 32 + 30 * p.z }
end

local function addFloor(scene)
    local map = fw.DrawNode:create()
    map:drawSolidRect(NavMeshDemoScene.toMap({ x = 0, z = 0 }), NavMeshDemoScene.toMap({ x = 19.2, z = 19.2 }),
        NavMeshDemoScene.floorColour)
    map:drawSolidCircle(NavMeshDemoScene.toMap(NavMeshDemoScene.goal), 14, 0, 32, NavMeshDemoScene.goalColour)
    scene:addChild(map)
end

function NavMeshDemoScene.create()
    local scene = fw.Scene:create()
    fw.Director:getInstance():setClearColor(NavMeshDemoScene.background)
    addFloor(scene)

    local mesh = fw.NavMesh:create("floor.set", "floor.gset")
    assert(mesh, "floor.set did not load")
    -- The scene keeps the mesh for its life.
    scene:setUserObject(mesh)

    -- The agent rides a node of its own that draws nothing; the agent moves
    -- it, and the marker follows it.
    local walker = fw.Node:create()
    walker:setPosition3D(NavMeshDemoScene.start)
    scene:addChild(walker)
    local agent = fw.NavMeshAgent:create({ radius = 0.6, maxSpeed = 3.5, maxAcceleration = 8 })
    walker:addComponent(agent)
    mesh:addNavMeshAgent(agent)

    local streak = fw.MotionStreak3D:create(2, -1, 16, { r = 120, g = 220, b = 255 }, "trail.png")
    assert(streak, "trail.png did not load")
    streak:setSweepAxis({ x = -1, y = 1, z = 0 })
    scene:addChild(streak)

    local steps = fw.DrawNode:create()
    scene:addChild(steps)
    local marker = fw.DrawNode:create()
    marker:drawDot({ x = 0, y = 0 }, 12, NavMeshDemoScene.markerColour)
    scene:addChild(marker)

    local function place()
        local spot = NavMeshDemoScene.toMap(walker:getPosition3D())
        marker:setPosition(spot)
        streak:setPosition3D({ x = spot.x, y = spot.y, z = 0 })
    end
    place()

    agent:move(NavMeshDemoScene.goal, function(moving, _)
        local spot = NavMeshDemoScene.toMap(moving:getOwner():getPosition3D())
        steps:drawDot(spot, 3, NavMeshDemoScene.stepColour)
    end)

    scene:scheduleUpdateWithPriorityLua(function()
        mesh:update(NavMeshDemoScene.step)
        place()
    end, 0)
    return scene
end

return NavMeshDemoScene
