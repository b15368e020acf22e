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
// threads included); the main thread's CPU time of a frame; and of that the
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

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include "drawn_match.h"

#include "../tests/zorvan_game/world/match_frame.h"
#include "graphics/particle_manager.h"
#include "type_instances/unit_path.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "types/command_type.h"
#include "types/faction_type.h"
#include "types/unit_type.h"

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

const int armySize = 100;
// Four seconds of the match: the armies close in and fight.
const int engageFrames = 160;

// The faction's mobile unit types of one cell.
std::vector<const UnitType *> mobileTypes(const Faction &faction) {
    std::vector<const UnitType *> types;
    const FactionType *type = faction.getType();
    for (int t = 0; t < type->getUnitTypeCount(); ++t) {
        const UnitType *unitType = type->getUnitType(t);
        if (unitType->hasSkillClass(scMove) && unitType->getSize() == 1) types.push_back(unitType);
    }
    return types;
}

void placeArmy(World &world, Faction &faction, const Vec2i &at, const Vec2i &enemy) {
    const std::vector<const UnitType *> types = mobileTypes(faction);
    for (int i = 0; i < armySize && !types.empty(); ++i) {
        Unit *unit = new Unit(world.getNextUnitId(&faction), new UnitPathBasic(), Vec2i(0, 0),
                              types[static_cast<std::size_t>(i) % types.size()], &faction, world.getMap(), 0);
        if (!world.placeUnit(at, 30, unit, false)) {
            delete unit;
            return;
        }
        unit->create(false);
        unit->born(nullptr);
        const CommandType *attack = unit->getType()->getFirstCommandTypeOfClass(ccAttack);
        const CommandType *order = attack != nullptr ? attack : unit->getType()->getFirstCommandTypeOfClass(ccMove);
        if (order != nullptr) unit->giveCommand(new Command(order, enemy));
    }
}

// Two of the faction's buildings that burn, put up beside its army and
// brought below half their hit points, so that they show fire and smoke.
void placeBurningBuildings(World &world, Faction &faction, const Vec2i &at) {
    const FactionType *type = faction.getType();
    int placed = 0;
    for (int t = 0; t < type->getUnitTypeCount() && placed < 2; ++t) {
        const UnitType *unitType = type->getUnitType(t);
        if (!unitType->getProperty(pBurnable) || unitType->hasSkillClass(scMove)) continue;
        Unit *unit = new Unit(world.getNextUnitId(&faction), new UnitPathBasic(), Vec2i(0, 0), unitType, &faction,
                              world.getMap(), 0);
        if (!world.placeUnit(at, 20, unit, true)) {
            delete unit;
            continue;
        }
        unit->create(false);
        unit->born(nullptr);
        unit->setHp(unitType->getTotalMaxHp(unit->getTotalUpgrade()) / 3);
        unit->showDamageParticles();
        ++placed;
    }
}

DrawnMatch &battle() {
    static DrawnMatch match("twin_fords", [](ZorvanTest::WorldViewMatch &started) {
        World &world = *started.world;
        const Vec2i first = world.getMap()->getStartLocation(0);
        const Vec2i second = world.getMap()->getStartLocation(1);
        const Vec2i middle((first.x + second.x) / 2, (first.y + second.y) / 2);
        // Eight cells on either side of the middle, towards each start.
        const float dx = static_cast<float>(second.x - first.x);
        const float dy = static_cast<float>(second.y - first.y);
        const float length = std::max(1.0f, std::sqrt(dx * dx + dy * dy));
        const Vec2i offset(static_cast<int>(8.0f * dx / length), static_cast<int>(8.0f * dy / length));
        const Vec2i firstArmy(middle.x - offset.x, middle.y - offset.y);
        const Vec2i secondArmy(middle.x + offset.x, middle.y + offset.y);
        placeBurningBuildings(world, *world.getFaction(0), Vec2i(firstArmy.x - offset.x, firstArmy.y - offset.y));
        placeArmy(world, *world.getFaction(0), firstArmy, secondArmy);
        placeArmy(world, *world.getFaction(1), secondArmy, firstArmy);
        return middle;
    });
    return match;
}

void BM_BattleOf200Units(benchmark::State &state) {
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
    OwnCodeSampler sampler;
    std::vector<double> frames;
    std::vector<double> frameCpu;
    for (auto _ : state) {
        state.PauseTiming();
        ZorvanTest::stepMatchFrame(*drawn.match.world);
        state.ResumeTiming();
        const double cpuStart = ZorvanBench::threadSeconds();
        frames.push_back(ZorvanBench::wallSecondsOf([&] {
            OwnCodeSampler::sample([&] {
                drawn.renderer->updateParticleManager(rsGame);
                drawn.drawFrame();
            });
        }));
        frameCpu.push_back(ZorvanBench::threadSeconds() - cpuStart);
    }
    const double frame = ZorvanBench::median(frames);
    const double cpu = ZorvanBench::median(frameCpu);
    state.counters["fps"] = frame > 0.0 ? 1.0 / frame : 0.0;
    state.counters["main_thread_cpu_ms"] = cpu * 1000.0;
    state.counters["own_code_cpu_ms"] = sampler.isRunning() ? cpu * 1000.0 * OwnCodeSampler::ownShare() : -1.0;
    state.counters["units_in_view"] = static_cast<double>(drawn.renderer->getVisibleAreaCache().getQuadUnits().size());
    const Shared::Graphics::ParticleManager *particles = drawn.renderer->getParticleManager(rsGame);
    state.counters["particle_systems"] = particles != nullptr ? particles->getParticleSystemCount() : 0;
}
BENCHMARK(BM_BattleOf200Units)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
