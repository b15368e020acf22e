#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "graphics/camera.h"
#include "graphics/vec.h"
#include "main/program/program_state.h"
#include "util/random_gen.h"

namespace Shared { namespace Graphics {
class Font;
class Model;
class Texture2D;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// One timed element of the intro: a text (x or y -1: centred on that axis)
// in the core data font of the language's font type, or a picture of the
// given size. The font is looked up when the text is drawn: the core data
// may still be loading their fonts while the intro runs.
struct IntroItem {
    std::string text;
    std::string fontType;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int startMs = 0;
    const Shared::Graphics::Texture2D *texture = nullptr;
};

// The first state of a normal start: for the intro's time it shows the intro
// models from a fixed camera with the texts and pictures of its timeline
// fading in and out, then hands over to the menus. A key (other than those
// of Alt+Return) or a release of the left button skips it. Everything is
// prepared here in the constructor; a frame only computes alphas and draws.
class Intro : public ProgramState {
public:
    // Shared by every intro; each constructor sets them again, then the
    // intro element of the menu description file.
    static int introTime;
    static int appearTime;
    static int showTime;
    static int disappearTime;

    explicit Intro(Program *program);
    ~Intro() override;

    void render() override;
    void update() override;
    void mouseUpLeft(int x, int y) override;
    void mouseMove(int x, int y, const void *mouseState) override;
    void keyDown(SDL_KeyboardEvent key) override;

    void renderModels();
    void leaveToMainMenu();

    const std::vector<IntroItem> &getItems() const { return items; }
    int getElapsedMilliseconds() const;
    int getModelStartMilliseconds() const { return modelStartMs; }
    std::size_t getModelCount() const { return models.size(); }
    // The alpha of an item at the elapsed time; 0 while it is not shown.
    static float itemAlpha(const IntroItem &item, int elapsedMs);

private:
    static int displayTime() { return appearTime + showTime + 2 * disappearTime; }
    void readIntroElement(bool &showModels, bool &randomModels, int &pictureCount, int &pictureSpacing,
                          bool &randomPictures);
    void loadModels(bool randomOrder);
    void addLanguageItems(int &counter);
    void addIntroPictures(int count, int spacing, bool randomChoice, int counter);
    void skip();

    std::vector<IntroItem> items;
    int elapsedUpdates = 0;
    int currentModelIndex = 0;
    float minAnimSpeed = 0.0f;
    float maxAnimSpeed = 0.0f;
    std::vector<Shared::Graphics::Model *> models;
    Shared::Graphics::Camera camera;
    Shared::Util::RandomGen random;
    float modelAnimation = 0.0f;
    float sceneFade = 0.0f;
    Shared::Graphics::Vec3f modelPosition{5.0f, 10.0f, 40.0f};
    int modelStartMs = 0;
    bool left = false;
};

}}  // namespace Zorvan::Game
