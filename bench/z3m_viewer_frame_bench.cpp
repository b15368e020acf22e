// One frame of the model viewer on the software driver: the grid, a model of
// 10,000 triangles, one step and the drawing of a unit effect (200
// particles), a projectile and a splash (1,000 particles each). The viewer
// draws a frame every 100 ms, so the counter "timerShare" (the frame's wall
// time over that period) has to stay well below 1.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench_paths.h"
#include "graphics/mesh.h"
#include "graphics/model.h"
#include "graphics/particle_system.h"
#include "graphics/particle_system_type_projectile.h"
#include "graphics/particle_system_type_splash.h"
#include "graphics/projectile_particle_system.h"
#include "graphics/splash_particle_system.h"
#include "graphics/unit_particle_system.h"
#include "graphics/unit_particle_system_type.h"
#include "platform/sdl/window_gl.h"
#include "renderer.h"
#include "util/headless_mode.h"

using namespace Shared::Graphics;
using Shared::Z3mViewer::Renderer;

namespace {

// The period the "timerShare" counter divides by: a mean frame of 20 ms gives 0.2.
const double timerPeriodSeconds = 0.1;
const int width = 640;
const int height = 433;

// A Model with empty init and end, so writeSheetModel can fill its meshes and save them with no
// renderer or GL context at hand.
class SavedModel : public Model {
public:
    void init() override {}
    void end() override {}
};

// A wavy sheet of 50 x 100 quads: 10,000 triangles in one mesh.
void writeSheetModel(const std::string &path) {
    // Grid points, one more than the quads each way: 51 x 101 makes 5,151 vertices, and 50 x 100
    // quads of 6 indexes make 30,000 indexes.
    const uint32_t columns = 51;
    const uint32_t rows = 101;
    SavedModel model;
    Mesh &mesh = model.resetMeshes(1)[0];
    mesh.setCounts(1, columns * rows, (columns - 1) * (rows - 1) * 6);
    mesh.initMemory();
    mesh.setMaterial(Vec3f(0.8f, 0.6f, 0.4f), Vec3f(), 0.0f, 1.0f);
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < columns; ++c) {
            const uint32_t i = r * columns + c;
            // x and z both run from -1 to 1 (50 * 0.04 - 1 and 100 * 0.02 - 1). The height cycles
            // through 0 to 0.4 by (c + r) % 5, while the normals all point straight up.
            mesh.getVertices()[i] = Vec3f(c * 0.04f - 1.0f, 0.1f * static_cast<float>((c + r) % 5), r * 0.02f - 1.0f);
            mesh.getNormals()[i] = Vec3f(0.0f, 1.0f, 0.0f);
        }
    }
    uint32_t *index = mesh.getIndices();
    for (uint32_t r = 0; r + 1 < rows; ++r) {
        for (uint32_t c = 0; c + 1 < columns; ++c) {
            const uint32_t corner = r * columns + c;
            // Two triangles that share the edge from corner + 1 to corner + columns. The first
            // quad gives 0, 51, 1 and 1, 51, 52.
            const uint32_t quad[6] = {corner, corner + columns, corner + 1, corner + 1, corner + columns,
                                      corner + columns + 1};
            for (uint32_t k : quad) *index++ = k;
        }
    }
    mesh.buildInterpolationData();
    model.save(path);
}

// The folder without a trailing slash; callers add "/" and the file name.
std::string unitFolder(const std::string &unit) {
    return std::string(ZorvanBench::sourceRootDir()) + "/techs/emberfield/factions/highguard/units/" + unit;
}

