// Finds the content file names that game sources load: string literals with
// a content extension, and printf-style patterns expanded over the index
// ranges the scenes use.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace content_test {

// String literals of a C++ source, in order, with escapes resolved. Comments
// and character literals are skipped.
inline std::vector<std::string> stringLiterals(const std::string& src) {
    std::vector<std::string> out;
    size_t i = 0, n = src.size();
    while (i < n) {
        char c = src[i];
        if (c == '/' && i + 1 < n && src[i + 1] == '/') {
            while (i < n && src[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
            size_t e = src.find("*/", i + 2);
            i = e == std::string::npos ? n : e + 2;
        } else if (c == '\'') {
            ++i;
            while (i < n && src[i] != '\'') i += src[i] == '\\' ? 2 : 1;
            ++i;
        } else if (c == '"') {
            std::string s;
            ++i;
            while (i < n && src[i] != '"' && src[i] != '\n') {
                if (src[i] == '\\' && i + 1 < n) {
                    char e = src[i + 1];
                    s += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    i += 2;
                } else {
                    s += src[i++];
                }
            }
            ++i;
            out.push_back(s);
        } else {
            ++i;
        }
    }
    return out;
}

inline bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Extensions of files the game loads from the content folders.
inline const std::vector<std::string>& contentExtensions() {
    static const std::vector<std::string> ext = {".png",   ".mp3",  ".wav",   ".ogg",
                                                 ".plist", ".json", ".atlas", ".ttf"};
    return ext;
}

inline bool hasContentExtension(const std::string& s) {
    for (const auto& e : contentExtensions())
        if (endsWith(s, e)) return true;
    return false;
}

// Index ranges of the numbered file names.
inline const std::map<std::string, std::pair<int, int>>& patternRanges() {
    static const std::map<std::string, std::pair<int, int>> ranges = {
        {"Char%d_Name_Anim1.png", {1, 3}},
        {"Char%d_Name_Anim2.png", {1, 3}},
        {"GitlMain_selectionCard_%d.png", {1, 3}},
        {"LS_Choose_Level_Board%d.png", {1, 2}},
        {"Language_%d.png", {0, 10}},
        {"Phase4_Top%d.png", {1, 6}},
        {"Phase4_Bottom%d.png", {1, 6}},
        {"Phase4_Dress%d.png", {1, 6}},
        {"Phase4_Jacket%d.png", {1, 3}},
        {"Phase4_PannelTop%d.png", {1, 6}},
        {"Phase4_PannelBottom%d.png", {1, 6}},
        {"Phase4_PannelDress%d.png", {1, 6}},
        {"Phase4_PannelJacket%d.png", {1, 3}},
        {"Phs1_Bag%d_1.png", {1, 4}},
        {"Phs1_Bag%d_2.png", {1, 4}},
        {"Phs1_Bag%d_Shadow.png", {1, 4}},
        {"Phs2_Boy%d_Back_Part.png", {1, 3}},
        {"Phs2_Boy2_Box%d_1.png", {1, 3}},
        {"Phs2_Boy2_Box%d_2.png", {1, 3}},
        {"Phs2_Boy2_Box%d_Shadow.png", {1, 3}},
        {"Phs2_Boy2_Card%d_1.png", {1, 3}},
        {"Phs2_Boy2_Card%d_2.png", {1, 3}},
        {"Phs2_Boy2_Card%d_Shadow.png", {1, 3}},
        {"Phs2_Boy2_Chocolate%d.png", {1, 5}},
        {"Phs2_Boy3_Drawing_Paper%d.png", {1, 5}},
        {"Phs2_Boy3_Frame%d.png", {1, 3}},
        {"Phs2_Boy3_Paper%d_1.png", {1, 3}},
        {"Phs2_Boy3_Paper%d_2.png", {1, 3}},
        {"Phs2_Dress%d_1.png", {1, 5}},
        {"Phs2_Dress%d_2.png", {1, 5}},
        {"SelectCharacter_BG_%d.png", {1, 2}},
        {"character_BG_%d.png", {1, 3}},
        {"facebook_msg_%d.png", {1, 3}},
    };
    return ranges;
}

// The quiz builds its clip names from a boy's voice name and a suffix.
inline const std::vector<std::string>& voiceNames() {
    static const std::vector<std::string> names = {"willion", "david", "jack"};
    return names;
}

// Files the game writes into its writable folder; they are not content.
inline bool isWrittenFile(const std::string& s) {
    return s == "Image_Save.png" || s == "Camera_Image_Save.png";
}

// Fonts named by the game are not shipped: the engine falls back to free
// system fonts for every script.
inline bool isFont(const std::string& s) { return endsWith(s, ".ttf"); }

struct Expansion {
    std::vector<std::string> names;  // files that must exist
    std::string problem;             // non-empty: a pattern the table does not know
};

// What a literal asks of the pack. Empty names and no problem: nothing.
inline Expansion expandLiteral(const std::string& lit) {
    Expansion ex;
    if (!hasContentExtension(lit) || isFont(lit) || isWrittenFile(lit)) return ex;
    if (lit.find('/') != std::string::npos) return ex;  // paths are not content names
    // A bare extension ("%s.json", ".json") only completes a name found elsewhere.
    for (const auto& e : contentExtensions())
        if (lit == e || lit == "%s" + e) return ex;
    if (lit.find("%d") != std::string::npos) {
        auto it = patternRanges().find(lit);
        if (it == patternRanges().end()) {
            ex.problem = "no index range known for \"" + lit + "\"";
            return ex;
        }
        size_t at = lit.find("%d");
        for (int i = it->second.first; i <= it->second.second; ++i)
            ex.names.push_back(lit.substr(0, at) + std::to_string(i) + lit.substr(at + 2));
        return ex;
    }
    if (lit.find("%s") != std::string::npos) {
        size_t at = lit.find("%s");
        for (const auto& v : voiceNames()) ex.names.push_back(lit.substr(0, at) + v + lit.substr(at + 2));
        return ex;
    }
    if (lit.find('%') != std::string::npos) {
        ex.problem = "unsupported format in \"" + lit + "\"";
        return ex;
    }
    if (lit[0] == ' ' || lit[0] == ',') {  // a clip-name suffix
        for (const auto& v : voiceNames()) ex.names.push_back(v + lit);
        return ex;
    }
    ex.names.push_back(lit);
    return ex;
}

}  // namespace content_test
