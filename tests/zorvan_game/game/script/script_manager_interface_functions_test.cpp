// The engine functions that show texts, move and shake the camera, play
// sounds and videos, mark cells, highlight units and steer the selection,
// called from scripts in a headless match on the fixture map.
#include "game/script/script_manager_interface_functions.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <functional>
#include <string>
#include <vector>

#include "../../type_instances/fixture_match.h"
#include "game/game.h"
#include "game/script/script_manager.h"
#include "game/script/script_text_formatter.h"
#include "platform/sdl/thread.h"
#include "sound/openal/sound_player_openal.h"
#include "sound/sound_factory.h"
#include "sound/sound_factory_openal.h"
#include "sound/sound_player.h"
#include "sound/sound_renderer.h"
#include "sound_test_tools.h"
#include "temp_dir.h"
#include "type_instances/unit.h"

using namespace Zorvan::Game;
using Shared::Graphics::Vec2i;
using Shared::Graphics::Vec3f;
using Shared::Sound::SoundPlayer;
using Shared::Sound::SoundPlayerParams;
using Shared::Sound::StaticSound;
using Shared::Sound::StrSound;

namespace {

// What the sound renderer asked of the player, in order.
std::vector<std::string> soundCalls;

// Plays nothing and writes each play or stop as one line of text into soundCalls, so a test can
// compare order, file and fade at once. end and updateStreams leave no line, which keeps the list
// to what scripts cause.
class RecordingPlayer : public SoundPlayer {
public:
    bool init(const SoundPlayerParams *) override {
        // The inherited flag is set by hand, since this override does not call the base class's
        // init.
        initOk = true;
        return true;
    }
    void end() override {}
    void play(StrSound *sound, int64_t fadeOn) override {
        soundCalls.push_back("stream " + sound->getFileName() + " " + std::to_string(fadeOn));
    }
    void play(StaticSound *sound, bool force) override {
        // The suffix appears only for a forced play; the marker test looks for these last seven
        // characters.
        soundCalls.push_back("static " + sound->getFileName() + (force ? " forced" : ""));
    }
    void stop(StrSound *sound, int64_t) override { soundCalls.push_back("stop " + sound->getFileName()); }
    void stopAllSounds(int64_t fadeOff) override { soundCalls.push_back("stopAll " + std::to_string(fadeOff)); }
    void updateStreams() override {}
};

// Gives out a new player per call and keeps no pointer to it. Tests need none either, because the
// players write to the file-wide soundCalls.
class RecordingFactory : public Shared::Sound::SoundFactory {
public:
    SoundPlayer *newSoundPlayer() override { return new RecordingPlayer(); }
};

// Builds a match with two factions, a scenario folder with texts and short sounds, and a script
// manager bound to the match. The local player is faction 0 in team 0, which the messages and
// camera moves for one faction or team are measured against.
class ScriptInterfaceTest : public ZorvanTest::FixtureMatch {
protected:
    void SetUp() override {
        FixtureMatch::SetUp();
        Shared::Platform::setMainThreadId();
        for (const char *key : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient"}) {
            gameConfig().setString(key, "80", true);
        }
        gameConfig().setString("SoundStaticBuffers", "4", true);
        gameConfig().setString("SoundStreamingBuffers", "2", true);
        // Recorded calls are compared as plain text with paths built from this string, so its
        // spelling must match what the sound code reports.
        scenarioFolder = root.path() + "scenarios/trail";
        root.write("scenarios/trail/trail.xml", "<scenario />");
        // The conversions in score and share are there to be formatted. In share the %d must stay
        // as text and take no value, so the first value goes to the %s behind it.
        root.write("scenarios/trail/trail_english.lng",
                   "greeting=Hello there\nheader=Note\nscore=Score %s of %s\nshare=%d%% of %s\n");
        // Reads the language file written just above, so it cannot move before that write.
        Lang::getInstance().loadScenarioStrings(root.path() + "scenarios", "trail", false);
        // The flashing cells' sound is the game's own.
        for (const std::string &file : {scenarioFolder + "/boom.wav", scenarioFolder + "/theme.wav",
                                         outside.path() + "/boom.wav", root.path() + "data/core/menu/sound/sonar.wav"}) {
            // sox does not create folders, and the one for sonar.wav may not exist yet. The copy
            // in the outside folder is a real sound too, so a refusal there comes from its place
            // and not from a missing file.
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            ASSERT_TRUE(ZorvanTest::runSox({"-n", "-r", "8000", "-c", "1", "-b", "16", file, "synth", "0.05", "sine",
                                            "440"}));
        }
        SoundRenderer::getInstance().initPlayer(&factory);
        // The list is shared by the whole file, so lines from an earlier test or from starting the
        // player are dropped before the test's own calls.
        soundCalls.clear();

        // Takes the path of the scenario's XML file. Scripts may then give a bare name such as
        // 'boom.wav', which is looked up in that file's folder.
        match->game.getGameSettings()->setScenarioDir(scenarioFolder + "/trail.xml");
        match->world.setThisTeamIndex(0);
        // The ids 1, 2 and 100000 are what the scripts use to name units. Ids such as 999 are left
        // free for the cases where no unit is found.
        worker = born(1, unitType(north, "worker"), northFaction, Vec2i(2, 2));
        secondWorker = born(2, unitType(north, "worker"), northFaction, Vec2i(5, 5));
        born(100000, unitType(south, "peasant"), southFaction, Vec2i(10, 10));
        manager.init(&match->world, match->game.getGameCamera());
        // Leaves both folders as Lua globals, so every later chunk of the test can build paths
        // from them.
        run("scenario = '" + scenarioFolder + "'\noutside = '" + outside.path() + "'\n");
    }

