-- The widgets demo's scene, on a 960 x 640 window:
--
-- * left, a panel: a layout whose background is res/panel.png nine-sliced
--   to 360 x 440, holding three buttons sliced from res/button*.png to
--   240 x 64: "Play" as it normally looks, "Hold" shown pressed (the darker
--   picture) and "Locked" disabled (the grey picture);
-- * right, three check boxes with captions: "Music" ticked, "Sound" not
--   ticked, "Hints" ticked but disabled, so it shows its grey disabled box
--   and tick (res/check-*-off.png);
-- * bottom right, clipping: a layout with a gradient background that clips
--   with the scissor box, holding a row of coloured tiles wider than itself
--   (the first and the last are cut at its edges), and inside it a layout
--   that clips with the stencil, holding a bar taller than itself;
-- * bottom left, two loading bars over dark tracks (an image view slicing
--   res/bar-track.png): 60 % filled from the left, 30 % from the right, each
--   with its percent as a text in a system font;
-- * at the right edge, a column: "SCORE 1280" in the bitmap font res/fonts/score.fnt,
--   a counter "0429" from the character map res/digits.png, res/photo.png
--   stretched by an image view to 120 x 80, and a text field holding "Ada".
-- * right of the check boxes, a narrow scroll view of ten coloured rows, scrolled halfway down its
--   container (the rows at its top and bottom edges are cut), with bounce on
--   and its scroll bar kept shown in yellow at the right edge.
-- * top left, a group of three radio buttons drawn with the check box's
--   pictures, the third selected by its index;
-- * top right, a horizontal list view of five coloured items 8 apart,
--   the last cut at the list's right edge.
--
-- Tapping a button or a check box prints what happened.
local WidgetsScene = {}

local FONT = "Liberation Sans"
local LOCAL_FILE = 0

local function colour(r, g, b, a)
    return { r = r, g = g, b = b, a = a or 255 }
end

local function size(width, height)
    return { width = width, height = height }
end

local function caption(text, fontSize)
    local label = fw.Label:createWithSystemFont(text, FONT, fontSize)
    label:setTextColor(colour(235, 235, 225))
    return label
end

local function button(title, x, y)
    local b = fwui.Button:create("button.png", "button-down.png", "button-off.png", LOCAL_FILE)
    b:setScale9Enabled(true)
    b:setCapInsets({ x = 16, y = 16, width = 32, height = 16 })
    b:setContentSize(size(240, 64))
    b:setTitleFontName(FONT)
    b:setTitleFontSize(28)
    b:setTitleText(title)
    b:setPosition(x, y)
    b:addClickEventListener(function(sender)
        release_print("widgets-demo: " .. title .. " clicked")
    end)
    return b
end

local function panel()
    local layout = fwui.Layout:create()
    layout:setContentSize(size(360, 440))
    layout:setPosition(60, 120)
    layout:setBackGroundImageScale9Enabled(true)
    layout:setBackGroundImage("panel.png", LOCAL_FILE)
    layout:setBackGroundImageCapInsets({ x = 12, y = 12, width = 24, height = 24 })

    layout:addChild(button("Play", 180, 340))
    local hold = button("Hold", 180, 220)
    hold:setHighlighted(true)
    layout:addChild(hold)
    local locked = button("Locked", 180, 100)
    locked:setEnabled(false)
    layout:addChild(locked)
    return layout
end

local function checkBox(parent, text, x, y, selected, enabled)
    local box = fwui.CheckBox:create("check-box.png", "", "check-cross.png", "check-box-off.png",
                                     "check-cross-off.png", LOCAL_FILE)
    box:setPosition(x, y)
    box:setSelected(selected)
    box:setEnabled(enabled)
    box:addEventListener(function(sender, eventType)
        -- 0 when the box was ticked, 1 when the tick was taken away.
        release_print("widgets-demo: " .. text .. (eventType == 0 and " on" or " off"))
    end)
    parent:addChild(box)
    local label = caption(text, 30)
    label:setAnchorPoint({ x = 0, y = 0.5 })
    label:setPosition(x + 40, y)
    parent:addChild(label)
end

local function clippingDemo()
    local outer = fwui.Layout:create()
    outer:setContentSize(size(400, 200))
    outer:setPosition(500, 60)
    outer:setBackGroundColorType(2)
    outer:setBackGroundColor(colour(40, 60, 110), colour(20, 25, 40))
    outer:setClippingType(1)
    outer:setClippingEnabled(true)

    local tints = {
        colour(230, 80, 70), colour(240, 170, 60), colour(230, 220, 80), colour(110, 200, 90),
        colour(70, 190, 200), colour(80, 120, 230), colour(160, 100, 220), colour(220, 100, 170),
    }
    for i, tint in ipairs(tints) do
        local tile = fwui.Layout:create()
        tile:setContentSize(size(52, 80))
        tile:setPosition(-40 + (i - 1) * 60, 110)
        tile:setBackGroundColorType(1)
        tile:setBackGroundColor(tint)
        outer:addChild(tile)
    end

    local inner = fwui.Layout:create()
    inner:setContentSize(size(300, 60))
    inner:setPosition(50, 20)
    inner:setClippingEnabled(true)
    local bar = fwui.Layout:create()
    bar:setContentSize(size(340, 200))
    bar:setPosition(-20, -70)
    bar:setBackGroundColorType(2)
    bar:setBackGroundColor(colour(250, 220, 90), colour(230, 90, 60))
    bar:setBackGroundColorVector({ x = 1, y = 0 })
    inner:addChild(bar)
    outer:addChild(inner)
    return outer
