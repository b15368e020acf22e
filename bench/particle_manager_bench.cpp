// One world step of the particle manager: 1,000 systems of 2,000 particles
// each, in their steady state (pools full, emission replacing the least
// energetic particles). The world steps every 25 ms, so the figure to watch is
// the time per iteration against that budget.
//
// Beside it, in turn in every iteration, its anchor: a bare loop over copies
// of the same particles (the same records, one plain array a system) that
// moves each one with the kind's own arithmetic written inline and puts as
// many fresh records in place per step as the system emits, with no virtual
// call, no selection and no random draw. step_vs_bare_loop is the median of
// the per-iteration ratios of thread CPU time (bench_timing.h), beside its
// goal (goal_vs_bare_loop): the manager's own work on top of touching the
// particles must stay small, on a quiet machine and under load alike.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "bench_timing.h"
#include "graphics/fire_particle_system.h"
#include "graphics/particle_manager.h"
#include "graphics/rain_particle_system.h"

using namespace Shared::Graphics;

namespace {

constexpr int systemCount = 1000;
constexpr int particlesPerSystem = 2000;
constexpr double goalVsBareLoop = 1.5;

template <class System>
void fillManager(ParticleManager &manager) {
    for (int i = 0; i < systemCount; ++i) {
        auto *system = new System(particlesPerSystem);
        system->setPos(Vec3f(static_cast<float>(i % 40), 30.0f, static_cast<float>(i / 40)));
        manager.manage(system);
    }
}

// The kinds' own steps, written inline into the bare loop.
struct FireStep {
    void operator()(Particle &particle) const { FireParticleSystem::moveFlame(particle); }
    static bool dies(const Particle &particle) { return ParticleSystem::isOutOfEnergy(particle); }
};

struct RainStep {
    void operator()(Particle &particle) const { ParticleSystem::moveParticle(particle); }
    static bool dies(const Particle &particle) { return RainParticleSystem::hasFallenOrRunOut(particle); }
};

// Copies of the live particles of every system of the manager, stepped by a
// bare loop. A dead record and the records a step emits take a fresh record
// (the system's first particle as it was copied), the emitted ones at a
// place that goes round the pool.
template <class Step>
class BareParticles {
public:
    explicit BareParticles(const ParticleManager &manager) {
        for (const ParticleSystem *system : manager.getParticleSystems()) {
            Pool pool;
            for (int i = 0; i < system->getAliveParticleCount(); ++i) {
                pool.records.push_back(*system->getParticle(i));
            }
            pool.fresh = pool.records.empty() ? Particle() : pool.records.front();
            pool.emittedPerStep = static_cast<int>(system->getEmissionRate());
            pools.push_back(pool);
        }
    }

    void step() {
        const Step move;
        for (Pool &pool : pools) {
            for (Particle &particle : pool.records) {
                move(particle);
                if (Step::dies(particle)) {
                    particle = pool.fresh;
                }
            }
            const std::size_t size = pool.records.size();
            for (int k = 0; k < pool.emittedPerStep && size > 0; ++k) {
                pool.records[pool.nextEmitted] = pool.fresh;
                pool.nextEmitted = (pool.nextEmitted + 1) % size;
            }
        }
    }

private:
    struct Pool {
        std::vector<Particle> records;
        Particle fresh;
        int emittedPerStep = 0;
        std::size_t nextEmitted = 0;
    };
    std::vector<Pool> pools;
};

template <class System, class Step>
void managerUpdate(benchmark::State &state) {
    ParticleManager manager;
    fillManager<System>(manager);
    // Long enough for every pool to reach its steady state.
    for (int step = 0; step < 400; ++step) {
        manager.update();
    }
    BareParticles<Step> bare(manager);
    ZorvanBench::RatioSamples ratios;
    std::vector<double> stepTimes;
    std::vector<double> bareTimes;
    for (auto _ : state) {
        const double stepTime = ZorvanBench::threadSecondsOf([&] { manager.update(); });
        state.PauseTiming();
        const double bareTime = ZorvanBench::threadSecondsOf([&] { bare.step(); });
        benchmark::ClobberMemory();
        state.ResumeTiming();
        stepTimes.push_back(stepTime);
        bareTimes.push_back(bareTime);
        ratios.add(stepTime, bareTime);
    }
    int64_t alive = 0;
    for (const ParticleSystem *system : manager.getParticleSystems()) {
        alive += system->getAliveParticleCount();
    }
    state.counters["aliveParticles"] = static_cast<double>(alive);
    state.counters["particlesPerSecond"] =
        benchmark::Counter(static_cast<double>(alive), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["step_ms"] = ZorvanBench::median(stepTimes) * 1e3;
    state.counters["bare_loop_ms"] = ZorvanBench::median(bareTimes) * 1e3;
    state.counters["step_vs_bare_loop"] = ratios.median();
    state.counters["goal_vs_bare_loop"] = goalVsBareLoop;
}

// Fire: deterministic trigonometry for every new particle, 15 new particles
// per update replacing the least energetic ones of full pools.
void BM_ManagerUpdateFire(benchmark::State &state) { managerUpdate<FireParticleSystem, FireStep>(state); }
// Rain: 25 new drops per update, drops die on reaching the ground.
void BM_ManagerUpdateRain(benchmark::State &state) { managerUpdate<RainParticleSystem, RainStep>(state); }

}  // namespace

BENCHMARK(BM_ManagerUpdateFire)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ManagerUpdateRain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
