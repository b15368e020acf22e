/*
 * Turns the program's arguments into startup values and prints the usage text. parseCommandLine
 * first rejects unknown options, then answers the help option, and only then lets the readers for
 * screenshots, paths, numbers and image format run in turn. What to show goes into the caller's
 * StartupValues, while window size, screenshot words and format go into the shared
 * startupSettings(). A reader that finds a missing value prints the usage text itself and returns
 * false, which ends the parsing.
 */
#include "command_line.h"

#include <cstdio>
#include <exception>
#include <wx/version.h>

#include "facilities/game_util.h"
#include "platform/common/file_utils.h"
#include "startup_settings.h"
#include "util/conversion.h"
#include "util/string_utils.h"
#include "util/system_flags.h"

using Shared::Util::SystemFlags;

namespace Shared { namespace Z3mViewer {

namespace {

// Options are matched by their beginning and without regard to case. A name that begins with
// another one, as --load-model-animation-value begins with --load-model, therefore also matches
// the shorter name, and code that looks up the shorter one has to tell them apart.
const char *const optionHelp = "--help";
const char *const optionAutoScreenshot = "--auto-screenshot";
const char *const optionLoadUnit = "--load-unit";
const char *const optionLoadModel = "--load-model";
const char *const optionLoadModelAnimationValue = "--load-model-animation-value";
const char *const optionLoadParticle = "--load-particle";
const char *const optionLoadProjectileParticle = "--load-projectile-particle";
const char *const optionLoadSplashParticle = "--load-splash-particle";
const char *const optionLoadParticleLoopValue = "--load-particle-loop-value";
const char *const optionZoomValue = "--zoom-value";
const char *const optionRotateXValue = "--rotate-x-value";
const char *const optionRotateYValue = "--rotate-y-value";
const char *const optionScreenshotFormat = "--screenshot-format";
const char *const optionVerbose = "--verbose";

// In the order the validation scan tries them.
const char *const knownOptions[] = {optionHelp,
                                    optionAutoScreenshot,
                                    optionLoadUnit,
                                    optionLoadModel,
                                    optionLoadModelAnimationValue,
                                    optionLoadParticle,
                                    optionLoadProjectileParticle,
                                    optionLoadSplashParticle,
                                    optionLoadParticleLoopValue,
                                    optionZoomValue,
                                    optionRotateXValue,
                                    optionRotateYValue,
                                    optionScreenshotFormat,
                                    optionVerbose};

// The same test as the default one in hasCommandArgument, for a single text. A text shorter than
// the prefix never matches.
bool beginsWithIgnoringCase(const std::string &text, const std::string &prefix) {
    return text.size() >= prefix.size() &&
           Shared::Util::toLowerCase(text.substr(0, prefix.size())) == Shared::Util::toLowerCase(prefix);
}

// Paths and words as the program uses them: forward slashes only.
std::string pathText(std::string text) {
    for (char &c : text) {
        if (c == '\\') c = '/';
    }
    return text;
}

// The argument that carries an option's value and the value itself: the text
// between its first and second '='.
struct OptionValue {
    // The whole argument as typed, kept for error messages; empty when the option was not given.
    std::string argument;
    // Empty both when the option is absent and when it has no value, so callers that must tell
    // these apart ask hasCommandArgument first.
    std::string value;
    bool present = false;
};

// Looks the option up and cuts its argument at the equals signs: "--zoom-value=4.2" gives the
// value "4.2". If the option is repeated with a value, the first one counts.
OptionValue optionValue(const std::vector<std::string> &arguments, const std::string &option) {
    OptionValue result;
    int index = -1;
    // The form with '=' is tried first, so that --load-model finds "--load-model=a.z3m" even when
    // "--load-model-animation-value=0.5" stands before it. The bare name is the fallback that
    // still supplies the argument for an error message.
    if (!hasCommandArgument(arguments, option + "=", &index)) {
        hasCommandArgument(arguments, option, &index);
    }
    if (index < 0) {
        return result;
    }
    result.argument = arguments[index];
    const std::vector<std::string> pieces = Shared::Util::splitText(result.argument, "=");
    if (pieces.size() >= 2) {
        result.value = pieces[1];
        result.present = true;
    }
    return result;
}

// Also reports a bad number, since requiredValue uses it for both kinds of option. It prints the
// usage text too, so a caller only has to return false.
void printInvalidPath(const OptionValue &found, const std::string &programPath) {
    std::printf("\nInvalid path specified on commandline [%s] value [%s]\n\n", found.argument.c_str(),
                found.value.c_str());
    printUsage(programPath, false);
}

// The value of a path or number option; false (with the usage text) when it
// is missing or empty.
bool requiredValue(const std::vector<std::string> &arguments, const std::string &option, std::string &value) {
    const OptionValue found = optionValue(arguments, option);
    // On failure the caller's variable keeps its former content.
    if (found.value.empty()) {
        printInvalidPath(found, arguments[0]);
        return false;
    }
    value = found.value;
    return true;
}

std::string programFileName(const std::string &programPath) {
    const std::string name = Shared::PlatformCommon::extractFileNameFromPath(programPath);
    // A path from which no file name can be taken is shown whole.
    return name.empty() ? programPath : name;
}

// Replaces each "%s" of a usage line, in turn, by the given texts.
std::string usageLine(const std::string &format, const std::vector<std::string> &texts) {
    // For example "%s %s=0.5" with the texts "viewer" and "--zoom-value" becomes "viewer
    // --zoom-value=0.5". Texts left over are ignored, so a line without a placeholder comes out
    // unchanged.
    std::string line;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // At the last character the comparison covers one character only and fails, so a single
        // '%' at the end is copied as it is. Once the texts run out, a further "%s" is copied too.
        if (format.compare(i, 2, "%s") == 0 && next < texts.size()) {
            line += texts[next++];
            ++i;
        } else {
            line += format[i];
        }
    }
    return line;
}

// The help for one option. The head brings its own line breaks and takes the option's name;
// printUsage puts each of the lines below it, indented.
struct UsageBlock {
    const char *option;
    const char *head;
    std::vector<const char *> lines;
};

// Sets the window size from a word such as "resize-800x600". A word with a missing or too small
// measure is reported and ignored, and the rest of the command line still counts.
void applyResizeWord(const std::string &word) {
    std::printf("Screenshot option [%s]\n", word.c_str());
    // "resize-" has seven characters, so "800x600" is left. The caller has checked that prefix,
    // which also guarantees that the word is long enough for substr.
    const std::vector<std::string> size = Shared::Util::splitText(word.substr(7), "x");
    if (size.size() < 2) {
        std::printf("Ignoring screenshot option [%s]: it gives no width x height\n", word.c_str());
        return;
    }
    const int width = Shared::Util::parseInt(size[0]);
    const int height = Shared::Util::parseInt(size[1]);
    // Checked before any setting is touched, so an ignored word leaves the former position and
    // size whole.
    if (width < 1 || height < 1) {
        std::printf("Ignoring screenshot option [%s]: width and height must be at least 1\n", word.c_str());
        return;
    }
    StartupSettings &settings = startupSettings();
    settings.windowX = 0;
    settings.windowY = 0;
    settings.windowWidth = width;
    // The window is made 25 higher than the height asked for: 600 gives 625, while a width of 800
    // stays 800.
    settings.windowHeight = height + 25;
}

void readAutoScreenshot(const std::vector<std::string> &arguments) {
    StartupSettings &settings = startupSettings();
    // Both flags are set before the value is looked at, so the bare option is enough to ask for a
    // screenshot; its list of words is optional.
    settings.autoScreenShotAndExit = true;
    settings.unattended = true;
    const OptionValue found = optionValue(arguments, optionAutoScreenshot);
    if (found.value.empty()) {
        return;
    }
    // The words given replace those already in the settings instead of adding to them.
    settings.autoScreenShotParams.clear();
    for (const std::string &word : Shared::Util::splitText(found.value, ",")) {
        settings.autoScreenShotParams.push_back(pathText(word));
    }
    // Only the resize words act here. They stay in the list along with the others.
    for (const std::string &word : settings.autoScreenShotParams) {
        if (beginsWithIgnoringCase(word, "resize-")) {
            applyResizeWord(word);
        }
    }
}

// Reads the options that name files. An option that is absent leaves its field alone; one without
// a usable value ends the reading with false, and fields filled before it keep their new values.
bool readPaths(const std::vector<std::string> &arguments, StartupValues &values) {
    std::string text;
    if (hasCommandArgument(arguments, optionLoadUnit)) {
        const OptionValue found = optionValue(arguments, optionLoadUnit);
        const std::vector<std::string> pieces = Shared::Util::splitText(found.value, ",");
        // A unit needs its path and at least one skill name.
        // "--load-unit=units/golem,attack_skill,stop_skill" gives the path "units/golem" and two
        // skills, whereas the path alone is refused.
        if (found.value.empty() || pieces.size() < 2) {
            printInvalidPath(found, arguments[0]);
            return false;
        }
        values.unit.unitPath = pathText(pieces[0]);
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            values.unit.unitSkillNames.push_back(pathText(pieces[i]));
        }
    }
    // Every argument of the longer option also begins with the shorter name.
    if (hasCommandArgument(arguments, optionLoadModel) &&
        !hasCommandArgument(arguments, optionLoadModelAnimationValue)) {
        if (!requiredValue(arguments, optionLoadModel, text)) return false;
        values.modelPath = pathText(text);
    }
    if (hasCommandArgument(arguments, optionLoadParticle) &&
        !hasCommandArgument(arguments, optionLoadParticleLoopValue)) {
        if (!requiredValue(arguments, optionLoadParticle, text)) return false;
        values.particlePath = pathText(text);
    }
    if (hasCommandArgument(arguments, optionLoadProjectileParticle)) {
        if (!requiredValue(arguments, optionLoadProjectileParticle, text)) return false;
        values.projectileParticlePath = pathText(text);
    }
    if (hasCommandArgument(arguments, optionLoadSplashParticle)) {
        if (!requiredValue(arguments, optionLoadSplashParticle, text)) return false;
        values.splashParticlePath = pathText(text);
    }
    return true;
}

// True also when the option is absent, in which case the value keeps its default; false means that
// an error has been printed.
bool readNumber(const std::vector<std::string> &arguments, const char *option, float &value) {
    if (!hasCommandArgument(arguments, option)) {
        return true;
    }
    std::string text;
    if (!requiredValue(arguments, option, text)) return false;
    value = Shared::Util::parseFloat(text);
    return true;
}

bool readNumbers(const std::vector<std::string> &arguments, StartupValues &values) {
    // This outer test is there for the printed line, which should appear only when a value was
    // given; readNumber copes with an absent option by itself.
    if (hasCommandArgument(arguments, optionLoadModelAnimationValue)) {
        if (!readNumber(arguments, optionLoadModelAnimationValue, values.animationValue)) return false;
        std::printf("newAnimValue = %f\n", values.animationValue);
    }
    if (hasCommandArgument(arguments, optionLoadParticleLoopValue)) {
        std::string text;
        if (!requiredValue(arguments, optionLoadParticleLoopValue, text)) return false;
        values.particleLoopValue = Shared::Util::parseInt(text);
        // A value above the limit is lowered with a message and does not fail the command line.
        if (values.particleLoopValue > maxParticleLoopValue) {
            std::printf("Particle loop value [%d] is above the limit, using %d\n", values.particleLoopValue,
                        maxParticleLoopValue);
            values.particleLoopValue = maxParticleLoopValue;
        }
    }
    // The chain stops at the first option without a value, so one error and one usage text are
    // printed, not several.
    return readNumber(arguments, optionZoomValue, values.zoom) &&
           readNumber(arguments, optionRotateXValue, values.rotX) &&
           readNumber(arguments, optionRotateYValue, values.rotY);
}

// Without the option the format already in the settings stays. An option with an empty value is an
// error, not a request for the default.
bool readScreenshotFormat(const std::vector<std::string> &arguments) {
    if (!hasCommandArgument(arguments, optionScreenshotFormat)) {
        return true;
    }
    const OptionValue found = optionValue(arguments, optionScreenshotFormat);
    if (found.value.empty()) {
        std::printf("\nInvalid value specified on commandline [%s] value [%s]\n\n", found.argument.c_str(),
                    found.value.c_str());
        printUsage(arguments[0], false);
        return false;
    }
    startupSettings().screenshotFormat = found.value;
    return true;
}

// Goes through all the arguments even after a bad one, so that the user sees every unknown option
// in one run. The program path at index 0 is skipped.
bool hasInvalidArguments(const std::vector<std::string> &arguments) {
    bool invalid = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        bool known = false;
        for (const char *option : knownOptions) {
            // Comparing only the beginning lets an option pass together with its value, as in
            // "--zoom-value=4.2".
            if (beginsWithIgnoringCase(arguments[i], option)) {
                known = true;
                break;
            }
        }
        // Just words with a leading '-' are taken for options; a plain word may be a model file
        // and an empty argument is passed over.
        if (!known && !arguments[i].empty() && arguments[i][0] == '-') {
            std::printf("\nInvalid argument: %s", arguments[i].c_str());
            invalid = true;
        }
    }
    return invalid;
}

