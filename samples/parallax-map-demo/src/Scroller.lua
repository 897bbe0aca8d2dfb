-- A script component: every update moves the node it belongs to one step
-- further left from where it started, so a given update always shows the
-- same view.
local Scroller = { start = 100, step = 4, updates = 0 }

function Scroller.update(component, dt)
    Scroller.updates = Scroller.updates + 1
    component:getOwner():setPositionX(-(Scroller.start + Scroller.step * Scroller.updates))
    if Scroller.updates == 1 then
        release_print("parallax-map-demo: the scroller's script moved the land")
    end
end

return Scroller
