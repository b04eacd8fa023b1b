// End-to-end runs of the desktop program, as a tester would use it: a
// script, a trace and scene dumps, headless.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/read_file.h"

#include "app/demo.h"
#include "app/trace_writer.h"
#include "engine/trace.h"

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

struct RunResult {
    int status = -1;
    std::string out, err;
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

class Lovrelle : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "lovrelle-e2e-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        ASSERT_TRUE(fs::exists(program())) << "build the lovrelle program first: " << program();
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    static fs::path program() { return fs::path(TEST_BINARY_DIR) / "lovrelle"; }
    fs::path path(const std::string& name) const { return dir_ / name; }

    fs::path writeScript(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }

    // Runs the program with `args`, its output captured; `env` entries
    // ("NAME=value") are added to the environment.
    RunResult run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) const {
        const fs::path outPath = path("stdout.txt"), errPath = path("stderr.txt");
        pid_t pid = fork();
        if (pid == 0) {
            int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, 1);
            dup2(e, 2);
            if (chdir(dir_.c_str()) != 0) _exit(127);
            for (const std::string& kv : env) putenv(const_cast<char*>(kv.c_str()));
            // through the runner: a sanitizer's own crash at exit is not the program's
            std::vector<std::string> all{(fs::path(TEST_SOURCE_DIR) / "support" / "sanitized.sh").string(),
                                         "--quiet", program().string()};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        RunResult r;
        r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        r.out = readFile(outPath);
        r.err = readFile(errPath);
        return r;
    }

    // A headless scripted run with a trace; returns the trace lines parsed.
    std::vector<json> runTraced(const std::string& script, RunResult* result = nullptr,
                                std::vector<std::string> extra = {},
                                const std::vector<std::string>& env = {}) const {
        writeScript("play.txt", script);
        std::vector<std::string> args{"--headless", "--script", "play.txt", "--trace", "trace.jsonl"};
        args.insert(args.end(), extra.begin(), extra.end());
        RunResult r = run(args, env);
        EXPECT_EQ(r.status, 0) << r.err;
        if (result) *result = r;
        std::vector<json> events;
        for (const std::string& l : lines(readFile(path("trace.jsonl")))) events.push_back(json::parse(l));
        return events;
    }

    static std::vector<std::string> scenesRun(const std::vector<json>& events) {
        std::vector<std::string> out;
        for (const json& e : events)
            if (e["ev"] == "run" && !e["scene"].get<std::string>().empty()) out.push_back(e["scene"]);
        return out;
    }

    static const json* findEvent(const std::vector<json>& events, const std::string& ev,
                                 const std::string& key = "", const std::string& value = "") {
        for (const json& e : events)
            if (e["ev"] == ev && (key.empty() || (e.contains(key) && e[key] == value))) return &e;
        return nullptr;
    }

    fs::path dir_;
};

// After launch the time to reach a main screen that answers touches:
// splash 2.0 s, then the main screen's intro and button entrance.
constexpr const char* kToMainScreen = "wait 5.5\n";

TEST_F(Lovrelle, LaunchRunsTheSplashThenTheMainScreenWithItsSounds) {
    const auto events =
        runTraced(std::string("wait 0.5\ndump splash.json\n") + kToMainScreen + "dump main.json\n");

    const auto runs = scenesRun(events);
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[0], "SplashScreen");
    EXPECT_EQ(runs[1], "MainScreen");
    ASSERT_NE(findEvent(events, "create", "scene", "MainScreen"), nullptr);

    const json* main = findEvent(events, "run", "scene", "MainScreen");
    EXPECT_NEAR(main->at("t").get<double>(), 2.0, 0.05);  // the splash stays 2.0 s
    const json* music = findEvent(events, "music", "file", "main screen.mp3");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->at("loop"), true);
    const json* voice = findEvent(events, "sound", "file", "lovrelle.mp3");
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->contains("id"));
    EXPECT_EQ(voice->at("loop"), false);
    EXPECT_EQ(voice->value("scene", ""), "MainScreen") << "a sound names the scene that played it";

    // Every line starts with the time and the event name, time never goes back.
    double last = 0;
    for (const json& e : events) {
        ASSERT_TRUE(e.contains("t") && e.contains("ev")) << e.dump();
        EXPECT_GE(e["t"].get<double>(), last);
        last = e["t"].get<double>();
    }

    const json splash = json::parse(readFile(path("splash.json")));
    EXPECT_EQ(splash["scene"], "SplashScreen");
    EXPECT_DOUBLE_EQ(splash["t"].get<double>(), 0.5);

    const json dump = json::parse(readFile(path("main.json")));
    EXPECT_EQ(dump["scene"], "MainScreen");
    EXPECT_EQ(dump["nodes"][0]["kind"], "scene");
    bool playShown = false;
    for (const json& n : dump["nodes"]) {
        for (const char* key : {"kind", "tag", "z", "box", "shown", "opacity", "actions"})
            ASSERT_TRUE(n.contains(key)) << key << " missing in " << n.dump();
        ASSERT_EQ(n["box"].size(), 4u);
        if (n["kind"] == "sprite") {
            EXPECT_TRUE(n.contains("image")) << n.dump();
        }
        if (n["kind"] == "label") {
            EXPECT_TRUE(n.contains("text")) << n.dump();
        }
        if (n.value("image", "") == "MainScreen_play.png" && n["shown"] == true) {
            playShown = true;
            // Inside the design surface, with a real size.
            EXPECT_GT(n["box"][2].get<double>(), 10);
            EXPECT_GT(n["box"][3].get<double>(), 10);
            EXPECT_GE(n["box"][0].get<double>(), 0);
            EXPECT_LE(n["box"][0].get<double>() + n["box"][2].get<double>(), 1024);
        }
        // What is not visible never counts as shown.
        if (n["opacity"] == 0) {
            EXPECT_EQ(n["shown"], false) << n.dump();
        }
    }
    EXPECT_TRUE(playShown);
}

