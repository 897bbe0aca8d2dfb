-- The audio demo: sounds played from Lua through fwexp.AudioEngine.
-- Three notes play one after another, each started by the finish handler of
-- the one before, and each lamp turns green when its note has finished; a
-- profile named "ui" lets two ticks play at once and refuses the third; a
-- missing file gets -1. Beside them fw.SimpleAudioEngine loops a bar of
-- music and plays an effect; its missing effect is refused (267312043). Without a sound card, run it on OpenAL's silent
-- device: ALSOFT_DRIVERS=null farrowind --game samples/audio-demo
-- The sounds are written by tools/sample-art/make_sample_sounds.py.
release_print("audio-demo: starting")

local AE = fwexp.AudioEngine
local director = fw.Director:getInstance()
local size = director:getWinSize()
local scene = fw.Scene:create()
director:setClearColor({ r = 0.09, g = 0.10, b = 0.16, a = 1 })

local SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
local SANS_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

local WAITING = { r = 0.27, g = 0.29, b = 0.35, a = 1 }
local PLAYING = { r = 0.96, g = 0.67, b = 0.16, a = 1 }
local FINISHED = { r = 0.27, g = 0.78, b = 0.35, a = 1 }
local ACCEPTED = { r = 0.27, g = 0.51, b = 0.94, a = 1 }
local REFUSED = { r = 0.86, g = 0.24, b = 0.24, a = 1 }

local function text(words, font, fontSize, x, y, colour)
    local label = fw.Label:createWithTTF(words, font, fontSize)
    if not label then
        release_print("audio-demo: a font is missing")
        return nil
    end
    label:setPosition(x, y)
    label:setTextColor(colour or { r = 230, g = 232, b = 240, a = 255 })
    scene:addChild(label)
    return label
end

-- A round lamp whose colour tells a sound's state.
local function lamp(x, y, radius, colour)
    local node = fw.DrawNode:create()
    scene:addChild(node)
    local self = {}
    function self.set(c)
        node:clear()
        node:drawSolidCircle({ x = x, y = y }, radius, 0, 48, c)
    end
    self.set(colour)
    return self
end

text("Sound from Lua", SANS_BOLD, 36, size.width / 2, size.height - 50)
local status = text("", SANS, 22, size.width / 2, size.height - 100, { r = 180, g = 190, b = 210, a = 255 })

if not AE:lazyInit() then
    status:setString("No audio device: try ALSOFT_DRIVERS=null")
    status:setTextColor({ r = 220, g = 60, b = 60, a = 255 })
end

-- Notes played one after another, each started by the last one's finish handler.
text("Each note starts when the one before has finished", SANS, 22, size.width / 2, 470)
local notes = {
    { file = "sounds/note-c.wav", name = "C", x = 300 },
    { file = "sounds/note-e.wav", name = "E", x = 480 },
    { file = "sounds/note-g.wav", name = "G", x = 660 },
}
for _, note in ipairs(notes) do
    note.lamp = lamp(note.x, 390, 40, WAITING)
    text(note.name, SANS_BOLD, 28, note.x, 320)
end
local done = text("Every note finished", SANS_BOLD, 30, size.width / 2, 60, { r = 70, g = 200, b = 90, a = 255 })
if done then
    done:setVisible(false)
end

local function playNote(i)
    local note = notes[i]
    if not note then
        if done then
            done:setVisible(true)
        end
        return
    end
    local id = AE:play2d(note.file)
    if id < 0 then
        note.lamp.set(REFUSED)
        return
    end
    note.lamp.set(PLAYING)
    AE:setFinishCallback(id, function(finishedId, path)
        note.lamp.set(FINISHED)
        status:setString(string.format("finished: %s (id %d)", path, finishedId))
        playNote(i + 1)
    end)
end
playNote(1)

-- A profile named "ui" lets two sounds play under it at once.
text("Profile \"ui\", two at once: a third tick is refused", SANS, 22, size.width / 2, 250)
local ui = fwexp.AudioProfile:new()
ui.name = "ui"
ui.maxInstances = 2
for k = 1, 3 do
    local x = 300 + (k - 1) * 180
    local id = AE:play2d("sounds/tick.wav", false, 0.5, ui)
    lamp(x, 190, 26, id >= 0 and ACCEPTED or REFUSED)
    text("id " .. id, SANS, 20, x, 145)
end

-- A file that is not there.
text("A missing file", SANS, 22, 160, 110)
local missing = AE:play2d("sounds/missing.wav")
lamp(300, 110, 18, missing >= 0 and ACCEPTED or REFUSED)
text("id " .. missing, SANS, 20, 370, 110)

-- The simple audio engine: music on its background channel, an effect, and
-- an effect whose file is missing.
local REFUSED_EFFECT = 267312043
text("Simple engine", SANS, 22, 780, 140)
local SAE = fw.SimpleAudioEngine:getInstance()
SAE:playMusic("sounds/music.wav", true)
lamp(700, 100, 18, SAE:isMusicPlaying() and ACCEPTED or REFUSED)
local pop = SAE:playEffect("sounds/pop.wav")
lamp(780, 100, 18, pop ~= REFUSED_EFFECT and ACCEPTED or REFUSED)
local none = SAE:playEffect("sounds/missing.wav")
lamp(860, 100, 18, none ~= REFUSED_EFFECT and ACCEPTED or REFUSED)
release_print(string.format("audio-demo: music %s, effect %s, missing effect %s (playEffect gave %d, its refusal value)",
    tostring(SAE:isMusicPlaying()), tostring(pop ~= REFUSED_EFFECT), none == REFUSED_EFFECT and "refused" or "played",
    none))

director:runWithScene(scene)
