#include "app/demo.h"

#include <ctime>
#include <filesystem>
#include <cmath>
#include <initializer_list>
#include <sstream>

#include "toolkit/layout.h"

namespace fs = std::filesystem;

namespace app {

namespace {

// Waits are long enough for every transition (1.0 s round fade), opening
// animation and spoken line; taps go to the topmost shown node with that
// image, or to a spot given in design units where a node blinks, where a
// hit area is not a node of its own or where several nodes share an image.
const char* const kMenusAndDressUp = R"(# The menus
wait 5.5
shot 01-main-screen.png
tapnode Setting_Sound_On.png
wait 1.2
shot 02-music-off.png
tapnode Setting_Sound_Off.png
wait 1.2
tapnode Setting_Vocal_on.png
wait 1.2
tapnode Setting_Vocal_off.png
wait 1.2
tapnode Setting_Multi.png
wait 1
shot 03-language-popup.png
back
wait 1
tapnode MainScreen_play.png
wait 2.5
shot 04-level-screen.png

# The dress-up
tapnode LS_Choose_Level_Board1.png
wait 3
shot 10-dress-up.png
tapnode Phase4_PannelTop2.png
wait 1.5
shot 11-top-on.png
tapnode Phase4_next.png
wait 1
tapnode Phase4_PannelBottom2.png
wait 1.5
shot 12-bottom-on.png
tapnode Phase4_next.png
wait 1
tapnode Phase4_PannelDress3.png
wait 1.5
shot 13-dress-on.png
tapnode Phase4_next.png
wait 1
tapnode Phase4_next.png
wait 1
tapnode Phase4_PannelJacket1.png
wait 1.5
shot 14-jacket-on.png
tapnode Setting_Level.png
wait 2.5
shot 15-back-at-level-screen.png
)";

// The inbox: Next, the blinking message icon (its hit area), Next, the boys'
// pages while each speaks, Next; then the profile page, held on its arrows.
const char* const kInboxAndProfile = R"(# The story: the inbox
tapnode LS_Choose_Level_Board2.png
wait 3
shot 20-girl-opening-line.png
tapnode Setting_Next.png
wait 1.5
shot 21-inbox-open.png
tap 718 616
wait 4.5
shot 22-messages.png
tapnode Setting_Next.png
wait 2.5
shot 23-girl-decides.png
tapnode Setting_Next.png
wait 3.5
shot 24-willion-speaks.png
wait 4.5
shot 25-david-speaks.png
wait 4
shot 26-jack-speaks.png
wait 5
shot 27-invitation.png

# The profile page, scrolled to its end on the down arrow and a little back
tapnode Setting_Next.png
wait 3
shot 28-profile-page.png
down 787 126
wait 0.7
shot 29-profile-scrolling.png
wait 1.3
up 787 126
wait 1
shot 30-profile-end.png
down 785 435
wait 0.5
up 785 435
wait 1
shot 31-profile-scrolled-back.png
)";

