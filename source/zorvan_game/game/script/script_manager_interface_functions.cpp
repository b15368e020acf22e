/*
 * Carries Lua calls about messages, camera, sound, video, markers and selection over to the script
 * manager. find() gives the C function for a name; once called, it hands a lambda to
 * ScriptEngineFunction, and the lambda checks the argument count, reads the arguments by their
 * place from the top of the stack and calls the manager. Functions with one path share
 * pathFunction(), and those that take a format with values share formatted(). The order of the
 * arguments in Lua often differs from that of the manager's member, so each place must be matched
 * with care.
 */
#include "game/script/script_manager_interface_functions.h"

#include <utility>

#include <lua.hpp>

#include "game/script/script_engine_function.h"
#include "game/script/script_manager.h"
#include "global/lang.h"
#include "lua/lua_arguments.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

using Shared::Lua::LuaArguments;
using Shared::Lua::LuaFunction;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace {

// The arguments are read by their place from the top of the call's stack; a
// call with fewer than the function reads would reach below its own frame.
void requireArguments(const LuaArguments &arguments, int count, const char *functionName) {
    // On entry to a C function Lua's stack holds just its arguments, so its height is their
    // number. The check therefore has to run before a result is pushed.
    const int given = lua_gettop(arguments.getLuaState());
    // A call with more arguments passes. The places still count from the top, so the last ones
    // given are read: with three arguments to a function of two, -1 and -2 are the third and the
    // second, and the first is ignored.
    if (given < count) {
        // The wording names the function and both counts, for instance: Lua error: showMessage
        // expects 2 arguments, got 1.
        throw talvor_runtime_error(std::string("Lua error: ") + functionName + " expects " + std::to_string(count) +
                                       " arguments, got " + std::to_string(given),
                                   true);
    }
}

}  // namespace

// --- Messages, display text and console ---

int ScriptManagerInterfaceFunctions::showMessage(lua_State *L) {
    // In Lua the text comes first and the header second: showMessage(text, header) puts the header
    // at -1 and the text at -2.
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::showMessage", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &arguments) {
                                          // Must stand before the first read, as the other
                                          // functions here do it too.
                                          requireArguments(arguments, 2, "showMessage");
                                          // Read into a local first, because C++ leaves open in
                                          // which order the arguments of one call are evaluated.
                                          // With the locals the reads run from the last argument
                                          // to the first, so it is fixed which of two bad
                                          // arguments is met first.
                                          const std::string header = arguments.getString(-1);
                                          manager.showMessage(arguments.getString(-2), header);
                                      });
}

// The order in Lua is text, header, faction index, at -3, -2 and -1. The index is only passed on;
// this function does not compare it with the local player's faction.
int ScriptManagerInterfaceFunctions::networkShowMessageForFaction(lua_State *L) {
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::networkShowMessageForFaction", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &arguments) {
                                          requireArguments(arguments, 3, "networkShowMessageForFaction");
                                          const int factionIndex = arguments.getInt(-1);
                                          const std::string header = arguments.getString(-2);
                                          manager.networkShowMessageForFaction(arguments.getString(-3), header,
                                                                               factionIndex);
                                      });
}

// Laid out like networkShowMessageForFaction, with a team number in the last place instead of the
// faction index. Both are plain ints, so the compiler would not notice if the two members were
// exchanged.
int ScriptManagerInterfaceFunctions::networkShowMessageForTeam(lua_State *L) {
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::networkShowMessageForTeam", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &arguments) {
                                          requireArguments(arguments, 3, "networkShowMessageForTeam");
                                          const int teamNumber = arguments.getInt(-1);
                                          const std::string header = arguments.getString(-2);
                                          manager.networkShowMessageForTeam(arguments.getString(-3), header,
                                                                            teamNumber);
                                      });
}

// Takes the finished text as its one argument; formatting with values is the work of
// DisplayFormattedText.
int ScriptManagerInterfaceFunctions::setDisplayText(lua_State *L) {
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::setDisplayText", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &arguments) {
                                          requireArguments(arguments, 1, "setDisplayText");
                                          manager.setDisplayText(arguments.getString(-1));
                                      });
}

// Reads no arguments, so there is no count to check and whatever a script passes is ignored.
int ScriptManagerInterfaceFunctions::clearDisplayText(lua_State *L) {
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::clearDisplayText", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &) { manager.clearDisplayText(); });
}

