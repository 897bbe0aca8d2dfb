-- The game side of the publisher's SDK: a start scene, then the sign-in.
-- Each answer the SDK sends back is printed; a signed-in player buys one
-- item and, once that ended, opens the member centre. The answers to a
-- call come back to the function the call was given.
local function say(text)
    release_print("publisher-demo: " .. text)
end

local scene = fw.Scene:create()
scene:addChild(fw.LayerColor:create({r = 20, g = 60, b = 40, a = 255}, 960, 640))
local title = fw.Label:createWithSystemFont("Publisher demo", "DejaVu Sans", 40)
title:setPosition(480, 560)
scene:addChild(title)
fw.Director:getInstance():runWithScene(scene)
say("the game started after the publisher's start")

local platform = IPlatform:getInstance()
local bridge = ZQHandlerHelper:getInstance()
platform:onEnter()

bridge:addEventHandler("LOGIN", function(text)
    say("LOGIN " .. tostring(text))
    -- One gem on server 1: the studio's order, the publisher's server check
    -- and order, the store, the publisher's receipt check.
    platform:recharge(cjson.encode({ProductID = "gem1", ServerID = 1, Price = 0.99, OrderID = "demo-1"}),
        function(result)
            say("RECHARGEEND " .. tostring(result))
            platform:invoke("OpenCVMemberCenter", "{}", function() end)
            say("member centre asked")
        end)
end)
bridge:addEventHandler("LOGOUT", function(text)
    say("LOGOUT " .. tostring(text))
end)

platform:login()
say("sign-in asked")