// The text of a few script lines.
std::string tap(int x, int y) { return "tap " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
std::string shot(const char* name) { return std::string("shot ") + name + "\n"; }

// One step of Willion's or David's workshop: the boy's spoken line, closed
// with Next (the hint then points at the first item), an item chosen, Next.
struct WorkshopStep {
    const char* lineShot;
    const char* hintShot;  // or nullptr
    int x, y;              // the chosen item
    const char* chosenShot;
};

// A boy chosen on the selection screen (by his skeleton), his workshop's
// steps, and the selection screen again.
std::string workshop(const char* boy, const char* laughShot, std::initializer_list<WorkshopStep> steps,
                     const char* backShot) {
    std::string out = std::string("tapnode ") + boy + "\nwait 0.5\n";
    if (laughShot) out += shot(laughShot);
    out += "wait 3.5\n";
    for (const WorkshopStep& s : steps) {
        out += shot(s.lineShot) + "tapnode Setting_Done.png\nwait 1.5\n";
        if (s.hintShot) out += shot(s.hintShot);
        out += tap(s.x, s.y) + "wait 1.5\n" + shot(s.chosenShot) + "tapnode Setting_Done.png\nwait 2\n";
    }
    return out + "wait 1\n" + shot(backShot);
}

// The boy selection and the first two workshops.
std::string willionAndDavid() {
    return "# Choosing the boy, and Willion's workshop\ntapnode Setting_Next.png\nwait 2.5\n" +
           shot("32-boy-selection.png") +
           workshop(
               "boy-1 body - ani.json", "33-willion-laughs.png",
               {{"34-willion-workshop.png", "35-willion-dresses.png", 519, 508, "36-willion-dress-3.png"},
                {"37-willion-sizes.png", nullptr, 510, 384, "38-willion-size-m.png"},
                {"39-willion-bags.png", nullptr, 414, 400, "40-willion-bag-2.png"}},
               "41-selection-after-willion.png") +
           "\n# David's workshop\n" +
           workshop("boy-3 body ani.json", nullptr,
                    {{"42-david-workshop.png", "43-david-chocolates.png", 333, 205, "44-david-rum.png"},
                     {"45-david-boxes.png", nullptr, 502, 384, "46-david-box-2.png"},
                     {"47-david-cards.png", nullptr, 766, 432, "48-david-card-3.png"}},
                    "49-selection-after-david.png");
}

// Jack's workshop up to the drawing: his two lines closed, portraits browsed
// (Next appears after the third press), Next.
const char* const kJackBrowses = R"(
# Jack's workshop: portraits browsed
tapnode boy-2 body.json
wait 4
shot 50-jack-workshop.png
tapnode Setting_Done.png
wait 1.5
shot 51-jack-second-line.png
tapnode Setting_Done.png
wait 1
tapnode Setting_Sub_Next.png
wait 0.5
shot 52-jack-portrait-2.png
tapnode Setting_Sub_Next.png
wait 0.5
tapnode Setting_Sub_Next.png
wait 0.5
tapnode Setting_Sub_Prev.png
wait 1
shot 53-jack-portrait-3.png
tapnode Setting_Done.png
wait 1.5
shot 54-jack-pencil.png
)";

// After the drawing: frame, wrapping paper, and the judging with its vote.
const char* const kJackToTheJudging = R"(wait 1.5
shot 57-jack-drawing-done.png
tapnode Setting_Done.png
wait 1.5
shot 58-jack-frames.png
tapnode Setting_Done.png
wait 1
tapnode Setting_Sub_Next.png
wait 0.5
tapnode Setting_Sub_Next.png
wait 0.5
tapnode Setting_Sub_Prev.png
wait 1
shot 59-jack-frame-2.png
tapnode Setting_Done.png
wait 1.5
shot 60-jack-wrapping-papers.png
tapnode Setting_Done.png
wait 1
tap 502 384
wait 1.5
shot 61-jack-paper-2.png

# The judging
tapnode Setting_Done.png
wait 3
shot 62-judging.png
wait 4
shot 63-vote-marks.png
wait 7
shot 64-vote-done.png
tapnode Setting_Done.png
wait 2
shot 65-girl-thinks.png
tapnode Setting_Done.png
wait 3.5
shot 66-rejection.png
tapnode Setting_Done.png
wait 4
shot 67-versus.png

# The quiz
tapnode Setting_Next.png
wait 3
shot 68-quiz.png
tapnode Setting_Done.png
wait 2.5
)";

// The quiz's answers, one a question: the answer card stands on the left
// for the first remaining boy (questions 1, 3, 5) and on the right for the
// second, whoever was sent away. Right, wrong, right, right, right, wrong:
// the first boy wins.
struct Answer {
    const char* questionShot;
    int x, y;  // the option's letter
    const char* answerShot;
};
constexpr Answer kAnswers[] = {
    {"69-question-1.png", 151, 391, "70-answer-1.png"}, {"71-question-2.png", 698, 316, "72-answer-2.png"},
    {"73-question-3.png", 151, 333, "74-answer-3.png"}, {"75-question-4.png", 698, 374, "76-answer-4.png"},
    {"77-question-5.png", 151, 391, "78-answer-5.png"}, {"79-question-6.png", 699, 252, "80-answer-6.png"},
};

std::string quiz() {
    std::string out;
    for (const Answer& a : kAnswers) {
        if (!out.empty()) out += "wait 2.5\n";
        out += shot(a.questionShot) + tap(a.x, a.y) + "wait 1\n" + shot(a.answerShot) +
               "tapnode Setting_Done.png\n";
    }
    return out;
}

