/*
 * Re-saves the models named on the command line one after another, with a progress text drawn in
 * the window. The option's path becomes a list of files, and each file is loaded, saved over
 * itself and released before the next. Window events are handled before each model, so renderer,
 * fonts and window must be up before the run starts. One TextureConversions object goes through
 * every save and does its clean-up after the last model.
 */
#include "main/content_tools/model_conversion.h"

#include <SDL.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "global/core_data.h"
#include "global/metrics.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/model.h"
#include "graphics/renderer.h"
#include "graphics/texture_conversions.h"
#include "main/command_line.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "platform/common/chrono.h"
#include "platform/sdl/window.h"

namespace Zorvan { namespace Game {

namespace {

// Each call draws a whole frame, so the text has to come after the clearing and before the swap.
// Without a big 3D menu font the 2D one is used; with neither, the frame stays empty.
void showProgress(const std::string &text) {
    Renderer &renderer = Renderer::getInstance();
    renderer.clearBuffers();
    renderer.clearZBuffer();
    renderer.reset2d();
    const Metrics &metrics = Metrics::getInstance();
    const int x = metrics.getScreenW() / 2 - 400;
    const int y = metrics.getScreenH() / 2;
    const CoreData &coreData = CoreData::getInstance();
    const Shared::Graphics::Vec3f yellow(1.0f, 1.0f, 0.0f);
    if (Shared::Graphics::Font *font3D = coreData.getMenuFontBig3D()) {
        renderer.renderText3D(text, static_cast<Shared::Graphics::Font3D *>(font3D), yellow, x, y, false);
    } else if (Shared::Graphics::Font *font = coreData.getMenuFontBig()) {
        renderer.renderText(text, static_cast<Shared::Graphics::Font2D *>(font), yellow, x, y, false);
    }
    renderer.swapBuffers();
}

// Keeps the window responsive between models.
void dispatchWindowEvents() {
    Shared::PlatformCommon::sleepMillis(0);
    Shared::Platform::Window::handleEventKeepingQuit();
    SDL_PumpEvents();
}

// A path that is no folder is returned unchecked, so convertModel is the first to open it.
std::vector<std::string> modelFiles(const std::string &path) {
    if (!Shared::PlatformCommon::isdir(path)) return {path};
    std::string folder = path;
    Shared::PlatformCommon::ensureTrailingSlash(folder);
    return Shared::PlatformCommon::getFolderTreeContentsListRecursively(folder + "*", ".z3m", false, nullptr);
}

void convertModel(const std::string &file, const std::string &textureFormat, bool keepSmallest,
                  Shared::Graphics::TextureConversions &conversions) {
    Renderer &renderer = Renderer::getInstance();
    // Every newModel needs its endModel, on the normal way out and on an exception alike;
    // otherwise the models of a long run would pile up in the renderer. The exception is passed on
    // for the caller's loop to report.
    Shared::Graphics::Model *model = renderer.newModel(Shared::Graphics::rsGlobal, file, false, nullptr, nullptr);
    try {
        std::printf("About to save converted model [%s]\n", file.c_str());
        // The save writes a new file beside the model and renames it over
        // the model only when it is complete, so a failure keeps the model.
        if (model != nullptr) model->save(file, textureFormat, keepSmallest, &conversions);
    } catch (...) {
        renderer.endModel(Shared::Graphics::rsGlobal, model, false);
        throw;
    }
    renderer.endModel(Shared::Graphics::rsGlobal, model, false);
}

}  // namespace

int convertModelsFromCommandLine(int argc, char **argv) {
    const CommandOptionValue value = readCommandOptionValue(argc, argv, "--convert-models");
    if (!value.hasValue()) {
        std::printf("\nInvalid model specified on commandline [%s] texture [%s]\n\n", value.argument.c_str(),
                    value.shownValue().c_str());
        printCommandLineHelp(argv[0], false);
        return 1;
    }
    const std::string path = value.value();
    std::printf("About to convert model(s) [%s]\n", path.c_str());
    std::string textureFormat;
    // For "--convert-models=units=png=keepsmallest", piece 2 is "png" and piece 3 is
    // "keepsmallest". Without piece 2 the format stays empty; any other word as piece 3 leaves
    // keepSmallest false.
    if (value.pieces.size() > 2) {
        textureFormat = value.pieces[2];
        std::printf("About to convert using texture format [%s]\n", textureFormat.c_str());
    }
    bool keepSmallest = false;
    if (value.pieces.size() > 3) {
        keepSmallest = value.pieces[3] == "keepsmallest";
        std::printf("About to convert using keepsmallest = %d\n", keepSmallest);
    }
    SDL_ShowCursor(SDL_ENABLE);
    showProgress("Please wait, converting models...");
    const std::vector<std::string> files = modelFiles(path);
    dispatchWindowEvents();
    // Shared by the models of the run: a texture that several of them name is
    // converted once, and its original goes only when no model left names it.
    Shared::Graphics::TextureConversions conversions;
    for (std::size_t i = 0; i < files.size(); ++i) {
        char progress[8096];
        // The index counts from 0, so it shows how many models are already done: three files give
        // 0, 1 and 2 of 3.
        std::snprintf(progress, sizeof(progress), "Please wait, converting models [%u of %zu] ...",
                      static_cast<unsigned>(i), files.size());
        showProgress(progress);
        dispatchWindowEvents();
        std::printf("About to load model [%s] [%u of %zu]\n", files[i].c_str(), static_cast<unsigned>(i),
                    files.size());
        try {
            // A standard exception ends only this model; the loop goes on and the exit code stays
            // 0.
            convertModel(files[i], textureFormat, keepSmallest, conversions);
        } catch (const std::exception &error) {
            std::printf("ERROR loading model [%s] message [%s]\n", files[i].c_str(), error.what());
        }
    }
    conversions.removeUnnamedOriginals();
    return 0;
}

}}  // namespace Zorvan::Game
