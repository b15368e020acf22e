/*
 * Plays a timeline of texts, pictures and models before the main menu. The constructor reads the
 * timing from the menu description, then builds the items from the language strings and the core
 * data pictures; each step uses the times and the counter left by the one before, so their order
 * matters. The clock is the number of update calls, from which render derives the alpha of each
 * item and the model to show. Running out of time, the automatic test, a key or a mouse release
 * all end in leaveToMainMenu, which acts only once.
 */
#include "main/intro.h"
#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "facilities/game_constants.h"
#include "facilities/game_paths.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "global/metrics.h"
#include "graphics/font2d.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "main/program/program.h"
#include "main/test_hooks.h"
#include "menu/main_menu.h"
#include "menu/menu_description_file.h"
#include "platform/common/folder_listing.h"
#include "sound/sound_renderer.h"
#include "util/conversion.h"
#include "util/headless_mode.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using Shared::Graphics::Font;
using Shared::Graphics::Font2D;
using Shared::Graphics::Model;
using Shared::Graphics::Texture2D;
using Shared::Graphics::Vec4f;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

int Intro::introTime = 3000;
int Intro::appearTime = 500;
int Intro::showTime = 500;
int Intro::disappearTime = 500;

namespace {

const int pictureFallbackW = 256;
const int pictureFallbackH = 128;

std::string numbered(const char *word, int n) { return word + std::to_string(n); }

// A position from the language: "+n" or "-n" from the centre, else absolute.
int languagePosition(const std::string &value, int centre) {
    // Only the first character decides: with a centre of 500, "-40" gives 460 while "40" gives 40.
    // A negative absolute position therefore cannot be written.
    if (!value.empty() && (value[0] == '+' || value[0] == '-')) return centre + Shared::Util::parseInt(value);
    return Shared::Util::parseInt(value);
}

int languageInt(Lang &lang, const std::string &key) {
    const std::string value = lang.getString(key);
    return value.empty() ? 0 : Shared::Util::parseInt(value);
}

// The core data font of a language font type; the intro draws its texts
// only in the 2D ones.
Font *fontNamed(const std::string &name) {
    const CoreData &data = CoreData::getInstance();
    if (name == "displaynormal") return data.getDisplayFont();
    if (name == "displaysmall") return data.getDisplayFontSmall();
    if (name == "menunormal") return data.getMenuFontNormal();
    if (name == "menubig") return data.getMenuFontBig();
    if (name == "consolenormal") return data.getConsoleFont();
    return data.getMenuFontVeryBig();
}

// Nothing is drawn, and no texture or model made, without a renderer set up
// for a window (a headless server, or the program before its window).
bool drawing() { return !Shared::Util::headlessMode && Renderer::getInitialised() != nullptr; }

// An index of 0..count-1 from the process's standard generator, reseeded
// after every draw.
int drawIndex(int count) {
    const int index = std::rand() % count;
    // The seed is the processor time used so far, so draws within one clock tick repeat the same
    // number. Callers must expect runs of duplicates. The count must be above zero because of the
    // modulo.
    std::srand(static_cast<unsigned>(std::clock()));
    return index;
}

}  // namespace

Intro::Intro(Program *program) : ProgramState(program) {
    // The times are static and may still hold the values of an earlier intro, so they return to
    // the defaults before the description file is read.
    introTime = 3000;
    appearTime = 500;
    showTime = 500;
    disappearTime = 500;
    CoreData &coreData = CoreData::getInstance();
    if (!Shared::Util::headlessMode) SoundRenderer::getInstance().playMusic(coreData.getIntroMusic());
    if (Renderer *renderer = Renderer::getInitialised()) renderer->initMenu(nullptr);
    // This is the camera position used when the description has no intro element; otherwise
    // readIntroElement replaces both the camera and modelPosition.
    camera.position = modelPosition;

    bool showModels = false;
    bool randomModels = false;
    int pictureCount = 0;
    int pictureSpacing = 0;
    bool randomPictures = false;
    readIntroElement(showModels, randomModels, pictureCount, pictureSpacing, randomPictures);
    if (showModels) loadModels(randomModels);

    // Counts display slots already used. addLanguageItems advances it by reference, and the
    // default starts of the models and pictures are then multiples of it, so both must be worked
    // out afterwards.
    int counter = 1;
    addLanguageItems(counter);
    Lang &lang = Lang::getInstance();
    modelStartMs = lang.hasString("IntroModelStartMilliseconds", "", true)
                       ? languageInt(lang, "IntroModelStartMilliseconds")
                       : displayTime() * counter;
    addIntroPictures(pictureCount, pictureSpacing, randomPictures, counter);
    if (drawing()) Renderer::getInstance().swapBuffers();
}

