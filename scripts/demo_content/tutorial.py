"""The tutorial "first_steps": a short scenario that teaches selecting,
moving, harvesting and building, in English and German, and the loading
screen's hints in both languages."""
import os

from .common import E, lang_file, value, write_text, write_xml
from .maps import MAP_NAMES
from .techtree import TREE
from .tileset import TILESET

TUTORIAL = 'first_steps'
HINT_FOLDER = os.path.join('lang', 'hint')

# Each step shows its box once and keeps its task on screen until it is done;
# the script checks the player's progress once a second.
SCRIPT = """-- First Steps: select, move, harvest and build, one step after the other.
-- The game calls these functions by name.

local step = 0
local checkTimer = 0
-- Where each of the player's units stood at the start: {id, x, y}.
local startPositions = {}
local buildings = {citadel = true, granary = true, watchtower = true, archive = true}

-- A saved game keeps the engine's timers and its saved script data, not this
-- script's locals: the step, the timer's id and the start cells go into the
-- saved script data and come back in onLoad.
local function rememberStep()
    storeSaveGameData('step', tostring(step))
    storeSaveGameData('checkTimer', tostring(checkTimer))
end

local function rememberStartPositions()
    local cells = {}
    for _, start in ipairs(startPositions) do
        -- The engine hands numbers over as floats: kept as whole numbers.
        cells[#cells + 1] = string.format('%d,%d,%d', math.floor(start[1]), math.floor(start[2]), math.floor(start[3]))
    end
    storeSaveGameData('startPositions', table.concat(cells, ';'))
end

local function show(key)
    showMessage(key, 'FirstSteps')
    setDisplayText(key .. 'Task')
end

local function advanceTo(nextStep, key)
    step = nextStep
    rememberStep()
    show(key)
end

function startup()
    -- The Marshfolk only watch: the tutorial has no enemy.
    disableAi(1)
    for _, id in ipairs(getUnitsForFaction(0, '', -1)) do
        local at = unitPosition(id)
        startPositions[#startPositions + 1] = {id, at[1], at[2]}
    end
    rememberStartPositions()
    checkTimer = startTimerEvent()
    advanceTo(1, 'SelectAndMove')
end

function onLoad()
    step = tonumber(loadSaveGameData('step')) or 0
    checkTimer = tonumber(loadSaveGameData('checkTimer')) or 0
    startPositions = {}
    for id, x, y in string.gmatch(loadSaveGameData('startPositions'), '(%d+),(-?%d+),(-?%d+)') do
        startPositions[#startPositions + 1] = {tonumber(id), tonumber(x), tonumber(y)}
    end
end

local function anyUnitMoved()
    for _, start in ipairs(startPositions) do
        if isUnitAlive(start[1]) == 1 then
            local now = unitPosition(start[1])
            if now[1] ~= start[2] or now[2] ~= start[3] then
                return true
            end
        end
    end
    return false
end

function timerTriggerEvent()
    if triggeredTimerEventId() == checkTimer and step == 1 and anyUnitMoved() then
        advanceTo(2, 'Harvest')
    end
end

function resourceHarvested()
    if step == 2 then
        advanceTo(3, 'Build')
    end
end

function unitCreated()
    if step == 3 and buildings[lastCreatedUnitName()] then
        step = 4
        rememberStep()
        stopTimerEvent(checkTimer)
        clearDisplayText()
        showMessage('Done', 'FirstSteps')
        setPlayerAsWinner(0)
        endGame()
    end
end
"""

