-- The rich text demo on a 960 x 640 window: one rich text read from markup,
-- wrapped at 800 points, its top left corner at (80, 600):
--
-- * first row, the widgets demo's photo inline, drawn 96 x 96 (twice its
--   size) by the markup's width and height;
-- * then a large golden bold heading;
-- * then a paragraph of runs in italics, bold, underlined, struck, coloured,
--   small and big, outlined and shadowed, wrapped by word at the
--   widget's width, with a link (blue, underlined) that the application
--   opens when tapped.
--
-- Below it, a second rich text built element by element, its bottom left
-- corner at (80, 40): the photo as a nine-slice sprite stretched to 240 x 96
-- (its 8-pixel rim kept, the middle stretched), then a text run in green.
--
-- The photo is written by tools/sample-art/make_widgets_art.py.
release_print("rich-text-demo: starting")

local function colour(r, g, b, a)
    return { r = r, g = g, b = b, a = a or 255 }
end

local MARKUP = table.concat({
    '<img src="photo.png" width="96" height="96"/><br/>',
    '<font size="40" color="#ffd040"><b>Rich text</b></font><br/>',
    'Runs of text in <i>italics</i>, <b>bold</b>, <u>underlined</u> and <del>struck</del>, ',
    'in <font color="#ff6060">colour</font>, <small>small</small> and <big>big</big>; ',
    '<outline color="#c02020" size="2">outlined</outline> and ',
    '<shadow color="#8090b0" offsetWidth="3" offsetHeight="-3">shadowed</shadow>. ',
    'Words wrap at the width of the widget, ',
    'and a link opens <a href="https://example.com/">in the browser</a> &amp; nowhere else.',
})

local director = fw.Director:getInstance()
local win = director:getWinSize()
local scene = fw.Scene:create()
scene:addChild(fw.LayerColor:create(colour(24, 28, 36), win.width, win.height))

local text = fwui.RichText:createWithXML(MARKUP, {
    KEY_FONT_FACE = "Liberation Sans",
    KEY_FONT_SIZE = 28,
    KEY_ANCHOR_TEXT_LINE = "VALUE_TEXT_LINE_UNDER",
})
text:setVerticalSpace(6)
text:setMaxLineWidth(800)
text:setAnchorPoint({ x = 0, y = 1 })
text:setPosition(80, 600)
text:formatText()
scene:addChild(text)
local size = text:getContentSize()
release_print(string.format("rich-text-demo: laid out %d x %d", size.width, math.floor(size.height)))

local WHITE = { r = 255, g = 255, b = 255 }
local framed = fwui.Scale9Sprite:create({ x = 8, y = 8, width = 32, height = 32 }, "photo.png")
framed:setPreferredSize({ width = 240, height = 96 })
local built = fwui.RichText:create()
built:pushBackElement(fwui.RichElementCustomNode:create(1, WHITE, 255, framed))
built:pushBackElement(fwui.RichElementText:create(2, { r = 120, g = 220, b = 120 }, 255,
    "  built from elements", "Liberation Sans", 28))
built:setAnchorPoint({ x = 0, y = 0 })
built:setPosition(80, 40)
built:formatText()
scene:addChild(built)
local row = built:getContentSize()
release_print(string.format("rich-text-demo: elements laid out %d high", math.floor(row.height)))

if director:getRunningScene() then
    director:replaceScene(scene)
else
    director:runWithScene(scene)
end
