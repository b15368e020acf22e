/*
 * Moves the player's view over the map and works out which ground cells it can see. Input and
 * callers mostly change a destination (destPos, destAng), and update then lets the current
 * position and angles glide toward it before the bounds are applied. Setters that should jump
 * write both the current and the destination values, or the glide would pull the view back. The
 * visible area comes from position, yaw and field of view alone, and a small ring of earlier
 * results is kept under the exact bits of those values. Saving writes the view and its settings,
 * while loading also drops any running shake and the kept areas.
 */
#include "game/game_camera.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "global/config.h"
#include "util/conversion.h"
#include "util/streflop_math.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Graphics::Vec2f;
using Shared::Graphics::Vec3f;

namespace Zorvan { namespace Game {

namespace {

// Turns the configured speed into a step per update: the fallback setting of 15 gives 15 / 100 =
// 0.15 units.
constexpr float cameraFps = 100.0f;
constexpr float defaultPitch = -60.0f;
// The view glides this share of the remaining turn, and of the remaining way,
// in each update.
constexpr float angleGlide = 0.125f;
constexpr float positionGlide = 0.03125f;
// A gap at or below this is left as it is, so the current value may rest up to 0.01 short of its
// destination.
constexpr float glideDeadZone = 0.01f;
// Of a forward or sideways step, the share the position makes at once.
constexpr float moveLead = 0.9f;
// Degrees per unit of speed: at a speed of 0.15 a turn makes 0.75 degrees per update and a tilt
// 0.255.
constexpr float turnPerSpeed = 5.0f;
constexpr float tiltPerSpeed = 1.7f;
// Near the ground the visible area has a fixed size; above this height it
// grows with the height.
constexpr float nearGroundHeight = 15.0f;
// These are lengths along the ground, measured from the apex computeVisibleQuad places behind the
// camera, and not from the camera itself.
constexpr float nearDistance = 15.0f;
constexpr float farDistance = 90.0f;
constexpr float nearPerHeight = 1.2f;

// The camera's own degree conversion, with pi as the float just below the
// nearest one, so that its views match across versions.
float radians(float degrees) { return degrees * 2.0f * 3.1415925f / 360.0f; }

// The view's jitter needs no peer to agree on it, so it draws from the
// process's generator and not the match's: -0.5 to 0.48 in steps of 1/50.
float jitter() { return static_cast<float>(std::rand() % 50) / 50.0f - 0.5f; }

float distance(const Vec3f &a, const Vec3f &b) {
    const Vec3f d = a - b;
    return Shared::Util::streflopSqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The unit vector of a heading in degrees, as (sin, cos).
Vec2f headingVector(float degrees) {
    const float r = radians(degrees);
    const Vec2f v(std::sin(r), std::cos(r));
    const float length = Shared::Util::streflopSqrtf(v.x * v.x + v.y * v.y);
    return Vec2f(v.x / length, v.y / length);
}

// Truncated toward zero; a position gone wrong (NaN, or far beyond any map)
// gives a cell the walks can still take rather than an undefined conversion.
int cellOf(float coordinate) {
    // One million fits an int with room to spare, so the cast below is defined for infinities too.
    constexpr float farthest = 1.0e6f;
    if (std::isnan(coordinate)) {
        return 0;
    }
    return static_cast<int>(std::max(-farthest, std::min(coordinate, farthest)));
}

Vec2i truncated(const Vec2f &base, const Vec2f &direction, float length) {
    return Vec2i(cellOf(base.x + direction.x * length), cellOf(base.y + direction.y * length));
}

// Cache keys compare bits instead of values, so 0.0 and -0.0 count as different, and a NaN with
// the same bits still matches itself.
uint32_t floatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::string sixDecimals(float value) { return Shared::Util::formatFloat(value, 6); }

const Shared::Xml::XmlAttribute &attribute(const Shared::Xml::XmlNode *node, const char *name) {
    return *node->getAttribute(name);
}

}  // namespace

// Without a config the remaining members keep the values the class gives them, so a camera can
// exist before any settings do.
GameCamera::GameCamera() : pos(0.0f, 20.0f, 0.0f), destPos(0.0f, 20.0f, 0.0f), destAng(defaultPitch, 0.0f) {
    const Config *config = Config::findInstance();
    if (config == nullptr) {
        return;
    }
    speed = config->getFloat("CameraMoveSpeed", "15") / cameraFps;
    // The shipped settings hold "PhotoMode"; settings of a tool or a test
    // that lack it mean no photo mode rather than no match.
    clampBounds = !config->getBool("PhotoMode", "false");
    maxHeight = config->getFloat("CameraMaxDistance", "20");
    minHeight = config->getFloat("CameraMinDistance", "7");
    // Pitch is negative when looking down, so the settings swap roles when negated: 77.5 becomes
    // the lower bound -77.5, and 20 the upper bound -20. The default pitch of -60 lies between
    // them.
    minVAng = -config->getFloat("CameraMaxYaw", "77.5");
    maxVAng = -config->getFloat("CameraMinYaw", "20");
    fov = config->getFloat("CameraFov", "45");
}

// Movement and steering come first because they shift the destinations the glide then follows. The
// bounds come last, so nothing earlier in the update can leave the view outside them. Both points
// are clamped: a destination left outside would pull the position out again in the next update.
void GameCamera::update() {
    moveForward();
    moveSideways();
    if (state == stateFree) {
        steerFreeCamera();
    }
    glide();
    clampAngles();
    updateShake();
    if (!boundsSuspended && clampBounds) {
        clampToBounds(pos);
        clampToBounds(destPos);
    }
}

void GameCamera::moveForward() {
    if (move.z == 0.0f) {
        return;
    }
    const float step = move.z * speed;
    const float yaw = radians(hAng);
    const float dx = std::sin(yaw) * step;
    const float dz = -std::cos(yaw) * step;
    destPos.x += dx;
    destPos.z += dz;
    pos.x += moveLead * dx;
    pos.z += moveLead * dz;
}

void GameCamera::moveSideways() {
    if (move.x == 0.0f) {
        return;
    }
    const float step = move.x * speed;
    const float yaw = radians(hAng + 90.0f);
    destPos.x += std::sin(yaw) * step;
    destPos.z -= std::cos(yaw) * step;
    // The share is taken of the whole gap to the destination, so distance still open from earlier
    // moves shrinks as well, including what moveForward has just left in this update.
    pos.x += moveLead * (destPos.x - pos.x);
    pos.z += moveLead * (destPos.z - pos.z);
}

void GameCamera::steerFreeCamera() {
    // A turn needs exactly 1 or -1; other values of rotate do nothing here.
    if (std::fabs(rotate) == 1.0f) {
        hAng += speed * turnPerSpeed * rotate;
        // The destination takes over the current angles, so an unfinished glide ends and cannot
        // work against the player's turn.
        destAng.y = hAng;
        destAng.x = vAng;
        clampAngles();
    }
    if (move.y == 0.0f) {
        return;
    }
    // The height moves even when there is no room to tilt; with bounds in force, update trims it
    // afterwards.
    destPos.y += move.y * speed;
    // Rising tilts the view down, sinking tilts it up, while there is room.
    const bool roomToTilt = move.y > 0.0f ? maxHeight > pos.y : pos.y > minHeight;
    if (!boundsSuspended && clampBounds && roomToTilt) {
        // The pitch changes directly and the destination is set to match, otherwise the glide
        // would undo the tilt.
        vAng -= speed * tiltPerSpeed * move.y;
        destAng.x = vAng;
        destAng.y = hAng;
        clampAngles();
    }
}

// Each update covers a fixed share of what is left, so motion starts fast and eases out: a pitch
// gap of 8 degrees closes by 1 in the first update, a position gap of 32 units also by 1.
void GameCamera::glide() {
    if (std::fabs(destAng.x - vAng) > glideDeadZone) {
        vAng += (destAng.x - vAng) * angleGlide;
    }
    if (std::fabs(destAng.y - hAng) > glideDeadZone) {
        float turn = destAng.y - hAng;
        // The yaw turns the shorter way round.
        if (std::fabs(turn) > 180.0f) {
            // From 350 to 10 the difference is -340, which becomes +20, so the yaw goes to 352.5
            // and on through 360, where clampAngles wraps it. From 10 to 350 the difference of 340
            // becomes -20.
            turn += destAng.y > hAng ? -360.0f : 360.0f;
        }
        hAng += turn * angleGlide;
    }
    float *const current[3] = {&pos.x, &pos.y, &pos.z};
    const float destination[3] = {destPos.x, destPos.y, destPos.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(destination[axis] - *current[axis]) > glideDeadZone) {
            *current[axis] += (destination[axis] - *current[axis]) * positionGlide;
        }
    }
}

// The strength is used before it fades. With strength 1 and fade 0.25 the view shakes for four
// updates, and the fifth sets the displacement back to zero.
void GameCamera::updateShake() {
    if (shakeStrength > 0.0f) {
        shakeDisplacement.x = jitter() * shakeStrength;
        shakeDisplacement.y = jitter() * shakeStrength;
        shakeStrength -= shakeFade;
    } else {
        // A shake that has died leaves the view where it belongs.
        shakeDisplacement = Vec2f();
    }
}

// Limits the current and the destination pitch together, so the glide has no target outside the
// range. A yaw above 360 loses one full turn per call, 365 becoming 5, which is enough for the
// small steps of update.
void GameCamera::clampAngles() {
    // When the bounds conflict the lower one wins: it is applied last.
    vAng = std::min(vAng, maxVAng);
    destAng.x = std::min(destAng.x, maxVAng);
    vAng = std::max(vAng, minVAng);
    destAng.x = std::max(destAng.x, minVAng);
    if (hAng > 360.0f) {
        hAng -= 360.0f;
    }
    if (destAng.y > 360.0f) {
        destAng.y -= 360.0f;
    }
    if (hAng < 0.0f) {
        hAng += 360.0f;
    }
    if (destAng.y < 0.0f) {
        destAng.y = 360.0f;
    }
}

// Works on the axes separately, so a point stopped on one can still move along the others. The
// map's second limit, limitY, bounds z, while y is the height and lies between minHeight and
// maxHeight.
void GameCamera::clampToBounds(Vec3f &point) const {
    // Raised first, lowered last: when the bounds conflict the upper one wins.
    point.x = std::max(point.x, 0.0f);
    point.y = std::max(point.y, minHeight);
    point.z = std::max(point.z, 0.0f);
    point.x = std::min(point.x, static_cast<float>(limitX));
    point.y = std::min(point.y, maxHeight);
    point.z = std::min(point.z, static_cast<float>(limitY));
}

// Changes destinations alone, so the view glides back instead of jumping; x and z stay where they
// are.
void GameCamera::resetView() {
    destAng = Vec2f(defaultPitch, 0.0f);
    destPos.y = calculatedDefault;
}

// Following a unit suspends the bounds and leaves the view as it is. Any other state restores them
// and resets the view, even when that state was already set.
void GameCamera::setState(int newState) {
    state = newState;
    if (newState == stateFollowUnit) {
        boundsSuspended = true;
        return;
    }
    boundsSuspended = false;
    resetView();
}

// Equal position and destination leave the glide nothing to do. The point is taken unclamped;
// update applies the bounds if they are in force.
void GameCamera::setPos(const Vec3f &value) {
    pos = value;
    destPos = value;
}

// The second component of p is the map's z coordinate; the height is left alone.
void GameCamera::setPosXZ(const Vec2f &p) {
    pos.x = p.x;
    pos.z = p.y;
    destPos.x = p.x;
    destPos.z = p.y;
    if (!boundsSuspended) {
        pos.x = std::min(std::max(pos.x, 0.0f), static_cast<float>(limitX));
        pos.z = std::min(std::max(pos.z, 0.0f), static_cast<float>(limitY));
    }
}

void GameCamera::centerXZ(float x, float z) {
    pos.x = x;
    pos.z = z + centerZOffset;
    // Copied from pos after the offset was added, so the destination includes it exactly once.
    destPos.x = pos.x;
    destPos.z = pos.z;
}

void GameCamera::setDestAngles(float pitch, float yaw) {
    destAng = Vec2f(pitch, yaw);
    clampAngles();
}

// Positive deltas lower the pitch and the yaw. Calls between two updates add up in the
// destination, within the pitch range.
void GameCamera::turnBy(float pitchDelta, float yawDelta) {
    destAng.x -= pitchDelta;
    destAng.y -= yawDelta;
    clampAngles();
}

// Moves the destination along the current line of sight; a negative distance backs away. At pitch
// -60 and yaw 0, a distance of 10 lowers y by about 8.66 and z by 5.
void GameCamera::zoom(float distance) {
    const float yaw = radians(hAng);
    const float pitch = radians(vAng);
    destPos.x += std::sin(yaw) * std::cos(pitch) * distance;
    destPos.y += std::sin(pitch) * distance;
    destPos.z -= std::cos(yaw) * std::cos(pitch) * distance;
}

// A negative height asks for the configured maximum again, or 20 without a config.
void GameCamera::setMaxHeight(float height) {
    if (height >= 0.0f) {
        maxHeight = height;
        return;
    }
    const Config *config = Config::findInstance();
    maxHeight = config != nullptr ? config->getFloat("CameraMaxDistance", "20") : 20.0f;
}

void GameCamera::setCalculatedDefault(float height) {
    calculatedDefault = height;
    // The limit rises with the default height, or clampToBounds would hold the view below it: with
    // a maximum of 20, a default of 25 lifts the maximum to 25. A lower default leaves it
    // unchanged.
    if (maxHeight > 0.0f && height > maxHeight) {
        maxHeight = height;
    }
    resetView();
}

void GameCamera::setLimits(int x, int z) {
    limitX = x;
    limitY = z;
}

void GameCamera::shake(int duration, int intensity, bool cameraDistanceAffected, const Vec3f &position) {
    // Dropping the oldest request before adding one keeps the history within its fixed length.
    if (shakeRequests.size() == shakeRequestHistory) {
        shakeRequests.pop_front();
    }
    shakeRequests.push_back(ShakeRequest{duration, intensity, cameraDistanceAffected, position});

    const bool running = shakeStrength > 0.0f;
    // Strength divided by fade per update gives the number of updates the running shake still has.
    const float remaining = running && shakeFade != 0.0f ? shakeStrength / shakeFade : 0.0f;
    if (!running && duration <= 0) {
        // No time to shake in and none left of an earlier shake: the fade
        // kept from an old shake (none at all on a new camera) would shake
        // the view at the wrong pace or for ever.
        return;
    }
    // Intensity counts in thousandths, so 1000 is strength 1. With distance taken into account, a
    // source at half of shakeFalloffDistance gives half of that.
    float strength = static_cast<float>(intensity) / 1000.0f;
    if (cameraDistanceAffected) {
        strength *= 1.0f - distance(pos, position) / shakeFalloffDistance;
    }
    if (running) {
        strength += shakeStrength;
    }
    shakeStrength = strength;
    // Strengths add up and the longer time wins. If strength 1 with fade 0.01 is running, 100
    // updates remain; a new shake of strength 1 for 50 updates makes strength 2 with fade 0.02,
    // still 100 updates. The duration is above zero in this branch because remaining is not
    // negative.
    if (static_cast<float>(duration) > remaining) {
        shakeFade = strength / static_cast<float>(duration);
    } else if (remaining != 0.0f) {
        shakeFade = strength / remaining;
    }
}

// ---- The visible ground ----

GameCamera::QuadCacheEntry GameCamera::makeQuadKey() const {
    // Pitch is not part of the key because the visible area does not depend on it. Anything new
    // that computeVisibleQuad reads from the camera must be added here, or it would return
    // outdated areas.
    QuadCacheEntry key{};
    key.fovBits = floatBits(fov);
    key.yawBits = floatBits(hAng);
    key.posBits[0] = floatBits(pos.x);
    key.posBits[1] = floatBits(pos.y);
    key.posBits[2] = floatBits(pos.z);
    return key;
}

// Starts at the last hit and wraps round the filled slots. The returned pointer refers into the
// cache, so it holds only until that slot is overwritten; the caller copies the quad at once.
const CellQuad *GameCamera::findCachedQuad(const QuadCacheEntry &key) {
    // A camera that stands still asks for the entry it found last.
    for (std::size_t n = 0; n < quadCacheCount; ++n) {
        const std::size_t slot = (quadCacheLastHit + n) % quadCacheCount;
        const QuadCacheEntry &entry = quadCache[slot];
        if (entry.fovBits == key.fovBits && entry.yawBits == key.yawBits && entry.posBits[0] == key.posBits[0] &&
            entry.posBits[1] == key.posBits[1] && entry.posBits[2] == key.posBits[2]) {
            quadCacheLastHit = slot;
            return &entry.quad;
        }
    }
    return nullptr;
}

void GameCamera::storeQuad(const QuadCacheEntry &entry) {
    std::size_t sameHeading = 0;
    for (std::size_t slot = 0; slot < quadCacheCount; ++slot) {
        const QuadCacheEntry &held = quadCache[slot];
        if (held.fovBits == entry.fovBits && held.yawBits == entry.yawBits) {
            ++sameHeading;
        }
    }
    // A positive setting limits how many entries share one field of view and yaw, so moving
    // without turning does not fill the cache. A refused area is simply computed again when next
    // asked for.
    if (maxVisibleQuadItemCache > 0 && sameHeading > static_cast<std::size_t>(maxVisibleQuadItemCache)) {
        return;
    }
    // A full cache gives up its oldest entry.
    std::size_t slot = quadCacheNext;
    // Slots fill in order from 0, so once the cache is full the oldest entry is at quadCacheNext,
    // which then advances in a ring.
    if (quadCacheCount < visibleQuadCacheCapacity) {
        slot = quadCacheCount++;
    } else {
        quadCacheNext = (quadCacheNext + 1) % visibleQuadCacheCapacity;
    }
    quadCache[slot] = entry;
    quadCacheLastHit = slot;
}

void GameCamera::clearQuadCache() {
    // The old entries stay in the array, but a count of zero hides them from the search.
    quadCacheCount = 0;
    quadCacheNext = 0;
    quadCacheLastHit = 0;
}

// Zero turns the cache off, and a negative value keeps it without a limit per heading.
void GameCamera::setMaxVisibleQuadItemCache(int value) {
    maxVisibleQuadItemCache = value;
    clearQuadCache();
}

CellQuad GameCamera::computeVisibleQuad() {
    const bool cached = maxVisibleQuadItemCache != 0;
    QuadCacheEntry entry = makeQuadKey();
    if (cached) {
        if (const CellQuad *found = findCachedQuad(entry)) {
            return *found;
        }
    }

    const float height = pos.y;
    // At height 20 the apex lies 20 * 1.2 = 24 units behind the camera and the far corners 20 / 15
    // * 90 = 120 units from the apex.
    const float nearEdge = height > nearGroundHeight ? height * nearPerHeight : nearDistance;
    const float farEdge = height > nearGroundHeight ? (height / nearGroundHeight) * farDistance : farDistance;

    // Since sin(180 - a) = sin(a) and cos(180 - a) = -cos(a), this heading yields the same
    // direction moveForward uses.
    const float heading = 180.0f - hAng;
    const Vec2f ahead = headingVector(heading);
    // The full field of view is applied to either side, so a value of 45 opens an area 90 degrees
    // wide.
    const Vec2f left = headingVector(heading - fov);
    const Vec2f right = headingVector(heading + fov);
    // The area's apex lies behind the camera.
    const Vec2f base(pos.x - ahead.x * nearEdge, pos.z - ahead.y * nearEdge);
    const Vec2i nearLeft = truncated(base, left, nearDistance);
    const Vec2i farLeft = truncated(base, left, farEdge);
    const Vec2i nearRight = truncated(base, right, nearDistance);
    const Vec2i farRight = truncated(base, right, farEdge);

    CellQuad &quad = entry.quad;
    // The corners are ordered by map position, not by the view: looking straight along an axis,
    // p[0] has the smallest x and z, p[1] small x and large z, p[2] large x and small z, p[3] the
    // largest of both. At yaw 180 the view runs toward positive z, which makes near left p[0]. The
    // last branch takes the yaws around 0 and 360.
    if (hAng >= 135.0f && hAng <= 225.0f) {
        quad.p[0] = nearLeft, quad.p[1] = farLeft, quad.p[2] = nearRight, quad.p[3] = farRight;
    } else if (hAng >= 45.0f && hAng < 135.0f) {
        quad.p[0] = nearRight, quad.p[1] = nearLeft, quad.p[2] = farRight, quad.p[3] = farLeft;
    } else if (hAng > 225.0f && hAng <= 315.0f) {
        quad.p[0] = farLeft, quad.p[1] = farRight, quad.p[2] = nearLeft, quad.p[3] = nearRight;
    } else {
        quad.p[0] = farRight, quad.p[1] = nearRight, quad.p[2] = farLeft, quad.p[3] = nearLeft;
    }
    if (cached) {
        // The quad is a reference into the entry, so storing has to wait until its corners are
        // filled in.
        storeQuad(entry);
    }
    return quad;
}

// Views that differ by less than the printed decimals share a key, and the destinations are not
// part of it.
std::string GameCamera::getStateKey() const {
    return pos.getString() + "_" + sixDecimals(hAng) + "_" + sixDecimals(vAng) + "_" + sixDecimals(rotate) + "_" +
           move.getString() + "," + sixDecimals(fov);
}

// ---- Saved games ----

void GameCamera::saveGame(Shared::Xml::XmlNode *parentNode) const {
    // The camera is not synchronised: its node keeps the short vector form.
    Shared::Xml::XmlNode *node = parentNode->addChild("GameCamera");
    // These names are the contract with loadGame, which reads each of them back; a new attribute
    // has to be added in both places.
    node->addAttribute("pos", pos.getString());
    node->addAttribute("destPos", destPos.getString());
    node->addAttribute("hAng", sixDecimals(hAng));
    node->addAttribute("vAng", sixDecimals(vAng));
    node->addAttribute("lastHAng", sixDecimals(lastHAng));
    node->addAttribute("lastVAng", sixDecimals(lastVAng));
    node->addAttribute("destAng", destAng.getString());
    node->addAttribute("rotate", sixDecimals(rotate));
    node->addAttribute("move", move.getString());
    node->addAttribute("state", std::to_string(state));
    node->addAttribute("limitX", std::to_string(limitX));
    node->addAttribute("limitY", std::to_string(limitY));
    node->addAttribute("speed", sixDecimals(speed));
    node->addAttribute("clampBounds", clampBounds ? "1" : "0");
    node->addAttribute("maxHeight", sixDecimals(maxHeight));
    node->addAttribute("minHeight", sixDecimals(minHeight));
    node->addAttribute("minVAng", sixDecimals(minVAng));
    node->addAttribute("maxVAng", sixDecimals(maxVAng));
    node->addAttribute("fov", sixDecimals(fov));
    node->addAttribute("calculatedDefault", sixDecimals(calculatedDefault));
    node->addAttribute("MaxVisibleQuadItemCache", std::to_string(maxVisibleQuadItemCache));
}

// Expects the node with all attributes saveGame writes, and supplies no defaults of its own.
void GameCamera::loadGame(const Shared::Xml::XmlNode *parentNode) {
    const Shared::Xml::XmlNode *node = parentNode->getChild("GameCamera");
    pos = Vec3f::strToVec3(attribute(node, "pos").getValue());
    destPos = Vec3f::strToVec3(attribute(node, "destPos").getValue());
    hAng = attribute(node, "hAng").getFloatValue();
    vAng = attribute(node, "vAng").getFloatValue();
    lastHAng = attribute(node, "lastHAng").getFloatValue();
    lastVAng = attribute(node, "lastVAng").getFloatValue();
    destAng = Vec2f::strToVec2(attribute(node, "destAng").getValue());
    rotate = attribute(node, "rotate").getFloatValue();
    move = Vec3f::strToVec3(attribute(node, "move").getValue());
    state = attribute(node, "state").getIntValue();
    limitX = attribute(node, "limitX").getIntValue();
    limitY = attribute(node, "limitY").getIntValue();
    speed = attribute(node, "speed").getFloatValue();
    clampBounds = attribute(node, "clampBounds").getIntValue() != 0;
    maxHeight = attribute(node, "maxHeight").getFloatValue();
    minHeight = attribute(node, "minHeight").getFloatValue();
    minVAng = attribute(node, "minVAng").getFloatValue();
    maxVAng = attribute(node, "maxVAng").getFloatValue();
    fov = attribute(node, "fov").getFloatValue();
    calculatedDefault = attribute(node, "calculatedDefault").getFloatValue();
    maxVisibleQuadItemCache = attribute(node, "MaxVisibleQuadItemCache").getIntValue();

    // The shake is not saved, so one running before the load must not carry over into the loaded
    // view.
    shakeDisplacement = Vec2f();
    shakeFade = 0.0f;
    shakeStrength = 0.0f;
    boundsSuspended = false;
    // The kept areas were stored under the previous cache setting, so they go, as in
    // setMaxVisibleQuadItemCache.
    clearQuadCache();
}

}}  // namespace Zorvan::Game
