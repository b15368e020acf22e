#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "util/checksum.h"
#include "world/cell_pos.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class Map;

// The path a unit walks, as the unit, the unit updater and the path finder
// reach it: the planned cells and how often in a row the unit failed to move.
class UnitPathInterface {
public:
    virtual ~UnitPathInterface() = default;

    virtual bool isBlocked() const = 0;
    virtual bool isEmpty() const = 0;
    virtual bool isStuck() const = 0;
    virtual void clear() = 0;
    virtual void clearBlockCount() = 0;
    virtual void incBlockCount() = 0;
    virtual void add(const Vec2i &pos) = 0;
    virtual int getBlockCount() const = 0;
    virtual int getQueueCount() const = 0;
    virtual std::vector<Vec2i> getQueue() const = 0;
    virtual std::string toString() const = 0;
    virtual void setMap(const Map *map) = 0;
    virtual const Map *getMap() const = 0;
    virtual void saveGame(Shared::Xml::XmlNode *unitNode) const = 0;
    virtual void loadGame(const Shared::Xml::XmlNode *unitNode) = 0;
    virtual void clearPath() = 0;
    virtual Shared::Util::Checksum getCRC() const = 0;
};

// The one path implementation: a queue of cells, front first.
class UnitPathBasic : public UnitPathInterface {
public:
    // Blocked from this many failed moves in a row (update rate / 2), stuck
    // from twice as many.
    static const int maxBlockCount;
    // The most cells a search leaves on a path: the room a path takes on
    // its first cell, so that it never grows again.
    static constexpr std::size_t maxKeptCells = 40;

    UnitPathBasic() = default;
    ~UnitPathBasic() override;

    bool isBlocked() const override { return blockCount >= maxBlockCount; }
    bool isEmpty() const override { return pathQueue.empty(); }
    bool isStuck() const override { return isBlocked() && blockCount >= 2 * maxBlockCount; }
    void clear() override;
    void clearBlockCount() override { blockCount = 0; }
    void incBlockCount() override;
    // Only on the main thread; with a map the cell must lie on it.
    void add(const Vec2i &pos) override;
    int getBlockCount() const override { return blockCount; }
    int getQueueCount() const override { return static_cast<int>(pathQueue.size()); }
    std::vector<Vec2i> getQueue() const override { return pathQueue; }
    std::string toString() const override;
    void setMap(const Map *value) override { map = value; }
    const Map *getMap() const override { return map; }
    // Child "UnitPathBasic" with "blockCount" and one "pathQueue" child per
    // cell. Reading checks every cell as add does once a map is set.
    void saveGame(Shared::Xml::XmlNode *unitNode) const override;
    void loadGame(const Shared::Xml::XmlNode *unitNode) override;
    void clearPath() override;
    Shared::Util::Checksum getCRC() const override;

    // The front cell; removed too when removeFrontPos (main thread only).
    Vec2i pop(bool removeFrontPos);

private:
    // A cell off the map or its surface raises talvor_runtime_error.
    void checkOnMap(const Vec2i &pos) const;

    const Map *map = nullptr;
    int blockCount = 0;
    std::vector<Vec2i> pathQueue;
};

}}  // namespace Zorvan::Game
