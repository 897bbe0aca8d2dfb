-- The game side of the publisher's SDK: a start scene, then the sign-in.
-- Each event the SDK sends back is printed; a signed-in player buys one item
-- and, once that ended, opens the member centre.
local function say(text)
    release_print("publisher-demo: " .. text)
end

local scene = fw.Scene:create()
local title = fw.Label:createWithSystemFont("Publisher demo", "sans", 40)
title:setPosition(480, 560)
scene:addChild(title)
fw.Director:getInstance():runWithScene(scene)
say("the game started after the publisher's start")

local platform = IPlatform:getInstance()
local bridge = ZQHandlerHelper:getInstance()

bridge:addEventHandler("LOGIN", function(text)
    say("LOGIN " .. tostring(text))
    platform:recharge(cjson.encode({ProductID = "gem1", ServerID = "s1"}), function(result)
        say("RECHARGEEND " .. tostring(result))
        platform:invoke("OpenCVMemberCenter", "{}", function() end)
        say("member centre asked")
    end)
end)
bridge:addEventHandler("LOGOUT", function(text)
    say("LOGOUT " .. tostring(text))
end)

-- A server the publisher has closed: the check fails (with LOGOUT).
platform:invoke("ServerIDVerify", cjson.encode({ServerID = "closed-9"}), function(answer)
    say("ServerIDVerify " .. tostring(answer))
end)

platform:login()
say("sign-in asked")