TEST_F(Lovrelle, DumpsNameSkeletonsAndWhatTheyPlayAndTapnodeTapsThem) {
    const auto events = runTraced(std::string(kToMainScreen) + "dump before.json\ntapnode Boy_Girl.json\n" +
                                  "wait 0.1\ndump after.json\n");
    auto couple = [&](const char* file) {
        const json dump = json::parse(readFile(path(file)));
        for (const json& n : dump["nodes"])
            if (n["kind"] == "skeleton") return n;
        return json();
    };
    const json before = couple("before.json");
    ASSERT_FALSE(before.is_null());
    EXPECT_EQ(before["skeleton"], "Boy_Girl.json");
    EXPECT_FALSE(before.contains("image"));
    ASSERT_GE(before["animations"].size(), 1u);
    const json after = couple("after.json");
    ASSERT_GE(after["animations"].size(), 1u);
    const std::string tapped = after["animations"][0];
    EXPECT_TRUE(tapped == "Tap" || tapped == "Tap2") << after.dump();
    EXPECT_NE(findEvent(events, "sound", "file", tapped + ".mp3"), nullptr);
}

TEST_F(Lovrelle, SkeletonBoundingBoxesShowInDumpsAndTapnodeTapsThem) {
    // The pack's couple with a bounding box on the boy's body, from a
    // content folder.
    const fs::path pack = fs::path(ENGINE_DEFAULT_CONTENT_DIR) / "Boy_Girl.json";
    json couple = json::parse(readFile(pack));
    couple["slots"].push_back({{"name", "boy-box"}, {"bone", "boy_body"}, {"attachment", "boy"}});
    couple["skins"]["default"]["boy-box"] = {
        {"boy",
         {{"type", "boundingbox"}, {"vertexCount", 4}, {"vertices", {-30, 40, 30, 40, 30, 100, -30, 100}}}}};
    fs::create_directories(path("art"));
    std::ofstream(path("art/Boy_Girl.json")) << couple.dump();

    const auto events =
        runTraced(std::string(kToMainScreen) + "dump before.json\ntapnode Boy_Girl.json boy\n" +
                      "wait 0.1\ndump after.json\n",
                  nullptr, {"--content", "art"});
    auto skeleton = [&](const char* file) {
        const json dump = json::parse(readFile(path(file)));
        for (const json& n : dump["nodes"])
            if (n["kind"] == "skeleton") return n;
        return json();
    };
    const json before = skeleton("before.json");
    ASSERT_EQ(before["boxes"].size(), 1u) << before.dump();
    EXPECT_EQ(before["boxes"][0]["name"], "boy");
    const json& box = before["boxes"][0]["box"];
    const json& whole = before["box"];
    // Inside the couple's box, and smaller: 60 x 60 under the screen's scales.
    EXPECT_GT(box[0].get<double>(), whole[0].get<double>());
    EXPECT_LT(box[2].get<double>(), whole[2].get<double>() / 2);
    const std::string tapped = skeleton("after.json")["animations"][0];
    EXPECT_TRUE(tapped == "Tap" || tapped == "Tap2") << tapped;
    EXPECT_NE(findEvent(events, "sound", "file", tapped + ".mp3"), nullptr);

    // A box it does not show stops the run.
    writeScript("nose.txt", std::string(kToMainScreen) + "tapnode Boy_Girl.json nose\n");
    RunResult r = run({"--headless", "--script", "nose.txt", "--content", "art"});
    EXPECT_EQ(r.status, 3);
    EXPECT_THAT(r.err, HasSubstr("tapnode: the skeleton 'Boy_Girl.json' shows no bounding box 'nose'"));
}

TEST_F(Lovrelle, TappingThePlayButtonOpensTheLevelScreen) {
    // A window of another shape: taps are still placed in design units.
    const auto events = runTraced(
        std::string(kToMainScreen) + "tapnode MainScreen_play.png\nwait 2.5\n" + "dump level.json\n", nullptr,
        {"--size", "800x450"});
    const auto runs = scenesRun(events);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back(), "LevelScreen");
    // The tap itself is answered at once: a button sound, the promotion
    // button hidden, the input switched off for the fade.
    bool sound = false, hidden = false;
    for (const json& e : events) {
        const double t = e["t"].get<double>();
        if (t < 5.5 || t > 5.6) continue;
        if (e["ev"] == "sound") sound = true;
        if (e["ev"] == "host" && e["call"] == "hideMore") hidden = true;
    }
    EXPECT_TRUE(sound);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(json::parse(readFile(path("level.json")))["scene"], "LevelScreen");
}

