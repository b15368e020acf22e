/*
 * Picks the content tool the command line asks for, in two stages: tools that can run before the
 * program starts, and tools that need it started. Both functions return whether a tool was run and
 * hand its result back through exitCode. The first matching test wins, so a stage runs at most one
 * tool even when several options are given.
 */
#include "main/content_tools/content_tools.h"

#include "graphics/renderer.h"
#include "main/command_line.h"
#include "main/content_tools/content_checksum_report.h"
#include "main/content_tools/content_lists.h"
#include "main/content_tools/content_validation.h"
#include "main/content_tools/model_conversion.h"
#include "main/content_tools/techtree_translation.h"
#include "util/headless_mode.h"

namespace Zorvan { namespace Game {

namespace {

const char *const checksumOptions[] = {"--show-map-crc", "--show-tileset-crc", "--show-techtree-crc",
                                       "--show-scenario-crc", "--show-path-crc"};

bool hasAnyOption(int argc, char **argv, std::initializer_list<const char *> options) {
    for (const char *option : options) {
        if (findCommandOption(argc, argv, option)) return true;
    }
    return false;
}

// The tools load content through the renderer, as a match does: models
// record their textures as used files only when they are really loaded.
void ensureRendererStarted() {
    // Without a display there is no renderer to start, and one that is already initialised must
    // not be initialised a second time.
    if (Shared::Util::headlessMode || Renderer::getInitialised() != nullptr) return;
    Renderer::getInstance().init();
}

}  // namespace

bool runContentToolWithoutProgram(int argc, char **argv, int &exitCode) {
    // When no option matches, exitCode is left as the caller set it, so it has meaning only after
    // a true return.
    if (findCommandOption(argc, argv, "--create-data-archives")) {
        exitCode = runDataArchiveTool(argc, argv);
        return true;
    }
    for (const char *option : checksumOptions) {
        if (findCommandOption(argc, argv, option)) {
            exitCode = reportContentChecksum(argc, argv);
            return true;
        }
    }
    if (hasAnyOption(argc, argv, {"--list-maps", "--list-techtrees", "--list-scenarios", "--list-tilesets",
                                  "--list-tutorials"})) {
        exitCode = runContentListTool(argc, argv);
        return true;
    }
    return false;
}

bool runContentToolAfterStart(int argc, char **argv, int &exitCode) {
    // The validations and the translation return no result, so their exit code is this 0; the
    // model conversion replaces it with its own.
    exitCode = 0;
    // This list must name each option tested below, or that tool is never reached. It also keeps
    // the renderer from being started here on a run that asks for no tool.
    if (!hasAnyOption(argc, argv, {"--convert-models", "--validate-techtrees", "--validate-factions",
                                   "--validate-scenario", "--translate-techtrees", "--validate-tileset"})) {
        return false;
    }
    ensureRendererStarted();
    if (findCommandOption(argc, argv, "--convert-models")) {
        exitCode = convertModelsFromCommandLine(argc, argv);
        return true;
    }
    if (hasAnyOption(argc, argv, {"--validate-techtrees", "--validate-factions", "--validate-scenario"})) {
        validateContentFromCommandLine(argc, argv);
        return true;
    }
    if (findCommandOption(argc, argv, "--translate-techtrees")) {
        extractTechTreeTranslations(argc, argv);
        return true;
    }
    if (findCommandOption(argc, argv, "--validate-tileset")) {
        validateTilesetFromCommandLine(argc, argv);
        return true;
    }
    return false;
}

}}  // namespace Zorvan::Game