// The first Lua argument is the format or, with translateFormat, the key of a scenario string; the
// rest are its values. The checks come first, then the format is settled, then the values are
// gathered, and at the end member gets both. functionName and line go to the error report, while
// qualifiedName appears in the message about a wrong count.
int ScriptManagerInterfaceFunctions::formatted(lua_State *L, const char *functionName, const char *qualifiedName,
                                               int line, FormattedMember member, bool translateFormat) {
    // The lambda captures by reference, member and translateFormat among them, so it has to run
    // before this function returns. It pushes no result itself, unlike selectUnit.
    return ScriptEngineFunction::callReturningLastArgument(
        L, __FILE__, functionName, line, [&](ScriptManager &manager, LuaArguments &arguments) {
            // Taken once and used for every place below; the first argument is at -count and the
            // last at -1.
            const int count = lua_gettop(L);
            // Asks Lua for count + 1 free slots beyond those in use. Lua answers 0 when the stack
            // cannot grow, and then the body ends without calling member and without raising an
            // error.
            if (!lua_checkstack(L, count + 1)) {
                return;
            }
            // One argument, a format without values, is the least and eight the most: 0 and 9 both
            // raise the error. Because of this the first argument surely exists when it is read
            // below.
            if (count < 1 || count > maxFormatArguments) {
                throw talvor_runtime_error(std::string("Invalid parameter count in method [") + qualifiedName +
                                               "] args = " + std::to_string(count) +
                                               " [argument count must be between 1 and " +
                                               std::to_string(maxFormatArguments) + "]",
                                           true);
            }
            // Kept from call to call with their room: a script's timer may
            // show a text every second.
            thread_local std::string key;
            // Each thread has its own buffer, and its old content lasts until the next call, so
            // every path has to fill it before member is called.
            thread_local std::string format;
            // The vector holds bare pointers and owns no text. Entries left from an earlier call
            // may point to strings that are gone, so they must not be read before the vector is
            // cleared.
            thread_local std::vector<const char *> values;
            // With three arguments this is -3, the format, and the values are at -2 and -1.
            const char *formatText = arguments.getArgumentText(-count);
            // Has to come before the assign calls below, since a std::string must not be given a
            // null pointer.
            if (formatText == nullptr) {
                // Raises the argument's error.
                arguments.getString(-count);
            }
            // The flag is tested first, so with Lua debugging off the call costs no more than this
            // check.
            if (SystemFlags::getFlagsForType(SystemFlags::debugLUA).enabled) {
                SystemFlags::handleDebug(SystemFlags::debugLUA, "DisplayFormattedText args = %d!\n", count);
            }
            // For the Lang functions the script passes a key, and readScenarioString puts the
            // string for it into format. Otherwise the script's own text is the format.
            if (translateFormat) {
                // The key goes through a std::string that keeps its room, rather than a new
                // temporary for each call.
                key.assign(formatText);
                Lang::getInstance().readScenarioString(key, format);
            } else {
                // Copied, so that both branches leave the format in the same buffer for member.
                format.assign(formatText);
            }
            // Drops the pointers of the previous call but keeps the vector's room.
            values.clear();
            // At most seven values follow, so eight places are enough, and after the first call on
            // a thread this no longer allocates.
            values.reserve(static_cast<std::size_t>(maxFormatArguments));
            // Starts at the argument after the format. With a count of 3 it visits -2 and -1; with
            // a count of 1 it would start at 0, which is already past -1, so there are no values.
            for (int position = 1 - count; position <= -1; ++position) {
                // Keeps the script's order: values[0] is the argument right after the format.
                values.push_back(arguments.getArgumentText(position));
            }
            (manager.*member)(format, values);
        });
}

// Passes false, so the first argument is used as the format just as the script wrote it.
int ScriptManagerInterfaceFunctions::DisplayFormattedText(lua_State *L) {
    return formatted(L, "ScriptManager::DisplayFormattedText", "Zorvan::Game::ScriptManager::DisplayFormattedText",
                     __LINE__, &ScriptManager::DisplayFormattedText, false);
}

// Passes true, so the first argument is a key that is looked up before the manager sees it. The
// member receives the translated format, not the key, and need not translate it again.
int ScriptManagerInterfaceFunctions::DisplayFormattedLangText(lua_State *L) {
    return formatted(L, "ScriptManager::DisplayFormattedLangText",
                     "Zorvan::Game::ScriptManager::DisplayFormattedLangText", __LINE__,
                     &ScriptManager::DisplayFormattedLangText, true);
}