end

local function progress(parent, x, y, percent, direction)
    local track = fwui.ImageView:create("bar-track.png", LOCAL_FILE)
    track:setScale9Enabled(true)
    track:setCapInsets({ x = 10, y = 8, width = 28, height = 8 })
    track:setContentSize(size(200, 24))
    track:setPosition(x, y)
    parent:addChild(track)
    local bar = fwui.LoadingBar:create("bar.png", percent)
    bar:setDirection(direction)
    bar:setPosition(x, y)
    parent:addChild(bar)
    local text = fwui.Text:create(percent .. " %", FONT, 24)
    text:setTextColor(colour(235, 235, 225))
    text:setPosition(x + 150, y)
    parent:addChild(text)
end

local function pictureColumn(parent)
    local score = fwui.TextBMFont:create("SCORE 1280", "fonts/score.fnt")
    score:setScale(0.75)
    score:setPosition(872, 545)
    parent:addChild(score)
    parent:addChild(fwui.TextAtlas:create("0429", "digits.png", 20, 28, "0"):setPosition(870, 490))

    local view = fwui.ImageView:create("photo.png", LOCAL_FILE)
    view:ignoreContentAdaptWithSize(false)
    view:setContentSize(size(120, 80))
    view:setPosition(870, 405)
    parent:addChild(view)

    local field = fwui.TextField:create("Your name", FONT, 26)
    field:setMaxLengthEnabled(true)
    field:setMaxLength(12)
    field:setString("Ada")
    field:setPosition(870, 325)
    parent:addChild(field)
end

local function scrollDemo()
    local view = fwui.ScrollView:create()
    view:setContentSize(size(100, 260))
    view:setPosition(685, 300)
    view:setBackGroundColorType(1)
    view:setBackGroundColor(colour(44, 50, 64))
    view:setDirection(1)
    view:setBounceEnabled(true)
    view:setInnerContainerSize(size(100, 600))

    local tints = {
        colour(230, 80, 70), colour(240, 170, 60), colour(230, 220, 80), colour(110, 200, 90),
        colour(70, 190, 200), colour(80, 120, 230), colour(160, 100, 220), colour(220, 100, 170),
        colour(200, 200, 200), colour(120, 140, 160),
    }
    for i, tint in ipairs(tints) do
        local row = fwui.Layout:create()
        row:setContentSize(size(64, 56))
        row:setPosition(8, 600 - 60 * i + 2)
        row:setBackGroundColorType(1)
        row:setBackGroundColor(tint)
        view:addChild(row)
    end

    view:setScrollBarEnabled(true)
    view:setScrollBarColor(colour(250, 200, 60))
    view:setScrollBarOpacity(255)
    view:setScrollBarAutoHideEnabled(false)
    view:jumpToPercentVertical(50)
    return view
end

local function radioGroup(parent)
    local group = fwui.RadioButtonGroup:create()
    parent:addChild(group)
    for i = 0, 2 do
        local button = fwui.RadioButton:create("check-box.png", "", "check-cross.png", "check-box-off.png",
                                               "check-cross-off.png", LOCAL_FILE)
        button:setPosition(40 + 44 * i, 600)
        parent:addChild(button)
        group:addRadioButton(button)
    end
    group:setSelectedButton(2)
end

local function listDemo()
    local list = fwui.ListView:create()
    list:setDirection(2)
    list:setContentSize(size(260, 40))
    list:setPosition(660, 580)
    list:setBackGroundColorType(1)
    list:setBackGroundColor(colour(44, 50, 64))
    list:setItemsMargin(8)
    local tints = {
        colour(230, 80, 70), colour(240, 170, 60), colour(110, 200, 90), colour(80, 120, 230), colour(160, 100, 220),
    }
    for _, tint in ipairs(tints) do
        local item = fwui.Layout:create()
        item:setContentSize(size(48, 40))
        item:setBackGroundColorType(1)
        item:setBackGroundColor(tint)
        list:pushBackCustomItem(item)
    end
    list:jumpToLeft()
    return list
end

function WidgetsScene.create(director)
    local win = director:getWinSize()
    local scene = fw.Scene:create()
    scene:addChild(fw.LayerColor:create(colour(24, 28, 36), win.width, win.height))

    local title = caption("Widgets", 48)
    title:setPosition(win.width / 2, win.height - 50)
    scene:addChild(title)

    scene:addChild(panel())
    checkBox(scene, "Music", 540, 500, true, true)
    checkBox(scene, "Sound", 540, 430, false, true)
    checkBox(scene, "Hints", 540, 360, true, false)
    scene:addChild(clippingDemo())
    progress(scene, 170, 80, 60, 0)
    progress(scene, 170, 36, 30, 1)
    pictureColumn(scene)
    scene:addChild(scrollDemo())
    radioGroup(scene)
    scene:addChild(listDemo())
    return scene
end

return WidgetsScene
