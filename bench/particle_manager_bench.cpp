// One world step of the particle manager: 1,000 systems of 2,000 particles
// each, in their steady state (pools full, emission replacing the least
// energetic particles). The world steps every 25 ms, so the figure to watch is
// the time per iteration against that budget.
#include <benchmark/benchmark.h>

#include "graphics/fire_particle_system.h"
#include "graphics/particle_manager.h"
#include "graphics/rain_particle_system.h"

using namespace Shared::Graphics;

namespace {

constexpr int systemCount = 1000;
constexpr int particlesPerSystem = 2000;

template <class System>
void fillManager(ParticleManager &manager) {
    for (int i = 0; i < systemCount; ++i) {
        auto *system = new System(particlesPerSystem);
        system->setPos(Vec3f(static_cast<float>(i % 40), 30.0f, static_cast<float>(i / 40)));
        manager.manage(system);
    }
}

template <class System>
void managerUpdate(benchmark::State &state) {
    ParticleManager manager;
    fillManager<System>(manager);
    // Long enough for every pool to reach its steady state.
    for (int step = 0; step < 400; ++step) {
        manager.update();
    }
    for (auto _ : state) {
        manager.update();
    }
    int64_t alive = 0;
    for (const ParticleSystem *system : manager.getParticleSystems()) {
        alive += system->getAliveParticleCount();
    }
    state.counters["aliveParticles"] = static_cast<double>(alive);
    state.counters["particlesPerSecond"] =
        benchmark::Counter(static_cast<double>(alive), benchmark::Counter::kIsIterationInvariantRate);
}

// Fire: deterministic trigonometry for every new particle, 15 new particles
// per update replacing the least energetic ones of full pools.
void BM_ManagerUpdateFire(benchmark::State &state) { managerUpdate<FireParticleSystem>(state); }
// Rain: 25 new drops per update, drops die on reaching the ground.
void BM_ManagerUpdateRain(benchmark::State &state) { managerUpdate<RainParticleSystem>(state); }

}  // namespace

BENCHMARK(BM_ManagerUpdateFire)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerUpdateRain)->Unit(benchmark::kMillisecond);
