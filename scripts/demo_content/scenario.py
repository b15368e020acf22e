"""The scenario "first_watch" (XML, English texts and a Lua script) and the
two default match set-ups of the game's lobbies."""
import os

from .common import E, Picture, clamp_byte, lang_file, value, write_text, write_tga, write_xml
from .maps import MAP_NAMES
from .techtree import TREE
from .tileset import TILESET

SCENARIO = 'first_watch'
SETUP_FILES = ('defaultGameSetup.qvg', 'defaultNetworkGameSetup.qvg')

# The scenario screen's preview and the match's loading picture: an evening
# sky over the fenland, with the ford's river as a flat band across the
# middle rows (the colour the screen's test looks for).
PREVIEW_SIZE = (320, 240)
RIVER_ROWS = (0.42, 0.60)
RIVER_COLOUR = (40, 90, 170)

SCRIPT = """-- First Watch: hold the ford for ten minutes, or drive the Marshfolk out.
-- The game calls these functions by name.

local watchTimer = 0
local minutesToHold = 10

function startup()
    showMessage('WatchBegins', 'FirstWatch')
    giveResource('ore', 0, 200)
    watchTimer = startTimerEvent()
    -- A saved game keeps the engine's timers, not this script's locals: the
    -- timer's id goes into the saved script data and comes back in onLoad.
    storeSaveGameData('watchTimer', tostring(watchTimer))
end

function onLoad()
    watchTimer = tonumber(loadSaveGameData('watchTimer')) or 0
end

function timerTriggerEvent()
    if triggeredTimerEventId() == watchTimer and timerEventSecondsElapsed(watchTimer) >= minutesToHold * 60 then
        stopTimerEvent(watchTimer)
        showMessage('WatchHeld', 'FirstWatch')
        setPlayerAsWinner(0)
        endGame()
    end
end

-- Only the Highguard (player 0) build citadels; the match is lost with the last one.
function unitDied()
    if lastDeadUnitName() == 'citadel' and unitCountOfType(0, 'citadel') == 0 then
        showMessage('CitadelLost', 'FirstWatch')
        setPlayerAsWinner(1)
        endGame()
    end
end
"""

TEXTS = {
    'SCENARIO_NAME': 'First Watch',
    'DESCRIPTION': 'The Marshfolk cross the Twin Fords. Hold your citadel for ten minutes.',
    'FirstWatch': 'First Watch',
    'WatchBegins': 'Scouts report Marshfolk camps across the river. Hold the citadel for ten minutes.',
    'WatchHeld': 'The watch is held: the Marshfolk fall back across the fords.',
    'CitadelLost': 'The citadel has fallen.',
}


def loading_screen():
    width, height = PREVIEW_SIZE
    picture = Picture(width, height, 4)
    top, bottom = int(height * RIVER_ROWS[0]), int(height * RIVER_ROWS[1])

    def shade(x, y):
        if y < top:
            t = y / float(top)
            return (clamp_byte(120 + 110 * t), clamp_byte(150 + 40 * t), clamp_byte(215 - 60 * t), 255)
        if y < bottom:
            return RIVER_COLOUR + (255,)
        # Furrows of the fen, one shade a row, which keeps the file small.
        grain = 0.85 + 0.15 * ((y * 7) % 5) / 4.0
        return (clamp_byte(70 * grain), clamp_byte(110 * grain), clamp_byte(45 * grain), 255)
    picture.paint(shade)
    return picture


def write_scenario(scenarios_dir):
    folder = os.path.join(scenarios_dir, SCENARIO)
    root = E('scenario', None,
             value('difficulty', 2),
             E('players', None,
               E('player', {'control': 'human', 'faction': 'highguard', 'team': 1}),
               E('player', {'control': 'cpu', 'faction': 'marshfolk', 'team': 2, 'resource_multiplier': 1.0})),
             value('map', MAP_NAMES[0]), value('tileset', TILESET), value('tech-tree', TREE),
             value('default-units', True), value('default-resources', True),
             value('default-victory-conditions', False),
             value('fog-of-war', True),
             E('scripts', {'external': 'true'}))
    write_xml(os.path.join(folder, SCENARIO + '.xml'), root, 'A short match against one computer player.')
    lang_file(os.path.join(folder, SCENARIO + '_english.lng'), TEXTS)
    write_text(os.path.join(folder, 'script.lua'), SCRIPT)
    write_tga(os.path.join(folder, 'loading_screen.tga'), loading_screen())
    return folder


def setup_text(description, slots):
    """A match set-up in the lobby's key=value form; slots are (control,
    faction, team) for the first slots, the others closed."""
    lines = [('Description', description), ('MapFilterIndex', 0), ('Map', MAP_NAMES[0]), ('Tileset', TILESET),
             ('TechTree', TREE), ('DefaultUnits', 1), ('DefaultResources', 1), ('DefaultVictoryConditions', 1),
             ('FogOfWar', 1), ('AdvancedIndex', 0), ('AllowObservers', 0), ('FlagTypes1', 0),
             ('EnableObserverModeAtEndGame', 1), ('AiAcceptSwitchTeamPercentChance', 30),
             ('FallbackCpuMultiplier', 5), ('PathFinderType', 0), ('EnableServerControlledAI', 1),
             ('NetworkFramePeriod', 20), ('NetworkPauseGameForLaggedClients', 0), ('FactionThisFactionIndex', 0),
             ('FactionCount', len(slots)), ('NetworkAllowNativeLanguageTechtree', 0)]
    for i in range(8):
        control, faction, team = slots[i] if i < len(slots) else (0, 'highguard', i)
        lines += [('FactionControlForIndex%d' % i, control), ('ResourceMultiplierIndex%d' % i, 5),
                  ('FactionTeamForIndex%d' % i, team), ('FactionStartLocationForIndex%d' % i, i),
                  ('FactionTypeNameForIndex%d' % i, faction), ('FactionPlayerNameForIndex%d' % i, ''),
                  ('FactionPlayerUUIDForIndex%d' % i, '')]
    return ''.join('%s=%s\n' % (k, v) for k, v in lines)


def write_setups(data_dir):
    human, cpu, network = 7, 2, 5
    write_text(os.path.join(data_dir, SETUP_FILES[0]),
               setup_text('Highguard against a computer Marshfolk on Twin Fords',
                          [(human, 'highguard', 0), (cpu, 'marshfolk', 1)]))
    write_text(os.path.join(data_dir, SETUP_FILES[1]),
               setup_text('Two players on Twin Fords', [(human, 'highguard', 0), (network, 'marshfolk', 1)]))