    void TearDown() override {
        // The renderer is a singleton that outlives this fixture, while the factory is a member of
        // it, so the renderer is cleaned up while factory and match still exist.
        SoundRenderer::getInstance().cleanup();
        FixtureMatch::TearDown();
    }

    void run(const std::string &code) { manager.getLuaScript().loadCode(code, "case"); }

    std::string global(const char *name) {
        lua_State *L = manager.getLuaScript().getLuaState();
        lua_getglobal(L, name);
        // lua_tostring turns numbers into text but gives null for nil, booleans and tables, so
        // "(none)" stands for all of these. The text is copied before the pop for as long as Lua
        // still holds it.
        const char *text = lua_tostring(L, -1);
        const std::string result = text != nullptr ? text : "(none)";
        lua_pop(L, 1);
        return result;
    }

    // Error reports land in the same queue as script messages, so after a failing call this is the
    // report. The queue must not be empty.
    const ScriptManagerMessage &lastMessage() const { return manager.getMessageQueue().back(); }
    // Item 0 is the newest line, not the first one written.
    ConsoleLineInfo lastConsoleLine() { return match->game.getConsole()->getLineItem(0); }
    const GameCamera &camera() { return *match->game.getGameCamera(); }
    const Selection &selection() { return *match->game.getSelection(); }

