-- First Watch: hold the ford for ten minutes, or drive the Marshfolk out.
-- The game calls these functions by name.

local watchTimer = 0
local minutesToHold = 10

function startup()
    showMessage('WatchBegins', 'FirstWatch')
    giveResource('ore', 0, 200)
    watchTimer = startTimerEvent()
end

function timerTriggerEvent()
    if triggeredTimerEventId() == watchTimer and timerEventSecondsElapsed(watchTimer) >= minutesToHold * 60 then
        stopTimerEvent(watchTimer)
        showMessage('WatchHeld', 'FirstWatch')
        setPlayerAsWinner(0)
        endGame()
    end
end

function unitDied()
    if lastDeadUnitName() == 'citadel' and unitFaction(lastDeadUnit()) == 0 then
        showMessage('CitadelLost', 'FirstWatch')
        setPlayerAsWinner(1)
        endGame()
    end
end
