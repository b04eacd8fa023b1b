// Runs a fuzz target over files, for the test suite: each argument is a file
// or a folder (its files ending in the suffix given by --ext). Fails when
// there is nothing to run, so a missing corpus cannot pass unnoticed.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::string ext;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--ext" && i + 1 < argc) {
            ext = argv[++i];
            continue;
        }
        std::error_code ec;
        if (fs::is_directory(a, ec)) {
            for (const auto& e : fs::recursive_directory_iterator(a, ec)) {
                const std::string name = e.path().filename().string();
                if (e.is_regular_file() &&
                    (ext.empty() || (name.size() >= ext.size() &&
                                     name.compare(name.size() - ext.size(), ext.size(), ext) == 0)))
                    files.push_back(e.path());
            }
        } else if (fs::is_regular_file(a, ec)) {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "replay: no input files\n");
        return 1;
    }
    for (const fs::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", f.c_str(), bytes.size());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::fprintf(stderr, "replay: %zu inputs ran\n", files.size());
    return 0;
}
