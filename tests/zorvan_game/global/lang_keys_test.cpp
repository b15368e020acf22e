// Every language key the game's code asks for is in the English file: the
// keys are read from the code itself (the literal arguments of its text
// lookups, and the keys its tables mark with textKey), not from a list kept
// beside it, so that a new screen cannot ship a "???Key???" unnoticed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "build_paths.h"

namespace {

// The keys of a language file ("Key=text" lines; '#' starts a comment).
std::set<std::string> languageFileKeys(const std::string &path) {
    std::set<std::string> keys;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        keys.insert(key);
    }
    return keys;
}

// Key -> the first place in the code that asks for it.
std::map<std::string, std::string> keysTheCodeAsksFor(const std::string &sourceFolder) {
    // The game's lookups whose first argument is a key: the language's own
    // lookup, and the screens' and modules' short forms of it.
    const std::regex firstArgument(
        "(?:Lang::getInstance\\(\\)\\.getString|\\blang\\.getString|\\blang->getString|[^A-Za-z_.>:]text|"
        "\\blanguageText|\\blangText|\\blabel|\\blanguageLine|\\baddLangLine|\\bfilled|\\btextKey|"
        "\\bjoinedLangTexts|\\bdescLabel|\\bsendNotice)\\(\\s*\"([A-Za-z][A-Za-z0-9_]*)\"");
    // Lookups that take the key second, or a second key.
    const std::regex secondArgument(
        "(?:\\bpaddedLanguageText\\([^,()]+|\\bjoinedLangTexts\\(\\s*\"[A-Za-z0-9_]+\"),\\s*\"([A-Za-z][A-Za-z0-9_]*)\"");
    std::map<std::string, std::string> keys;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(sourceFolder)) {
        const std::string path = entry.path().string();
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
        // Line by line (a call broken after its "(" joined with the next
        // line), and only the lines with a text literal: the patterns are slow
        // over whole files.
        std::ifstream in(path);
        std::string line, next;
        while (std::getline(in, line)) {
            while (!line.empty() && line.back() == '(' && std::getline(in, next)) line += next;
            if (line.find('"') == std::string::npos) continue;
            for (const std::regex *pattern : {&firstArgument, &secondArgument}) {
                for (auto match = std::sregex_iterator(line.begin(), line.end(), *pattern);
                     match != std::sregex_iterator(); ++match) {
                    keys.emplace((*match)[1].str(), path.substr(sourceFolder.size()));
                }
            }
        }
    }
    return keys;
}

}  // namespace

TEST(LanguageKeys, EveryKeyTheCodeAsksForIsInTheEnglishFile) {
    const std::string root = ZorvanTest::sourceRootDir();
    const std::set<std::string> english = languageFileKeys(root + "/data/lang/english.lng");
    ASSERT_GT(english.size(), 100u);
    const std::map<std::string, std::string> asked = keysTheCodeAsksFor(root + "/source/zorvan_game/");
    ASSERT_GT(asked.size(), 200u) << "the lookups are found";
    // Keys the lobbies ask a player with or tell the others by; seen missing
    // before.
    for (const char *key : {"DownloadMissingMapQuestion", "DownloadMissingTilesetQuestion",
                            "DownloadMissingTechtreeQuestion", "DataMissingMapFailDownload",
                            "DataMissingTechtreeSuccessDownload", "HostNotAcceptingDataConnections"}) {
        EXPECT_EQ(1u, asked.count(key)) << key << " is found in the code";
    }
    std::string missing;
    for (const auto &entry : asked) {
        if (english.count(entry.first) == 0) missing += entry.first + " (" + entry.second + ")\n";
    }
    EXPECT_EQ("", missing) << "keys the code asks for that data/lang/english.lng lacks";
}

// Every shipped language holds every key of the English file and no other, so
// that no screen falls back to English in the middle of another language.
TEST(LanguageKeys, TheShippedLanguagesHoldTheSameKeys) {
    const std::string folder = std::string(ZorvanTest::sourceRootDir()) + "/data/lang/";
    const std::set<std::string> english = languageFileKeys(folder + "english.lng");
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".lng" || entry.path().filename().string() == "english.lng") continue;
        const std::set<std::string> other = languageFileKeys(entry.path().string());
        std::string lacking, extra;
        for (const std::string &key : english) {
            if (other.count(key) == 0) lacking += key + "\n";
        }
        for (const std::string &key : other) {
            if (english.count(key) == 0) extra += key + "\n";
        }
        EXPECT_EQ("", lacking) << entry.path().filename() << " lacks these keys of english.lng";
        EXPECT_EQ("", extra) << entry.path().filename() << " has keys english.lng lacks";
    }
}

// The Load game details name the tech tree with the word every other screen
// uses for it ("TechTree"), in each shipped language.
TEST(LanguageKeys, TheSavedGameDetailsNameTheTechTreeAsTheOtherScreensDo) {
    const std::string folder = std::string(ZorvanTest::sourceRootDir()) + "/data/lang/";
    int languages = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".lng") continue;
        ++languages;
        std::map<std::string, std::string> texts;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            const size_t equals = line.find('=');
            if (equals != std::string::npos && line[0] != '#' && line[0] != ';') {
                texts.emplace(line.substr(0, equals), line.substr(equals + 1));
            }
        }
        // Map, tileset, then the tech tree: its label is the third line's.
        const std::string &details = texts["LoadSavedGameInfo"];
        size_t from = 0;
        for (int line = 0; line < 2 && from != std::string::npos; ++line) {
            from = details.find("\\n", from);
            if (from != std::string::npos) from += 2;
        }
        ASSERT_NE(std::string::npos, from) << entry.path().filename() << ": " << details;
        EXPECT_EQ(texts["TechTree"] + ": %s", details.substr(from, details.find("\\n", from) - from))
            << entry.path().filename();
    }
    EXPECT_GE(languages, 2);
}
