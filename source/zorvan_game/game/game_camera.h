#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "graphics/vec.h"
#include "world/quad_cell_iterator.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

// The ground in view: p0 to p3 are map cells (x and z), bounded in the order
// p0, p1, p3, p2, as the cell walks of the renderer take them.
using CellQuad = Quad2i;

// The viewpoint of a running match: a position above the map (x and z across
// it in cells, y the height) with a yaw and a pitch in degrees. At yaw 0 it
// looks toward decreasing z; a negative pitch looks down.
//
// Every input (keys, edge scrolling, the wheel, scripts, following a unit)
// changes destination values or movement inputs; update(), run 100 times a
// second, glides toward the destination in fixed steps, so the view moves
// smoothly whatever drives it. The camera is not part of the synchronised
// simulation: its shake draws from the process's own generator and its saved
// node uses the short vector form. Main thread only.
class GameCamera {
public:
    enum State { stateGame = 0, stateFree = 1, stateFollowUnit = 2 };

    // One shake asked of the camera, as it came; the last few are kept for
    // checks of who shakes the view.
    struct ShakeRequest {
        int duration;
        int intensity;
        bool cameraDistanceAffected;
        Shared::Graphics::Vec3f position;
    };
    static constexpr std::size_t shakeRequestHistory = 16;

    // A distance-affected shake from this far away or farther adds nothing.
    static constexpr float shakeFalloffDistance = 50.0f;
    // What centerXZ adds to z, so that the point lies ahead of the camera.
    static constexpr float centerZOffset = 8.0f;
    // The computed ground areas kept at most, whatever the saved per-heading
    // limit says: a long match at the default (no limit) must not grow the
    // cache without end.
    static constexpr std::size_t visibleQuadCacheCapacity = 256;

    // Reads "CameraMoveSpeed", "PhotoMode", "CameraMaxDistance",
    // "CameraMinDistance", "CameraMaxYaw", "CameraMinYaw" and "CameraFov"
    // from the game settings when they exist; tools and tests without
    // settings get the shipped defaults.
    GameCamera();

    // One camera step: movement inputs, the free camera's turn and climb,
    // gliding toward the destination, the shake and the map bounds.
    void update();

    // 0 and 1 reset the view angles and height and end a suspension of the
    // bounds; 2 (following a unit) suspends the bounds and changes nothing
    // else.
    void setState(int newState);
    void setPos(const Shared::Graphics::Vec3f &value);
    // p.x is x and p.y is z. Unless the bounds are suspended the position is
    // kept inside the map at once and the destination by the next update.
    void setPosXZ(const Shared::Graphics::Vec2f &p);
    // Jumps to x and z + centerZOffset at the present height.
    void centerXZ(float x, float z);
    void setDestAngles(float pitch, float yaw);
    // Mouse rotation: the destination turns against the deltas.
    void turnBy(float pitchDelta, float yawDelta);
    // Moves the destination along the viewing direction; positive toward the
    // ground ahead.
    void zoom(float distance);
    // A negative height restores the setting "CameraMaxDistance".
    void setMaxHeight(float height);
    // The match's default height; raises the highest y to it when needed and
    // resets the view angles and height.
    void setCalculatedDefault(float height);
    void setLimits(int x, int z);

    // Starts or strengthens a shake of intensity / 1000 cells that dies away
    // linearly over duration updates (or over what is left of the running
    // shake, when that is longer). With cameraDistanceAffected it is weaker
    // the farther position is from the camera.
    void shake(int duration, int intensity, bool cameraDistanceAffected, const Shared::Graphics::Vec3f &position);

    // The ground in view from the present position, yaw and field of view.
    CellQuad computeVisibleQuad();
    // The view's text key: equal keys mean equal camera-dependent results.
    std::string getStateKey() const;

    void saveGame(Shared::Xml::XmlNode *parentNode) const;
    // Reads the "GameCamera" child of parentNode; what is not saved (the
    // shake, the bounds suspension, the cache) starts afresh.
    void loadGame(const Shared::Xml::XmlNode *parentNode);

