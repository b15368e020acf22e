#pragma once

#include <string>
#include <vector>

namespace Zorvan { namespace Game {

// Translation files fetched from an online translation platform under the
// player's own account and stored as language files in the user data
// folder, and their removal. The platform's address templates, file
// identifiers and local paths are settings; the reply shapes are fixed:
// the replies are scanned as text, never parsed or run.
//
// The account's password goes only over https with the server's
// certificate checked, never into a URL, a printed line or a settings file.
// Everything runs inside the player's click, so each request has a short
// limit of its own and the first transfer that fails ends the download.
class CustomTranslations {
public:
    // What a request may take, in seconds.
    static const int requestLimitSeconds = 10;

    struct Account {
        std::string user;
        std::string password;
        std::string languageCode;
    };
    struct Outcome {
        bool downloaded = false;
        std::string languageName;
    };

    // Reads the address and list settings (a missing one raises the settings
    // error) and fetches every listed file.
    static Outcome download(const Account &account);
    // Removes the files of the language with the code; true when one was
    // removed. A failed removal is logged with its path and error.
    static bool remove(const std::string &languageCode);

    // ---- The pieces, each checked on its own ----
    // The platform's name of the language in a details reply ("" without one).
    static std::string languageNameIn(const std::string &reply, const std::string &languageCode);
    // The name with punctuation removed, spaces trimmed and turned into hyphens.
    static std::string cleanedLanguageName(const std::string &name);
    // Whether a cleaned name may become part of a local path: empty, or its
    // lower-case form of letters a-z, digits, "_" and "-" only.
    static bool isUsableLanguageName(const std::string &name);
    // The text of a file reply; false when the reply holds none.
    static bool contentIn(const std::string &reply, std::string &text);
    // Whether path names the file of entry: equal, or ending with "/" + entry.
    static bool namesFile(const std::string &path, const std::string &entry);
    // A relative path that stays below its root: no "..", not absolute.
    static bool staysBelowRoot(const std::string &relativePath);
    // The text of each "|" piece.
    static std::vector<std::string> pieces(const std::string &list);
};

}}  // namespace Zorvan::Game
