-- First Steps: select, move, harvest and build, one step after the other.
-- The game calls these functions by name.

local step = 0
local checkTimer = 0
local startPositions = {}
local buildings = {citadel = true, granary = true, watchtower = true, archive = true}

local function show(key)
    showMessage(key, 'FirstSteps')
    setDisplayText(key .. 'Task')
end

function startup()
    -- The Marshfolk only watch: the tutorial has no enemy.
    disableAi(1)
    for _, id in ipairs(getUnitsForFaction(0, '', -1)) do
        startPositions[id] = unitPosition(id)
    end
    step = 1
    show('SelectAndMove')
    checkTimer = startTimerEvent()
end

local function anyUnitMoved()
    for id, start in pairs(startPositions) do
        if isUnitAlive(id) == 1 then
            local now = unitPosition(id)
            if now[1] ~= start[1] or now[2] ~= start[2] then
                return true
            end
        end
    end
    return false
end

function timerTriggerEvent()
    if triggeredTimerEventId() == checkTimer and step == 1 and anyUnitMoved() then
        step = 2
        show('Harvest')
    end
end

function resourceHarvested()
    if step == 2 then
        step = 3
        show('Build')
    end
end

function unitCreated()
    if step == 3 and buildings[lastCreatedUnitName()] then
        step = 4
        stopTimerEvent(checkTimer)
        clearDisplayText()
        showMessage('Done', 'FirstSteps')
        setPlayerAsWinner(0)
        endGame()
    end
end
