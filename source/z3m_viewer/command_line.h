#pragma once

#include <string>
#include <vector>

namespace Shared { namespace Z3mViewer {

// A unit folder and the skills to try in it, in order.
struct UnitRecord {
    std::string unitPath;
    std::vector<std::string> unitSkillNames;
};

// What the command line hands to the main window.
struct StartupValues {
    UnitRecord unit;
    std::string modelPath;
    std::string particlePath;
    std::string projectileParticlePath;
    std::string splashParticlePath;
    float animationValue = 0.0f;
    int particleLoopValue = 1;
    float zoom = 1.0f;
    float rotX = 0.0f;
    float rotY = 0.0f;
    std::string appPath;
};

// The most particle steps one frame runs: a larger pre-roll would hold the
// first frame for minutes.
const int maxParticleLoopValue = 100000;

// Whether an argument from startIndex on begins with option (ignoring case);
// with useArgumentLength, whether the option begins with the whole argument.
// foundIndex, when given, gets the argument's index or -1.
bool hasCommandArgument(const std::vector<std::string> &arguments, const std::string &option,
                        int *foundIndex = nullptr, int startIndex = 1, bool useArgumentLength = false);

// The usage text on standard output; invalidArguments puts a line end first.
void printUsage(const std::string &programPath, bool invalidArguments);

// Reads the arguments (argument 0 is the program) into values and the
// process-wide start-up settings. False when the program is to end without a
// window: help was asked for, or an argument or a value was bad (the reason
// and the usage text are printed then).
bool parseCommandLine(const std::vector<std::string> &arguments, StartupValues &values);

}}  // namespace Shared::Z3mViewer
