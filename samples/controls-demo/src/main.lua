-- The controls demo on a 960 x 640 window: the extension controls as a
-- settings panel.
--
-- * top, a slider from 0 to 100 over a rounded track, at 70;
-- * middle, two switches, the left one on (green), the right one off (grey);
-- * bottom, the colour picker: a hue ring around a saturation and
--   brightness disc on its panel.
--
-- The pictures are written by tools/sample-art/make_controls_art.py, the
-- colour picker's sheet by tools/sample-art/make_colour_picker_art.py.
-- What the controls answer is read back and printed.
release_print("controls-demo: starting")

local FONT = "Liberation Sans"

local function colour(r, g, b, a)
    return { r = r, g = g, b = b, a = a or 255 }
end

local function caption(text, x, y)
    local label = fw.Label:createWithSystemFont(text, FONT, 28)
    label:setTextColor(colour(235, 235, 225))
    label:setAnchorPoint({ x = 0, y = 0.5 })
    label:setPosition(x, y)
    return label
end

local function sprite(file)
    return fw.Sprite:create(file)
end

local function slider(scene)
    local s = fw.ControlSlider:create("slider-track.png", "slider-progress.png", "slider-thumb.png")
    s:setMinimumValue(0):setMaximumValue(100):setValue(70)
    s:setPosition(540, 540)
    scene:addChild(s)
    scene:addChild(caption("Volume", 60, 540))
    return s
end

local function switch(scene, on, x)
    local s = fw.ControlSwitch:create(sprite("switch-mask.png"), sprite("switch-on.png"), sprite("switch-off.png"),
        sprite("switch-thumb.png"))
    s:setOn(on, false)
    s:setPosition(x, 420)
    scene:addChild(s)
    return s
end

local director = fw.Director:getInstance()
local win = director:getWinSize()
local scene = fw.Scene:create()
scene:addChild(fw.LayerColor:create(colour(24, 28, 36), win.width, win.height))
local volume = slider(scene)
local music = switch(scene, true, 420)
local effects = switch(scene, false, 660)
scene:addChild(caption("Sound", 60, 420))
local picker = fw.ControlColourPicker:create()
picker:setPosition(480, 170)
scene:addChild(picker)
scene:addChild(caption("Colour", 60, 170))

release_print(string.format("controls-demo: the slider at %d, the switches %s and %s, the picker %s",
    volume:getValue(), music:isOn() and "on" or "off", effects:isOn() and "on" or "off",
    picker:getHuePicker() and "ready" or "missing"))
if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
