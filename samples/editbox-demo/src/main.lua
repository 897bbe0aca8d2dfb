-- The edit box demo on a 960 x 640 window: a small form of three fields on
-- the light picture res/field.png (written by tools/sample-art/make_editbox_art.py).
--
-- * top, "Name": one line holding "Ada Lovelace" in dark ink;
-- * middle, "Password": one line holding "abc", shown as three dots;
-- * bottom, "Note": several lines, still empty, so its grey placeholder shows.
--
-- Tapping a field opens the keyboard on a native text input over it; the
-- demo prints what each field holds.
release_print("editbox-demo: starting")

local FONT = "Liberation Sans"
local LOCAL_FILE = 0
local SINGLE_LINE = 6
local PASSWORD = 0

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

local function field(scene, name, y, height)
    local box = fwui.EditBox:create(size(520, height), "field.png", LOCAL_FILE)
    box:setPosition(600, y)
    box:setFontName(FONT)
    box:setFontSize(32)
    box:setFontColor(colour(30, 30, 40))
    box:setPlaceholderFontName(FONT)
    box:setPlaceholderFontSize(28)
    box:setPlaceholderFontColor(colour(140, 140, 150))
    scene:addChild(box)
    scene:addChild(caption(name, 60, y))
    return box
end

local director = fw.Director:getInstance()
local win = director:getWinSize()
local scene = fw.Scene:create()
scene:addChild(fw.LayerColor:create(colour(24, 28, 36), win.width, win.height))

local name = field(scene, "Name", 500, 60)
name:setInputMode(SINGLE_LINE)
name:setText("Ada Lovelace")

local password = field(scene, "Password", 380, 60)
password:setInputMode(SINGLE_LINE)
password:setInputFlag(PASSWORD)
password:setMaxLength(12)
password:setText("abc")

local note = field(scene, "Note", 200, 160)
note:setPlaceHolder("Say something nice")

release_print("editbox-demo: name '" .. name:getText() .. "', a password of " .. #password:getText() ..
    " characters, the note '" .. note:getText() .. "' under '" .. note:getPlaceHolder() .. "'")
if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