bool readArguments(const std::vector<std::string> &arguments, StartupValues &values) {
    // Comes first so that verbose mode is already on while the other options are read.
    if (hasCommandArgument(arguments, optionVerbose)) {
        SystemFlags::VERBOSE_MODE_ENABLED = true;
    }
    if (hasCommandArgument(arguments, optionAutoScreenshot)) {
        readAutoScreenshot(arguments);
    }
    // Each reader prints its own error with the usage text, and the short circuit keeps a later
    // one from adding another.
    if (!readPaths(arguments, values) || !readNumbers(arguments, values) || !readScreenshotFormat(arguments)) {
        return false;
    }
    // The program path counts as well, so a size of 2 means exactly one argument, as in "viewer
    // golem.z3m". Next to any other argument a plain word is not taken as the model.
    if (arguments.size() == 2 && !arguments[1].empty() && arguments[1][0] != '-') {
        values.modelPath = arguments[1];
    }
    return true;
}

}  // namespace

// Finds the first argument, from startIndex on, that matches the option regardless of case. The
// index is optional; when it is asked for, it is -1 if nothing matches, which optionValue relies
// on.
bool hasCommandArgument(const std::vector<std::string> &arguments, const std::string &option, int *foundIndex,
                        int startIndex, bool useArgumentLength) {
    if (foundIndex != nullptr) {
        *foundIndex = -1;
    }
    for (int i = startIndex; i < static_cast<int>(arguments.size()); ++i) {
        const std::string &argument = arguments[i];
        // Normally the option's length decides, so "--zoom-value=4.2" matches "--zoom-value". With
        // useArgumentLength the argument's length does, so the shortened "--zoom" matches that
        // option as well.
        const std::size_t length = useArgumentLength ? argument.size() : option.size();
        // After this test both texts have at least the compared length, so a shorter text cannot
        // match by being cut off early.
        if (argument.size() < length || option.size() < length) {
            continue;
        }
        if (Shared::Util::toLowerCase(argument.substr(0, length)) ==
            Shared::Util::toLowerCase(option.substr(0, length))) {
            if (foundIndex != nullptr) {
                *foundIndex = i;
            }
            return true;
        }
    }
    return false;
}

