#include "app/demo.h"

#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace app {

// Waits are long enough for every transition (1.0 s round fade) and
// opening animation; taps go to the topmost shown node with that image.
const char* const kDemoTour = R"(# The menus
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

std::string makeDemoFolder(const std::string& parent, std::string& error) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "lovrelle-demo-%Y%m%d-%H%M%S", &local);
    for (int n = 1; n < 1000; ++n) {
        fs::path dir = fs::path(parent) / (n == 1 ? std::string(stamp) : std::string(stamp) + "-" + std::to_string(n));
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