// Takes exactly the last argument and does not go through formatted(), so no values are gathered
// for the text.
int ScriptManagerInterfaceFunctions::addConsoleText(lua_State *L) {
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::addConsoleText", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &arguments) {
                                          requireArguments(arguments, 1, "addConsoleText");
                                          manager.addConsoleText(arguments.getString(-1));
                                      });
}

// The console's counterpart of DisplayFormattedLangText: a key first, then up to seven values.
int ScriptManagerInterfaceFunctions::addConsoleLangText(lua_State *L) {
    return formatted(L, "ScriptManager::addConsoleLangText", "Zorvan::Game::ScriptManager::addConsoleLangText",
                     __LINE__, &ScriptManager::addConsoleLangText, true);
}

// --- Camera, sound and video ---

int ScriptManagerInterfaceFunctions::setCameraPosition(lua_State *L) {
    // The position is one argument, read as a Vec2i, not two separate numbers; this is why the
    // count below is 1.
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::setCameraPosition", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &arguments) {
                                          requireArguments(arguments, 1, "setCameraPosition");
                                          manager.setCameraPosition(arguments.getVec2i(-1));
                                      });
}

// Here the faction index comes first and the position last, at -2 and -1. In
// networkShowMessageForFaction the index is the last argument, so the places cannot be copied from
// one to the other.
int ScriptManagerInterfaceFunctions::networkSetCameraPositionForFaction(lua_State *L) {
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::networkSetCameraPositionForFaction", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &arguments) {
                                          requireArguments(arguments, 2, "networkSetCameraPositionForFaction");
                                          const Shared::Graphics::Vec2i pos = arguments.getVec2i(-1);
                                          manager.networkSetCameraPositionForFaction(arguments.getInt(-2), pos);
                                      });
}

// Same order as for a faction: the team number first, at -2, and the position at -1.
int ScriptManagerInterfaceFunctions::networkSetCameraPositionForTeam(lua_State *L) {
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::networkSetCameraPositionForTeam", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &arguments) {
                                          requireArguments(arguments, 2, "networkSetCameraPositionForTeam");
                                          const Shared::Graphics::Vec2i pos = arguments.getVec2i(-1);
                                          manager.networkSetCameraPositionForTeam(arguments.getInt(-2), pos);
                                      });
}

// Shares the manager's shakeCamera with shakeCameraOnUnit. The false says that the shake is not
// tied to a unit, and the 0 merely fills the place of the unit id.
int ScriptManagerInterfaceFunctions::shakeCamera(lua_State *L) {
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::shakeCamera", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &arguments) {
                                          requireArguments(arguments, 2, "shakeCamera");
                                          const int duration = arguments.getInt(-1);
                                          manager.shakeCamera(arguments.getInt(-2), duration, false, 0);
                                      });
}

// The unit id is the last argument in Lua, so the first two stand as in shakeCamera(), one place
// further from the top: -3 and -2 instead of -2 and -1.
int ScriptManagerInterfaceFunctions::shakeCameraOnUnit(lua_State *L) {
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::shakeCameraOnUnit", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &arguments) {
                                          requireArguments(arguments, 3, "shakeCameraOnUnit");
                                          const int unitId = arguments.getInt(-1);
                                          const int duration = arguments.getInt(-2);
                                          manager.shakeCamera(arguments.getInt(-3), duration, true, unitId);
                                      });
}

// The wrappers below differ just in the name, the line and the member they pass. The line is taken
// in the wrapper, so that reports and traces point to the function the script called and not to
// this shared body.
int ScriptManagerInterfaceFunctions::pathFunction(lua_State *L, const char *functionName, int line,
                                                  PathMember member) {
    // The parameters are captured by reference, so the lambda must run before pathFunction
    // returns.
    return ScriptEngineFunction::call(L, __FILE__, functionName, line, [&](ScriptManager &manager,
                                                                           LuaArguments &arguments) {
        // The name given here already carries the prefix ScriptManager::, so the message about a
        // missing argument shows it as well, while the functions with their own lambda pass the
        // bare name.
        requireArguments(arguments, 1, functionName);
        // Kept in a local because both the trace and the member use it.
        const std::string path = arguments.getString(-1);
        // Written before the member is called, so the trace shows the path even when the call then
        // fails.
        if (SystemFlags::getFlagsForType(SystemFlags::debugLUA).enabled) {
            SystemFlags::handleDebug(SystemFlags::debugLUA, "In [%s::%s Line: %d] sound [%s]\n", __FILE_NAME__,
                                     functionName, line, path.c_str());
        }
        (manager.*member)(path);
    });
}