TEST_F(Lovrelle, SameScriptAndSeedGiveTheSameTraceByteForByte) {
    const std::string script = std::string(kToMainScreen) +
                               "tap 191 405\n"
                               "host ScaleMyView 90\n"
                               "background\nwait 0.5\nforeground\n"
                               "wait 2\nback\nwait 1\n";
    writeScript("same.txt", script);
    // Twenty runs: a start-up race in the audio decoder once made every sound
    // of about one run in forty fail (ids 0, a trace of its own).
    std::vector<std::string> traces;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "run" + std::to_string(i) + ".jsonl";
        RunResult r =
            run({"--headless", "--size", "1024x768", "--seed", "7", "--script", "same.txt", "--trace", name});
        ASSERT_EQ(r.status, 0) << r.err;
        traces.push_back(readFile(path(name)));
        EXPECT_EQ(traces.back(), traces.front()) << "run " << i << " differs from run 0";
    }
    EXPECT_GT(lines(traces[0]).size(), 20u);
    int sounds = 0;
    for (const std::string& l : lines(traces[0])) {
        const json e = json::parse(l);
        if (e["ev"] != "sound") continue;
        ++sounds;
        EXPECT_GT(e["id"].get<int>(), 0) << l;
    }
    EXPECT_GT(sounds, 3);
    EXPECT_EQ(traces[0].find("cannot decode sound"), std::string::npos);
}

// The browser has no threads: every worker's job runs inline there. The
// same run must come out the same, trace and pictures.
TEST_F(Lovrelle, WorkersInlinePlayAsWorkerThreadsDo) {
    writeScript("inline.txt", std::string(kToMainScreen) +
                                  "shot main.png\n"
                                  "tapnode MainScreen_play.png\nwait 2.5\nshot level.png\n"
                                  "tapnode LS_Choose_Level_Board1.png\nwait 3\nshot dressup.png\n");
    std::map<std::string, std::string> seen;
    for (const char* mode : {"0", "1"}) {
        const std::string m = mode;
        RunResult r =
            run({"--headless", "--seed", "7", "--script", "inline.txt", "--trace", "t" + m + ".jsonl"},
                {"LOVRELLE_INLINE_WORKERS=" + m});
        ASSERT_EQ(r.status, 0) << r.err;
        seen["trace" + m] = readFile(path("t" + m + ".jsonl"));
        for (const char* shot : {"main.png", "level.png", "dressup.png"}) {
            seen[shot + m] = readFile(path(shot));
            fs::remove(path(shot));
        }
    }
    EXPECT_GT(lines(seen["trace0"]).size(), 30u);
    EXPECT_EQ(seen["trace1"], seen["trace0"]);
    for (const char* shot : {"main.png", "level.png", "dressup.png"}) {
        EXPECT_FALSE(seen[std::string(shot) + "0"].empty()) << shot;
        EXPECT_EQ(seen[std::string(shot) + "1"], seen[std::string(shot) + "0"]) << shot;
    }
}

TEST_F(Lovrelle, BackgroundAndHostCallbacksShowInTheTrace) {
    const auto events = runTraced(std::string(kToMainScreen) +
                                  "background   # the child switches apps\nwait 0.5\nforeground\n"
                                  "host ScaleMyView 90\n"
                                  "host isAdColonyAdAvailable\nwait 1\n");
    const json* pause = findEvent(events, "pauseAll");
    ASSERT_NE(pause, nullptr);
    EXPECT_NEAR(pause->at("t").get<double>(), 5.5, 0.05);
    ASSERT_NE(findEvent(events, "resumeAll"), nullptr);
    bool mutedMusic = false;
    for (const json& e : events)
        if (e["ev"] == "volume" && e["channel"] == "music" && e["value"] == 0) mutedMusic = true;
    EXPECT_TRUE(mutedMusic);

    // The banner room is stored as a float setting; the ad flag as a bool.
    const json* ratio = findEvent(events, "setting", "key", "Scale_Ratio");
    ASSERT_NE(ratio, nullptr);
    const json* last = ratio;
    for (const json& e : events)
        if (e["ev"] == "setting" && e["key"] == "Scale_Ratio") last = &e;
    EXPECT_EQ(last->at("type"), "float");
    EXPECT_NEAR(last->at("value").get<double>(), 0.91, 1e-4);
    const json* ad = findEvent(events, "setting", "key", "isAdColonyAdAvailable");
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->at("type"), "bool");
    EXPECT_EQ(ad->at("value"), true);
}

TEST_F(Lovrelle, ShotWritesAPictureOfTheWindow) {
    writeScript("shot.txt", std::string(kToMainScreen) + "shot main.png\n");
    RunResult r = run({"--headless", "--size", "512x384", "--script", "shot.txt"});
    ASSERT_EQ(r.status, 0) << r.err;

    SDL_Surface* raw = IMG_Load(path("main.png").c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->w, 512);
    EXPECT_EQ(img->h, 384);
    // The main screen is drawn: the picture is not one flat colour.
    const uint32_t* px = static_cast<const uint32_t*>(img->pixels);
    int differing = 0;
    for (int y = 0; y < img->h; y += 8)
        for (int x = 0; x < img->w; x += 8)
            if (px[y * (img->pitch / 4) + x] != px[0]) ++differing;
    SDL_FreeSurface(img);
    EXPECT_GT(differing, 100);
}

// A screenshot is written whole or not at all: a FIFO or a link where it
// goes is refused at once (no waiting on the FIFO) and left as it was, and
// the run ends with status 1 and a line saying why.
TEST_F(Lovrelle, ShotNeverWritesThroughAFifoOrALink) {
    std::ofstream(path("elsewhere.txt")) << "elsewhere";
    ASSERT_EQ(mkfifo(path("fifo.png").c_str(), 0644), 0);
    fs::create_symlink(path("elsewhere.txt"), path("link.png"));
    for (const char* name : {"fifo.png", "link.png"}) {
        SCOPED_TRACE(name);
        writeScript("shot.txt", "wait 0.5\nshot " + std::string(name) + "\n");
        RunResult r = run({"--headless", "--script", "shot.txt"});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("shot: cannot write '" + std::string(name) + "'"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(std::string(name) + " not saved (it is a "), std::string::npos) << r.err;
    }
    EXPECT_EQ(fs::symlink_status(path("fifo.png")).type(), fs::file_type::fifo);
    EXPECT_EQ(fs::symlink_status(path("link.png")).type(), fs::file_type::symlink);
    EXPECT_EQ(readFile(path("elsewhere.txt")), "elsewhere");
}

