#pragma once

#include <memory>
#include <string>
#include <vector>

#include "global/control_type.h"
#include "util/checksum.h"
#include "world/scenario_info.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class GameSettings;

// One of a scenario's Lua scripts: the name of the global function it becomes
// (or "script.lua" for a whole external script file) and its code.
struct Script {
    std::string name;
    std::string code;
};

// A scenario (or tutorial): a folder holding an XML file named like the folder
// (the match set-up and the Lua event handlers), its language files and
// optionally one "script.lua" with all of its code.
//
// Scenarios are downloaded from other players, so their names and the names
// their handlers give Lua are checked: a scenario name is a single path
// component, and every handler name must be a plain Lua identifier.
class Scenario {
public:
    Scenario() = default;
    ~Scenario();
    Scenario(const Scenario &) = delete;
    Scenario &operator=(const Scenario &) = delete;

    // The first "<dir>/<name>/<name>.xml" that can be read, or with rootOnly
    // the directory it was found in, as listed; empty when none (and for a
    // name that is no single path component).
    static std::string getScenarioPath(const std::vector<std::string> &dirList, const std::string &scenarioName,
                                       bool rootOnly = false);
    // "<dir>/<name>/" of the first directory that holds the scenario; empty when none.
    static std::string findScenarioFolder(const std::vector<std::string> &dirList, const std::string &scenarioName);
    // Whether the path lies in one of the game's tutorial folders.
    static bool isTutorialPath(const std::string &path);
    // Reads the summary of a scenario file, loading its language texts.
    // Throws std::runtime_error for a value out of its range.
    static void loadScenarioInfo(const std::string &file, ScenarioInfo *info, bool isTutorial);
    // The match settings of a scenario.
    static void buildGameSettings(const std::vector<std::string> &dirList, const ScenarioInfo &info,
                                  GameSettings *settings, const std::string &description);

    // The handler's Lua function name: the element's name, then "_" and each
    // attribute's value in order. Throws talvor_runtime_error when that is no
    // Lua identifier.
    static std::string getFunctionName(const Shared::Xml::XmlNode *scriptNode);
    // Whether the text can be a Lua global's name: [A-Za-z_][A-Za-z0-9_]*.
    static bool isLuaIdentifier(const std::string &text);
    // The control type of a scenario's "control" text; std::runtime_error for
    // any other.
    static ControlType parseControlType(const std::string &text);
    // The control type's display name; empty for one without a language key.
    static std::string getControlTypeText(ControlType controlType);

    // Loads the scenario file into this object and returns the checksum of
    // its files. Every failure is raised as talvor_runtime_error "Error loading
    // scenario [file]: ...".
    Shared::Util::Checksum load(const std::string &file);
    // Reads the scenario file as load does, without announcing it on the
    // loading screen or making it the current scenario's folder: raises
    // what load would raise.
    static void checkLoads(const std::string &file);
    // Reads the scenario's files as load does, headless: no language texts
    // (which would replace the shown scenario's), no loading screen. Raises
    // the reader's own reason, without load's "Error loading scenario" lines.
    // Each script is compiled, none run; an inline script must be the body
    // of one function, which load does not ask of a local scenario.
    static void checkReads(const std::string &file);

    const ScenarioInfo &getInfo() const { return info; }
    int getScriptCount() const { return static_cast<int>(scripts.size()); }
    const Script *getScript(int index) const { return &scripts.at(index); }
    // The whole "script.lua" when the scenario asks for it; null otherwise.
    const Script *getExternalScript() const { return externalScript.get(); }
    const Shared::Util::Checksum &getChecksumValue() const { return checksumValue; }

private:
    // The summary and the scripts, into this object.
    void read(const std::string &file, Shared::Util::Checksum &result);
    void loadScripts(const std::string &file, const std::string &folder, Shared::Util::Checksum &result);
    // Raises, in words, when the inline script is not one function's body.
    static void checkIsOneBody(const Script &script);

    ScenarioInfo info;
    std::vector<Script> scripts;
    std::unique_ptr<Script> externalScript;
    Shared::Util::Checksum checksumValue;
};

}}  // namespace Zorvan::Game