int ScriptManagerInterfaceFunctions::playStaticSound(lua_State *L) {
    return pathFunction(L, "ScriptManager::playStaticSound", __LINE__, &ScriptManager::playStaticSound);
}

int ScriptManagerInterfaceFunctions::playStreamingSound(lua_State *L) {
    return pathFunction(L, "ScriptManager::playStreamingSound", __LINE__, &ScriptManager::playStreamingSound);
}

// Needs the path of the sound to stop, as opposed to stopAllSound, which takes none.
int ScriptManagerInterfaceFunctions::stopStreamingSound(lua_State *L) {
    return pathFunction(L, "ScriptManager::stopStreamingSound", __LINE__, &ScriptManager::stopStreamingSound);
}

int ScriptManagerInterfaceFunctions::stopAllSound(lua_State *L) {
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::stopAllSound", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &) { manager.stopAllSound(); });
}

// Goes the same way as the sounds, as its member also takes a single path.
int ScriptManagerInterfaceFunctions::playStaticVideo(lua_State *L) {
    return pathFunction(L, "ScriptManager::playStaticVideo", __LINE__, &ScriptManager::playStaticVideo);
}

int ScriptManagerInterfaceFunctions::stopAllVideo(lua_State *L) {
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::stopAllVideo", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &) { manager.stopAllVideo(); });
}

// --- Markers, highlighting and selection ---

int ScriptManagerInterfaceFunctions::addCellMarker(lua_State *L) {
    // In Lua the order is faction index, note, texture file, position, at -4 to -1. The manager's
    // member keeps this order.
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::addCellMarker", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &arguments) {
                                          requireArguments(arguments, 4, "addCellMarker");
                                          const Shared::Graphics::Vec2i pos = arguments.getVec2i(-1);
                                          const std::string textureFile = arguments.getString(-2);
                                          const std::string note = arguments.getString(-3);
                                          manager.addCellMarker(arguments.getInt(-4), note, textureFile, pos);
                                      });
}

// Faction index and position are enough to name the marker; note and texture are not asked for.
int ScriptManagerInterfaceFunctions::removeCellMarker(lua_State *L) {
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::removeCellMarker", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &arguments) {
                                          requireArguments(arguments, 2, "removeCellMarker");
                                          const Shared::Graphics::Vec2i pos = arguments.getVec2i(-1);
                                          manager.removeCellMarker(arguments.getInt(-2), pos);
                                      });
}

// Takes the arguments of addCellMarker with one more in front, the flash count at -5, and so has
// no default for it.
int ScriptManagerInterfaceFunctions::showMarker(lua_State *L) {
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::showMarker", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &arguments) {
                                          requireArguments(arguments, 5, "showMarker");
                                          const Shared::Graphics::Vec2i pos = arguments.getVec2i(-1);
                                          const std::string textureFile = arguments.getString(-2);
                                          const std::string note = arguments.getString(-3);
                                          const int factionIndex = arguments.getInt(-4);
                                          manager.showMarker(arguments.getInt(-5), factionIndex, note, textureFile,
                                                             pos);
                                      });
}

// The order in Lua is unit id, radius, thickness, colour. Radius and thickness are both floats, so
// swapping -2 and -3 would still compile.
int ScriptManagerInterfaceFunctions::highlightUnit(lua_State *L) {
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::highlightUnit", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &arguments) {
                                          requireArguments(arguments, 4, "highlightUnit");
                                          // The colour is one argument with four components, read
                                          // as a Vec4f.
                                          const Shared::Graphics::Vec4f colour = arguments.getVec4f(-1);
                                          const float thickness = arguments.getFloat(-2);
                                          const float radius = arguments.getFloat(-3);
                                          manager.highlightUnit(arguments.getInt(-4), radius, thickness, colour);
                                      });
}

int ScriptManagerInterfaceFunctions::unhighlightUnit(lua_State *L) {
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::unhighlightUnit", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &arguments) {
                                          requireArguments(arguments, 1, "unhighlightUnit");
                                          manager.unhighlightUnit(arguments.getInt(-1));
                                      });
}

// Returns a result to the script: 1 when the manager's member says true, else 0. In Lua the number
// 0 counts as true in a condition, so a script has to compare the result with 1.
int ScriptManagerInterfaceFunctions::selectUnit(lua_State *L) {
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::selectUnit", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &arguments) {
                                          requireArguments(arguments, 1, "selectUnit");
                                          arguments.returnInt(manager.selectUnit(arguments.getInt(-1)) ? 1 : 0);
                                      });
}

