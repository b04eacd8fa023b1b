// Images through the engine's texture loading (content lookup, decode,
// conversion to RGBA).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Set up on the first input only; later inputs reuse the folder and overwrite in.png.
    static const std::string dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "fuzz-image-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        eng::Files::get().setSearchPaths({tmpl});
        eng::setLogEcho(false);
        return tmpl;
    }();
    // The stream is a temporary, closed when this statement ends, so the bytes are written out
    // before fromFile reads them.
    std::ofstream(dir + "/in.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    eng::Ptr<eng::Texture> t = eng::Texture::fromFile("in.png");
    // Null means the input was refused, which is fine; a texture with an empty side aborts.
    if (t && (t->width() <= 0 || t->height() <= 0)) std::abort();
    return 0;
}
