-- The menu demo's scene: a title over a menu of four items laid out in a
-- column. "Play" is a system-font item with a tap handler; "Start" is an
-- image item (a button in three states, res/button*.png) with a caption; the
-- sound switch is a toggle of two font items, switched once so that it shows
-- its second state; "Options" is a label item, disabled, so it shows the
-- disabled grey. Tapping an item prints what it does; so does the back key,
-- which the script presses once the menu is up.
local MenuScene = {}

local FONT = "Liberation Sans"

local function colour(r, g, b, a)
    return { r = r, g = g, b = b, a = a or 255 }
end

-- A tap handler that reports the item's tag.
local function report(what)
    return function(tag, item)
        release_print("menu-demo: " .. what .. " (tag " .. tag .. ")")
    end
end

local function title(size)
    local label = fw.Label:createWithSystemFont("Main Menu", FONT, 48)
    label:setTextColor(colour(240, 230, 200))
    label:setPosition(size.width / 2, size.height - 60)
    return label
end

local function playItem()
    local item = fw.MenuItemFont:create("Play")
    item:setColor(colour(255, 210, 90))
    item:setTag(1)
    item:registerScriptTapHandler(report("play"))
    return item
end

local function startItem()
    local item = fw.MenuItemImage:create("button.png", "button-down.png", "button-off.png")
    local caption = fw.Label:createWithSystemFont("Start", FONT, 30)
    local size = item:getContentSize()
    caption:setPosition(size.width / 2, size.height / 2)
    item:addChild(caption)
    item:setTag(2)
    item:registerScriptTapHandler(report("start"))
    return item
end

local function soundToggle()
    local on = fw.MenuItemFont:create("Sound: On")
    on:setColor(colour(120, 220, 120))
    local off = fw.MenuItemFont:create("Sound: Off")
    off:setColor(colour(230, 90, 90))
    local toggle = fw.MenuItemToggle:create(on, off)
    toggle:setTag(3)
    toggle:registerScriptTapHandler(function(tag, item)
        release_print("menu-demo: sound switch at " .. item:getSelectedIndex())
    end)
    -- As a tap would: the switch moves to "Off".
    toggle:activate()
    return toggle
end

local function optionsItem()
    local item = fw.MenuItemLabel:create(fw.Label:createWithSystemFont("Options", FONT, 36))
    item:setTag(4)
    item:setEnabled(false)
    return item
end

-- The back key: the menu's layer hears it through its keypad handler, and a
-- keyboard listener of the script's own hears the key code. Both are tied to
-- the layer, so they hear keys while the layer is on the screen.
local function keys(director)
    local layer = fw.Layer:create()
    layer:registerScriptKeypadHandler(function(what)
        release_print("menu-demo: " .. what .. " reaches the menu layer")
    end)
    layer:setKeyboardEnabled(true)
    local listener = fw.EventListenerKeyboard:create()
    listener:registerScriptHandler(function(code, event)
        release_print("menu-demo: key " .. code .. " released")
    end, 39)
    director:getEventDispatcher():addEventListenerWithSceneGraphPriority(listener, layer)
    return layer
end

-- As a player would once the menu is up: press and release the back key.
local function pressBack(director)
    local dispatcher = director:getEventDispatcher()
    dispatcher:dispatchEvent(fw.EventKeyboard:new(6, true))
    dispatcher:dispatchEvent(fw.EventKeyboard:new(6, false))
end

function MenuScene.create(director)
    local size = director:getWinSize()
    local scene = fw.Scene:create()
    scene:addChild(fw.LayerColor:create(colour(20, 40, 50), size.width, size.height))
    scene:addChild(title(size))

    fw.MenuItemFont:setFontName(FONT)
    fw.MenuItemFont:setFontSize(36)
    local menu = fw.Menu:create(playItem(), startItem(), soundToggle(), optionsItem())
    menu:alignItemsVerticallyWithPadding(20)
    menu:setPositionY(size.height / 2 - 30)
    scene:addChild(menu)

    scene:addChild(keys(director))
    scene:registerScriptHandler(function(event)
        if event == "enterTransitionFinish" then
            pressBack(director)
        end
    end)
    return scene
end

return MenuScene