TEXTS = {
    'english': {
        'SCENARIO_NAME': 'First Steps',
        'DESCRIPTION': 'Learn to select, move, harvest and build.',
        'FirstSteps': 'First Steps',
        'SelectAndMove': 'Left-click a delver to select it, or drag a box around several units. '
                         'Then right-click the ground to send them there.',
        'SelectAndMoveTask': 'Select a unit and right-click the ground to move it.',
        'Harvest': 'Delvers gather resources. Select a delver and right-click a tree or an ore vein: '
                   'it harvests and carries the load to the citadel.',
        'HarvestTask': 'Send a delver to harvest timber or ore.',
        'Build': 'Select a delver, choose Build in the panel on the right, pick a building and '
                 'left-click the ground where it should stand.',
        'BuildTask': 'Have a delver build a granary, a watchtower or an archive.',
        'Done': 'Well done: you can select, move, harvest and build. The fords are yours to hold.',
    },
    'deutsch': {
        'SCENARIO_NAME': 'Erste Schritte',
        'DESCRIPTION': 'Auswählen, bewegen, ernten und bauen lernen.',
        'FirstSteps': 'Erste Schritte',
        'SelectAndMove': 'Klicke mit links auf einen Gräber, um ihn auszuwählen, oder ziehe einen Rahmen '
                         'um mehrere Einheiten. Klicke dann mit rechts auf den Boden, um sie dorthin zu schicken.',
        'SelectAndMoveTask': 'Wähle eine Einheit aus und klicke mit rechts auf den Boden.',
        'Harvest': 'Gräber sammeln Rohstoffe. Wähle einen Gräber aus und klicke mit rechts auf einen Baum '
                   'oder eine Erzader: er erntet und trägt die Last zur Zitadelle.',
        'HarvestTask': 'Schicke einen Gräber Holz oder Erz ernten.',
        'Build': 'Wähle einen Gräber aus, nimm rechts im Feld „Bauen“, wähle ein Gebäude und klicke mit '
                 'links auf den Boden, wo es stehen soll.',
        'BuildTask': 'Lass einen Gräber einen Speicher, einen Wachturm oder ein Archiv bauen.',
        'Done': 'Gut gemacht: du kannst auswählen, bewegen, ernten und bauen. Die Furten gehören dir.',
    },
}

HINTS = {
    'english': [
        'Drag a box with the left mouse button to select several units at once.',
        'Right-click the ground to move the selected units, an enemy to attack it.',
        'Delvers harvest timber and ore and carry them to the nearest citadel.',
        'Hold Ctrl and press a number key to keep the selection as a group; the number alone recalls it.',
        'A click on the minimap moves the camera there.',
        'Provisions feed your units: build granaries before your army grows.',
        'Watchtowers see far across the fords.',
    ],
    'deutsch': [
        'Ziehe mit der linken Maustaste einen Rahmen, um mehrere Einheiten auf einmal auszuwählen.',
        'Ein Rechtsklick auf den Boden bewegt die Auswahl, einer auf einen Feind greift ihn an.',
        'Gräber ernten Holz und Erz und tragen es zur nächsten Zitadelle.',
        'Halte Strg und drücke eine Zifferntaste, um die Auswahl als Gruppe zu behalten; die Ziffer allein ruft sie zurück.',
        'Ein Klick auf die Übersichtskarte bewegt die Kamera dorthin.',
        'Vorräte ernähren deine Einheiten: baue Speicher, bevor dein Heer wächst.',
        'Wachtürme sehen weit über die Furten.',
    ],
}


def write_tutorial(tutorials_dir):
    folder = os.path.join(tutorials_dir, TUTORIAL)
    root = E('scenario', None,
             value('difficulty', 0),
             E('players', None,
               E('player', {'control': 'human', 'faction': 'highguard', 'team': 1}),
               E('player', {'control': 'cpu-easy', 'faction': 'marshfolk', 'team': 2})),
             value('map', MAP_NAMES[0]), value('tileset', TILESET), value('tech-tree', TREE),
             value('default-units', True), value('default-resources', True),
             value('default-victory-conditions', False),
             value('fog-of-war', True),
             E('scripts', {'external': 'true'}))
    write_xml(os.path.join(folder, TUTORIAL + '.xml'), root, 'The first lesson: select, move, harvest, build.')
    for language, texts in TEXTS.items():
        lang_file(os.path.join(folder, '%s_%s.lng' % (TUTORIAL, language)), texts)
    write_text(os.path.join(folder, 'script.lua'), SCRIPT)
    return folder


def write_hints(data_dir):
    """data/lang/hint/hint_<language>.lng: the same keys in every language."""
    for language, hints in HINTS.items():
        lang_file(os.path.join(data_dir, HINT_FOLDER, 'hint_%s.lng' % language),
                  {'Hint%02d' % (i + 1): text for i, text in enumerate(hints)})