    // ---- Inputs the key and mouse handlers write ----
    void setMove(const Shared::Graphics::Vec3f &value) { move = value; }
    void setRotate(float value) { rotate = value; }
    // Following a unit writes the destination and the angles directly.
    void setDestPos(const Shared::Graphics::Vec3f &value) { destPos = value; }
    void setDestAng(const Shared::Graphics::Vec2f &value) { destAng = value; }
    void setHAng(float value) { hAng = value; }
    void setVAng(float value) { vAng = value; }
    void setClampBounds(bool value) { clampBounds = value; }
    void setMaxVisibleQuadItemCache(int value);

    // ---- What the renderer and the match read ----
    const Shared::Graphics::Vec3f &getPos() const { return pos; }
    const Shared::Graphics::Vec3f &getDestPos() const { return destPos; }
    // Added to x (its x) and z (its y) when the view is built.
    const Shared::Graphics::Vec2f &getShakeDisplacement() const { return shakeDisplacement; }
    float getHAng() const { return hAng; }
    float getVAng() const { return vAng; }
    float getLastHAng() const { return lastHAng; }
    float getLastVAng() const { return lastVAng; }
    const Shared::Graphics::Vec2f &getDestAng() const { return destAng; }
    float getRotate() const { return rotate; }
    const Shared::Graphics::Vec3f &getMove() const { return move; }
    float getShakeFade() const { return shakeFade; }
    float getShakeStrength() const { return shakeStrength; }
    int getState() const { return state; }
    int getLimitX() const { return limitX; }
    int getLimitY() const { return limitY; }
    float getSpeed() const { return speed; }
    bool getClampBounds() const { return clampBounds; }
    bool isBoundsSuspended() const { return boundsSuspended; }
    float getMaxHeight() const { return maxHeight; }
    float getMinHeight() const { return minHeight; }
    float getMinVAng() const { return minVAng; }
    float getMaxVAng() const { return maxVAng; }
    float getFov() const { return fov; }
    float getCalculatedDefault() const { return calculatedDefault; }
    int getMaxVisibleQuadItemCache() const { return maxVisibleQuadItemCache; }
    std::size_t getVisibleQuadCacheSize() const { return quadCacheCount; }
    const std::deque<ShakeRequest> &getShakeRequests() const { return shakeRequests; }

private:
    // A cached ground area. The key is compared bit for bit, so that every
    // float (NaN included) finds itself and no other.
    struct QuadCacheEntry {
        uint32_t fovBits;
        uint32_t yawBits;
        uint32_t posBits[3];
        CellQuad quad;
    };

    void clampAngles();
    void clampToBounds(Shared::Graphics::Vec3f &point) const;
    void moveForward();
    void moveSideways();
    void steerFreeCamera();
    void glide();
    void updateShake();
    void resetView();

    QuadCacheEntry makeQuadKey() const;
    const CellQuad *findCachedQuad(const QuadCacheEntry &key);
    void storeQuad(const QuadCacheEntry &entry);
    void clearQuadCache();

    Shared::Graphics::Vec3f pos;
    Shared::Graphics::Vec3f destPos;
    Shared::Graphics::Vec2f shakeDisplacement;
    float hAng = 0.0f;
    float vAng = -60.0f;
    float lastHAng = 0.0f;
    float lastVAng = 0.0f;
    Shared::Graphics::Vec2f destAng;
    float rotate = 0.0f;
    Shared::Graphics::Vec3f move;
    float shakeFade = 0.0f;
    float shakeStrength = 0.0f;
    int state = stateGame;
    int limitX = 0;
    int limitY = 0;
    float speed = 0.15f;
    bool clampBounds = true;
    bool boundsSuspended = false;
    float maxHeight = 20.0f;
    float minHeight = 7.0f;
    float minVAng = -77.5f;
    float maxVAng = -20.0f;
    float fov = 45.0f;
    float calculatedDefault = 20.0f;
    // Per (fov, yaw) pair, the entry count above which nothing more is
    // cached; -1 no such limit, 0 no cache at all.
    int maxVisibleQuadItemCache = -1;

    std::array<QuadCacheEntry, visibleQuadCacheCapacity> quadCache{};
    std::size_t quadCacheCount = 0;
    std::size_t quadCacheNext = 0;  // the slot a full cache overwrites next
    std::size_t quadCacheLastHit = 0;

    std::deque<ShakeRequest> shakeRequests;
};

}}  // namespace Zorvan::Game
