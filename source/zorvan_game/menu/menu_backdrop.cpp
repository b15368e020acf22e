/*
 * Keeps the state of the 3D scene behind the menus and advances it by fixed steps per tick. The
 * constructor only reads the description file, and loadResources makes the renderer's objects
 * later. Each update moves the rain splashes, the camera glide, the fade-in and the model
 * animation, and the renderer reads the results through the getters. Speeds are divided by the
 * update rate, so the scene keeps its pace when that rate changes. Splashes and animation draw
 * from one random generator, so adding or reordering draws changes the whole sequence.
 */
#include "menu/menu_backdrop.h"

#include <string>
#include <vector>

#include "facilities/game_paths.h"
#include "global/config.h"
#include "graphics/pixmap2d.h"
#include "graphics/rain_particle_system.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "main/program/program_rates.h"
#include "menu/menu_description_file.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using Shared::Graphics::Camera;
using Shared::Graphics::Model;
using Shared::Graphics::ParticleSystem;
using Shared::Graphics::RainParticleSystem;
using Shared::Graphics::Vec2f;
using Shared::Graphics::Vec3f;
using Shared::Graphics::Vec4f;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

const char *const waterTexturePath = "data/core/menu/textures/water.tga";
const char *const defaultMainModelPath = "data/core/menu/main_model/menu_main.z3m";
const char *const characterModelPrefix = "data/core/menu/about_models/character";

std::string dataFile(const std::string &relativePath) {
    return getGameCustomCoreDataPath(getGameReadWritePath(gamePathKindData), relativePath);
}

// Asked on every tick by updateRain, so a changed setting takes effect while the menu is open.
bool rainWanted() { return Config::getInstance().getBool("RainEffectMenu", "true"); }

float updateRate() { return static_cast<float>(ProgramRates::updateFps); }

}  // namespace

MenuBackdrop::MenuBackdrop() {
    raindropPos.fill(Vec2f(0.0f, 0.0f));
    const std::unique_ptr<Shared::Xml::XmlTree> description = MenuDescriptionFile::load();
    const XmlNode *root = description->getRootNode();

    const XmlNode *waterNode = root->getChild("water");
    water = waterNode->getAttribute("value")->getBoolValue();
    // The height is read only with water on, so a file that turns water off may omit it; fog and
    // its density work the same way.
    if (water) {
        waterHeight = waterNode->getAttribute("height")->getFloatValue();
    }

    const XmlNode *fogNode = root->getChild("fog");
    fog = fogNode->getAttribute("value")->getBoolValue();
    if (fog) {
        fogDensity = fogNode->getAttribute("density")->getFloatValue();
    }

    if (rainWanted()) {
        // Decides whether loadResources makes the rain; from the first update on, updateRain
        // follows the setting.
        rain = root->getChild("rain")->getAttribute("value")->getBoolValue();
    }

    camera = MenuDescriptionFile::readCamera(*root, "start");
    lastCamera = camera;

    mainModelPath = defaultMainModelPath;
    // This element is optional; without it the default model stays.
    if (root->hasChild("menu-background-model")) {
        mainModelPath = root->getChild("menu-background-model")->getAttribute("value")->getPortableValue("", false);
    }
    aboutPosition = MenuDescriptionFile::readVector(*root->getChild("camera")->getChild("about-position"));
}

void MenuBackdrop::loadResources() {
    Renderer &renderer = Renderer::getInstance();
    // The null tests here and below let a second call fill in what is absent without making
    // anything twice.
    if (water && waterTexture == nullptr) {
        waterTexture = renderer.newTexture2D(rsMenu);
        if (waterTexture != nullptr) {
            waterTexture->getPixmap()->initComponents(4);
            waterTexture->getPixmap()->load(dataFile(waterTexturePath));
        }
    }
    if (rain) {
        createRain();
    }
    if (mainModel == nullptr) {
        mainModel = renderer.newModel(rsMenu, dataFile(mainModelPath), false, nullptr, nullptr);
    }
    // Loads character0.z3m to character4.z3m.
    for (int i = 0; i < characterCount; ++i) {
        if (characterModels[i] == nullptr) {
            characterModels[i] = renderer.newModel(
                rsMenu, dataFile(characterModelPrefix + std::to_string(i) + ".z3m"), false, nullptr, nullptr);
        }
    }
}

// Only the rain is given back here; the models and the water texture go with the renderer's menu
// scope.
MenuBackdrop::~MenuBackdrop() { removeRain(); }

