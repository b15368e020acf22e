"""The scenario "first_watch" (XML, English texts and a Lua script) and the
two default match set-ups of the game's lobbies."""
import os

from .common import E, Picture, clamp_byte, lang_file, value, write_text, write_tga, write_xml
from .maps import MAP_NAMES
from .techtree import TREE
from .tileset import TILESET

SCENARIO = 'first_watch'
SETUP_FILES = ('defaultGameSetup.qvg', 'defaultNetworkGameSetup.qvg')

# The scenario screen's preview and the match's loading picture: a night-blue
# evening sky over the fenland, with the ford's river as a flat band across the
# middle rows (the colour the screen's test looks for).
PREVIEW_SIZE = (320, 240)
RIVER_ROWS = (0.42, 0.60)
RIVER_COLOUR = (40, 90, 170)

# The Marshfolk's war bands: the minute each sets out from their camp, the
# clubbers in it and whether it goes on from the post to the citadel. The
# first band is their scouts, who hold the road at the post: it comes while a
# newcomer is still training the pikemen or walking them to the marker, and a
# lone clubber that went on could meet the pikemen on their way out and take
# the citadel behind their backs. The script switches the computer player's own plans off (its
# camp stands, its workers idle, its warriors still fight what comes near), so
# the watch a newcomer keeps meets the same bands in every match; with its
# plans on, a newcomer who did as the message asked won or lost by chance.
WAVES = [(2.5, 1, False), (5.0, 2, True), (7.5, 2, True)]
# The post on the road from the citadel to the crossing where the bands come
# over: the opening message sends the pikemen there, a marker shows it.
POST = (30, 30)
# The bands march on the post first, whichever ford their way crosses, and
# turn on the citadel once within this many cells of it (both axes): a watch
# kept at the marker meets every band, however the units' paths run.
POST_REACH = 5

