// A battle drawn at 1280 x 720 (run under a display, e.g. xvfb-run; Mesa's
// llvmpipe with its default threads when nothing better exists): two armies
// of 100 mobile units each, one of each faction, sent at each other in the
// middle of the twin_fords map, two of the first faction's buildings burning
// (fire and smoke) behind its army; the fight is under way before frames are
// counted. Each iteration steps the world one frame (the
// fight, its projectiles and splashes), updates the particles and draws the
// frame as the match's 3D pass does.
//
// Reported: frames per second (wall time around glFinish, the driver's
// threads included); the main thread's CPU time of a frame; the CPU time the
// other threads (the driver's rasterizer threads) spent on it, which a loaded
// machine changes less than the wall time; and of the main thread's the
// share spent in the program's own code (frame preparation, culling, sorting,
// particle and model updates, the calls it makes), measured apart from the
// driver's by sampling the main thread's program counter every 100 us of its
// CPU time: a sample inside the program's own executable counts as its own,
// one inside a shared library (the GL driver, the C library) does not.
// Recorded, never pass marks.

#include <link.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include "drawn_match.h"

#include "../tests/zorvan_game/graphics/battle_scene.h"
#include "../tests/zorvan_game/world/match_frame.h"
#include "graphics/particle_manager.h"

namespace {

using namespace Zorvan::Game;
using ZorvanBench::DrawnMatch;

// ---- Where the main thread's CPU time goes ----

std::uintptr_t ownTextStart = 0;
std::uintptr_t ownTextEnd = 0;
std::atomic<bool> sampling(false);
std::atomic<long> ownSamples(0);
std::atomic<long> allSamples(0);

int findOwnText(dl_phdr_info *info, size_t, void *) {
    // The first object listed is the program itself.
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &header = info->dlpi_phdr[i];
        if (header.p_type == PT_LOAD && (header.p_flags & PF_X) != 0) {
            ownTextStart = info->dlpi_addr + header.p_vaddr;
            ownTextEnd = ownTextStart + header.p_memsz;
        }
    }
    return 1;
}

void noteSample(int, siginfo_t *, void *context) {
    if (!sampling.load(std::memory_order_relaxed)) return;
    const auto *machine = static_cast<const ucontext_t *>(context);
    const auto counter = static_cast<std::uintptr_t>(machine->uc_mcontext.gregs[REG_RIP]);
    allSamples.fetch_add(1, std::memory_order_relaxed);
    if (counter >= ownTextStart && counter < ownTextEnd) ownSamples.fetch_add(1, std::memory_order_relaxed);
}

// A timer of the calling thread's CPU time that interrupts that thread alone.
class OwnCodeSampler {
public:
    OwnCodeSampler() {
        dl_iterate_phdr(findOwnText, nullptr);
        struct sigaction action {};
        action.sa_sigaction = noteSample;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGPROF, &action, nullptr);
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = SIGPROF;
        event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
        if (timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &timer) != 0) return;
        itimerspec every{};
        every.it_interval.tv_nsec = 100000;
        every.it_value.tv_nsec = 100000;
        running = timer_settime(timer, 0, &every, nullptr) == 0;
    }
    ~OwnCodeSampler() {
        if (running) timer_delete(timer);
    }
    OwnCodeSampler(const OwnCodeSampler &) = delete;
    OwnCodeSampler &operator=(const OwnCodeSampler &) = delete;

    // The share of the samples taken while call ran that fell in the
    // program's own code, 0 without samples.
    template <typename Call>
    static void sample(Call call) {
        sampling.store(true);
        call();
        sampling.store(false);
    }
    static double ownShare() {
        const long all = allSamples.load();
        return all > 0 ? static_cast<double>(ownSamples.load()) / static_cast<double>(all) : 0.0;
    }
    bool isRunning() const { return running; }

private:
    timer_t timer{};
    bool running = false;
};

// ---- The battle ----

// Four seconds of the match: the armies close in and fight.
const int engageFrames = 160;

DrawnMatch &battle() {
    static DrawnMatch match("twin_fords", [](ZorvanTest::WorldViewMatch &started) {
        return ZorvanTest::Battle::placeBattle(*started.world).middle;
    });
    return match;
}

// handOverEachPass: each pass of the 3D view goes to the driver's rasterizer
// threads as it ends, as the game draws (where the driver gains from it);
// otherwise the whole frame goes at once, with the swap.
void drawBattle(benchmark::State &state, bool handOverEachPass) {
    DrawnMatch &drawn = battle();
    if (!drawn.ready) {
        state.SkipWithError("no display");
        return;
    }
    // The armies meet and the fight is under way before frames are counted.
    static bool engaged = false;
    for (int frame = 0; !engaged && frame < engageFrames; ++frame) {
        ZorvanTest::stepMatchFrame(*drawn.match.world);
        drawn.renderer->updateParticleManager(rsGame);
    }
    engaged = true;
    Zorvan::Game::RasterizerHandoff &handoff = drawn.renderer->getRasterizerHandoff();
    const bool driverGains = handoff.isEnabled();
    handoff.setEnabled(driverGains && handOverEachPass);
    ownSamples.store(0);
    allSamples.store(0);
    OwnCodeSampler sampler;
    std::vector<double> frames;
    std::vector<double> frameCpu;
    std::vector<double> otherThreadsCpu;
    for (auto _ : state) {
        state.PauseTiming();
        ZorvanTest::stepMatchFrame(*drawn.match.world);
        state.ResumeTiming();
        const double cpuStart = ZorvanBench::threadSeconds();
        const double processStart = ZorvanBench::processSeconds();
        frames.push_back(ZorvanBench::wallSecondsOf([&] {
            OwnCodeSampler::sample([&] {
                drawn.renderer->updateParticleManager(rsGame);
                drawn.drawFrame();
            });
        }));
        frameCpu.push_back(ZorvanBench::threadSeconds() - cpuStart);
        otherThreadsCpu.push_back(ZorvanBench::processSeconds() - processStart - frameCpu.back());
    }
    const double frame = ZorvanBench::median(frames);
    const double cpu = ZorvanBench::median(frameCpu);
    state.counters["fps"] = frame > 0.0 ? 1.0 / frame : 0.0;
    state.counters["main_thread_cpu_ms"] = cpu * 1000.0;
    state.counters["other_threads_cpu_ms"] = ZorvanBench::median(otherThreadsCpu) * 1000.0;
    state.counters["own_code_cpu_ms"] = sampler.isRunning() ? cpu * 1000.0 * OwnCodeSampler::ownShare() : -1.0;
    state.counters["units_in_view"] = static_cast<double>(drawn.renderer->getVisibleAreaCache().getQuadUnits().size());
    const Shared::Graphics::ParticleManager *particles = drawn.renderer->getParticleManager(rsGame);
    state.counters["particle_systems"] = particles != nullptr ? particles->getParticleSystemCount() : 0;
    handoff.setEnabled(driverGains);
}

void BM_BattleOf200Units(benchmark::State &state) { drawBattle(state, true); }
BENCHMARK(BM_BattleOf200Units)->Unit(benchmark::kMillisecond)->Iterations(200);

// The same frames sent to the rasterizer only at the swap: what handing
// each pass over gains.
void BM_BattleOf200UnitsHandedOverAtTheSwap(benchmark::State &state) { drawBattle(state, false); }
BENCHMARK(BM_BattleOf200UnitsHandedOverAtTheSwap)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