// Gives the script no result, unlike selectUnit.
int ScriptManagerInterfaceFunctions::unselectUnit(lua_State *L) {
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::unselectUnit", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &arguments) {
                                          requireArguments(arguments, 1, "unselectUnit");
                                          manager.unselectUnit(arguments.getInt(-1));
                                      });
}

// Unit id first, group index second. Both are ints, so reading them in the wrong order would go
// unnoticed by the compiler.
int ScriptManagerInterfaceFunctions::addUnitToGroupSelection(lua_State *L) {
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::addUnitToGroupSelection", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &arguments) {
                                          requireArguments(arguments, 2, "addUnitToGroupSelection");
                                          const int groupIndex = arguments.getInt(-1);
                                          manager.addUnitToGroupSelection(arguments.getInt(-2), groupIndex);
                                      });
}

// Passes the group index on as the script gave it, with no range check at this point.
int ScriptManagerInterfaceFunctions::recallGroupSelection(lua_State *L) {
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::recallGroupSelection", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &arguments) {
                                          requireArguments(arguments, 1, "recallGroupSelection");
                                          manager.recallGroupSelection(arguments.getInt(-1));
                                      });
}

// Has the same argument order as addUnitToGroupSelection, so a script can undo the one with the
// same arguments.
int ScriptManagerInterfaceFunctions::removeUnitFromGroupSelection(lua_State *L) {
    return ScriptEngineFunction::call(L, __FILE__, "ScriptManager::removeUnitFromGroupSelection", __LINE__,
                                      [](ScriptManager &manager, LuaArguments &arguments) {
                                          requireArguments(arguments, 2, "removeUnitFromGroupSelection");
                                          const int groupIndex = arguments.getInt(-1);
                                          manager.removeUnitFromGroupSelection(arguments.getInt(-2), groupIndex);
                                      });
}

// Searches the table in order and compares whole names with their case.
LuaFunction ScriptManagerInterfaceFunctions::find(const std::string &name) {
    // The two display functions with a format are listed twice, with a capital and a small first
    // letter, and both spellings lead to the same C function. The other names have one spelling,
    // so a script that writes showmessage finds nothing. A function without a row here cannot be
    // found.
    static const std::pair<const char *, LuaFunction> functions[] = {
        {"showMessage", showMessage},
        {"networkShowMessageForFaction", networkShowMessageForFaction},
        {"networkShowMessageForTeam", networkShowMessageForTeam},
        {"setDisplayText", setDisplayText},
        {"clearDisplayText", clearDisplayText},
        {"DisplayFormattedText", DisplayFormattedText},
        {"displayFormattedText", DisplayFormattedText},
        {"DisplayFormattedLangText", DisplayFormattedLangText},
        {"displayFormattedLangText", DisplayFormattedLangText},
        {"addConsoleText", addConsoleText},
        {"addConsoleLangText", addConsoleLangText},
        {"setCameraPosition", setCameraPosition},
        {"networkSetCameraPositionForFaction", networkSetCameraPositionForFaction},
        {"networkSetCameraPositionForTeam", networkSetCameraPositionForTeam},
        {"shakeCamera", shakeCamera},
        {"shakeCameraOnUnit", shakeCameraOnUnit},
        {"playStaticSound", playStaticSound},
        {"playStreamingSound", playStreamingSound},
        {"stopStreamingSound", stopStreamingSound},
        {"stopAllSound", stopAllSound},
        {"playStaticVideo", playStaticVideo},
        {"stopAllVideo", stopAllVideo},
        {"addCellMarker", addCellMarker},
        {"removeCellMarker", removeCellMarker},
        {"showMarker", showMarker},
        {"highlightUnit", highlightUnit},
        {"unhighlightUnit", unhighlightUnit},
        {"selectUnit", selectUnit},
        {"unselectUnit", unselectUnit},
        {"addUnitToGroupSelection", addUnitToGroupSelection},
        {"recallGroupSelection", recallGroupSelection},
        {"removeUnitFromGroupSelection", removeUnitFromGroupSelection},
    };
    for (const auto &entry : functions) {
        if (name == entry.first) {
            return entry.second;
        }
    }
    // Null means that the name is none of these, which lets the caller tell it from a hit.
    return nullptr;
}

}}  // namespace Zorvan::Game
