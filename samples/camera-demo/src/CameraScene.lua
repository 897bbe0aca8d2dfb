-- The demo's scene on a 960 x 640 stage, seen through two cameras:
--   the scene's default camera (flag 1) clears the frame with a colour brush
--   and draws three squares along the bottom;
--   a zoom camera (flag 2, depth 1) sees the quarter of the world between the
--   origin and (480, 320) stretched over the whole screen, so the yellow
--   square placed at (120, 200) shows twice as large at (240, 400). Its depth
--   brush clears only the depth, keeping what the default camera drew.
-- Nodes choose their camera by their camera mask: the squares along the
-- bottom have mask 1, the yellow and magenta squares mask 2. The magenta one
-- lies outside the zoom camera's view, which the camera's frustum test tells.
local CameraScene = {}

CameraScene.background = { r = 0.08, g = 0.1, b = 0.18, a = 1 }

-- Squares as {x, y, size, colour}, in world points.
CameraScene.bottomSquares = {
    { x = 40, y = 40, size = 80, colour = { r = 0.9, g = 0.2, b = 0.2, a = 1 } },
    { x = 160, y = 40, size = 80, colour = { r = 0.2, g = 0.8, b = 0.3, a = 1 } },
    { x = 280, y = 40, size = 80, colour = { r = 0.2, g = 0.4, b = 0.9, a = 1 } },
}
CameraScene.yellow = { x = 120, y = 200, size = 80, colour = { r = 1, g = 0.85, b = 0.1, a = 1 } }
CameraScene.magenta = { x = 600, y = 100, size = 80, colour = { r = 0.9, g = 0.2, b = 0.8, a = 1 } }

-- The zoom camera's flag: the bit USER1 of the camera flags.
CameraScene.zoomFlag = 2

local function drawSquares(squares, mask)
    local node = fw.DrawNode:create()
    for _, s in ipairs(squares) do
        node:drawSolidRect({ x = s.x, y = s.y }, { x = s.x + s.size, y = s.y + s.size }, s.colour)
    end
    node:setCameraMask(mask)
    return node
end

-- The box of a square, a little thick so that the frustum test has depth.
local function boxOf(s)
    return fw.AABB:new({ x = s.x, y = s.y, z = -1 }, { x = s.x + s.size, y = s.y + s.size, z = 1 })
end

local function addZoomCamera(scene)
    local zoom = fw.Camera:createOrthographic(480, 320, -1024, 1024)
    zoom:setCameraFlag(CameraScene.zoomFlag)
    zoom:setDepth(1)
    zoom:setPosition3D({ x = 0, y = 0, z = 0 })
    -- Straight down the z axis; the up vector defaults to y.
    zoom:lookAt({ x = 0, y = 0, z = -1 })
    zoom:setBackgroundBrush(fw.CameraBackgroundBrush:createDepthBrush(1))
    scene:addChild(zoom)
    return zoom
end

function CameraScene.create()
    local scene = fw.Scene:create()
    scene:getDefaultCamera():setBackgroundBrush(fw.CameraBackgroundBrush:createColorBrush(CameraScene.background, 1))
    scene:addChild(drawSquares(CameraScene.bottomSquares, 1))
    scene:addChild(drawSquares({ CameraScene.yellow, CameraScene.magenta }, CameraScene.zoomFlag))
    local zoom = addZoomCamera(scene)

    local seesYellow = zoom:isVisibleInFrustum(boxOf(CameraScene.yellow))
    local seesMagenta = zoom:isVisibleInFrustum(boxOf(CameraScene.magenta))
    release_print(string.format("camera-demo: the zoom camera has flag %d, depth %d and a brush of kind %d",
                                zoom:getCameraFlag(), zoom:getDepth(), zoom:getBackgroundBrush():getBrushType()))
    release_print(string.format("camera-demo: yellow in view %s, magenta in view %s", tostring(seesYellow),
                                tostring(seesMagenta)))
    return scene
end

return CameraScene