// The window, the viewer's renderer and its content, made once.
class ViewerScene {
public:
    // Each step builds on the one before: the display, SDL's video, the window, its GL context,
    // then the renderer and what it loads. Without a display or SDL video it returns early,
    // leaving ready false and renderer null, which BM_ViewerFrame and the destructor both test.
    ViewerScene() {
        const char *display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0' || SDL_Init(SDL_INIT_VIDEO) != 0) return;
        ::setenv("RAVAVEZORI", (std::string(ZorvanBench::sourceRootDir()) + "/data").c_str(), 1);
        Shared::Util::headlessMode = false;
        window = std::make_unique<Shared::Platform::WindowGl>();
        window->setSize(width, height);
        window->initContext(32, 24, 8, false, false, 0.0f);
        window->makeContextCurrent();
        // GLEW looks up the GL functions through the current context, so this has to follow
        // makeContextCurrent and come before the renderer's own setup.
        glewInit();
        renderer = &Renderer::getInstance();
        renderer->init();

        // The process id keeps two runs at the same time from writing the same file. The path is
        // stored before the file is written, so the destructor knows what to remove.
        modelPath = "/tmp/z3m_viewer_frame_bench_" + std::to_string(getpid()) + ".z3m";
        writeSheetModel(modelPath);
        model = renderer->newModel(rsGlobal, modelPath, false, nullptr, nullptr);
        Zorvan::Game::LoadedFileList files;
        const std::string granary = unitFolder("granary");
        const std::string crossbowman = unitFolder("crossbowman");
        unitType.load(nullptr, granary, granary + "/fire.xml", renderer, files, "bench", "");
        projectileType.load(nullptr, crossbowman, crossbowman + "/missile.xml", renderer, files, "bench", "");
        splashType.load(nullptr, crossbowman, crossbowman + "/splash.xml", renderer, files, "bench", "");
        // The unit effect is made once, here; the projectile and the splash are made again by
        // restartPreview as they run out.
        auto *unit = new UnitParticleSystem(200);
        unit->setParticleSystemType(&unitType);
        unitType.setValues(unit);
        unit->setPos(Vec3f(0.0f, 1.0f, 0.0f));
        unit->setVisible(true);
        renderer->manageParticleSystem(unit);
        restartPreview();
        renderer->initModelManager();
        renderer->initTextureManager();
        // Long enough for the unit effect's pool to fill.
        for (int step = 0; step < 100; ++step) step % 20 == 0 ? restartPreview() : renderer->updateParticleManager();
        // Set last, after the warm-up of 95 updates and 5 restart calls (steps 0, 20, 40, 60 and
        // 80), so a true value means the whole scene stands.
        ready = true;
    }
    // The renderer is ended and deleted while the window with its GL context still exists, and
    // before the particle types, being members, are destroyed.
    ~ViewerScene() {
        if (renderer != nullptr) {
            renderer->end();
            delete renderer;
        }
        window.reset();
        if (!modelPath.empty()) std::remove(modelPath.c_str());
    }

    // A new projectile and splash once the last ones have ended, as the
    // viewer's particle reset does.
    void restartPreview() {
        // The projectile stands for the pair: while one is active nothing is added, so calling
        // this before each frame does not pile up systems.
        if (renderer->hasActiveParticleSystem(ParticleSystem::pstProjectile)) return;
        ProjectileParticleSystem *projectile = projectileType.create(nullptr);
        projectile->setPath(Vec3f(0.0f, 1.0f, 0.0f), Vec3f(2.0f, 4.0f, 4.0f));
        projectile->setVisible(true);
        renderer->manageParticleSystem(projectile);
        SplashParticleSystem *splash = splashType.create(nullptr);
        splash->setVisible(true);
        renderer->manageParticleSystem(splash);
    }

    // Advances the particles by one step per call, so the work of a frame depends on how many
    // frames came before it. The anim value is the model's position in its animation, which
    // BM_ViewerFrame keeps from 0 to 1.
    void drawFrame(float anim) {
        renderer->reset(width, height, 0);
        renderer->transform(20.0f, 10.0f, 1.0f);
        renderer->renderGrid();
        renderer->renderModel(model, anim);
        renderer->updateParticleManager();
        renderer->renderParticleManager();
        // GL calls may return before their drawing is done. Waiting here puts the drawing inside
        // the time measured around drawFrame.
        glFinish();
    }

    bool ready = false;
    Renderer *renderer = nullptr;

private:
    std::unique_ptr<Shared::Platform::WindowGl> window;
    std::string modelPath;
    // Handed out by the renderer's newModel; this class does not delete it.
    Model *model = nullptr;
    // The types are members because they are needed after the constructor: the unit effect is
    // given the address of unitType, and restartPreview creates new systems from the other two.
    Zorvan::Game::UnitParticleSystemType unitType;
    Zorvan::Game::ParticleSystemTypeProjectile projectileType;
    Zorvan::Game::ParticleSystemTypeSplash splashType;
};

void BM_ViewerFrame(benchmark::State &state) {
    // Static, because the library may call this function several times while it looks for an
    // iteration count; the scene is built in the first call and reused.
    static ViewerScene scene;
    if (!scene.ready) {
        state.SkipWithError("needs an X display with OpenGL");
        return;
    }
    float anim = 0.0f;
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // Kept ahead of the clock's start, so making new particle systems does not count as part
        // of a frame.
        scene.restartPreview();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        scene.drawFrame(anim);
        const double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // With UseManualTime this is the time the library reports; the same value is summed for
        // timerShare.
        state.SetIterationTime(frame);
        seconds += frame;
        // Moves on by 0.025 a frame and starts again at 0 when the next step would pass 1, so
        // about 40 frames cover the animation.
        anim = anim + 0.025f > 1.0f ? 0.0f : anim + 0.025f;
    }
    state.counters["timerShare"] = seconds / static_cast<double>(state.iterations()) / timerPeriodSeconds;
}

}  // namespace

BENCHMARK(BM_ViewerFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
