#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/game_particle_system.h"
#include "graphics/particle_observer.h"
#include "graphics/particle_owner.h"
#include "graphics/particle_renderer.h"
#include "graphics/particle_system.h"
#include "util/checksum.h"
#include "util/random_gen.h"
#include "xml/xml_node.h"

namespace ZorvanTest {

using Shared::Graphics::GameParticleSystem;
using Shared::Graphics::ModelRenderer;
using Shared::Graphics::Particle;
using Shared::Graphics::ParticleManager;
using Shared::Graphics::ParticleSystem;

// Writes down every drawing call as "<operation> <system address>".
class RecordingParticleRenderer : public Shared::Graphics::ParticleRenderer {
public:
    std::vector<std::string> calls;

    void renderManager(const ParticleManager *, ModelRenderer *) override { calls.push_back("manager"); }
    void renderSystem(const ParticleSystem *) override { calls.push_back("quads"); }
    void renderSystemLine(const ParticleSystem *) override { calls.push_back("lines"); }
    void renderSystemLineAlpha(const ParticleSystem *) override { calls.push_back("alphaLines"); }
    void renderModel(const GameParticleSystem *, ModelRenderer *) override { calls.push_back("model"); }
};

// Counts how often the manager announces each system's end.
class CountingOwner : public Shared::Graphics::ParticleOwner {
public:
    std::vector<const ParticleSystem *> ended;

    void end(ParticleSystem *particleSystem) override { ended.push_back(particleSystem); }
    void logParticleInfo(const std::string &) override {}
    int endCount(const ParticleSystem *particleSystem) const {
        return static_cast<int>(std::count(ended.begin(), ended.end(), particleSystem));
    }
};

// Counts its notifications; *deleted is set when the system deletes it.
class CountingObserver : public Shared::Graphics::ParticleObserver {
public:
    explicit CountingObserver(bool *deleted = nullptr) : deleted(deleted) {}
    ~CountingObserver() override {
        if (deleted != nullptr) {
            *deleted = true;
        }
    }
    void update(ParticleSystem *) override { ++updates; }
    void saveGame(Shared::Xml::XmlNode *) override {}
    void loadGame(const Shared::Xml::XmlNode *, void *) override {}

    int updates = 0;

private:
    bool *deleted;
};

// The bytes of one particle record.
using ParticleBytes = std::array<unsigned char, sizeof(Particle)>;

inline ParticleBytes particleBytes(const Particle &particle) {
    ParticleBytes bytes;
    std::memcpy(bytes.data(), &particle, sizeof(Particle));
    return bytes;
}

// The live particles of a system as a sorted list of their bytes, so that two
// systems holding the same particles in another record order compare equal.
inline std::vector<ParticleBytes> liveParticleSet(const ParticleSystem &particleSystem) {
    std::vector<ParticleBytes> set;
    for (int i = 0; i < particleSystem.getAliveParticleCount(); ++i) {
        set.push_back(particleBytes(*particleSystem.getParticle(i)));
    }
    std::sort(set.begin(), set.end());
    return set;
}

// The live records in record order, mixed into a CRC.
inline void addLiveParticles(Shared::Util::Checksum &crc, const ParticleSystem &particleSystem) {
    for (int i = 0; i < particleSystem.getAliveParticleCount(); ++i) {
        crc.addBytes(particleSystem.getParticle(i), sizeof(Particle));
    }
}

// The generator state that gives target after steps more steps, found by
// running the recurrence backwards (1366 is invertible modulo 714025).
inline int32_t randomStateBefore(int32_t target, int steps) {
    const int64_t m = Shared::Util::RandomGen::modulus;
    int64_t inverse = 1;
    for (; (inverse * Shared::Util::RandomGen::multiplier) % m != 1; ++inverse) {
    }
    int64_t state = target;
    for (int i = 0; i < steps; ++i) {
        state = ((state - Shared::Util::RandomGen::increment) % m + m) % m * inverse % m;
    }
    return static_cast<int32_t>(state);
}

// Gives a test the protected state of any system kind.
template <class Kind>
class Open : public Kind {
public:
    using Kind::Kind;
    void seed(int32_t state) { this->random.setLastNumber(state); }
    Particle &record(int index) { return this->particles[index]; }
    void setAliveCount(int count) { this->aliveParticleCount = count; }
    void setEmissionState(float value) { this->emissionState = value; }

    // Every particle as it was emitted, once recording is on.
    bool recording = false;
    std::vector<ParticleBytes> emitted;

protected:
    void initParticle(Particle *particle, int index) override {
        Kind::initParticle(particle, index);
        if (recording) {
            emitted.push_back(particleBytes(*particle));
        }
    }
};

// A saved element and everything inside it as one text: names, attributes in
// order, children in order.
inline std::string elementText(const Shared::Xml::XmlNode &node) {
    std::string text = "<" + node.getName();
    for (unsigned int i = 0; i < node.getAttributeCount(); ++i) {
        text += " " + node.getAttributeAt(i)->getName() + "=\"" + node.getAttributeAt(i)->getValue() + "\"";
    }
    text += ">";
    for (unsigned int i = 0; i < node.getChildCount(); ++i) {
        text += elementText(*node.getChildAt(i));
    }
    return text + "</" + node.getName() + ">";
}

}  // namespace ZorvanTest
