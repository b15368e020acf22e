#pragma once

// Shared by the unit updater's source files only.

#include <exception>
#include <string>

#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

class AttackSkillType;
class CommandType;

namespace UnitUpdaterSteps {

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