Intro::~Intro() = default;

void Intro::readIntroElement(bool &showModels, bool &randomModels, int &pictureCount, int &pictureSpacing,
                             bool &randomPictures) {
    const std::unique_ptr<Shared::Xml::XmlTree> tree = MenuDescriptionFile::load();
    const XmlNode *root = tree->getRootNode();
    // Without an intro element the caller's values stay: no models, no pictures and the default
    // times. The nodes belong to the tree, which is freed on return, so the values are copied out
    // here.
    if (!root->hasChild("intro")) return;
    const XmlNode *intro = root->getChild("intro");
    camera = MenuDescriptionFile::readCamera(*intro, "start");
    modelPosition = camera.position;
    introTime = intro->getChild("intro-time")->getAttribute("value")->getIntValue();
    appearTime = intro->getChild("appear-time")->getAttribute("value")->getIntValue();
    showTime = intro->getChild("show-time")->getAttribute("value")->getIntValue();
    disappearTime = intro->getChild("disappear-time")->getAttribute("value")->getIntValue();
    const XmlNode *pictures = intro->getChild("show-intro-pictures");
    pictureCount = pictures->getAttribute("value")->getIntValue();
    pictureSpacing = pictures->getAttribute("time")->getIntValue();
    randomPictures = pictures->getAttribute("random")->getBoolValue();
    const XmlNode *shownModels = intro->getChild("show-intro-models");
    showModels = shownModels->getAttribute("value")->getBoolValue();
    randomModels = shownModels->getAttribute("random")->getBoolValue();
    minAnimSpeed = shownModels->getAttribute("min-anim-speed")->getFloatValue();
    maxAnimSpeed = shownModels->getAttribute("max-anim-speed")->getFloatValue();
}

void Intro::loadModels(bool randomOrder) {
    if (!drawing()) return;
    const std::string dataPath = getGameReadWritePath(gamePathKindData);
    Renderer &renderer = Renderer::getInstance();
    // The custom data folder is tried first. The two folders are not mixed: the second is searched
    // only if no model could be loaded from the first, even when matching files were found there.
    for (const std::string &root : {getGameCustomCoreDataPath(dataPath, ""), dataPath}) {
        const std::string folder = root + "data/core/menu/main_model/";
        std::vector<std::string> files;
        Shared::PlatformCommon::findAll(folder + "intro*.z3m", files, false, false);
        // Models are shown in this order unless shuffled. The sort is by characters, so
        // intro10.z3m comes before intro2.z3m.
        std::sort(files.begin(), files.end());
        for (const std::string &file : files) {
            if (Model *model = renderer.newModel(rsMenu, folder + file, false, nullptr, nullptr)) {
                models.push_back(model);
            }
        }
        if (!models.empty()) break;
    }
    if (!randomOrder || models.size() < 2) return;
    std::vector<Model *> shuffled;
    std::vector<bool> taken(models.size(), false);
    // Draws indexes until every model has been taken once, ignoring repeats, so the result is a
    // permutation with no model lost or doubled.
    while (shuffled.size() < models.size()) {
        const int index = drawIndex(static_cast<int>(models.size()));
        if (taken[index]) continue;
        taken[index] = true;
        shuffled.push_back(models[index]);
    }
    models.swap(shuffled);
}

