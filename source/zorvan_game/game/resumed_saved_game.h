#pragma once

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class GameSettings;

// A saved game loaded alone, by the player who resumes it on this machine.
// The faction the file names as its saving player's own is this player's,
// whoever hosted the match it was saved from: a player who had joined a
// network match saved its own faction as a network one, and the loaded
// match, hosted here, would hand it to a computer player with the factions
// of the players who are not here.
class ResumedSavedGame {
public:
    // The settings' thisFactionIndex faction, when a network player holds
    // it, becomes the local human's: in the settings, in its saved faction
    // and in the statistics (the end screen names its control). Every other
    // faction stays as saved.
    //
    // A headless server plays no faction, and its saves name none as their
    // own: the loading player takes a player's faction of the match, the
    // settings' own when a player held it, else the first a player held,
    // and looks at its base rather than at the server's camera. A save
    // holding no player's faction is refused; a headless process plays no
    // faction and takes such a save as it is.
    static void seatLoadingPlayer(Shared::Xml::XmlNode *gameNode, GameSettings &settings);
};

}}  // namespace Zorvan::Game
