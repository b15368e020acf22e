-- First Watch: hold the citadel for ten minutes, or drive the Marshfolk out by
-- razing their longhouse. The game calls these functions by name.

local watchTimer = 0
local minutesToHold = 10
local post = {30, 30}
-- The war bands: the minute each sets out, its clubbers and whether it goes
-- on from the post to the citadel (the first, the scouts, holds the road).
local waves = {{2.5, 1, false}, {5, 2, true}, {7.5, 2, true}}
local wavesSent = 0
-- The clubbers still on their way to the post: a band takes the road past
-- it, whichever ford it crosses, and only from there marches on the citadel.
local marching = {}
local postReach = 5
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
    for id in string.gmatch(loadSaveGameData('marching') or '', '%d+') do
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
        displayFormattedLangText('TimeLeft', string.format('%d:%02d', math.floor(left / 60), left % 60))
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