SCRIPT = """-- First Watch: hold the citadel for ten minutes, or drive the Marshfolk out by
-- razing their longhouse. The game calls these functions by name.

local watchTimer = 0
local minutesToHold = 10
local post = {%(post_x)d, %(post_y)d}
-- The war bands: the minute each sets out, its clubbers and whether it goes
-- on from the post to the citadel (the first, the scouts, holds the road).
local waves = {%(waves)s}
local wavesSent = 0
-- The clubbers still on their way to the post: a band takes the road past
-- it, whichever ford it crosses, and only from there marches on the citadel.
local marching = {}
local postReach = %(post_reach)d
local shownSeconds = -1
local decided = false

-- The match is decided by this script or by the game (the gameOver event);
-- the engine's flag comes back with a saved game.
local function over()
    local flag = isGameOver()
    return decided or flag == true or flag == 1
end

local function keep()
    -- A saved game keeps the engine's timers, not this script's locals: what
    -- the script must remember goes into the saved script data and comes
    -- back in onLoad.
    storeSaveGameData('watchTimer', tostring(watchTimer))
    storeSaveGameData('wavesSent', tostring(wavesSent))
    storeSaveGameData('marching', table.concat(marching, ','))
end

-- Once the match is decided the script says nothing more: no time left, no
-- war band and no second result.
local function decide(winner, message)
    decided = true
    stopTimerEvent(watchTimer)
    clearDisplayText()
    showMessage(message, 'FirstWatch')
    setPlayerAsWinner(winner)
    endGame()
end

function startup()
    showMessage('WatchBegins', 'FirstWatch')
    giveResource('ore', 0, 200)
    giveResource('timber', 0, 200)
    disableAi(1)
    addCellMarker(0, 'Post your Pikemen here', '', post)
    watchTimer = startTimerEvent()
    keep()
end

function onLoad()
    watchTimer = tonumber(loadSaveGameData('watchTimer')) or 0
    wavesSent = tonumber(loadSaveGameData('wavesSent')) or 0
    marching = {}
    for id in string.gmatch(loadSaveGameData('marching') or '', '%%d+') do
        marching[#marching + 1] = tonumber(id)
    end
    -- The match's marked cells are not in the saved game: the marker the
    -- opening message points to is placed again.
    addCellMarker(0, 'Post your Pikemen here', '', post)
end

local function sendWave(clubbers, onward)
    local camp = startLocation(1)
    for i = 1, clubbers do
        createUnit('clubber', 1, {camp[1] - 4, camp[2] - 4})
        givePositionCommand(lastCreatedUnit(), 'attack', post)
        if onward then marching[#marching + 1] = lastCreatedUnit() end
    end
end

-- A clubber that has come as far as the post (through whatever stood there)
-- goes on to the citadel.
local function marchPastPost()
    local citadel = startLocation(0)
    local still = {}
    for _, id in ipairs(marching) do
        if isUnitAlive(id) == 1 then
            local at = unitPosition(id)
            if math.abs(at[1] - post[1]) <= postReach and math.abs(at[2] - post[2]) <= postReach then
                givePositionCommand(id, 'attack', citadel)
            else
                still[#still + 1] = id
            end
        end
    end
    if #still ~= #marching then
        marching = still
        keep()
    end
end

function timerTriggerEvent()
    if over() or triggeredTimerEventId() ~= watchTimer then return end
    local elapsed = timerEventSecondsElapsed(watchTimer)
    if elapsed >= minutesToHold * 60 then
        decide(0, 'WatchHeld')
        return
    end
    local wave = waves[wavesSent + 1]
    if wave ~= nil and elapsed >= wave[1] * 60 then
        wavesSent = wavesSent + 1
        sendWave(wave[2], wave[3])
        keep()
        addConsoleText('BandComing')
    end
    marchPastPost()
    local left = minutesToHold * 60 - elapsed
    if left ~= shownSeconds then
        shownSeconds = left
        displayFormattedLangText('TimeLeft', string.format('%%d:%%02d', math.floor(left / 60), left %% 60))
    end
end

-- The game ended the match (a player left, say): the time left goes too.
function gameOver()
    decided = true
    stopTimerEvent(watchTimer)
    clearDisplayText()
end

-- Only the Highguard (player 0) build citadels, only the Marshfolk (player 1)
-- longhouses: the match is lost with the last citadel, won with the last
-- longhouse.
function unitDied()
    if over() then return end
    if lastDeadUnitName() == 'citadel' and unitCountOfType(0, 'citadel') == 0 then
        decide(1, 'CitadelLost')
    elseif lastDeadUnitName() == 'longhouse' and unitCountOfType(1, 'longhouse') == 0 then
        decide(0, 'MarshfolkDrivenOut')
    end
end
""" % {'post_x': POST[0], 'post_y': POST[1], 'post_reach': POST_REACH,
       'waves': ', '.join('{%g, %d, %s}' % (minute, clubbers, 'true' if onward else 'false')
                          for minute, clubbers, onward in WAVES)}

TEXTS = {
    'SCENARIO_NAME': 'First Watch',
    'DESCRIPTION': 'The Marshfolk cross the Twin Fords. Hold your citadel for ten minutes, or raze their longhouse.',
    'FirstWatch': 'First Watch',
    'WatchBegins': 'Scouts report Marshfolk war bands across the river. Train four Pikemen at the citadel and post '
                   'them with your Pikeman at the marker on the road to the fords. Hold the citadel for ten minutes, '
                   'or raze the Marshfolk longhouse.',
    'BandComing': 'A Marshfolk war band crosses the river.',
    'TimeLeft': 'Hold the citadel: %s left',
    'WatchHeld': 'The watch is held: the Marshfolk fall back across the fords.',
    'MarshfolkDrivenOut': 'The longhouse burns: the Marshfolk are driven out.',
    'CitadelLost': 'The citadel has fallen.',
}


def loading_screen():
    width, height = PREVIEW_SIZE
    picture = Picture(width, height, 4)
    top, bottom = int(height * RIVER_ROWS[0]), int(height * RIVER_ROWS[1])

    def shade(x, y):
        if y < top:
            t = y / float(top)
            # Dark at the top, where the scenario screen writes its lines
            # over the picture in white.
            return (clamp_byte(20 + 50 * t), clamp_byte(25 + 55 * t), clamp_byte(60 + 70 * t), 255)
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
             ('FactionCount', len(slots)),
             # The tech tree's own names ("Train Pikeman"), as in the scenarios.
             ('NetworkAllowNativeLanguageTechtree', 1)]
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