    // A folder that lies under neither the scenario nor the data roots, for names that must be
    // refused.
    ZorvanTest::TempDir outside;
    std::string scenarioFolder;
    RecordingFactory factory;
    // Not deleted by the fixture, and not to be used once a test has reset the match.
    Unit *worker = nullptr;
    Unit *secondWorker = nullptr;
    ScriptManager manager;
};

// One step of a longer script. The rows of a table share match, Lua state and recorded sounds, so
// many build on the row before them, and moving or removing one can break a later check. A failing
// row must raise the error count by exactly one.
struct Case {
    const char *code;
    // A text of the error report; null when the call must report nothing.
    const char *error;
    // May be left null when the report alone matters. It runs after the error check, and a failed
    // count in that check ends the whole test before it.
    std::function<void()> check;
};

// Runs each case in turn on the one match, checking its effect and its report.
#define RUN_CASES(cases)                                                                                 \
    for (const Case &entry : cases) {                                                                    \
        SCOPED_TRACE(entry.code);                                                                        \
        const int errorsBefore = manager.getErrorCount();                                                \
        run(entry.code);                                                                                 \
        if (entry.error == nullptr) {                                                                    \
            EXPECT_EQ(errorsBefore, manager.getErrorCount()) << lastMessage().text;                      \
        } else {                                                                                         \
            ASSERT_EQ(errorsBefore + 1, manager.getErrorCount());                                        \
            EXPECT_NE(std::string::npos, lastMessage().text.find(entry.error)) << lastMessage().text;    \
        }                                                                                                \
        if (entry.check) entry.check();                                                                  \
    }

TEST_F(ScriptInterfaceTest, MessagesDisplayTextAndConsoleLines) {
    const Case cases[] = {
        {"showMessage('greeting', 'header')", nullptr,
         [&] {
             // The queue keeps the key as the script gave it, while the message box holds the
             // translated text.
             EXPECT_EQ("greeting", lastMessage().text);
             EXPECT_EQ("header", lastMessage().header);
             // -1 in both fields means that the message is not limited to a faction or a team.
             EXPECT_EQ(-1, lastMessage().factionIndex);
             EXPECT_EQ(-1, lastMessage().teamIndex);
             EXPECT_FALSE(lastMessage().messageNotTranslated);
             EXPECT_EQ("Hello there", manager.getMessageBox().getText());
             EXPECT_EQ("Note", manager.getMessageBox().getHeader());
         }},
        {"networkShowMessageForFaction('greeting', 'header', 1)", nullptr,
         [&] { EXPECT_EQ(1, lastMessage().factionIndex); EXPECT_EQ(-1, lastMessage().teamIndex); }},
        {"networkShowMessageForTeam('plain words', 'header', 1)", nullptr,
         [&] { EXPECT_EQ(-1, lastMessage().factionIndex); EXPECT_EQ(0, lastMessage().teamIndex); }},
        {"setDisplayText('greeting')", nullptr, [&] { EXPECT_EQ("Hello there", manager.getDisplayText()); }},
        {"setDisplayText('no_key')", nullptr, [&] { EXPECT_EQ("???no_key???", manager.getDisplayText()); }},
        {"clearDisplayText() clearDisplayText()", nullptr, [&] { EXPECT_EQ("", manager.getDisplayText()); }},
        // A script's format is no printf format: other conversions stay as
        // text, and a "%s" without a value prints nothing.
        {"back = DisplayFormattedText('%s and %d%% %n%s|', 150)", nullptr,
         [&] {
             // Traced: the first %s takes 150, %d stays, %% becomes one percent sign, %n stays,
             // and the second %s finds no value and vanishes, leaving only the bar.
             EXPECT_EQ("150 and %d% %n|", manager.getDisplayText());
             // The call also hands a value back to Lua, here the 150 it was given; the refused
             // call without arguments leaves back as nil.
             EXPECT_EQ("150", global("back"));
         }},
        {"displayFormattedText('[%s][%s][%s]', nil, true, {})", nullptr,
         [&] { EXPECT_EQ("[][][]", manager.getDisplayText()); }},
        {"DisplayFormattedText('%s%s%s%s%s%s%s', 1, 2, 3, 4, 5, 6, 7)", nullptr,
         [&] { EXPECT_EQ("1234567", manager.getDisplayText()); }},
        {"DisplayFormattedLangText('score', 3, 'ten')", nullptr,
         [&] { EXPECT_EQ("Score 3 of ten", manager.getDisplayText()); }},
        {"displayFormattedLangText('share', 'all')", nullptr,
         [&] { EXPECT_EQ("%d% of all", manager.getDisplayText()); }},
        {"displayFormattedLangText('none')", nullptr, [&] { EXPECT_EQ("???none???", manager.getDisplayText()); }},
        {"addConsoleText('greeting')", nullptr,
         [&] {
             EXPECT_EQ("Hello there", lastConsoleLine().text);
             EXPECT_EQ(-1, lastConsoleLine().playerIndex);
             EXPECT_EQ(Vec3f(1.0f, 1.0f, 1.0f), lastConsoleLine().color);
         }},
        // The formatted line is not translated a second time.
        {"addConsoleLangText('score', 'greeting', '%s')", nullptr,
         [&] { EXPECT_EQ("Score greeting of %s", lastConsoleLine().text); }},
        // Bad arguments: reported, nothing changed.
        {"DisplayFormattedText(1, 2, 3, 4, 5, 6, 7, 8, 9)",
         "Invalid parameter count in method [Zorvan::Game::ScriptManager::DisplayFormattedText] args = 9 "
         "[argument count must be between 1 and 8]",
         [&] { EXPECT_EQ("???none???", manager.getDisplayText()); }},
        {"back = DisplayFormattedText()",
         "[Zorvan::Game::ScriptManager::DisplayFormattedText] args = 0 [argument count must be between 1 and 8]",
         [&] { EXPECT_EQ("(none)", global("back")); }},
        {"addConsoleLangText({})", "Can not get string from Lua state", nullptr},
        {"showMessage({}, 'header')", "Can not get string from Lua state",
         [&] { EXPECT_EQ("error 3", lastMessage().header) << "the fourth report"; }},
        {"showMessage('only the text')", "showMessage expects 2 arguments, got 1", nullptr},
        {"networkShowMessageForTeam('a', 'b', 'team')", "Can not get int from Lua state", nullptr},
        {"networkShowMessageForFaction('a', 'b')", "expects 3 arguments", nullptr},
        {"setDisplayText()", "setDisplayText expects 1 arguments, got 0", nullptr},
    };
    // Reports are numbered from 0, so the fourth failing row, showMessage with a table, carries
    // the header "error 3". A failing row added before it would shift that number.
    RUN_CASES(cases);
    // One line each from addConsoleText and the good addConsoleLangText; the call that got a table
    // adds none.
    EXPECT_EQ(2u, match->game.getConsole()->getLines().size());
}

TEST_F(ScriptInterfaceTest, MessagesForOthersAreSkippedAndTheNextIsShown) {
    // A message for others is dropped when its turn comes, not when it is sent. Here nothing is on
    // screen, so it goes at once and the greeting takes its place; behind a shown message it would
    // wait in the queue.
    run("networkShowMessageForFaction('header', 'header', 1) showMessage('greeting', 'header')");
    ASSERT_EQ(1u, manager.getMessageQueue().size()) << "faction 1 is not this player's";
    EXPECT_EQ("Hello there", manager.getMessageBox().getText());
    run("showMessage('header', 'header') networkShowMessageForTeam('greeting', 'header', 1)");
    EXPECT_EQ("Hello there", manager.getMessageBox().getText()) << "the first stays on screen";
    // Confirming the box takes the shown message off and brings up the next one meant for this
    // player.
    manager.onMessageBoxOk(true);
    EXPECT_EQ("Note", manager.getMessageBox().getText());
    manager.onMessageBoxOk(true);
    EXPECT_EQ("Hello there", manager.getMessageBox().getText()) << "team number 1 is this player's team 0";
}

TEST(ScriptTextFormatterTest, OnlyStringConversionsAndPercentSignsAreFormatted) {
    struct Entry {
        const char *format;
        // Values are used up by %s alone, in order; a null one prints as nothing, just like a
        // missing one.
        std::vector<const char *> values;
        const char *expected;
    };
    // A %% is consumed as a pair, so in "%%s" the s is ordinary text and the value stays unused. A
    // single percent sign at the end has nothing to pair with and is kept.
    const Entry entries[] = {
        {"%s", {"150"}, "150"},
        {"100%% sure", {}, "100% sure"},
        {"%s-%s-%s", {"a", nullptr}, "a--"},
        {"%x %d %n %p %", {"unused"}, "%x %d %n %p %"},
        {"%%s", {"v"}, "%s"},
        {"%s%", {"v"}, "v%"},
    };
    for (const Entry &entry : entries) {
        EXPECT_EQ(entry.expected, ScriptTextFormatter::format(entry.format, entry.values)) << entry.format;
    }
    const std::string long9000(9000, 'a');
    // The result is cut at 8094 characters, whether the length comes from a value, as here, or
    // from the format itself, as in the next line.
    EXPECT_EQ(std::string(8094, 'a'), ScriptTextFormatter::format("%s", {long9000.c_str()}));
    EXPECT_EQ(std::string(8094, 'b'), ScriptTextFormatter::format(std::string(9000, 'b'), {}));
}

TEST(ScriptDisplayTextTest, TheFirstSpaceAfterTheWidthBreaksTheLine) {
    std::string text(100, 'x');
    // With a width of 64 the space at 10 comes too early and the one at 70 becomes the break.
    // Counting starts again there, so the space at 80, only 10 further on, stays.
    text[10] = text[70] = text[80] = ' ';
    std::string expected = text;
    expected[70] = '\n';
    EXPECT_EQ(expected, ScriptManager::wrapDisplayText(text, 64));
    // Without a space there is no break at all: a long word is left whole even beyond the width.
    EXPECT_EQ(std::string(200, 'y'), ScriptManager::wrapDisplayText(std::string(200, 'y'), 64));
    std::string twoBreaks(140, 'z');
    // The break at 65 restarts the count, and 130 lies 65 further on, so it breaks too. The space
    // at 131 follows directly and stays a space.
    twoBreaks[65] = twoBreaks[130] = twoBreaks[131] = ' ';
    std::string wrapped = twoBreaks;
    wrapped[65] = '\n';
    wrapped[130] = '\n';
    EXPECT_EQ(wrapped, ScriptManager::wrapDisplayText(twoBreaks, 64)) << "the count restarts after a break";
}

TEST_F(ScriptInterfaceTest, CameraSoundAndVideo) {
    const std::string boom = scenarioFolder + "/boom.wav";
    const std::string theme = scenarioFolder + "/theme.wav";
    // Camera teams count from 0: team 0 moves this player's camera and team 1 does not, whereas
    // the message functions call the same team number 1. Sound names that leave the allowed
    // folders are refused both as absolute paths and when they climb out with '..'. Stopping a
    // stream that was not played does nothing and reports nothing.
    const Case cases[] = {
        {"setCameraPosition({10, 20})", nullptr,
         [&] {
             // The cell's second number goes to z with 8 added, 20 + 8 = 28, and y is the camera's
             // height, which stays 20. The cells {3, 4} and {6, 2} below give z 12 and 10 in the
             // same way.
             EXPECT_EQ(Vec3f(10.0f, 20.0f, 28.0f), camera().getPos());
             // Position and destination agree, so the camera has jumped and no glide is left to
             // finish.
             EXPECT_EQ(camera().getPos(), camera().getDestPos());
         }},
        {"networkSetCameraPositionForFaction(1, {3, 4})", nullptr,
         [&] { EXPECT_EQ(10.0f, camera().getPos().x) << "faction 1 is another player's"; }},
        {"networkSetCameraPositionForFaction(0, {3, 4})", nullptr,
         [&] { EXPECT_EQ(Vec3f(3.0f, 20.0f, 12.0f), camera().getPos()); }},
        {"networkSetCameraPositionForTeam(1, {5, 5})", nullptr, [&] { EXPECT_EQ(3.0f, camera().getPos().x); }},
        {"networkSetCameraPositionForTeam(0, {6, 2})", nullptr,
         [&] { EXPECT_EQ(Vec3f(6.0f, 20.0f, 10.0f), camera().getPos()); }},
        {"shakeCamera(1000, 100)", nullptr,
         [&] {
             // An intensity of 1000 is a strength of 1.0, and spread over 100 updates it falls by
             // 1.0 / 100 = 0.01 each.
             EXPECT_FLOAT_EQ(1.0f, camera().getShakeStrength());
             EXPECT_FLOAT_EQ(0.01f, camera().getShakeFade());
         }},
        {"shakeCameraOnUnit(1000, 100, 999)", nullptr,
         [&] { EXPECT_FLOAT_EQ(1.0f, camera().getShakeStrength()) << "no unit has the id"; }},
        {"setCameraPosition({1})", "Can not get vec2i from Lua state, array size not 2", nullptr},
        {"shakeCamera(1000)", "shakeCamera expects 2 arguments", nullptr},
        {"shakeCameraOnUnit(1, 2, 'unit')", "Can not get int from Lua state", nullptr},

        {"playStaticSound(scenario .. '/boom.wav') playStaticSound('boom.wav')", nullptr,
         [&] {
             // The bare name and the full path lead to the same file, yet the store counts them as
             // two entries, since it goes by the name given.
             EXPECT_EQ((std::vector<std::string>{"static " + boom, "static " + boom}), soundCalls);
             EXPECT_EQ(2, match->world.getScriptSounds().getStaticSoundCount())
                 << "one entry per name the script gave";
         }},
        {"playStaticSound(scenario .. '/boom.wav')", nullptr,
         [&] {
             // The third play reaches the player, but the number of stored sounds stays at 2.
             EXPECT_EQ(3u, soundCalls.size());
             EXPECT_EQ(2, match->world.getScriptSounds().getStaticSoundCount()) << "loaded once";
         }},
        {"playStreamingSound(scenario .. '/theme.wav')", nullptr,
         [&] { EXPECT_EQ("stream " + theme + " 0", soundCalls.back()); }},
        {"stopStreamingSound(scenario .. '/theme.wav')", nullptr,
         [&] { EXPECT_EQ("stop " + theme, soundCalls.back()); }},
        {"stopStreamingSound(scenario .. '/never.wav')", nullptr,
         [&] { EXPECT_EQ("stop " + theme, soundCalls.back()); }},
        {"stopAllSound()", nullptr, [&] { EXPECT_EQ("stopAll 0", soundCalls.back()); }},
        // Only the scenario's folder and the data roots may be reached.
        {"playStaticSound(outside .. '/boom.wav')", "Refused sound file name [", nullptr},
        {"playStaticSound(scenario .. '/../../../' .. outside .. '/boom.wav')", "Refused sound file name", nullptr},
        {"playStreamingSound('/etc/passwd')", "Refused music file name [/etc/passwd]",
         [&] { EXPECT_EQ("stopAll 0", soundCalls.back()); }},
        {"playStaticSound(scenario .. '/missing.wav')", "missing.wav",
         [&] { EXPECT_EQ(2, match->world.getScriptSounds().getStaticSoundCount()) << "a failed load is not kept"; }},
        {"playStaticSound({})", "Can not get string from Lua state", nullptr},
        {"playStaticVideo(scenario .. '/intro.avi') playStaticVideo('/etc/passwd') playStaticVideo(outside)", nullptr,
         [&] {
             // Only the path inside the scenario becomes a request. The other two are passed over
             // without a report, unlike refused sounds.
             EXPECT_EQ((std::vector<std::string>{scenarioFolder + "/intro.avi"}), match->game.getVideoRequests());
         }},
        {"stopAllVideo()", nullptr, nullptr},
    };
    RUN_CASES(cases);

    // The player only borrows the script's sounds: they stop before the match frees them.
    run("playStreamingSound(scenario .. '/theme.wav')");
    // Cleared so that the list below holds only what destroying the match causes.
    soundCalls.clear();
    // From here on match is empty, so helpers that go through it, such as camera() or selection(),
    // can no longer be called.
    match.reset();
    EXPECT_EQ((std::vector<std::string>{"stopAll 0", "stop " + theme, "stop " + theme}), soundCalls);
}

// Repeats the basic sound calls with the real OpenAL player in place of the recording one. The
// null driver is OpenAL Soft's silent output, and the last argument 0 of setenv keeps a driver
// that the environment already names.
TEST_F(ScriptInterfaceTest, ScriptSoundsPlayThroughOpenAL) {
    // OpenAL reads its driver once, at the process's first call.
    setenv("ALSOFT_DRIVERS", "null", 0);
    // Static, so that it outlives the fixture, because the singleton renderer and its player come
    // from it.
    static Shared::Sound::SoundFactoryOpenAL openal;
    SoundRenderer &renderer = SoundRenderer::getInstance();
    ASSERT_TRUE(renderer.initPlayer(&openal));
    // The cast holds only because initPlayer has just replaced the RecordingPlayer of SetUp, so it
    // must stay behind that call.
    const auto *player = static_cast<const Shared::Sound::OpenAL::SoundPlayerOpenAL *>(renderer.getPlayer());
    // Long enough to be playing still when it is looked at, however busy the machine.
    ASSERT_TRUE(ZorvanTest::runSox({"-n", "-r", "8000", "-c", "1", "-b", "16", scenarioFolder + "/long.wav", "synth",
                                    "60", "sine", "440"}));
    run("playStaticSound('long.wav') playStreamingSound(scenario .. '/theme.wav')");
    EXPECT_EQ(0, manager.getErrorCount()) << lastMessage().text;
    EXPECT_EQ(1u, player->countStaticSoundsPlaying());
    const StrSound *theme = match->world.getScriptSounds().findStreamSound(scenarioFolder + "/theme.wav");
    ASSERT_NE(nullptr, theme);
    // The file lasts only 0.05 seconds. As its own successor the stream starts over, which is why
    // it can still be counted as playing below.
    EXPECT_EQ(theme, theme->getNext()) << "the music repeats itself";
    EXPECT_EQ(1u, player->countStreamsPlaying(theme));
    run("stopStreamingSound(scenario .. '/theme.wav')");
    EXPECT_EQ(0u, player->countStreamsPlaying(theme));
    run("stopAllSound()");
    EXPECT_EQ(0u, player->countStaticSoundsPlaying());
    EXPECT_EQ(0, manager.getErrorCount());
}

TEST_F(ScriptInterfaceTest, ACameraShakeDiesAwayOverItsDuration) {
    GameCamera &shaken = *match->game.getGameCamera();
    run("shakeCamera(1000, 100)");
    for (int i = 0; i < 50; ++i) {
        shaken.update();
        // The shake starts at strength 1.0 and may move the camera by at most half of that to a
        // side; the factor 1.0001 leaves room for rounding.
        EXPECT_LE(std::abs(shaken.getShakeDisplacement().x), 0.5f * 1.0001f);
    }
    // 50 updates at 0.01 each take 0.5 from the starting 1.0.
    EXPECT_NEAR(0.5f, shaken.getShakeStrength(), 1e-4f);
    run("shakeCamera(1000, 10)");
    // A new shake adds to what is left: 0.5 + 1.0 = 1.5. At the old fall the remaining 0.5 would
    // have lasted 0.5 / 0.01 = 50 updates, which is longer than the new 10, so the sum is spread
    // over 50.
    EXPECT_NEAR(1.5f, shaken.getShakeStrength(), 1e-4f);
    EXPECT_NEAR(1.5f / 50.0f, shaken.getShakeFade(), 1e-6f) << "the 50 updates left outlast the new 10";
    // 50 updates at 0.03 use up the 1.5; one more covers rounding, and for the same reason the
    // check accepts a strength slightly below 0.
    for (int i = 0; i < 51; ++i) {
        shaken.update();
    }
    EXPECT_LE(shaken.getShakeStrength(), 0.0f);
    // The displacement is checked after one further update, which finds no strength left and sets
    // it back to zero.
    shaken.update();
    EXPECT_EQ(Shared::Graphics::Vec2f(), shaken.getShakeDisplacement());

    // A shake of no duration on a still camera ends at once, also after a
    // shake whose fall was left at 0.
    GameCamera still;
    still.shake(0, 1000, false, Vec3f());
    still.shake(-5, 1000, false, Vec3f());
    EXPECT_EQ(0.0f, still.getShakeStrength());
    run("shakeCamera(800, 0) shakeCamera(800, -1)");
    shaken.update();
    EXPECT_LE(shaken.getShakeStrength(), 0.0f);

    // With the distance: a unit 25 away adds half, one 60 away takes away.
    GameCamera near;
    near.setPos(Vec3f());
    // The numbers fit a share of 1 - distance / 50: a distance of 25 gives 0.5, and 60 gives -0.2,
    // which lowers the sum to 0.3.
    near.shake(10, 1000, true, Vec3f(25.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(0.5f, near.getShakeStrength());
    near.shake(10, 1000, true, Vec3f(0.0f, 0.0f, 60.0f));
    EXPECT_FLOAT_EQ(0.3f, near.getShakeStrength());
    // Puts the camera exactly 25 from the point the unit's shake is measured from. The 0.5
    // expected below also needs the earlier shake to have died away, as strengths add up.
    shaken.setPos(worker->getCurrMidHeightVector() + Vec3f(0.0f, 0.0f, 25.0f));
    run("shakeCameraOnUnit(1000, 10, 1)");
    EXPECT_FLOAT_EQ(0.5f, shaken.getShakeStrength());
}

TEST_F(ScriptInterfaceTest, MarkersHighlightsAndSelection) {
    // Held by reference, because the rows read these containers after later calls have changed
    // them.
    const auto &marked = match->game.getMarkedCells();
    const auto &sent = match->game.getGameNetworkInterface()->getSentMessages();
    const Case cases[] = {
        {"addCellMarker(0, 'first', '', {10, 12}) addCellMarker(0, 'two\\\\nlines', 'unused.png', {11, 13})", nullptr,
         [&] {
             // A surface cell covers two by two cells: 10 / 2 and 11 / 2 both give 5, and 12 / 2
             // and 13 / 2 both give 6. The second marker therefore replaces the first.
             ASSERT_EQ(1u, marked.size()) << "both cells lie in surface cell (5, 6)";
             const NetworkMarkedCell &marker = marked.at(Vec2i(5, 6));
             // Four backslashes here are two in the Lua source and one in the string, so the note
             // arrives as a backslash and an n, which the call turns into a line break.
             EXPECT_EQ("two\nlines", marker.note);
             EXPECT_EQ(northFaction, marker.faction);
             EXPECT_EQ(0, marker.playerIndex);
             EXPECT_EQ(-1, marker.factionIndex);
             // Both calls were sent to the network, although only one marker remains.
             ASSERT_EQ(2u, sent.size());
             EXPECT_EQ(nmtMarkCell, sent.back().type);
             EXPECT_EQ("two\nlines", sent.back().note);
             EXPECT_EQ(0, sent.back().factionIndex);
         }},
        {"addCellMarker(-1, '\\\\n', '', {0, 1}) addCellMarker(-1, '\\\\', '', {2, 2})", nullptr,
         [&] {
             // Cell {0, 1} falls into surface cell (0, 0), and index -1 gives a marker without a
             // faction. Removing it as faction 0 therefore leaves it in place; only a call with -1
             // takes it away.
             EXPECT_EQ("\n", marked.at(Vec2i(0, 0)).note);
             EXPECT_EQ(nullptr, marked.at(Vec2i(0, 0)).faction);
             EXPECT_EQ("\\", marked.at(Vec2i(1, 1)).note) << "a note of one character stays";
         }},
        {"removeCellMarker(0, {1, 1})", nullptr, [&] { EXPECT_EQ(1u, marked.count(Vec2i(0, 0))); }},
        {"removeCellMarker(-1, {1, 1})", nullptr,
         [&] {
             EXPECT_EQ(0u, marked.count(Vec2i(0, 0)));
             EXPECT_EQ(nmtUnMarkCell, sent.back().type);
         }},
        // A faction index beyond the factions is refused, never indexed.
        {"addCellMarker(2, 'x', '', {0, 0})", "addCellMarker: faction index 2 is outside the 2 factions",
         [&] { EXPECT_EQ(0u, marked.count(Vec2i(0, 0))); }},
        {"removeCellMarker(7, {10, 12})", "faction index 7 is outside", [&] { EXPECT_EQ(1u, marked.count(Vec2i(5, 6))); }},
        {"showMarker(40, 99, 'x', '', {0, 0})", "faction index 99 is outside", nullptr},
        {"addCellMarker(0, 'x', '', {-10, -10})", "arrayIndex >= getSurfaceCellArraySize(), arrayIndex = ", nullptr},
        {"showMarker(40, 0, 'x', '', {100, 3})", "arrayIndex >= getSurfaceCellArraySize()", nullptr},
        {"addCellMarker(0, 'x', {10, 12})", "addCellMarker expects 4 arguments", nullptr},
        {"showMarker(40, -1, 'look', '', {4, 4}) showMarker(0, -1, 'here', '', {8, 8})", nullptr,
         [&] {
             const auto &cells = match->game.getHighlightedCells();
             ASSERT_EQ(2u, cells.size());
             EXPECT_EQ(40, cells[0].aliveCount);
             EXPECT_EQ(200, cells[1].aliveCount) << "a count of 0 flashes as 200";
             EXPECT_EQ(nmtHighlightCell, sent.back().type);
             // Relies on SetUp having cleared the list and on no earlier row playing a sound,
             // since adding a marker is silent.
             ASSERT_EQ(2u, soundCalls.size()) << "each flash sounds";
             EXPECT_EQ(" forced", soundCalls.back().substr(soundCalls.back().size() - 7));
         }},

        {"highlightUnit(1, 3.5, 0.5, {1, 0, 0, -1})", nullptr,
         [&] { EXPECT_FLOAT_EQ(3.5f, match->game.getUnitHighlights().at(1).radius); }},
        {"highlightUnit(1, 2, 1, {0, 1, 0, 1})", nullptr,
         [&] {
             // Highlighting a unit again replaces the values stored under its id instead of adding
             // a second entry.
             const UnitHighlight &highlight = match->game.getUnitHighlights().at(1);
             EXPECT_FLOAT_EQ(2.0f, highlight.radius);
             EXPECT_FLOAT_EQ(1.0f, highlight.thickness);
             EXPECT_FLOAT_EQ(1.0f, highlight.colour.y);
         }},
        {"unhighlightUnit(2) unhighlightUnit(1)", nullptr,
         [&] { EXPECT_TRUE(match->game.getUnitHighlights().empty()); }},
        {"unhighlightUnit(777)", "Can not find unit to set highlight unitId = 777", nullptr},
        {"highlightUnit(778, 1, 1, {1, 1, 1, 1})", "Can not find unit to set highlight unitId = 778", nullptr},
        {"highlightUnit(1, 1, 1, {1, 2})", "array size not 4", nullptr},

        {"first = selectUnit(1) again = selectUnit(1) nobody = selectUnit(999)", nullptr,
         [&] {
             // The answer is 1 for a unit that is selected afterwards, even if it already was, and
             // 0 for an unknown id. The worker stays selected, which is why the next row's enemy
             // unit is turned down.
             EXPECT_EQ("1", global("first"));
             EXPECT_EQ("1", global("again"));
             EXPECT_EQ("0", global("nobody"));
             EXPECT_TRUE(selection().hasUnit(worker));
         }},
        {"enemy = selectUnit(100000)", nullptr, [&] { EXPECT_EQ("0", global("enemy")) << "no mix of factions"; }},
        {"unselectUnit(1) unselectUnit(2) unselectUnit(999)", nullptr, [&] { EXPECT_TRUE(selection().isEmpty()); }},
        {"addUnitToGroupSelection(1, 3) addUnitToGroupSelection(2, 3) addUnitToGroupSelection(1, 3)"
         " addUnitToGroupSelection(999, 3)",
         nullptr, [&] { EXPECT_EQ((std::vector<int>{1, 2}), selection().getGroupUnitIds(3)); }},
        {"recallGroupSelection(3)", nullptr,
         [&] {
             // The group holds ids 1 and 2 only, as the repeated 1 and the unknown 999 were
             // ignored without a report.
             ASSERT_EQ(2, selection().getCount());
             // One type: the later selected stands first.
             EXPECT_EQ(secondWorker, selection().getUnit(0));
             EXPECT_EQ(worker, selection().getUnit(1));
         }},
        {"removeUnitFromGroupSelection(1, 3) removeUnitFromGroupSelection(5, 3)", nullptr,
         [&] { EXPECT_EQ((std::vector<int>{2}), selection().getGroupUnitIds(3)); }},
        // A group outside 0..9 is the match's own error: shown there, not the script's.
        {"recallGroupSelection(10) reached = 'yes'", nullptr,
         [&] {
             // The script's error count does not rise, and the statement after the call still
             // runs. The selection keeps the two units recalled before.
             EXPECT_EQ("Invalid value for groupIndex = 10", match->game.getErrorMessage());
             EXPECT_EQ("yes", global("reached"));
             EXPECT_EQ(2, selection().getCount());
         }},
        {"selectUnit('one')", "Can not get int from Lua state", nullptr},
        {"addUnitToGroupSelection(1)", "addUnitToGroupSelection expects 2 arguments", nullptr},
    };
    RUN_CASES(cases);
}

TEST_F(ScriptInterfaceTest, AFlashingCellIsGoneTheUpdateAfterItsCount) {
    run("showMarker(40, -1, 'x', '', {4, 4})");
    // The count of 40 is used up by these 40 updates, yet the entry is still listed; the next
    // update removes it.
    for (int update = 1; update <= 40; ++update) {
        match->game.updateNetworkHighligtedCells();
    }
    EXPECT_EQ(1u, match->game.getHighlightedCells().size());
    match->game.updateNetworkHighligtedCells();
    EXPECT_TRUE(match->game.getHighlightedCells().empty());

    // Without a local faction the flash cannot tell whom to sound for.
    match->world.setThisFactionIndex(-1);
    run("showMarker(40, -1, 'x', '', {4, 4})");
    // The missing local faction is found by a check in the match, and its text reaches the
    // script's error report.
    EXPECT_NE(std::string::npos, lastMessage().text.find("getWorld()->getThisFaction() == NULL"));
}

}  // namespace
