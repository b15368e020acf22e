#pragma once

#include <string>
#include <vector>

#include "lua/lua_script.h"

struct lua_State;

namespace Zorvan { namespace Game {

class ScriptManager;

// The engine functions that put text before the player, move and shake the
// camera, play sounds and videos, mark cells, highlight units and steer the
// player's selection. Each reads its arguments, calls the script manager's
// member of the same name and reports a failure through the script's error
// report.
class ScriptManagerInterfaceFunctions {
public:
    // The function registered under that Lua name; null for a name of another kind.
    static Shared::Lua::LuaFunction find(const std::string &name);

    // The most arguments the formatting functions take (the format and 7 values).
    static const int maxFormatArguments = 8;

private:
    static int showMessage(lua_State *L);
    static int networkShowMessageForFaction(lua_State *L);
    static int networkShowMessageForTeam(lua_State *L);
    static int setDisplayText(lua_State *L);
    static int clearDisplayText(lua_State *L);
    static int DisplayFormattedText(lua_State *L);
    static int DisplayFormattedLangText(lua_State *L);
    static int addConsoleText(lua_State *L);
    static int addConsoleLangText(lua_State *L);

    static int setCameraPosition(lua_State *L);
    static int networkSetCameraPositionForFaction(lua_State *L);
    static int networkSetCameraPositionForTeam(lua_State *L);
    static int shakeCamera(lua_State *L);
    static int shakeCameraOnUnit(lua_State *L);
    static int playStaticSound(lua_State *L);
    static int playStreamingSound(lua_State *L);
    static int stopStreamingSound(lua_State *L);
    static int stopAllSound(lua_State *L);
    static int playStaticVideo(lua_State *L);
    static int stopAllVideo(lua_State *L);

    static int addCellMarker(lua_State *L);
    static int removeCellMarker(lua_State *L);
    static int showMarker(lua_State *L);
    static int highlightUnit(lua_State *L);
    static int unhighlightUnit(lua_State *L);
    static int selectUnit(lua_State *L);
    static int unselectUnit(lua_State *L);
    static int addUnitToGroupSelection(lua_State *L);
    static int recallGroupSelection(lua_State *L);
    static int removeUnitFromGroupSelection(lua_State *L);

    // The shared body of the three formatting functions: the format (translated
    // when asked) and up to 7 values handed to member.
    using FormattedMember = void (ScriptManager::*)(const std::string &, const std::vector<const char *> &);
    static int formatted(lua_State *L, const char *functionName, const char *qualifiedName, int line,
                         FormattedMember member, bool translateFormat);
    // A function of one path (sound or video) that traces the path.
    using PathMember = void (ScriptManager::*)(const std::string &);
    static int pathFunction(lua_State *L, const char *functionName, int line, PathMember member);
};

}}  // namespace Zorvan::Game
