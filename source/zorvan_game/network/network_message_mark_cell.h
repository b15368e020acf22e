#pragma once

#include <string>

#include "graphics/vec.h"
#include "network/network_message_fixed_record.h"

namespace Zorvan { namespace Game {

// A map marker with its note.
class NetworkMessageMarkCell : public NetworkMessageFixedRecord {
public:
    static constexpr int maxTextStringSize = 500;

    NetworkMessageMarkCell();
    // The position keeps its low 16 bits; a note of maxTextStringSize
    // characters or more is cut to one less, with a warning on the network log.
    NetworkMessageMarkCell(const Shared::Graphics::Vec2i &target, int factionIndex, const std::string &text,
                           int playerIndex);

    NetworkMessageType getFixedType() const override { return nmtMarkCell; }

    Shared::Graphics::Vec2i getTarget() const { return Shared::Graphics::Vec2i(data.targetX, data.targetY); }
    int getFactionIndex() const { return data.factionIndex; }
    int getPlayerIndex() const { return data.playerIndex; }
    std::string getText() const { return textOfField(data.text); }

protected:
    NetworkMessageFields fields() override;

private:
    struct Data {
        int16_t targetX = 0;
        int16_t targetY = 0;
        int8_t factionIndex = 0;
        int8_t playerIndex = -1;
        char text[maxTextStringSize] = {};
    };
    Data data;
};

}}  // namespace Zorvan::Game