void Intro::addLanguageItems(int &counter) {
    Lang &lang = Lang::getInstance();
    const Metrics &metrics = Metrics::getInstance();
    const int w = metrics.getVirtualW();
    const int h = metrics.getVirtualH();
    for (int n = 1; n < 100; ++n) {
        const bool isText = lang.hasString(numbered("IntroText", n), "", true);
        // The numbering must run from 1 without gaps, as the first number with neither a text nor
        // a texture ends the list. If a number has both, the text is used.
        if (!isText && !lang.hasString(numbered("IntroTexture", n), "", true)) break;
        IntroItem item;
        if (lang.hasString(numbered("IntroStartMilliseconds", n), "", true)) {
            item.startMs = languageInt(lang, numbered("IntroStartMilliseconds", n));
        } else if (n == 1) {
            item.startMs = appearTime;
        } else if (n == 2) {
            item.startMs = displayTime();
        } else {
            // With the default times displayTime() is 500 + 500 + 2 * 500 = 2000, so items 1 to 4
            // start at 500, 2000, 4000 and 6000. Only this branch advances the counter, so an
            // explicit start time uses up no slot.
            item.startMs = displayTime() * ++counter;
        }
        if (isText) {
            item.text = lang.getString(numbered("IntroText", n));
            item.x = lang.hasString(numbered("IntroTextX", n), "", true)
                         ? languagePosition(lang.getString(numbered("IntroTextX", n)), w / 2)
                         : -1;
            item.y = lang.hasString(numbered("IntroTextY", n), "", true)
                         ? languagePosition(lang.getString(numbered("IntroTextY", n)), h / 2)
                         : -1;
            item.fontType = lang.getString(numbered("IntroTextFontType", n));
        } else {
            // Without drawing, the item stays in the timeline with this size and no texture, so
            // the list has the same entries on a headless run.
            item.w = pictureFallbackW;
            item.h = pictureFallbackH;
            if (drawing()) {
                Texture2D *texture = Renderer::getInstance().newTexture2D(rsGlobal);
                // Mipmapping is set and the pixels are loaded before init, which prepares the
                // texture from them; the size can be read only after the load.
                texture->setMipmap(false);
                texture->getPixmap()->load(lang.getString(numbered("IntroTexture", n)));
                texture->init();
                item.w = texture->getPixmap()->getW();
                item.h = texture->getPixmap()->getH();
                item.texture = texture;
            }
            if (lang.hasString(numbered("IntroTextureWidth", n), "", true)) {
                item.w = languageInt(lang, numbered("IntroTextureWidth", n));
            }
            if (lang.hasString(numbered("IntroTextureHeight", n), "", true)) {
                item.h = languageInt(lang, numbered("IntroTextureHeight", n));
            }
            // Centring comes last because the language may have overridden the loaded width or
            // height.
            item.x = w / 2 - item.w / 2;
            item.y = h / 2 - item.h / 2;
        }
        items.push_back(item);
    }
}

void Intro::addIntroPictures(int count, int spacing, bool randomChoice, int counter) {
    if (count <= 0 || !drawing()) return;
    const CoreData::TextureList &pictures = CoreData::getInstance().getIntroTextures();
    if (pictures.empty()) return;
    const int available = static_cast<int>(pictures.size());
    std::vector<int> chosen;
    if (!randomChoice) {
        // In order, a count above the number of pictures is cut down to it, whereas the random
        // choice below fills the whole count.
        for (int index = 0; index < std::min(count, available); ++index) chosen.push_back(index);
    } else {
        std::vector<bool> taken(pictures.size(), false);
        int failedDraws = 0;
        while (static_cast<int>(chosen.size()) < count) {
            int index = drawIndex(available);
            if (taken[index]) {
                // Repeats are redrawn until 10000 have failed in total. After that a repeat is
                // replaced by the first free picture, or kept if none is free. Asking for 5 out of
                // 3 pictures thus ends with 5 entries, two of them repeats, instead of looping
                // forever.
                if (++failedDraws <= 10000) continue;
                const auto free = std::find(taken.begin(), taken.end(), false);
                if (free != taken.end()) index = static_cast<int>(free - taken.begin());
            }
            taken[index] = true;
            chosen.push_back(index);
        }
    }
    Lang &lang = Lang::getInstance();
    const int start = lang.hasString("IntroTextureStartMilliseconds", "", true)
                          ? languageInt(lang, "IntroTextureStartMilliseconds")
                          : displayTime() * counter;
    const Metrics &metrics = Metrics::getInstance();
    const int sw = metrics.getVirtualW();
    const int sh = metrics.getVirtualH();
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        const Texture2D *picture = pictures[chosen[k]];
        IntroItem item;
        item.texture = picture;
        item.w = picture != nullptr ? picture->getPixmap()->getW() : pictureFallbackW;
        item.h = picture != nullptr ? picture->getPixmap()->getH() : pictureFallbackH;
        // The first picture already waits one spacing: with start 2000 and spacing 1000 the
        // pictures begin at 3000, 4000 and so on.
        item.startMs = start + static_cast<int>(k + 1) * spacing;
        // Positions for successive pictures: the four corners, the middles of the four edges, then
        // the origin. The tenth picture takes the first place again. They depend on the picture's
        // size, so they are worked out anew for each one.
        const int places[9][2] = {{1, sh - item.h},
                                  {1, 1},
                                  {sw - item.w, 1},
                                  {sw - item.w, sh - item.h},
                                  {sw / 2 - item.w / 2, sh - item.h},
                                  {sw / 2 - item.w / 2, 1},
                                  {1, sh / 2 - item.h / 2},
                                  {sw - item.w, sh / 2 - item.h / 2},
                                  {0, 0}};
        item.x = places[k % 9][0];
        item.y = places[k % 9][1];
        items.push_back(item);
    }
}