// The photo with the winner, taken and shared, and home.
const char* const kPhoto = R"(
# The photo with the winner, taken and shared
wait 2
shot 81-photo-girl-speaks.png
wait 6
shot 82-photo-winner-replies.png
wait 6
shot 83-photo-buttons.png
tapnode Setting_Camera.png
wait 0.5
shot 84-photo-taken.png
wait 3
tapnode Setting_Share.png
wait 1
shot 85-snapshot-shared.png
tapnode Setting_Level.png
wait 2.5
shot 86-back-at-level-screen.png
)";

// Where the drawing sheet's progress markers lie on the surface: the span
// of their columns, their rows (passed to pencilStroke), and how far above
// the pencil's tip the finger holds it.
constexpr int kMarkerColumnFirst = 300, kMarkerColumnLast = 745, kStrokeStep = 15;
constexpr int kFingerAboveTip = 130;

// One stroke of the pencil: taken at its rest, then drawn along the given
// rows of markers, to and fro, one move per step.
std::string pencilStroke(std::initializer_list<int> markerRows, const char* shotOnTheWay) {
    std::string out = "down 822 384\n";
    bool forth = true;
    int moves = 0;
    for (int row : markerRows) {
        const int y = row + kFingerAboveTip;
        for (int i = 0; i <= (kMarkerColumnLast - kMarkerColumnFirst) / kStrokeStep; ++i) {
            const int x = forth ? kMarkerColumnFirst + i * kStrokeStep : kMarkerColumnLast - i * kStrokeStep;
            out += "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
            if (shotOnTheWay && ++moves == 30) out += shot(shotOnTheWay);
        }
        forth = !forth;
    }
    return out;
}

// The tour's points are where a 16:9 window shows what they aim at; on
// another shape the scene layer's scale moves them about the centre.
std::string fittedToWindow(const std::string& tour, eng::Size window) {
    const float squeeze = wideLayerScaleXFor(window) / wideLayerScaleXFor({16, 9});
    const float squeezeY = wideLayerScaleYFor(window);
    if (squeeze == 1 && squeezeY == 1) return tour;
    std::istringstream in(tour);
    std::string out, line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string verb;
        float x = 0, y = 0;
        if (words >> verb >> x >> y && (verb == "tap" || verb == "down" || verb == "move" || verb == "up")) {
            const long fitted = std::lround(512 + (x - 512) * squeeze);
            const long fittedY = std::lround(384 + (y - 384) * squeezeY);
            line = verb + " " + std::to_string(fitted) + " " + std::to_string(fittedY);
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace

std::string demoTour(eng::Size window) {
    // The drawing: two strokes, the finger lifted between them.
    const std::string tour = std::string(kMenusAndDressUp) + kInboxAndProfile + willionAndDavid() +
                             kJackBrowses + "\n# Jack's drawing\n" +
                             pencilStroke({610, 500}, "55-jack-drawing.png") + "up 300 630\nwait 1\n" +
                             shot("56-jack-pencil-lifted.png") + pencilStroke({390, 280, 170}, nullptr) +
                             "up 745 300\n" + kJackToTheJudging + quiz() + kPhoto;
    return fittedToWindow(tour, window);
}

std::string makeDemoFolder(const std::string& parent, std::string& error) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "lovrelle-demo-%Y%m%d-%H%M%S", &local);
    for (int n = 1; n < 1000; ++n) {
        fs::path dir =
            fs::path(parent) / (n == 1 ? std::string(stamp) : std::string(stamp) + "-" + std::to_string(n));
        std::error_code ec;
        if (fs::create_directory(dir, ec)) return fs::absolute(dir).lexically_normal().string();
        if (ec) {
            error = "cannot create a folder in '" + parent + "': " + ec.message();
            return {};
        }
    }
    error = "no free demo folder name in '" + parent + "'";
    return {};
}

int copySavedPictures(const std::string& writable, const std::string& folder) {
    int copied = 0;
    for (const char* name : {"Image_Save.png", "Camera_Image_Save.png"}) {
        std::error_code ec;
        const fs::path from = fs::path(writable) / name;
        if (!fs::is_regular_file(from, ec)) continue;
        if (fs::copy_file(from, fs::path(folder) / name, fs::copy_options::overwrite_existing, ec)) ++copied;
    }
    return copied;
}

}  // namespace app
