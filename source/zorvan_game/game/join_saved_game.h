#pragma once

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class GameSettings;

// A player who joins a match in progress starts from the host's saved game.
// The host's settings and that file must agree, and the file, written from
// the host's seat, is turned into this player's before anyone reads it.
class JoinSavedGame {
public:
    // Raises talvor_runtime_error unless the settings' faction count is 0..8,
    // the file's own settings node holds no number out of range and the
    // saved world holds a "Faction" node for every faction in play.
    static void check(const Shared::Xml::XmlNode *gameNode, const GameSettings &settings);
    // The slot at the player's start location (playerIndex) becomes this
    // machine's: the settings' thisFactionIndex, and in the tree the world's
    // and the statistics' faction index and that faction's "thisFaction"; the
    // host's human slots become network slots; the saved fog of war pixels go
    // (the joining player's own fog is built anew), and so does the host's
    // interface (its selection, groups and placing).
    // Raises talvor_runtime_error when no faction of the settings stands at
    // the player's start location.
    static void adjust(Shared::Xml::XmlNode *gameNode, GameSettings &settings, int playerIndex);
};

}}  // namespace Zorvan::Game
