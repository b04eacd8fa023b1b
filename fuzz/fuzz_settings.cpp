// The settings file: whatever the file holds, the store opens, answers and
// writes a sound file back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log.h"
#include "engine/settings.h"

namespace {

// Creates the temporary folder on the first call and returns the same path afterwards; log echo is
// switched off at the same time.
const std::string& folder() {
    static const std::string dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "fuzz-settings-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        eng::setLogEcho(false);
        return tmpl;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = folder();
    // Clears whatever the previous input left, so each run starts with settings.xml as the only
    // file and does not depend on earlier ones.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    const std::string path = dir + "/settings.xml";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    {
        // This store lives only inside the block, so it is destroyed before the second one opens
        // the same path.
        auto s = eng::makeFileSettings(path);
        (void)s->getInt("MyMultiLanguageID", 0);
        (void)s->getBool("IsLocalAppLanguage", false);
        (void)s->getFloat("Scale_Ratio", 1);
        (void)s->getString("1000", "");
        // Written after the reads, over any value the input itself held under this key.
        s->setInt("SpineIndex", 2);
        s->flush();
    }
    // A fresh store has to get the value from the file, not from the first store's memory.
    auto again = eng::makeFileSettings(path);
    if (again->getInt("SpineIndex", 0) != 2) std::abort();  // the write must read back
    return 0;
}