void MenuBackdrop::createRain() {
    if (rainSystem != nullptr) {
        return;
    }
    auto *system = new RainParticleSystem(4000);
    // Speeds are per tick: at 40 updates a second this is 12 / 40 = 0.3.
    system->setSpeed(12.0f / updateRate());
    system->setEmissionRate(25.0f);
    system->setWind(-90.0f, 4.0f / updateRate());
    system->setPos(Vec3f(0.0f, 25.0f, 0.0f));
    system->setColor(Vec4f(1.0f, 1.0f, 1.0f, 0.2f));
    system->setRadius(30.0f);
    // The renderer holds the system from here on; rainSystem is only a pointer to it.
    Renderer::getInstance().manageParticleSystem(system, rsMenu);
    rainSystem = system;
    // The order of the draws fixes the sequence of splashes.
    for (int i = 0; i < raindropCount; ++i) {
        // Random starting phases keep the splashes from all ending on the same tick.
        raindropState[i] = random.randRange(0.0f, 1.0f);
        const float z = random.randRange(-raindropExtent, raindropExtent);
        const float x = random.randRange(-raindropExtent, raindropExtent);
        raindropPos[i] = Vec2f(x, z);
    }
}

void MenuBackdrop::removeRain() {
    if (rainSystem == nullptr) {
        return;
    }
    Renderer &renderer = Renderer::getInstance();
    // MainMenu's destructor can end the menu scope before its backdrop member is destroyed, so the
    // system may already be gone. The pointer is used only while the renderer still lists it.
    if (renderer.hasParticleSystem(rainSystem, rsMenu)) {
        rainSystem->fade();
        std::vector<ParticleSystem *> systems{rainSystem};
        renderer.cleanupParticleSystems(systems, rsMenu);
    }
    rainSystem = nullptr;
}

Vec2f MenuBackdrop::newRaindropPosition() {
    // Drawn in separate statements, z first, because C++ leaves the order of constructor arguments
    // open and the sequence would then depend on the compiler.
    const float z = random.randRange(-raindropExtent, raindropExtent);
    const float x = random.randRange(-raindropExtent, raindropExtent);
    return Vec2f(x, z);
}

void MenuBackdrop::moveToCamera(const Camera *target) {
    targetCamera = target;
    // Starting from the present camera, even in the middle of a glide, avoids a jump when the
    // target changes.
    lastCamera = camera;
    t = 0.0f;
}

void MenuBackdrop::update() {
    updateRain();
    updateCameraMove();
    if (fade <= 1.0f) {
        // Goes from 0 to 1 in about 1.7 seconds (1 / 0.6) and is then held at 1.
        fade += 0.6f / updateRate();
        if (fade > 1.0f) fade = 1.0f;
    }
    const float step = 0.6f / updateRate() / 5.0f;
    // Adds one to two steps, 0.12 to 0.24 a second, so a cycle lasts between about 4 and 8
    // seconds.
    anim += random.randRange(0.0f, step) + step;
    if (anim > 1.0f) {
        anim = 0.0f;
    }
}

void MenuBackdrop::updateRain() {
    if (!rainWanted()) {
        if (rain) {
            rain = false;
            removeRain();
        }
        return;
    }
    if (!rain) {
        rain = true;
        createRain();
    }
    for (int i = 0; i < raindropCount; ++i) {
        // A splash lives for about one second, then starts again at a new place.
        raindropState[i] += 1.0f / updateRate();
        if (raindropState[i] >= 1.0f) {
            raindropState[i] = 0.0f;
            raindropPos[i] = newRaindropPosition();
        }
    }
}

// At 60 updates a second t grows by 0.11 / 20 = 0.0055 on the first tick and by about 0.0005 near
// the end. The constant 0.01 keeps the step above zero; without it t would only creep towards 1
// and the glide would not finish.
void MenuBackdrop::updateCameraMove() {
    if (targetCamera == nullptr) {
        return;
    }
    // Eases out: the step shrinks as the camera nears its target.
    t += ((1.0f - t) / 10.0f + 0.01f) / 20.0f * (60.0f / updateRate());
    // Blends from the fixed starting camera, not from the moving one, so t is the true share of
    // the way covered.
    const Vec3f &from = lastCamera.position;
    const Vec3f &to = targetCamera->position;
    camera.position = Vec3f(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t);
    camera.orientation = lastCamera.orientation.lerp(t, targetCamera->orientation);
    if (t >= 1.0f) {
        // Dropping the pointer ends the glide; the target camera is not read again after this.
        targetCamera = nullptr;
        t = 0.0f;
    }
}

}}  // namespace Zorvan::Game
