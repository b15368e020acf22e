/*
 * Flies a projectile from a start to a target and emits a trail of particles behind it. setPath
 * fixes the end points and three axes; each update in the play state then moves flatPos along the
 * straight line, derives the drawn pos from it according to the trajectory, and tests for arrival.
 * Arrival fades the system and starts the linked splash. The pair is linked in both directions,
 * and partnerUnmanaged tells whether this object must delete the splash. A saved game holds the
 * flight state, with the splash nested inside.
 */
#include "graphics/projectile_particle_system.h"

#include "graphics/effect_math.h"
#include "graphics/particle_math.h"
#include "graphics/saved_game_fields.h"
#include "graphics/splash_particle_system.h"
#include "util/conversion.h"
#include "util/streflop_math.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

namespace Shared { namespace Graphics {

using Shared::Platform::talvor_runtime_error;
using Shared::Util::clampFloat;
using Shared::Util::formatFloat;
using Shared::Util::streflopCosf;
using Shared::Util::streflopSinf;
using Shared::Xml::XmlNode;

namespace {

const Vec3f upAxis(0.0f, 1.0f, 0.0f);

Vec3f cross(const Vec3f &a, const Vec3f &b) {
    return Vec3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// p + axis × amount, each component cut to six decimals after the sum.
Vec3f shifted(const Vec3f &p, const Vec3f &axis, float amount) {
    return Vec3f(truncateDecimal(p.x + axis.x * amount), truncateDecimal(p.y + axis.y * amount),
                 truncateDecimal(p.z + axis.z * amount));
}

}  // namespace

ProjectileParticleSystem::ProjectileParticleSystem(int particleCount) : AttackParticleSystem(particleCount) {
    emissionRate = 20.0f;
    color = Vec4f(1.0f, 0.3f, 0.0f, 0.5f);
    maxParticleEnergy = 100;
    varParticleEnergy = 50;
    particleSize = 0.4f;
    speed = 0.14f;
}

// Going through dropSplash also clears the splash's pointer back to this object, which would
// otherwise dangle.
ProjectileParticleSystem::~ProjectileParticleSystem() { dropSplash(); }

int ProjectileParticleSystem::strToTrajectory(const std::string &word) {
    if (word == "linear") {
        return tLinear;
    }
    if (word == "parabolic") {
        return tParabolic;
    }
    if (word == "spiral") {
        return tSpiral;
    }
    throw talvor_runtime_error("Unknown particle system trajectory: " + word);
}

AttackParticleSystem *ProjectileParticleSystem::getPartner() const { return nextParticleSystem; }

// Any earlier splash is released first, and null does no more than that. The new one stays hidden
// and paused until arrive shows and starts it.
void ProjectileParticleSystem::link(SplashParticleSystem *splash) {
    dropSplash();
    if (splash == nullptr) {
        return;
    }
    nextParticleSystem = splash;
    splash->setVisible(false);
    splash->setState(sPause);
    splash->prevParticleSystem = this;
}

void ProjectileParticleSystem::dropSplash() {
    SplashParticleSystem *splash = nextParticleSystem;
    if (splash == nullptr) {
        return;
    }
    // Both links are cleared before the delete, so neither object can reach the other while the
    // splash is being destroyed.
    nextParticleSystem = nullptr;
    splash->prevParticleSystem = nullptr;
    if (partnerUnmanaged) {
        partnerUnmanaged = false;
        delete splash;
    }
}

// ---- Flight ----

void ProjectileParticleSystem::aimAt(const Vec3f &from) {
    const Vec3f toTarget = truncateVector(endPos - from);
    // A target at the start point gives no heading: the frame stays zero and
    // the flight, of length 0, arrives in its first update.
    zVector = truncateVector(normalizedOr(toTarget, Vec3f()));
    yVector = upAxis;
    // For a heading of (0, 0, 1) this gives (-1, 0, 0). The product is not normalized and yVector
    // is always straight up, so xVector gets shorter as the heading gets steeper and is zero for a
    // vertical flight.
    xVector = truncateVector(cross(zVector, yVector));
}

void ProjectileParticleSystem::aimDirection(const Vec3f &step) {
    const float length = vectorLength(step);
    // Without movement the heading of the last step stays.
    if (length > 0.0f) {
        direction = truncateVector(step / length);
    }
}

void ProjectileParticleSystem::setPath(const Vec3f &startPoint, const Vec3f &endPoint) {
    const Vec3f start = truncateVector(startPoint);
    endPos = truncateVector(endPoint);
    // The path is aimed twice. The offset is measured along the axes of the heading from the raw
    // start, so these must exist first; the second call then aims from the shifted point, so that
    // the flight line still ends at endPos.
    aimAt(start);

    Vec3f p = shifted(start, xVector, offset.x);
    p = shifted(p, yVector, offset.y);
    p = shifted(p, zVector, offset.z);
    pos = p;
    lastPos = p;
    flatPos = p;

    aimAt(p);
    startPos = p;
    // lastPos equals the new start here, so direction points straight at the target. If both
    // points coincide, the former direction stays.
    aimDirection(truncateVector(endPos - lastPos));
    rotateChildren();
}

void ProjectileParticleSystem::update() {
    if (state == sPlay) {
        // The flight step comes before the base update so that lastPos and pos already span the
        // new stretch when trail particles are placed on it.
        fly();
    }
    AttackParticleSystem::update();
}

void ProjectileParticleSystem::fly() {
    // Has to be saved before pos changes: the direction below and the trail in initParticle are
    // both taken from the difference of the two.
    lastPos = pos;
    const float step = truncateDecimal(trajectorySpeed);
    // flatPos stays on the straight line and never receives the arc or the spiral, so the curve is
    // added afresh in each update instead of piling up.
    flatPos = Vec3f(truncateDecimal(step * zVector.x + flatPos.x), truncateDecimal(step * zVector.y + flatPos.y),
                    truncateDecimal(step * zVector.z + flatPos.z));

    const float pathLength = vectorLength(truncateVector(endPos - startPos));
    // Progress is the share of the straight path already covered: 2.5 of a path of 10 gives 0.25.
    // The clamp holds it at 1 when the last step overshoots.
    const float covered = vectorLength(truncateVector(flatPos - startPos));
    // A path of length 0 is complete from the start.
    const float progress =
        pathLength > 0.0f ? truncateDecimal(clampFloat(covered / pathLength, 0.0f, 1.0f)) : 1.0f;
    setTween(progress, progress);

    // Another value, which loadElement can bring in because it takes the number as stored, leaves
    // pos where it is; flatPos still advances and arrival still happens.
    if (trajectory == tLinear || trajectory == tParabolic || trajectory == tSpiral) {
        pos = pathPoint(progress, pathLength);
    }
    aimDirection(truncateVector(pos - lastPos));
    positionChildren();
    rotateChildren();

    // Measured from flatPos and not from pos, so the height of an arc or the radius of a spiral
    // does not delay the hit.
    arriveDestinationDistance = truncateDecimal(vectorLength(endPos - flatPos));
    logToOwner(1842, "arriveDestinationDistance", arriveDestinationDistance);

    // Within reach of the target, or past it: a step longer than the target
    // zone must not carry the projectile over it without a hit.
    if (arriveDestinationDistance < arrivalDistance || covered >= pathLength - arrivalDistance) {
        arrive();
    }
}

Vec3f ProjectileParticleSystem::pathPoint(float r, float pathLength) const {
    Vec3f point = flatPos;
    if (trajectory == tParabolic) {
        // k runs from -1 at the start through 0 halfway to 1 at the end, which makes 1 - k * k an
        // arc that is zero at both ends. With a scale of 4, r = 0.25 gives k = -0.5 and a height
        // of 3, and r = 0.5 gives the full 4.
        const float k = truncateDecimal((r - 0.5f) + (r - 0.5f));
        const float height = truncateDecimal((1.0f - k * k) * trajectoryScale);
        point.y = truncateDecimal(flatPos.y + height);
    } else if (trajectory == tSpiral) {
        // The angle grows with the distance covered, not just with the share of the path, so a
        // longer path gets more turns instead of stretched ones. A path of 10 with a frequency of
        // 2 has reached an angle of 10 at r = 0.5.
        const float turn = (r * trajectoryFrequency) * pathLength;
        const float c = streflopCosf(turn);
        const float s = streflopSinf(turn);
        // The cosine part along xVector and the sine part along yVector together circle the flight
        // line, with trajectoryScale as radius when the flight is level. At r = 0 the cosine is 1,
        // so the curve begins a full radius to the side of the line.
        point = Vec3f(truncateDecimal(((c * xVector.x) * trajectoryScale) + point.x),
                      truncateDecimal(((c * xVector.y) * trajectoryScale) + point.y),
                      truncateDecimal(((c * xVector.z) * trajectoryScale) + point.z));
        point = Vec3f(truncateDecimal(((s * yVector.x) * trajectoryScale) + point.x),
                      truncateDecimal(((s * yVector.y) * trajectoryScale) + point.y),
                      truncateDecimal(((s * yVector.z) * trajectoryScale) + point.z));
    }
    return point;
}

// The fade tells the observer, which applies the damage; the model is no
// longer drawn (the renderer's model manager keeps it) while the trail dies out.
void ProjectileParticleSystem::arrive() {
    fade();
    model = nullptr;
    if (nextParticleSystem != nullptr) {
        // Takes the place of the hidden state set by link. The splash is put at endPos, not at
        // pos, because the last step may end short of the target or beyond it.
        nextParticleSystem->setVisible(isVisible());
        nextParticleSystem->setState(sPlay);
        nextParticleSystem->setPos(endPos);
    }
}

// ---- Trail particles ----

// The particles of one update are spread along the stretch flown in it, from
// pos back toward lastPos.
void ProjectileParticleSystem::initParticle(Particle *particle, int index) {
    AttackParticleSystem::initParticle(particle, index);
    // A rate of 0 still emits the carried particle of the first update: it
    // starts at pos instead of at 0 / 0.
    const float k = emissionRate != 0.0f ? truncateDecimal(static_cast<float>(index) / emissionRate) : 0.0f;
    // k is the way back from pos to lastPos: at a rate of 20, index 0 sits at pos and index 5 a
    // quarter of the way back.
    particle->pos = Vec3f(truncateDecimal((lastPos.x - pos.x) * k + pos.x), truncateDecimal((lastPos.y - pos.y) * k + pos.y),
                          truncateDecimal((lastPos.z - pos.z) * k + pos.z));
    particle->lastPos = lastPos;

    // The first draw goes to z, the third to x.
    const float q1 = random.randRange(-0.1f, 0.1f);
    const float q2 = random.randRange(-0.1f, 0.1f);
    const float q3 = random.randRange(-0.1f, 0.1f);
    // Each part of the speed is at most a tenth of the system's speed in either direction, so the
    // default of 0.14 gives a slow drift within 0.014.
    particle->speed = Vec3f(truncateDecimal(q3 * speed), truncateDecimal(speed * q2), truncateDecimal(speed * q1));
    particle->accel = gravityAccel(gravity);
    // A new particle is moved, coloured and aged once at birth.
    stepParticle(particle);
}

void ProjectileParticleSystem::updateParticle(Particle *particle) {
    // Taken before the energy is lowered below, so colour and size both show the energy the
    // particle had on entry.
    const float k = truncateDecimal(energyShare(particle->energy, maxParticleEnergy));
    particle->lastPos = truncateVector(particle->lastPos + particle->speed);
    // The position moves with the old speed; the acceleration added next takes effect from the
    // following step.
    particle->pos = truncateVector(particle->pos + particle->speed);
    particle->speed = truncateVector(particle->speed + particle->accel);
    particle->color = blendColor(color, colorNoEnergy, k);
    particle->energy = saturatingAdd(particle->energy, -1);
    // Blends from particleSize at k = 1 to sizeNoEnergy at k = 0: sizes of 0.4 and 0.2 give 0.3 at
    // k = 0.5.
    particle->size = truncateDecimal(k * particleSize + (1.0f - k) * sizeNoEnergy);
}

// ---- Saved games and dump ----

void ProjectileParticleSystem::saveGame(XmlNode *parentNode) const { saveElement(parentNode, true); }

void ProjectileParticleSystem::loadGame(const XmlNode *node) { loadElement(node, true); }

void ProjectileParticleSystem::saveElement(XmlNode *parentNode, bool withPartner) const {
    XmlNode *node = parentNode->addChild("ProjectileParticleSystem");
    saveAttackPart(node);
    // The partner is written with false, which ends the recursion: the system saved first nests
    // the other, and that one does not write its partner again.
    if (withPartner && nextParticleSystem != nullptr) {
        nextParticleSystem->saveElement(node, false);
    }
    addVectorAttribute(node, "lastPos", lastPos);
    addVectorAttribute(node, "startPos", startPos);
    addVectorAttribute(node, "endPos", endPos);
    addVectorAttribute(node, "flatPos", flatPos);
    addVectorAttribute(node, "xVector", xVector);
    addVectorAttribute(node, "yVector", yVector);
    addVectorAttribute(node, "zVector", zVector);
    addIntAttribute(node, "trajectory", trajectory);
    addFloatAttribute(node, "trajectorySpeed", trajectorySpeed);
    addFloatAttribute(node, "trajectoryScale", trajectoryScale);
    addFloatAttribute(node, "trajectoryFrequency", trajectoryFrequency);
}

void ProjectileParticleSystem::loadElement(const XmlNode *node, bool withPartner) {
    loadAttackPart(node);
    if (withPartner && node->hasChild("SplashParticleSystem")) {
        // Releases a splash from before the load, so one owned here is deleted instead of leaked
        // when the link is replaced.
        dropSplash();
        // Linked both ways at once, so that whichever of the pair is deleted
        // first clears the other's link; it stays linked (and owned here) if
        // its element is damaged.
        SplashParticleSystem *splash = new SplashParticleSystem(1000);
        splash->setParticleOwner(getParticleOwner());
        nextParticleSystem = splash;
        splash->prevParticleSystem = this;
        partnerUnmanaged = true;
        splash->loadElement(node->getChild("SplashParticleSystem"), false);
    }
    // The points and axes are taken as saved. Running setPath again would add the offset a second
    // time and restart the flight.
    lastPos = readVectorAttribute(node, "lastPos");
    startPos = readVectorAttribute(node, "startPos");
    endPos = readVectorAttribute(node, "endPos");
    flatPos = readVectorAttribute(node, "flatPos");
    xVector = readVectorAttribute(node, "xVector");
    yVector = readVectorAttribute(node, "yVector");
    zVector = readVectorAttribute(node, "zVector");
    trajectory = readIntAttribute(node, "trajectory");
    trajectorySpeed = readFloatAttribute(node, "trajectorySpeed");
    trajectoryScale = readFloatAttribute(node, "trajectoryScale");
    trajectoryFrequency = readFloatAttribute(node, "trajectoryFrequency");
}

std::string ProjectileParticleSystem::toString() const {
    std::string text = attackPartText();
    text += "\nProjectileParticleSystem ";
    // Only the presence of a splash is noted; its own text is left out.
    if (nextParticleSystem != nullptr) {
        text += "\nnextParticleSystem = NOT NULL\n";
    }
    text += "\nlastPos = " + lastPos.getString();
    text += "\nstartPos = " + startPos.getString();
    text += "\nendPos = " + endPos.getString();
    text += "\nflatPos = " + flatPos.getString();
    text += "\nxVector = " + xVector.getString();
    text += "\nyVector = " + yVector.getString();
    text += "\nzVector = " + zVector.getString();
    text += "\ntrajectory = " + std::to_string(trajectory);
    text += "\ntrajectorySpeed = " + formatFloat(trajectorySpeed, 2);
    text += "\ntrajectoryScale = " + formatFloat(trajectoryScale, 2);
    text += "\ntrajectoryFrequency = " + formatFloat(trajectoryFrequency, 2);
    text += "\narriveDestinationDistance = " + formatFloat(arriveDestinationDistance, 2);
    return text;
}

}}  // namespace Shared::Graphics
