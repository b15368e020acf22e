#pragma once

// Shared by the unit updater's source files only.

#include <exception>
#include <string>

#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

class AttackSkillType;
class CommandType;
class Unit;

namespace UnitUpdaterSteps {

// Whether the world-synchronisation log is on.
bool synchLogOn();
// An entry of the unit's world-synchronisation log, written on the main
// thread with the formatted text as its source.
void synchLog(Unit *unit, const char *file, int line, const char *format, ...)
    __attribute__((format(printf, 4, 5)));

// Whether the match keeps the hit records of its synchronisation checks;
// without them no record text is even made.
bool keepsSynchRecords();

// The attack skill of an attack or hold-position command type, else null.
const AttackSkillType *attackSkillOf(const CommandType *commandType);

// Logs an error caught inside a step and gives the error to raise again:
// the caught message, or the unknown-error text for anything else.
Shared::Platform::talvor_runtime_error stepError(const char *file, const char *function, int line,
                                                 const std::exception *error);

}  // namespace UnitUpdaterSteps

// A step's entry of the unit's world-synchronisation log; its arguments are
// worked out only while the log is on.
#define UNIT_UPDATER_SYNCH_LOG(unit, ...)                                                           \
    do {                                                                                            \
        if (UnitUpdaterSteps::synchLogOn()) {                                                       \
            UnitUpdaterSteps::synchLog(unit, __FILE__, __LINE__, __VA_ARGS__);                      \
        }                                                                                           \
    } while (false)

// Ends a step's try block: every error leaves as a talvor_runtime_error
// carrying the caught message, logged on the way.
#define UNIT_UPDATER_RETHROW                                                                        \
    catch (const std::exception &stepFailure) {                                                     \
        throw UnitUpdaterSteps::stepError(__FILE__, __FUNCTION__, __LINE__, &stepFailure);          \
    }                                                                                               \
    catch (...) {                                                                                   \
        throw UnitUpdaterSteps::stepError(__FILE__, __FUNCTION__, __LINE__, nullptr);               \
    }

}}  // namespace Zorvan::Game
