/*
 * Runs configurable particle effects, either alone or as the child of another system. update
 * handles a child's delay and lifetime, lowers the emission rate and notes how far a fixed emitter
 * has moved, then calls the base update. initParticle places a particle by shape, and
 * updateParticle moves it and derives colour and size from its energy. The order of random draws
 * and the truncation of results are part of the behaviour on every peer, so keep both when
 * changing the code. Daylight colour and the night flag are shared by all systems.
 */
#include "graphics/unit_particle_system.h"

#include <algorithm>
#include <cstdio>

#include "graphics/effect_math.h"
#include "graphics/particle_math.h"
#include "graphics/saved_game_fields.h"
#include "util/conversion.h"
#include "util/streflop_math.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

namespace Shared { namespace Graphics {

using Shared::Platform::talvor_runtime_error;
using Shared::Util::boolToText;
using Shared::Util::clampFloat;
using Shared::Util::formatFloat;
using Shared::Util::streflopCosf;
using Shared::Util::streflopFabsf;
using Shared::Util::streflopSinf;
using Shared::Util::streflopSqrtf;
using Shared::Xml::XmlNode;

namespace {

// The full turn of the angle draws and the half turn of the degree
// conversions, as the effects have always used them (not the nearest floats
// of 2 pi and pi): changing them would move every effect on every peer.
constexpr float fullTurn = 6.283185f;
constexpr float halfTurn = 3.1415925f;

// Equals degrees times pi over 180: 90 becomes 180 * 3.1415925 / 360, about 1.5708. A shorter form
// could round differently in the last bits.
float degreesToRadians(float degrees) { return ((degrees + degrees) * halfTurn) / 360.0f; }

// The daylight tint of a colour; alpha is kept.
Vec4f lit(const Vec4f &color) {
    const Vec3f &light = UnitParticleSystem::lightColor;
    return Vec4f(color.x * light.x, color.y * light.y, color.z * light.z, color.w);
}

}  // namespace

// Multiplied into the colour of daylight-affected particles; the starting value of 1 for each part
// leaves colours unchanged.
Vec3f UnitParticleSystem::lightColor(1.0f, 1.0f, 1.0f);
bool UnitParticleSystem::isNight = false;

UnitParticleSystem::UnitParticleSystem(int particleCount) : GameParticleSystem(particleCount) {
    colorNoEnergy = Vec4f(1.0f, 0.5f, 0.0f, 1.0f);
    particleSize = 0.6f;
    speed = 0.01f;
    primitive = pQuad;
}

// The parent has to drop this child from its list first, or it would keep a pointer to a deleted
// system.
UnitParticleSystem::~UnitParticleSystem() {
    if (parentParticleSystem != nullptr) {
        parentParticleSystem->removeChild(this);
        parentParticleSystem = nullptr;
    }
}

// The match is exact, including letter case; any other word throws instead of falling back on a
// default shape.
int UnitParticleSystem::strToShape(const std::string &word) {
    if (word == "linear") {
        return sLinear;
    }
    if (word == "spherical") {
        return sSpherical;
    }
    if (word == "conical") {
        return sConical;
    }
    throw talvor_runtime_error("Unknown particle shape: " + word);
}

// Children get the same absolute angle, not a turn added to their own, and pass it on to their
// children.
void UnitParticleSystem::setRotation(float degrees) {
    rotation = degrees;
    for (UnitParticleSystem *child : children) {
        child->setRotation(degrees);
    }
}

bool UnitParticleSystem::isVisible() const {
    const bool shownNow = isNight ? isVisibleAtNight : isVisibleAtDay;
    return shownNow && visible;
}

// ---- Life ----

void UnitParticleSystem::update() {
    // Only a child counts its delay and lifetime down; a system without a parent ignores both.
    if (parentParticleSystem != nullptr) {
        if (delay > 0) {
            --delay;
            // Skips the base update as well. With a delay of 3, the first three updates only count
            // down and the fourth is the first to do any work.
            return;
        }
        if (lifetime > 0) {
            --lifetime;
            // lifetime is already 0 when fade is called, so the lifetime test there lets the call
            // through. A child whose rate is still running down is held back by the second test
            // until that rate is used up. A lifetime that starts at 0 sets no limit.
            if (lifetime == 0) {
                fade();
            }
        }
    }
    if (state != sPause) {
        // The rate runs down without a parent too, but only a child is faded by it here.
        emissionRate = truncateDecimal(emissionRate - emissionRateFade);
        if (parentParticleSystem != nullptr && emissionRate < 0.0f) {
            fade();
        }
    }
    if (fixed) {
        // The emitter's movement since the last position noted: from x = 4 to x = 6 gives 2, which
        // updateParticle adds to the particles so that they travel along. It is worked out before
        // the base update, so that update already sees the new value.
        fixedAddition = truncateVector(pos - oldPosition);
        oldPosition = pos;
    }
    GameParticleSystem::update();
}

// A child's own end (lifetime, fading rate) wins over the fade its parent
// passes down; once it has lost its parent it fades like any system.
void UnitParticleSystem::fade() {
    if (parentParticleSystem != nullptr) {
        if (lifetime > 0) {
            return;
        }
        // With a fade of 0.5 and a rate of 2 the call is ignored. update calls fade when the rate
        // is below 0, so its own call passes this test.
        if (emissionRateFade != 0.0f && emissionRate > 0.0f) {
            return;
        }
    }
    GameParticleSystem::fade();
}

// ---- Particles ----

// The draws per particle are part of the behaviour: base energy, angle,
// distance, energy variation, then the shape's own.
void UnitParticleSystem::initParticle(Particle *particle, int index) {
    GameParticleSystem::initParticle(particle, index);
    const float angleDraw = random.randRange(-fullTurn, fullTurn);
    // Folds a draw from both sides of 0 into a distance between 0 and radius. Drawing from 0 to
    // radius instead would turn the same random state into other distances.
    const float mod = streflopFabsf(random.randRange(-radius, radius));
    // An emitter of radius 0 has every particle on its rim and its centre alike:
    // the full start energy, not 0 / 0.
    const float radRatio = radius == 0.0f ? 1.0f : streflopSqrtf(mod / radius);

    particle->color = isDaylightAffected ? lit(color) : color;
    // Drawn before the branch, so both ways of setting the energy use the random sequence alike.
    const int32_t variation = drawEnergyVariation();
    // With a full energy of 100 and a radius of 4, a distance of 1 gives sqrt(1/4) = 0.5 and so 50
    // plus the variation; a distance of 4 gives 100 plus the variation. Only the linear shape also
    // uses this distance for the position, as placeConical draws its own.
    if (radiusBasedStartenergy) {
        particle->energy =
            saturatingAdd(truncateToInt32(static_cast<float>(maxParticleEnergy) * radRatio), variation);
    } else {
        particle->energy = saturatingAdd(maxParticleEnergy, variation);
    }
    particle->lastPos = pos;
    oldPosition = pos;
    particle->size = particleSize;
    particle->speedUpRelative = speedUpRelative;
    particle->accel = gravityAccel(gravity);

    switch (shape) {
    case sLinear:
        placeLinear(particle, angleDraw, mod);
        break;
    case sSpherical:
        // A sphere is a cone with a new whole-degree angle for each particle. The draw overwrites
        // angle, so the field then holds the last one drawn, and it must come before placeConical
        // reads it.
        angle = static_cast<float>(random.randRange(0, 360));
        placeConical(particle, angleDraw);
        break;
    case sConical:
        placeConical(particle, angleDraw);
        break;
    default:
        // loadGame takes the shape as a plain number, so a value that strToShape cannot return
        // ends here.
        throw talvor_runtime_error("bad shape");
    }
    // Must follow the placement, which sets the speed. It stays the same for the particle's whole
    // life.
    particle->speedUpConstant = particle->speed * speedUpConstant;
}

// angleDraw and mod are polar coordinates around the emitter: angle 0 and distance 2 give x + 0
// and z + 2. The height is drawn separately, within half the radius up or down, so a radius of 2
// gives -1 to 1.
void UnitParticleSystem::placeLinear(Particle *particle, float angleDraw, float mod) {
    const float s = streflopSinf(angleDraw) * mod;
    const float c = streflopCosf(angleDraw) * mod;
    const float rot = degreesToRadians(rotation);
    const float sinRot = streflopSinf(rot);
    const float cosRot = streflopCosf(rot);

    if (!relative) {
        const float r = random.randRange(-radius * 0.5f, radius * 0.5f);
        particle->pos = Vec3f(truncateDecimal((s + pos.x) + offset.x), truncateDecimal((r + pos.y) + offset.y),
                              truncateDecimal((c + pos.z) + offset.z));
    } else {
        Vec3f origin = offset;
        if (!meshName.empty()) {
            // The mesh position counts only when a mesh is named; otherwise the offset alone is
            // turned with the rotation.
            origin = meshPos + offset;
            if (meshPos == Vec3f(0.0f, 0.0f, 0.0f) && !meshPosFailReported) {
                // Once per system: a missing mesh position is a content fault,
                // and a line per particle would flood the output every frame.
                std::fputs("meshPosFail\n", stdout);
                meshPosFailReported = true;
            }
        }
        // Turns the origin about the vertical axis. At a rotation of 90 degrees the sine is 1 and
        // the cosine about 0, so an origin of (0, 0, 1) moves the particle by 1 along x and hardly
        // along z.
        const float z = (origin.z * cosRot - origin.x * sinRot) + (c + pos.z);
        // One height draw, as in the other branch, so both leave the random sequence at the same
        // point for the speed draws.
        const float r = random.randRange(-radius * 0.5f, radius * 0.5f);
        const float y = (r + pos.y) + origin.y;
        const float x = ((s + pos.x) + origin.z * sinRot) + origin.x * cosRot;
        particle->pos = Vec3f(truncateDecimal(x), truncateDecimal(y), truncateDecimal(z));
    }

    // The first draw goes to z, the third to x.
    const float q1 = random.randRange(-0.5f, 0.5f);
    const float q2 = random.randRange(-0.5f, 0.5f);
    const float q3 = random.randRange(-0.5f, 0.5f);
    const Vec3f &d = direction;
    // Each part of the direction is scaled by a factor from 0.5 to 1.5: a part of 2 with a draw of
    // 0.25 and a speed of 0.1 gives (0.5 + 2) * 0.1 = 0.25. An axis with direction 0 stays without
    // speed.
    particle->speed = Vec3f(truncateDecimal((q3 * d.x + d.x) * speed), truncateDecimal((q2 * d.y + d.y) * speed),
                            truncateDecimal((q1 * d.z + d.z) * speed));

    if (relative && relativeDirection) {
        // A copy, because the new x and the new z both need the old pair. The turn is the same as
        // the one used for the origin.
        const Vec3f v = particle->speed;
        const float x = cosRot * v.x + sinRot * v.z;
        const float z = cosRot * v.z - sinRot * v.x;
        particle->speed = Vec3f(truncateDecimal(x), truncateDecimal(v.y), truncateDecimal(z));
    }
}

// The reproducible sine and cosine here too: the platform's own differ
// between processors and libraries in the last bits, and a cone's particles
// would then land apart on different peers.
void UnitParticleSystem::placeConical(Particle *particle, float angleDraw) {
    const float ca = streflopCosf(angleDraw);
    const float sa = streflopSinf(angleDraw);
    const float th = degreesToRadians(angle);
    const float ct = streflopCosf(th);
    const float st = streflopSinf(th);
    // Never the zero vector: sa = 0 makes |ca| = 1, and ct = 0 makes |st| = 1.
    Vec3f v(ca * st, ct, sa);
    // Length 1 makes speed and r below true lengths, whatever the angle.
    v = v / vectorLength(v);

    particle->speed = Vec3f(truncateDecimal(speed * v.x), truncateDecimal(speed * v.y), truncateDecimal(speed * v.z));
    const float r = random.randRange(minRadius, radius);
    // The start point lies along the same direction as the speed, so with positive values
    // particles move straight out from the centre until other forces act. With a minRadius of 1
    // and a radius of 3 they start 1 to 3 away from it.
    particle->pos = Vec3f(truncateDecimal((offset.x + pos.x) + r * v.x), truncateDecimal((offset.y + pos.y) + r * v.y),
                          truncateDecimal((offset.z + pos.z) + r * v.z));
}

// With alternations the energy pulses: the share rises and falls alternations
// times over the full energy.
float UnitParticleSystem::energyRatio(const Particle &particle) const {
    float k;
    if (alternations > 0) {
        // More alternations than energy would make a cycle of 0 updates;
        // the shortest cycle is one update.
        const int32_t cycle = std::max(maxParticleEnergy / alternations, 1);
        // With a full energy of 100 and 4 alternations a cycle is 25. Energy 100 leaves 0, so n =
        // 25 and the share is 1; energy 88 leaves 13, so n = 13 and the share is 0.52; energy 76
        // leaves 1, so n = 24 and the share is 0.96. The share thus swings between about one half
        // and 1.
        const int32_t m = particle.energy % cycle;
        const int32_t n = 0.5f * static_cast<float>(cycle) > static_cast<float>(m) ? cycle - m : m;
        k = static_cast<float>(n) / static_cast<float>(cycle);
    } else {
        k = energyShare(particle.energy, maxParticleEnergy);
    }
    // The clamp matters for a negative energy, whose remainder is negative too: -1 in a cycle of
    // 25 gives n = 26 and 1.04, held at 1.
    return truncateDecimal(clampFloat(k, 0.0f, 1.0f));
}

void UnitParticleSystem::updateParticle(Particle *particle) {
    const float k = energyRatio(*particle);

    // lastPos moves by the same step as pos, so the two keep the gap they were given at the start.
    // It is not the position of the previous update.
    particle->lastPos = truncateVector(particle->lastPos + particle->speed);
    particle->pos = truncateVector(particle->pos + particle->speed);
    if (fixed) {
        particle->lastPos = truncateVector(particle->lastPos + fixedAddition);
        particle->pos = truncateVector(particle->pos + fixedAddition);
    }
    // Acceleration and the constant step are added before the relative factor, so both are scaled
    // by it: a speed of 1 with 0.5 and 0.5 added and a factor of 1.1 gives 2.2.
    particle->speed = truncateVector(((particle->speed + particle->accel) + particle->speedUpConstant) *
                                     (particle->speedUpRelative + 1.0f));

    particle->color = blendColor(color, colorNoEnergy, k);
    if (isDaylightAffected) {
        // The tint goes on after the blend, which starts from the plain colours each time, so it
        // does not build up and follows changes in the daylight.
        particle->color = lit(particle->color);
    }
    const float u = 1.0f - k;
    particle->size = truncateDecimal(u * sizeNoEnergy + k * particleSize);

    // A positive staticParticleCount keeps the energy pulsing while the system plays. Once it
    // fades, each update takes one off, so the particles can run out.
    if (state == sFade || staticParticleCount < 1) {
        particle->energy = saturatingAdd(particle->energy, -1);
    } else {
        pulseStaticEnergy(particle);
    }
}

// Static particles run between 1 and the full energy and back while the
// system plays; one direction flag serves the whole system.
void UnitParticleSystem::pulseStaticEnergy(Particle *particle) {
    // A full energy of 2 or less leaves no room to swing, so the energy stays as it is until the
    // system fades.
    if (maxParticleEnergy <= 2) {
        return;
    }
    // With a full energy of 3 and the flag down, the energy goes 3, 2, 1, where the flag turns up,
    // then 2, 3, where it turns down again.
    particle->energy = saturatingAdd(particle->energy, energyUp ? 1 : -1);
    if (particle->energy == 1) {
        energyUp = true;
    }
    if (particle->energy == maxParticleEnergy) {
        energyUp = false;
    }
}

// ---- Saved games and dump ----

void UnitParticleSystem::saveGame(XmlNode *parentNode) const {
    XmlNode *node = parentNode->addChild("UnitParticleSystem");
    GameParticleSystem::saveGame(node);
    addFloatAttribute(node, "radius", radius);
    addFloatAttribute(node, "minRadius", minRadius);
    addVectorAttribute(node, "windSpeed", windSpeed);
    addVectorAttribute(node, "cRotation", cRotation);
    addVectorAttribute(node, "fixedAddition", fixedAddition);
    addVectorAttribute(node, "oldPosition", oldPosition);
    addVectorAttribute(node, "meshPos", meshPos);
    node->addAttribute("meshName", meshName);
    addFlagAttribute(node, "energyUp", energyUp);
    addFloatAttribute(node, "startTime", startTime);
    addFloatAttribute(node, "endTime", endTime);
    addFlagAttribute(node, "relative", relative);
    addFlagAttribute(node, "relativeDirection", relativeDirection);
    addFlagAttribute(node, "fixed", fixed);
    addIntAttribute(node, "shape", shape);
    addFloatAttribute(node, "angle", angle);
    addFloatAttribute(node, "sizeNoEnergy", sizeNoEnergy);
    addFloatAttribute(node, "gravity", gravity);
    addFloatAttribute(node, "rotation", rotation);
    addFlagAttribute(node, "isVisibleAtNight", isVisibleAtNight);
    addFlagAttribute(node, "isVisibleAtDay", isVisibleAtDay);
    addFlagAttribute(node, "isDaylightAffected", isDaylightAffected);
    addFlagAttribute(node, "radiusBasedStartenergy", radiusBasedStartenergy);
    addIntAttribute(node, "staticParticleCount", staticParticleCount);
    addIntAttribute(node, "delay", delay);
    addIntAttribute(node, "lifetime", lifetime);
    addFloatAttribute(node, "emissionRateFade", emissionRateFade);
}

void UnitParticleSystem::loadGame(const XmlNode *node) {
    GameParticleSystem::loadGame(node);
    radius = readFloatAttribute(node, "radius");
    minRadius = readFloatAttribute(node, "minRadius");
    windSpeed = readVectorAttribute(node, "windSpeed");
    cRotation = readVectorAttribute(node, "cRotation");
    fixedAddition = readVectorAttribute(node, "fixedAddition");
    oldPosition = readVectorAttribute(node, "oldPosition");
    // A node without these two attributes leaves the current mesh position and name in place.
    if (node->hasAttribute("meshPos")) {
        meshPos = readVectorAttribute(node, "meshPos");
    }
    if (node->hasAttribute("meshName")) {
        meshName = node->getAttribute("meshName")->getValue();
    }
    energyUp = readFlagAttribute(node, "energyUp");
    startTime = readFloatAttribute(node, "startTime");
    endTime = readFloatAttribute(node, "endTime");
    relative = readFlagAttribute(node, "relative");
    relativeDirection = readFlagAttribute(node, "relativeDirection");
    fixed = readFlagAttribute(node, "fixed");
    // Saved as a number, so the values of the shape constants are part of the saved-game format;
    // renumbering them would change loaded effects.
    shape = readIntAttribute(node, "shape");
    angle = readFloatAttribute(node, "angle");
    sizeNoEnergy = readFloatAttribute(node, "sizeNoEnergy");
    gravity = readFloatAttribute(node, "gravity");
    rotation = readFloatAttribute(node, "rotation");
    isVisibleAtNight = readFlagAttribute(node, "isVisibleAtNight");
    isVisibleAtDay = readFlagAttribute(node, "isVisibleAtDay");
    isDaylightAffected = readFlagAttribute(node, "isDaylightAffected");
    radiusBasedStartenergy = readFlagAttribute(node, "radiusBasedStartenergy");
    staticParticleCount = readIntAttribute(node, "staticParticleCount");
    // Delay and lifetime are saved as what is left of them, so a child carries on from where it
    // was.
    delay = readIntAttribute(node, "delay");
    lifetime = readIntAttribute(node, "lifetime");
    emissionRateFade = readFloatAttribute(node, "emissionRateFade");
    // A parent that is reading its children links them again right after.
    parentParticleSystem = nullptr;
}

// Adds its lines to the base class text. This part leaves out meshName and meshPos, though
// saveGame writes both.
std::string UnitParticleSystem::toString() const {
    std::string text = GameParticleSystem::toString();
    text += "\nUnitParticleSystem ";
    text += "\nradius = " + formatFloat(radius, 2);
    text += "\nminRadius = " + formatFloat(minRadius, 2);
    text += "\nwindSpeed = " + windSpeed.getString();
    text += "\ncRotation = " + cRotation.getString();
    text += "\nfixedAddition = " + fixedAddition.getString();
    text += "\noldPosition = " + oldPosition.getString();
    text += "\nenergyUp = " + boolToText(energyUp);
    text += "\nstartTime = " + formatFloat(startTime, 2);
    text += "\nendTime = " + formatFloat(endTime, 2);
    text += "\nrelative = " + boolToText(relative);
    text += "\nrelativeDirection = " + boolToText(relativeDirection);
    text += "\nfixed = " + boolToText(fixed);
    text += "\nshape = " + std::to_string(shape);
    text += "\nangle = " + formatFloat(angle, 2);
    text += "\nsizeNoEnergy = " + formatFloat(sizeNoEnergy, 2);
    text += "\ngravity = " + formatFloat(gravity, 2);
    text += "\nrotation = " + formatFloat(rotation, 2);
    text += "\nisVisibleAtNight = " + boolToText(isVisibleAtNight);
    text += "\nisVisibleAtDay = " + boolToText(isVisibleAtDay);
    text += "\nisDaylightAffected = " + boolToText(isDaylightAffected);
    text += "\nradiusBasedStartenergy = " + boolToText(radiusBasedStartenergy);
    text += "\nstaticParticleCount = " + std::to_string(staticParticleCount);
    text += "\ndelay = " + std::to_string(delay);
    text += "\nlifetime = " + std::to_string(lifetime);
    text += "\nemissionRateFade = " + formatFloat(emissionRateFade, 2);
    return text;
}

}}  // namespace Shared::Graphics
