#pragma once

#include <array>
#include <string>

#include "graphics/camera.h"
#include "graphics/vec.h"
#include "util/random_gen.h"

namespace Shared { namespace Graphics {
class Model;
class RainParticleSystem;
class Texture2D;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// The animated 3D scene behind every menu screen, as the menu description
// file describes it: a background model, optional water with rain splashes,
// rain, five character models near the about screen's camera and a camera
// that glides from screen to screen. MainMenu owns one, steps it once per
// update tick and has the renderer draw it under the current screen. Models
// and textures belong to the renderer's menu scope (null headless).
class MenuBackdrop {
public:
    static constexpr int characterCount = 5;
    static constexpr int raindropCount = 1000;
    // The range of the splashes' x and z on the water plane.
    static constexpr float raindropExtent = 32.0f;

    // Reads the description file. Raises talvor_runtime_error when the file
    // or one of its required elements or attributes is missing or malformed.
    MenuBackdrop();
    // Makes the water texture, the models and, when rain is on, the rain in
    // the renderer's menu scope. Run once the previous menus ended that scope
    // (the menu state's init): a new menu state is built while the old one
    // still exists, and the old one's end frees everything in the scope.
    void loadResources();
    ~MenuBackdrop();
    MenuBackdrop(const MenuBackdrop &) = delete;
    MenuBackdrop &operator=(const MenuBackdrop &) = delete;

    // Starts a glide from where the camera is to target (not owned).
    void moveToCamera(const Shared::Graphics::Camera *target);
    // One update tick: rain follows "RainEffectMenu", the camera glides, the
    // scene fades in and the models animate.
    void update();

    // The renderer animates the models while it draws them.
    Shared::Graphics::Model *getMainModel() const { return mainModel; }
    Shared::Graphics::Model *getCharacterModel(int index) const { return characterModels[index]; }
    bool hasWater() const { return water; }
    float getWaterHeight() const { return waterHeight; }
    const Shared::Graphics::Texture2D *getWaterTexture() const { return waterTexture; }
    bool hasFog() const { return fog; }
    float getFogDensity() const { return fogDensity; }
    bool hasRain() const { return rain; }
    const Shared::Graphics::RainParticleSystem *getRainSystem() const { return rainSystem; }
    const Shared::Graphics::Vec2f &getRaindropPos(int index) const { return raindropPos[index]; }
    float getRaindropState(int index) const { return raindropState[index]; }
    const Shared::Graphics::Camera &getCamera() const { return camera; }
    const Shared::Graphics::Camera *getTargetCamera() const { return targetCamera; }
    float getMoveProgress() const { return t; }
    float getAnim() const { return anim; }
    float getFade() const { return fade; }
    const Shared::Graphics::Vec3f &getAboutPosition() const { return aboutPosition; }

private:
    void createRain();
    void removeRain();
    Shared::Graphics::Vec2f newRaindropPosition();
    void updateRain();
    void updateCameraMove();

    Shared::Graphics::Model *mainModel = nullptr;
    std::array<Shared::Graphics::Model *, characterCount> characterModels{};
    bool water = false;
    float waterHeight = 0.0f;
    Shared::Graphics::Texture2D *waterTexture = nullptr;
    bool fog = false;
    float fogDensity = 0.0f;
    bool rain = false;
    std::array<Shared::Graphics::Vec2f, raindropCount> raindropPos;
    std::array<float, raindropCount> raindropState{};
    Shared::Graphics::RainParticleSystem *rainSystem = nullptr;
    Shared::Graphics::Camera camera;
    Shared::Graphics::Camera lastCamera;
    const Shared::Graphics::Camera *targetCamera = nullptr;
    float t = 0.0f;
    // Never seeded, so that every run shows the same rain.
    Shared::Util::RandomGen random;
    float anim = 0.0f;
    float fade = 0.0f;
    Shared::Graphics::Vec3f aboutPosition;
    std::string mainModelPath;
};

}}  // namespace Zorvan::Game