// Time follows the updates and not the wall clock, so the intro stands still while no updates run.
// The division drops fractions of a millisecond.
int Intro::getElapsedMilliseconds() const { return elapsedUpdates * 1000 / GameConstants::updateFps; }

float Intro::itemAlpha(const IntroItem &item, int elapsedMs) {
    const int t = elapsedMs - item.startMs;
    // From here t lies strictly inside the item's span. An appear time of 0 makes the next branch
    // unreachable, so it never divides by zero.
    if (t <= 0 || t >= appearTime + showTime + disappearTime) return 0.0f;
    if (t < appearTime) return static_cast<float>(t) / appearTime;
    // Covers both showing and fading out. With 500 for each time, t = 500 gives 2.0, t = 1000
    // gives 1.0 and t = 1250 gives 0.5. Values above 1 mean fully shown, and render limits them to
    // 1.
    return 1.0f - static_cast<float>(t - appearTime - showTime) / disappearTime;
}

void Intro::render() {
    if (!drawing()) return;
    checkFrameCap(true);
    countFrame();
    Renderer &renderer = Renderer::getInstance();
    renderer.clearBuffers();
    renderer.reset3dMenu();
    renderer.clearZBuffer();
    renderer.loadCameraMatrix(camera);
    renderModels();
    renderer.renderParticleManager(rsMenu);
    // The switch to 2D must follow the models and particles, so that texts and pictures lie over
    // the scene.
    renderer.reset2d();
    const Metrics &metrics = Metrics::getInstance();
    const int elapsed = getElapsedMilliseconds();
    for (const IntroItem &item : items) {
        const float alpha = itemAlpha(item, elapsed);
        if (alpha <= 0.0f) continue;
        // A missing texture marks a text. A picture whose texture was never made also lands here,
        // and its empty text makes it skipped.
        if (item.texture == nullptr) {
            auto *font = dynamic_cast<Font2D *>(fontNamed(item.fontType));
            if (item.text.empty() || font == nullptr) continue;
            // Any negative value counts as centred, not just -1, so an offset that leads left of
            // the screen also ends up in the middle.
            const int x = item.x < 0 ? metrics.getVirtualW() / 2 : item.x;
            const int y = item.y < 0 ? metrics.getVirtualH() / 2 : item.y;
            renderer.renderText(item.text, font, Vec4f(1.0f, 1.0f, 1.0f, std::min(alpha, 1.0f)), x, y, true);
        } else {
            renderer.renderTexturedQuad(item.x, item.y, item.w, item.h, item.texture, std::min(alpha, 1.0f));
        }
    }
    program->renderProgramMessageBox();
    if (introTime > 0 && Config::getInstance().getBool("ShowIntroTiming", "false")) {
        if (auto *font = dynamic_cast<Font2D *>(CoreData::getInstance().getMenuFontVeryBig())) {
            renderer.renderText(std::to_string(elapsed) + " / " + std::to_string(introTime), font,
                                Vec4f(1.0f, 1.0f, 1.0f, 1.0f), 10, 20, false);
        }
    }
    renderer.renderFps(getLastFps());
    renderer.swapBuffers();
}

