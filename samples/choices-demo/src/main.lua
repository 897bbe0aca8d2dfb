-- The choices demo on a 960 x 640 window: widgets a player picks a value or
-- an option with.
--
-- * top, a slider over a sliced track, its progress bar filled to 70 %;
-- * middle, three radio buttons in one group, "Normal" picked;
-- * bottom, a tab control of three headers along its top, the second tab
--   picked (its header zoomed), showing its green page.
--
-- The pictures are the widgets demo's, written by tools/sample-art/make_widgets_art.py.
-- Moving the slider, picking an option or a tab prints what happened.
release_print("choices-demo: starting")

local FONT = "Liberation Sans"
local LOCAL_FILE = 0

local function colour(r, g, b, a)
    return { r = r, g = g, b = b, a = a or 255 }
end

local function size(width, height)
    return { width = width, height = height }
end

local function caption(text, x, y)
    local label = fw.Label:createWithSystemFont(text, FONT, 28)
    label:setTextColor(colour(235, 235, 225))
    label:setAnchorPoint({ x = 0, y = 0.5 })
    label:setPosition(x, y)
    return label
end

local function slider(scene)
    local s = fwui.Slider:create("bar-track.png", "check-box.png", LOCAL_FILE)
    s:loadProgressBarTexture("bar.png", LOCAL_FILE)
    s:setScale9Enabled(true)
    s:setCapInsets({ x = 10, y = 8, width = 28, height = 8 })
    s:setContentSize(size(500, 24))
    s:setPosition(480, 520)
    s:setPercent(70)
    s:addEventListener(function(sender, eventType)
        release_print("choices-demo: volume " .. sender:getPercent())
    end)
    scene:addChild(s)
    scene:addChild(caption("Volume", 60, 520))
end

local function radioButtons(scene)
    local group = fwui.RadioButtonGroup:create()
    scene:addChild(group)
    for i, name in ipairs({ "Easy", "Normal", "Hard" }) do
        local x = 120 + (i - 1) * 260
        local button = fwui.RadioButton:create("check-box.png", "check-cross.png", LOCAL_FILE)
        button:setPosition(x, 400)
        scene:addChild(button)
        group:addRadioButton(button)
        scene:addChild(caption(name, x + 36, 400))
    end
    group:setSelectedButtonWithoutEvent(1)
    group:addEventListener(function(button, index, eventType)
        release_print("choices-demo: level " .. index)
    end)
end

local function tabs(scene)
    local control = fwui.TabControl:create()
    control:setContentSize(size(840, 260))
    control:setPosition(60, 40)
    control:setHeaderHeight(48)
    control:setHeaderWidth(160)
    control:setHeaderSelectedZoom(0.1)
    local pages = {
        { "Map", colour(60, 90, 160) },
        { "Team", colour(60, 150, 90) },
        { "Bag", colour(170, 110, 50) },
    }
    for i, page in ipairs(pages) do
        local header = fwui.TabHeader:create(page[1], "button.png", "button-down.png", LOCAL_FILE)
        header:setTitleFontName(FONT)
        header:setTitleFontSize(24)
        local container = fwui.Layout:create()
        container:setBackGroundColorType(1)
        container:setBackGroundColor(page[2])
        control:insertTab(i - 1, header, container)
    end
    control:setSelectTab(1)
    control:setTabChangedEventListener(function(index, eventType)
        release_print("choices-demo: tab " .. index)
    end)
    scene:addChild(control)
end

local director = fw.Director:getInstance()
local win = director:getWinSize()
local scene = fw.Scene:create()
scene:addChild(fw.LayerColor:create(colour(24, 28, 36), win.width, win.height))
slider(scene)
radioButtons(scene)
tabs(scene)
release_print("choices-demo: the slider at " .. 70 .. " %, option 1 and tab 1 picked")
if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
