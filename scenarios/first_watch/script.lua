-- First Watch: hold the ford for ten minutes, or drive the Marshfolk out.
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