void printUsage(const std::string &programPath, bool invalidArguments) {
    const std::string program = programFileName(programPath);
    // The messages of hasInvalidArguments end without a line break, so one is added here to close
    // the last of them.
    if (invalidArguments) {
        std::printf("\n");
    }
    const std::string toolkit = "wxWidgets " + std::to_string(wxMAJOR_VERSION) + "." + std::to_string(wxMINOR_VERSION) +
                                "." + std::to_string(wxRELEASE_NUMBER);
    std::printf("\n%s %s, [Using %s]\n", program.c_str(), Zorvan::Game::gameVersionString, toolkit.c_str());
    std::printf("\nDisplays zorvan 3D-models and unit/projectile/splash particle systems.\n");
    std::printf("\nRotate with left mouse button. Zoom with right mouse button or mousewheel.");
    std::printf("\nUse ctrl to load more than one particle system.");
    std::printf("\nPress R to restart particles, this also reloads all files if they are changed.");
    std::printf("\n\n%s [Z3M FILE], usage", program.c_str());
    std::printf("\n\nCommandline Parameter:  Description:");
    std::printf("\n\n- - - - - - - - - - -   - - - - - - - - - - - - - - - - - - - - - - - -");

    static const UsageBlock blocks[] = {
        {optionHelp, "\n\n%s  \t\tDisplays this help text.", {}},
        {optionLoadUnit,
         "\n\n%s=x  \t\tAuto load the unit / skill information specified",
         {"in path/filename x.", "Where x is a z3m filename to load separated with a",
          "comma and one or more skill names to try loading.", "example:", "%s %s=techs/corepack/factions/",
          "tech/units/battle_machine,attack_skill,stop_skill"}},
        {optionLoadModel,
         "\n\n%s=x  \tAuto load the model specified in path/filename x.",
         {"Where x is a z3m filename to load.", "example:", "%s %s=techs/corepack/factions/",
          "tech/units/battle_machine/models/battle_machine_dying.z3m"}},
        {optionLoadModelAnimationValue,
         "\n\n%s=x  ",
         {"Animation value when loading a model.", "Where x is a decimal value from -1.0 to 1.0", "example:",
          "%s %s=0.5"}},
        {optionAutoScreenshot,
         "\n\n%s=x  \tAutomatically takes a screenshot of the items you",
         {"are loading.", "Where x is a comma-delimited list of one or more", "    of the optional settings:",
          "    transparent, enable_grid, enable_wireframe,", "    enable_normals, disable_grid, disable_wireframe,",
          "    disable_normals, saveas-<filename>, resize-wxh", "example:", "%s %s=transparent,",
          "disable_grid,saveas-test.png,resize-800x600", "%s=techs/corepack/factions/tech/units/",
          "battle_machine/models/battle_machine_dying.z3m"}},
        {optionLoadParticle,
         "\n\n%s=x  \tAuto load the particle specified in path/filename x.",
         {"Where x is a Particle XML filename to load.", "example:", "%s %s=techs/corepack/factions/",
          "persian/units/genie/glow_particles.xml"}},
        {optionLoadProjectileParticle,
         "\n\n%s=x  ",
         {"Auto load the projectile particle specified in", "path/filename x.",
          "Where x is a Projectile Particle Definition XML", "    filename to load.", "example:",
          "%s %s=techs/corepack/", "factions/persian/units/genie/particle_proj.xml"}},
        {optionLoadSplashParticle,
         "\n\n%s=x  ",
         {"Auto load the splash particle specified in", "path/filename x.",
          "Where x is a Splash Particle Definition XML", "    filename to load.", "example:",
          "%s %s=techs/corepack/", "factions/persian/units/genie/particle_splash.xml"}},
        {optionLoadParticleLoopValue,
         "\n\n%s=x  ",
         {"Particle loop value when loading one or more", "particles.",
          "Where x is an integer value from 1 to particle count.", "example:", "%s %s=25"}},
        {optionZoomValue,
         "\n\n%s=x  \tZoom value when loading a model.",
         {"Where x is a decimal value from 0.1 to 10.0", "example:", "%s %s=4.2"}},
        {optionRotateXValue,
         "\n\n%s=x  \tX Coordinate Rotation value when loading a model.",
         {"Where x is a decimal value from -10.0 to 10.0", "example:", "%s %s=2.2"}},
        {optionRotateYValue,
         "\n\n%s=x  \tY Coordinate Rotation value when loading a model.",
         {"Where x is a decimal value from -10.0 to 10.0", "example:", "%s %s=2.2"}},
        {optionScreenshotFormat,
         "\n\n%s=x  \tSpecify which image format to use for screenshots.",
         {"Where x is one of the following supported formats:", "    png,jpg,tga,bmp",
          "*NOTE: png is the default (and supports transparency)", "example:", "%s %s=jpg"}},
    };
    // The finished text is passed to printf as an argument, never as the format, so a percent sign
    // in a program name is printed as it is.
    for (const UsageBlock &block : blocks) {
        std::printf("%s", usageLine(block.head, {block.option}).c_str());
        for (const char *line : block.lines) {
            // The one line that names the model option stands in the screenshot's example.
            const std::string text = std::string(line).rfind("%s=", 0) == 0
                                         ? usageLine(line, {optionLoadModel})
                                         : usageLine(line, {program, block.option});
            std::printf("\n\n                     \t%s", text.c_str());
        }
    }
    std::printf("\n\n");
}

// Returns true when the program should go on. False covers both an error and a plain request for
// help, and the text for the user has been printed by then. The first argument has to be the
// program path, because the usage text shows it.
bool parseCommandLine(const std::vector<std::string> &arguments, StartupValues &values) {
    // Reset on each call, so that verbose mode depends on these arguments alone.
    SystemFlags::VERBOSE_MODE_ENABLED = false;
    // Unknown options are checked before help, so "--help --foo" reports "--foo" and then prints
    // the usage text.
    if (arguments.size() > 1 && hasInvalidArguments(arguments)) {
        printUsage(arguments[0], true);
        return false;
    }
    if (hasCommandArgument(arguments, optionHelp)) {
        printUsage(arguments[0], false);
        return false;
    }
    try {
        return readArguments(arguments, values);
    } catch (const std::exception &error) {
        // A number option whose value is no number.
        std::printf("\n%s\n", error.what());
        // Values read before the exception stay in the caller's StartupValues, so they should not
        // be used after false.
        printUsage(arguments[0], false);
        return false;
    }
}

}}  // namespace Shared::Z3mViewer