TEST_F(Lovrelle, WritableFolderKeepsTheSettings) {
    writeScript("short.txt", "wait 0.2\n");
    RunResult r = run({"--headless", "--script", "short.txt", "--writable", "data"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(path("data/settings.xml")));
}

TEST_F(Lovrelle, SharingWritesTheSnapshotIntoTheWritableFolder) {
    const auto events = runTraced(std::string(kToMainScreen) + "tapnode Setting_Share.png\nwait 1\n", nullptr,
                                  {"--writable", "data"});
    // The trace names the file relative to the writable folder.
    const json* file = findEvent(events, "file", "path", "Image_Save.png");
    ASSERT_NE(file, nullptr);
    EXPECT_NEAR(file->at("t").get<double>(), 5.5, 0.05);
    ASSERT_NE(findEvent(events, "host", "call", "SaveImageAndroidJNI"), nullptr);
    SDL_Surface* img = IMG_Load(path("data/Image_Save.png").c_str());
    ASSERT_NE(img, nullptr) << IMG_GetError();
    EXPECT_EQ(img->w, 1280) << "the window's pixels, what the screen showed";
    EXPECT_EQ(img->h, 720);
    SDL_FreeSurface(img);
}

TEST_F(Lovrelle, ContentFolderIsSearchedBeforeThePack) {
    // A sky of 100 x 50 pixels instead of the pack's full-screen one.
    fs::create_directories(path("art"));
    SDL_Surface* sky = SDL_CreateRGBSurfaceWithFormat(0, 100, 50, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(sky, nullptr);
    SDL_FillRect(sky, nullptr, SDL_MapRGBA(sky->format, 10, 20, 200, 255));
    ASSERT_EQ(IMG_SavePNG(sky, path("art/MainScreen_sky_bg.png").c_str()), 0);
    SDL_FreeSurface(sky);

    auto skyBox = [&](const std::vector<std::string>& extra) {
        writeScript("sky.txt", std::string(kToMainScreen) + "dump sky.json\n");
        std::vector<std::string> args{"--headless", "--script", "sky.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        RunResult r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        const json dump = json::parse(readFile(path("sky.json")));
        for (const json& n : dump["nodes"])
            if (n.value("image", "") == "MainScreen_sky_bg.png") return n["box"];
        return json();
    };
    const json packSky = skyBox({});
    const json ownSky = skyBox({"--content", "art"});
    ASSERT_EQ(packSky.size(), 4u);
    ASSERT_EQ(ownSky.size(), 4u);
    EXPECT_DOUBLE_EQ(packSky[3].get<double>(), 768);
    // A background too small for the screen is drawn on past its edges
    // until it covers it: the 1280 layer units of a 16:9 window across, 1024
    // on the surface under the layer's 0.8, and 768 up.
    EXPECT_NEAR(ownSky[2].get<double>(), 1024, 0.01);
    EXPECT_NEAR(ownSky[3].get<double>(), 768, 0.01);
}

TEST_F(Lovrelle, TapnodeWithNothingToTapStopsWithStatus3) {
    writeScript("missing.txt", "wait 0.5\n\ntapnode No_Such_Button.png\ndump never.json\n");
    RunResult r = run({"--headless", "--script", "missing.txt"});
    EXPECT_EQ(r.status, 3);
    EXPECT_THAT(r.err, HasSubstr("missing.txt:3: "));
    EXPECT_THAT(r.err, HasSubstr("No_Such_Button.png"));
    EXPECT_FALSE(fs::exists(path("never.json")));
}

struct BadScript {
    const char* line;
    const char* message;
};

TEST_F(Lovrelle, ScriptErrorsStopBeforeAnythingRuns) {
    const BadScript cases[] = {
        {"frobnicate 3", "unknown command 'frobnicate'"},
        {"wait", "wait expects seconds"},
        {"wait soon", "wait expects seconds"},
        {"wait -1", "wait expects seconds"},
        {"wait 1 2", "wait expects seconds"},
        {"wait 1e300", "longer than a day"},
        {"tap 100", "tap expects X Y"},
        {"tap 100 abc", "tap expects two numbers"},
        {"down 1100 10", "outside the 1024 x 768 design surface"},
        {"move 10 -1", "outside the 1024 x 768 design surface"},
        {"tapnode", "tapnode expects an image file name"},
        {"back now", "back expects nothing"},
        {"key escape", "key expects a whole number"},
        {"host", "host expects NAME [ARG]"},
        {"host OpenDoor", "unknown host callback 'OpenDoor'"},
        {"host ScaleMyView", "host ScaleMyView expects an argument"},
        {"host saveShareCallback 1", "host saveShareCallback takes no argument"},
        {"shot picture.jpg", "ending in .png"},
        {"dump", "dump expects a file name"},
    };
    for (const BadScript& c : cases) {
        SCOPED_TRACE(c.line);
        writeScript("bad.txt", std::string("# a comment\nwait 1\n") + c.line + "\nwait 1\n");
        fs::remove(path("trace.jsonl"));
        RunResult r = run({"--headless", "--script", "bad.txt", "--trace", "trace.jsonl"});
        EXPECT_EQ(r.status, 2);
        const auto errLines = lines(r.err);
        ASSERT_EQ(errLines.size(), 1u) << r.err;
        EXPECT_THAT(errLines[0], StartsWith("bad.txt:3: "));
        EXPECT_THAT(errLines[0], HasSubstr(c.message));
        EXPECT_FALSE(fs::exists(path("trace.jsonl")));
    }
}

TEST_F(Lovrelle, MissingScriptFileIsAnError) {
    RunResult r = run({"--headless", "--script", "nowhere.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, StartsWith("nowhere.txt:"));
}

TEST_F(Lovrelle, OptionErrorsStopBeforeAnythingRuns) {
    struct BadOption {
        std::vector<std::string> args;
        const char* message;
    };
    const BadOption cases[] = {
        {{"--size", "big"}, "--size: expects WxH"},
        {{"--size", "0x768"}, "--size: expects WxH"},
        {{"--seed", "-1"}, "--seed: expects a whole number"},
        {{"--seed", "x1"}, "--seed: expects a whole number"},
        {{"--lang", "english"}, "--lang: expects a two-letter language code"},
        {{"--content", "no/such/folder"}, "--content: 'no/such/folder' is not a folder"},
        {{"--script"}, "--script: needs a value"},
        {{"--headless=yes"}, "--headless: takes no value"},
        {{"--full-screen"}, "--full-screen: unknown option"},
        {{"--script", "a.txt", "--script", "b.txt"}, "--script: given twice"},
        {{"--seed", "1", "--seed=2"}, "--seed: given twice"},
    };
    for (const BadOption& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args{"--headless", "--trace", "trace.jsonl"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = run(args);
        EXPECT_EQ(r.status, 2);
        const auto errLines = lines(r.err);
        ASSERT_EQ(errLines.size(), 1u) << r.err;
        EXPECT_THAT(errLines[0], StartsWith("command line: "));
        EXPECT_THAT(errLines[0], HasSubstr(c.message));
        EXPECT_FALSE(fs::exists(path("trace.jsonl")));
    }
}

// What is not a script is refused with one short line, before anything runs.
TEST_F(Lovrelle, WhatIsNotAScriptIsRefused) {
    fs::create_directory(path("folder"));
    writeScript("long.txt", "wait 1\nfrob" + std::string(10u << 20, 'x') + "\n");
    writeScript("nul.txt", std::string("wait 1\nfrob\0nicate 1\n", 21));
    const struct {
        std::string script, message;
    } cases[] = {
        {"folder", "folder:0: is a folder, not a script"},
        {"/dev/zero", "/dev/zero:0: the script is longer than 16 MB"},
        {"long.txt", "long.txt:2: unknown command 'frobxxxx"},
        {"nul.txt", "nul.txt:2: unknown command 'frob\\x00nicate'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        RunResult r = run({"--headless", "--script", c.script, "--trace", "trace.jsonl"});
        EXPECT_EQ(r.status, 2);
        const auto errLines = lines(r.err);
        ASSERT_EQ(errLines.size(), 1u) << r.err.substr(0, 300);
        EXPECT_THAT(errLines[0], StartsWith(c.message));
        EXPECT_LT(errLines[0].size(), 200u);
        EXPECT_FALSE(fs::exists(path("trace.jsonl")));
    }
}

TEST_F(Lovrelle, ATraceThatCannotBeWrittenFailsTheRun) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    writeScript("play.txt", "wait 2.5\n");
    RunResult r = run({"--headless", "--script", "play.txt", "--trace", "/dev/full"});
    EXPECT_NE(r.status, 0);
    EXPECT_THAT(r.err, HasSubstr("--trace: writing '/dev/full' failed"));
}

// Every trace line is valid JSON, whatever bytes a log line carries.
TEST(TraceLine, TextThatIsNotUtf8BecomesReplacementCharacters) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"caf\xC3\xA9 \xE2\x9D\xA4", "caf\xC3\xA9 \xE2\x9D\xA4"},  // kept as it is
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"cut \xE2\x9D", "cut \xEF\xBF\xBD"},  // a sequence cut short: one character lost
        {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        eng::TraceEvent e{"log", {{"line", c.text}}};
        const std::string line = app::formatTraceLine(1, e, "");
        json parsed;
        ASSERT_NO_THROW(parsed = json::parse(line)) << line;
        EXPECT_EQ(parsed["line"], c.shown);
    }
}

// The game's debug log (touch points, the window size) is in the trace;
// the console shows it only when asked, and otherwise stays silent.
TEST_F(Lovrelle, DebugLogGoesToTheTraceAndToTheConsoleOnlyWhenVerbose) {
    const std::string script = "wait 5.5\ntap 500 300\nwait 0.5\n";
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "plain");
        RunResult r;
        const std::vector<json> events = runTraced(
            script, &r, verbose ? std::vector<std::string>{"--verbose"} : std::vector<std::string>{});
        int touchLines = 0;
        for (const json& e : events)
            if (e["ev"] == "log" && e["text"].get<std::string>().rfind("Vec2(POSX*", 0) == 0) ++touchLines;
        EXPECT_GE(touchLines, 1) << "the trace keeps the debug log";
        if (verbose) {
            EXPECT_THAT(r.err, HasSubstr("x = 1280.000000\n"));
            EXPECT_THAT(r.err, HasSubstr("Vec2(POSX*"));
        } else {
            EXPECT_EQ(r.err, "");
        }
    }
}

// Fonts are asked of fontconfig, so they are found wherever the system
// keeps them: here a single folder of its own with one font file.
TEST_F(Lovrelle, FontsAreFoundWhereverTheSystemKeepsThem) {
    const fs::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    if (!fs::exists(font)) GTEST_SKIP() << "no " << font;
    fs::create_directories(path("fonts"));
    fs::copy_file(font, path("fonts") / "Elsewhere.ttf");
    std::ofstream(path("fonts.conf"))
        << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << path("fonts").string() << "</dir><cachedir>"
        << path("cache").string() << "</cachedir></fontconfig>\n";
    // The workshops' boards name the system font "Arial Rounded MT Bold",
    // which no system here has: the demo's tour passes them.
    const RunResult r =
        run({"--headless", "--demo", "--verbose"}, {"FONTCONFIG_FILE=" + path("fonts.conf").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("'Arial Rounded MT Bold' is not installed; using " +
                                 (path("fonts") / "Elsewhere.ttf").string()));
}

// The picture, sound and text libraries are opened while the game runs.
// Where one is missing or broken (here: files of their names found first on
// LD_LIBRARY_PATH), the game still plays the whole tour, every workshop and
// the photo with it, in Chinese (whose lines need a system font beside the
// pack's), and says once what it goes without.
enum class Broken { Garbage, Empty, NoFunctions };
struct MediaLibraryCase {
    std::vector<const char*> files;  // made unloadable; none: all are there
    Broken how;
    std::vector<const char*> said;
};

TEST_F(Lovrelle, AMissingMediaLibraryIsSaidOnceAndTheGamePlaysOnWithoutIt) {
    constexpr const char* kMixer = "libSDL2_mixer-2.0.so.0";
    constexpr const char* kImage = "libSDL2_image-2.0.so.0";
    constexpr const char* kTtf = "libSDL2_ttf-2.0.so.0";
    constexpr const char* kFontConfig = "libfontconfig.so.1";
    constexpr const char* kNoSound = "Media: without SDL_mixer: no sound (";
    constexpr const char* kNoPictures = "Media: without SDL_image: no picture is decoded (";
    constexpr const char* kNoText = "Media: without SDL_ttf: labels show no text (";
    constexpr const char* kNoFontConfig = "Media: without fontconfig: only the content's fonts are used (";
    const MediaLibraryCase cases[] = {
        {{}, Broken::Garbage, {}},
        {{kMixer}, Broken::Garbage, {kNoSound}},
        {{kImage}, Broken::Garbage, {kNoPictures}},
        {{kTtf}, Broken::Garbage, {kNoText}},
        {{kTtf}, Broken::Empty, {kNoText}},
        {{kTtf}, Broken::NoFunctions, {"Media: without SDL_ttf: labels show no text (it has no TTF_"}},
        {{kFontConfig}, Broken::Garbage, {kNoFontConfig}},
        {{kMixer, kImage, kTtf, kFontConfig},
         Broken::Garbage,
         {kNoSound, kNoPictures, kNoText, kNoFontConfig}},
    };
    std::string tour;
    for (const std::string& l : lines(app::demoTour({1280, 720})))
        if (l.rfind("shot ", 0) != 0) tour += l + "\n";
    for (const MediaLibraryCase& c : cases) {
        std::string names;
        for (const char* f : c.files) names += std::string(f) + " ";
        SCOPED_TRACE(c.files.empty() ? "all libraries there"
                                     : names + "broken, way " + std::to_string(int(c.how)));
        fs::remove_all(path("libs"));
        fs::create_directories(path("libs"));
        for (const char* f : c.files) {
            if (c.how == Broken::NoFunctions)
                fs::create_symlink("/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0", path("libs") / f);
            else std::ofstream(path("libs") / f) << (c.how == Broken::Garbage ? "not a library\n" : "");
        }
        RunResult r;
        const std::vector<json> events =
            runTraced(tour, &r, {"--lang", "zh"}, {"LD_LIBRARY_PATH=" + path("libs").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        size_t said = 0;
        for (const std::string& l : lines(r.err)) said += l.find("Media:") != std::string::npos;
        EXPECT_EQ(said, c.said.size()) << r.err;
        for (const char* line : c.said) EXPECT_THAT(r.err, HasSubstr(line));
        std::vector<std::string> scenes = scenesRun(events);
        std::erase(scenes, "transition");
        EXPECT_THAT(scenes, ::testing::ElementsAre(
                                "SplashScreen", "MainScreen", "LevelScreen", "Phase4", "LevelScreen",
                                "GirlMainView", "FacebookView", "Phase2_Character_Select", "Phase2",
                                "Phase2_Character_Select", "Phase2", "Phase2_Character_Select", "Phase2",
                                "ShowGift", "Debate", "Phase5", "LevelScreen"));
        // Without the picture library no photo can be written, so none is shared.
        const bool savesPictures = std::find(c.files.begin(), c.files.end(), kImage) == c.files.end();
        EXPECT_EQ(findEvent(events, "host", "call", "SaveImageAndroidJNI") != nullptr, savesPictures);
    }
}

TEST_F(Lovrelle, WithoutADisplayItAsksForHeadless) {
    writeScript("short.txt", "wait 0.1\n");
    RunResult r = run({"--script", "short.txt"}, {"SDL_VIDEODRIVER=offscreen"});
    EXPECT_NE(r.status, 0);
    const auto errLines = lines(r.err);
    ASSERT_EQ(errLines.size(), 1u) << r.err;
    EXPECT_THAT(errLines[0], HasSubstr("--headless"));
}

}  // namespace

// --- the built-in demo ---------------------------------------------------------------

// The demo's folder named on its last line of output ("... are in DIR").
fs::path demoFolderFrom(const std::string& err) {
    const std::string marker = "the demo's screenshots are in ";
    const size_t at = err.rfind(marker);
    if (at == std::string::npos) return {};
    std::string rest = err.substr(at + marker.size());
    return rest.substr(0, rest.find('\n'));
}

// A decoded picture, its pixels addressed from the top-left corner.
class Picture {
public:
    explicit Picture(const fs::path& file) {
        if (SDL_Surface* raw = IMG_Load(file.c_str())) {
            img_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Picture() { SDL_FreeSurface(img_); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool loaded() const { return img_ != nullptr; }
    int width() const { return img_->w; }
    int height() const { return img_->h; }
    const Uint8* at(int x, int y) const {
        x = std::clamp(x, 0, img_->w - 1);
        y = std::clamp(y, 0, img_->h - 1);
        return static_cast<const Uint8*>(img_->pixels) + y * img_->pitch + x * 4;
    }

private:
    SDL_Surface* img_ = nullptr;
};

struct Region {
    int x0, y0, x1, y1;  // window pixels from the top-left, ends excluded
};

// The share of a region's pixels (sampled every 4) that differ clearly from
// the other picture's pixel that `map` gives for it.
template <typename Map>
double shareDiffering(const Picture& a, const Picture& b, Region r, Map map) {
    int differ = 0, all = 0;
    for (int y = r.y0; y < r.y1; y += 4)
        for (int x = r.x0; x < r.x1; x += 4) {
            const auto [bx, by] = map(x, y);
            const Uint8 *p = a.at(x, y), *q = b.at(bx, by);
            const int d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
            differ += d > 60;
            ++all;
        }
    return all ? double(differ) / all : 0;
}

TEST_F(Lovrelle, DemoTourPlaysBothLevelsToThePhotoWithAPictureOfEveryStep) {
    // A relative writable folder: the photo shown in its frame is read back
    // from there by its full path.
    RunResult r = run({"--demo", "--headless", "--trace", "trace.jsonl", "--writable", "data"});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path folder = demoFolderFrom(r.err);
    ASSERT_FALSE(folder.empty()) << r.err;
    EXPECT_EQ(folder.parent_path(), fs::canonical(dir_)) << "made in the folder the program runs in";

    // The whole story is played, every boy's workshop, up to the photo and
    // back to the level screen.
    std::vector<std::string> scenes;
    for (const std::string& l : lines(readFile(path("trace.jsonl")))) {
        const json e = json::parse(l);
        if (e["ev"] == "run" && e["scene"] != "transition") scenes.push_back(e["scene"]);
    }
    EXPECT_THAT(scenes,
                ::testing::ElementsAre("SplashScreen", "MainScreen", "LevelScreen", "Phase4", "LevelScreen",
                                       "GirlMainView", "FacebookView", "Phase2_Character_Select", "Phase2",
                                       "Phase2_Character_Select", "Phase2", "Phase2_Character_Select",
                                       "Phase2", "ShowGift", "Debate", "Phase5", "LevelScreen"));

    // Every picture the tour takes, named in its order, at the window's size.
    std::vector<std::string> shots;
    for (const std::string& l : lines(app::demoTour({1280, 720})))
        if (l.rfind("shot ", 0) == 0) shots.push_back(l.substr(5));
    EXPECT_THAT(shots,
                ::testing::IsSupersetOf(
                    {"20-girl-opening-line.png", "28-profile-page.png", "32-boy-selection.png",
                     "34-willion-workshop.png", "42-david-workshop.png", "50-jack-workshop.png",
                     "57-jack-drawing-done.png", "62-judging.png", "68-quiz.png", "84-photo-taken.png"}));
    EXPECT_TRUE(std::is_sorted(shots.begin(), shots.end())) << "numbered in the order they are taken";
    for (const std::string& name : shots) {
        Picture p(folder / name);
        ASSERT_TRUE(p.loaded()) << name;
        EXPECT_EQ(p.width(), 1280) << name;  // 16:9 by default
        EXPECT_EQ(p.height(), 720) << name;
    }

    // The saved photo shows the girl and the winner, and none of the
    // buttons: against the bare background (drawn across the window), the
    // girl's and the winner's places differ, the buttons' places do not.
    Picture photo(folder / "Camera_Image_Save.png");
    Picture background(fs::path(ENGINE_DEFAULT_CONTENT_DIR) / "Phase5_BG.png");
    ASSERT_TRUE(photo.loaded());
    ASSERT_TRUE(background.loaded());
    // The window's pixels, what the screen showed.
    ASSERT_EQ(photo.width(), 1280);
    ASSERT_EQ(photo.height(), 720);
    auto stretched = [&](int x, int y) {
        return std::pair{x * background.width() / photo.width(), y * background.height() / photo.height()};
    };
    // Places on the 1024 x 768 surface (from the top), in the photo's pixels.
    auto onPhoto = [&](int x0, int y0, int x1, int y1) {
        const float sx = float(photo.width()) / 1024, sy = float(photo.height()) / 768;
        return Region{int(float(x0) * sx), int(float(y0) * sy), int(float(x1) * sx), int(float(y1) * sy)};
    };
    EXPECT_GT(shareDiffering(photo, background, onPhoto(640, 150, 720, 650), stretched), 0.8) << "the girl";
    EXPECT_GT(shareDiffering(photo, background, onPhoto(400, 250, 470, 550), stretched), 0.8) << "the winner";
    EXPECT_LT(shareDiffering(photo, background, onPhoto(20, 515, 85, 600), stretched), 0.1)
        << "the camera button";
    EXPECT_LT(shareDiffering(photo, background, onPhoto(20, 640, 85, 725), stretched), 0.1)
        << "the share button";
    EXPECT_LT(shareDiffering(photo, background, onPhoto(120, 640, 180, 725), stretched), 0.1)
        << "the home button";
    EXPECT_TRUE(fs::is_regular_file(folder / "Image_Save.png")) << "the shared snapshot";

    // Just after it is taken, the photo shows in its frame, shrunk about the
    // window's centre by 0.77 both ways in the window's pixels (its people
    // keep the proportions a person saw), over the scene itself. The
    // screenshot and the photo are both of the window.
    Picture framed(folder / "84-photo-taken.png");
    ASSERT_TRUE(framed.loaded());
    const float toDesignX = 1024.0f / float(framed.width()), toDesignY = 768.0f / float(framed.height());
    const Region inFrame{int(260 / toDesignX), int(120 / toDesignY), int(770 / toDesignX),
                         int(650 / toDesignY)};
    const float cx = float(framed.width()) / 2, cy = float(framed.height()) / 2;
    const double fromShrunk = shareDiffering(framed, photo, inFrame, [&](int x, int y) {
        return std::pair{int(cx + (float(x) - cx) / 0.77f), int(cy + (float(y) - cy) / 0.77f)};
    });
    const double fromScene = shareDiffering(framed, photo, inFrame, [&](int x, int y) {
        return std::pair{x, y};
    });
    EXPECT_LT(fromShrunk, 0.1);
    EXPECT_GT(fromScene, fromShrunk + 0.1) << "the frame shows the photo, not the scene behind it";
}

TEST_F(Lovrelle, WithoutADisplayAPlainStartPlaysTheDemo) {
    RunResult r = run({}, {"SDL_VIDEODRIVER=offscreen", "DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("playing the demo headless"));
    EXPECT_TRUE(fs::is_regular_file(demoFolderFrom(r.err) / "01-main-screen.png")) << r.err;
    // With options the program says what is wrong instead.
    RunResult w = run({"--lang", "de"}, {"SDL_VIDEODRIVER=offscreen"});
    EXPECT_EQ(w.status, 1);
    EXPECT_THAT(w.err, HasSubstr("run with --headless"));
}

TEST_F(Lovrelle, DemoRefusesAScriptOfItsOwn) {
    writeScript("s.txt", "wait 1\n");
    RunResult r = run({"--demo", "--script", "s.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, HasSubstr("--demo"));
}

TEST_F(Lovrelle, VersionSaysTheProgramsVersion) {
    const RunResult r = run({"--version"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "lovrelle " LOVRELLE_TEST_VERSION "\n");
}

// A content folder named once in the settings file is searched first at
// every start; a wrong line says what is wrong and the game plays on.
TEST_F(Lovrelle, TheSettingsFileKeepsAContentFolder) {
    fs::create_directories(path("home/.config/lovrelle"));
    fs::create_directories(path("home/art"));
    const std::vector<std::string> env{"HOME=" + path("home").string(), "XDG_CONFIG_HOME="};
    const struct {
        const char* conf;
        const char* said;  // on the console (--verbose)
    } cases[] = {
        {"# my art\ncontent = ~/art\n", "content: {home}/art\n"},
        {"content={home}/art\n", "content: {home}/art\n"},
        {"content = ~/nothing\n", "lovrelle.conf:1: content: '{home}/nothing' is not a folder"},
        {"colour = red\n", "lovrelle.conf:1: unknown setting 'colour'"},
    };
    writeScript("quit.txt", "wait 0.1\n");
    for (const auto& c : cases) {
        auto fill = [&](std::string s) {
            for (size_t at; (at = s.find("{home}")) != std::string::npos;)
                s.replace(at, 6, path("home").string());
            return s;
        };
        std::ofstream(path("home/.config/lovrelle/lovrelle.conf")) << fill(c.conf);
        const RunResult r = run({"--headless", "--script", "quit.txt", "--verbose"}, env);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_THAT(r.err, HasSubstr(fill(c.said))) << c.conf;
    }
    // --content wins over the file.
    fs::create_directories(path("other"));
    const RunResult r = run({"--headless", "--script", "quit.txt", "--verbose", "--content", "other"}, env);
    EXPECT_THAT(r.err, HasSubstr("content: " + path("other").string() + "\n"));
    EXPECT_THAT(r.err, Not(HasSubstr("lovrelle.conf")));
}

// The photo the tour takes, on a folder of the run's own: its gallery copy
// stays in that folder (never in the user's Pictures), the console says
// where it went, and the trace names it by its folder.
TEST_F(Lovrelle, APhotoOfARunOnItsOwnFolderStaysInIt) {
    fs::create_directories(path("home"));
    const RunResult r = run({"--headless", "--demo", "--writable", "data", "--trace", "trace.jsonl"},
                            {"HOME=" + path("home").string(), "XDG_CONFIG_HOME=", "XDG_PICTURES_DIR="});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path copy = path("data/Pictures/Lovrelle/Camera_Image_Save-000001.png");
    EXPECT_TRUE(fs::is_regular_file(copy));
    EXPECT_THAT(r.err, HasSubstr("photo saved: " + copy.string() + "\n"));
    EXPECT_TRUE(fs::is_empty(path("home"))) << "nothing written into the home";
    int traced = 0;
    for (const std::string& l : lines(readFile(path("trace.jsonl")))) {
        const json e = json::parse(l);
        traced += e["ev"] == "file" && e.value("folder", "") == "gallery" &&
                  e["path"] == "Camera_Image_Save-000001.png";
    }
    EXPECT_EQ(traced, 1);
}
