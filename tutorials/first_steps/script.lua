-- First Steps: select, move, harvest and build, one step after the other.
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
