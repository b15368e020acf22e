#pragma once

namespace Zorvan { namespace Game {

// The number of a shared asset of CoreData. Every texture CoreData loads carries
// its number (Texture::getTextureSystemId), and particle systems name their
// texture by it, so the values are fixed.
typedef int CoreDataItemId;

enum : CoreDataItemId {
    cdNoItem = 0,  // never recorded: such a load is tried whenever its slot is empty
    cdLogoTexture = 1,
    cdBackgroundTexture = 2,
    cdFireTexture = 3,
    cdTeamColorTexture = 4,
    cdSnowTexture = 5,
    cdWaterSplashTexture = 6,
    cdCustomTexture = 7,
    cdButtonSmallTexture = 8,
    cdButtonBigTexture = 9,
    cdHorizontalLineTexture = 10,
    cdVerticalLineTexture = 11,
    cdCheckBoxTexture = 12,
    cdCheckedCheckBoxTexture = 13,
    cdGameWinnerTexture = 14,
    cdNotOnServerTexture = 15,
    cdOnServerDifferentTexture = 16,
    cdOnServerTexture = 17,
    cdOnServerInstalledTexture = 18,
    cdStatusReadyTexture = 19,
    cdStatusNotReadyTexture = 20,
    cdStatusBRBTexture = 21,
    cdHealthbarTexture = 22,
    cdHealthbarBackgroundTexture = 23,
    // 24 names no item.
    cdLogoTextureExtra = 25,
    cdIntroTextures = 26,
    cdClickSoundA = 27,
    cdClickSoundB = 28,
    cdClickSoundC = 29,
    cdAttentionSound = 30,
    cdHighlightSound = 31,
    cdSonarSound = 32,
    cdWaterSounds = 33,
    cdMusic = 34,
    cdItemIdEnd = 35  // one past the last id
};

}}  // namespace Zorvan::Game