void Intro::renderModels() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    if (models.empty()) return;
    const int sinceStart = getElapsedMilliseconds() - modelStartMs;
    // The time left after the model start is shared equally. With an intro of 3000, a start of
    // 2000 and two models, each gets 500, and the second follows once more than 2500 has passed.
    // The check for an empty list above keeps this from dividing by zero.
    const int slice = (introTime - modelStartMs) / static_cast<int>(models.size());
    if (sinceStart <= 0) return;
    // Moves on by at most one model per frame and stays on the last one, so the index is always
    // valid.
    if (sinceStart > (currentModelIndex + 1) * slice && currentModelIndex + 1 < static_cast<int>(models.size())) {
        ++currentModelIndex;
    }
    const std::vector<Model *> characters = {nullptr, nullptr, models[currentModelIndex]};
    Renderer::getInstance().renderIntroModels(camera, sceneFade, nullptr, characters, modelPosition,
                                              modelAnimation);
}

void Intro::update() {
    if (left) return;
    ++elapsedUpdates;
    // The limit is converted to updates, and the comparison is strict: the intro leaves on the
    // first update after its full time, or on the very first one if introTime is 0.
    if (elapsedUpdates > GameConstants::updateFps * introTime / 1000) {
        leaveToMainMenu();
        return;
    }
    if (Config::getInstance().getBool("AutoTest")) {
        // The automatic test plays from the menus on.
        leaveToMainMenu();
        return;
    }
    mouse2dAnim = (mouse2dAnim + 1) % 100;
    // The scene fades in by 0.6 per second of updates, reaching full strength after about 1.7
    // seconds.
    if (sceneFade <= 1.0f) sceneFade = std::min(1.0f, sceneFade + 0.6f / GameConstants::updateFps);
    const float step = maxAnimSpeed / GameConstants::updateFps / 5.0f;
    // Each update adds a fixed step plus a random part. The 0.0001 keeps the upper bound of the
    // range above the lower one when the step is smaller than minAnimSpeed.
    modelAnimation += random.randRange(minAnimSpeed, std::max(minAnimSpeed + 0.0001f, step)) + step;
    if (modelAnimation > 1.0f) modelAnimation = 0.0f;
}

void Intro::leaveToMainMenu() {
    if (left) return;
    // Set before the change of state, so a second call or a late update does not create another
    // menu.
    left = true;
    if (testHookActive("report-start-screen")) {
        std::printf("The intro leads to the menus after %d ms\n", getElapsedMilliseconds());
        std::fflush(stdout);
    }
    // The fonts and other core data may still be loading during the intro; this completes them
    // before the main menu is constructed.
    program->finishCoreDataLoad();
    if (Renderer *renderer = Renderer::getInitialised()) renderer->endMenu();
    program->setState(new MainMenu(program));
}

void Intro::skip() {
    CoreData &coreData = CoreData::getInstance();
    if (!Shared::Util::headlessMode) {
        SoundRenderer &sound = SoundRenderer::getInstance();
        sound.stopMusic(coreData.getIntroMusic());
        // With a main menu video present, the menu music is not started here.
        if (!coreData.hasMainMenuVideoFilename()) sound.playMusic(coreData.getMenuMusic());
    }
    leaveToMainMenu();
}

void Intro::mouseUpLeft(int, int) { skip(); }

void Intro::mouseMove(int x, int y, const void *) {
    mouseX = x;
    mouseY = y;
}

void Intro::keyDown(SDL_KeyboardEvent key) {
    const bool alt = (key.keysym.mod & (KMOD_LALT | KMOD_RALT)) != 0;
    // Alt is let through on its own as well, because its key press arrives before that of Return
    // and would otherwise already skip the intro.
    if (alt && (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_LALT || key.keysym.sym == SDLK_RALT)) return;
    skip();
}

}}  // namespace Zorvan::Game
