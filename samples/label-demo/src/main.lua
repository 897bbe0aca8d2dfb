-- The labels demo: one screen of text in every kind of font the engine has.
-- A bitmap-font title (res/fonts/title.fnt, written from DejaVu Sans Bold by
-- fw_bmfont_writer), TrueType lines with an outline, a shadow and a glow,
-- Chinese text, system-font text with a stroke and a shadow, and a wrapped,
-- centred, underlined paragraph whose first word's letters bob up and down,
-- and a line set against the right side of its box.
-- The TrueType fonts are the ones Debian installs (fonts-dejavu-core,
-- fonts-wqy-microhei); the system font is found by name (fonts-liberation2).
release_print("label-demo: starting")

local director = fw.Director:getInstance()
local size = director:getWinSize()
local scene = fw.Scene:create()
director:setClearColor({ r = 0.10, g = 0.12, b = 0.22, a = 1 })

local SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
local SANS_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
local CJK = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

local CENTER = 1

-- Adds a label at (x, y) when its font could be made.
local function place(label, x, y)
    if label then
        label:setPosition(x, y)
        scene:addChild(label)
    else
        release_print("label-demo: a font is missing")
    end
    return label
end

-- Title: the bitmap font, tinted gold, with a dark shadow.
local title = place(fw.Label:createWithBMFont("fonts/title.fnt", "Farrowind Labels", CENTER),
                    size.width / 2, size.height - 50)
if title then
    title:setColor({ r = 255, g = 210, b = 90 })
    title:enableShadow({ r = 0, g = 0, b = 0, a = 200 }, { width = 3, height = -3 })
end

-- TrueType with an outline.
local outlined = place(fw.Label:createWithTTF({ fontFilePath = SANS_BOLD, fontSize = 40, outlineSize = 3 },
                                              "Outlined TrueType", CENTER),
                       size.width / 2, size.height - 130)
if outlined then
    outlined:setTextColor({ r = 255, g = 255, b = 255, a = 255 })
    outlined:enableOutline({ r = 220, g = 60, b = 60, a = 255 }, 3)
end

-- TrueType with a shadow, and italic.
local shadowed = place(fw.Label:createWithTTF("Shadowed and italic", SANS, 34), size.width / 2, size.height - 200)
if shadowed then
    shadowed:setTextColor({ r = 120, g = 220, b = 255, a = 255 })
    shadowed:enableShadow({ r = 0, g = 0, b = 0, a = 255 }, { width = 3, height = -3 })
    shadowed:enableItalics()
end

-- A distance-field label with a glow.
local glowing = place(fw.Label:createWithTTF({ fontFilePath = SANS_BOLD, fontSize = 44, distanceFieldEnabled = true },
                                             "Glowing", CENTER),
                      size.width / 4, size.height - 280)
if glowing then
    glowing:setTextColor({ r = 255, g = 255, b = 255, a = 255 })
    glowing:enableGlow({ r = 255, g = 200, b = 0, a = 255 })
end

-- Chinese text from the CJK font.
local chinese = place(fw.Label:createWithTTF("你好，世界", CJK, 40), size.width * 3 / 4, size.height - 280)
if chinese then
    chinese:setTextColor({ r = 140, g = 255, b = 140, a = 255 })
end

-- The system font, with a stroke and a shadow.
local system = place(fw.Label:createWithSystemFont("System font, stroked", "Liberation Sans", 32),
                     size.width / 2, size.height - 350)
if system then
    system:setTextColor({ r = 255, g = 240, b = 200, a = 255 })
    system:enableOutline({ r = 90, g = 40, b = 140, a = 255 }, 2)
    system:enableShadow({ r = 0, g = 0, b = 0, a = 160 }, { width = 2, height = -2 })
end

-- A paragraph wrapped in a box, centred and underlined.
local paragraph = place(fw.Label:createWithTTF(
    "Bouncing letters: labels wrap their text at words to fit the box they are given, " ..
    "align each line within it, and underline every line.", SANS, 24,
    { width = 700, height = 0 }, CENTER),
    size.width / 2, 140)
if paragraph then
    paragraph:enableUnderline()
end

-- A line set against the right side of a 400-point box: the box's width comes
-- from setWidth, the side from setHorizontalAlignment, the rest as before.
local RIGHT = 2
local boxed = fw.Label:create()
if boxed:initWithTTF({ fontFilePath = SANS, fontSize = 24 }, "right-aligned in its box") then
    boxed:setWidth(400)
    boxed:setHorizontalAlignment(RIGHT)
    boxed:setTextColor({ r = 255, g = 170, b = 60, a = 255 })
    place(boxed, size.width / 2, 50)
else
    release_print("label-demo: a font is missing")
end

-- The first word's letters bob up and down, frame by frame.
local letters = {}
if paragraph then
    for i = 0, 7 do
        local letter = paragraph:getLetter(i)
        if letter then
            letters[#letters + 1] = { sprite = letter, x = letter:getPositionX(), y = letter:getPositionY(), phase = i }
        end
    end
end
local frame = 0
scene:scheduleUpdateWithPriorityLua(function()
    frame = frame + 1
    for _, letter in ipairs(letters) do
        letter.sprite:setPosition(letter.x, letter.y + 6 * math.sin((frame + letter.phase * 4) * 0.15))
    end
end, 0)

if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
