-- A script component: every update turns the node it belongs to one degree
-- further, from the 45 degrees of its first update on.
local Spinner = { start = 44, step = 1, turns = 0 }

function Spinner.update(component, dt)
    Spinner.turns = Spinner.turns + 1
    component:getOwner():setRotation(Spinner.start + Spinner.step * Spinner.turns)
    if Spinner.turns == 1 then
        release_print("drawing-demo: the spinner's script turned its square")
    end
end

return Spinner
