// Helpers of the veka5-res tests: a scratch folder per test, small files, PNGs from pixel lists,
// and runs of the command line with its output captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/veka5-res/cli.h"
#include "tools/veka5-res/png_io.h"

#include <unistd.h>

namespace veka5res::testing {

inline const std::filesystem::path FIXTURES = VEKA5_RES_FIXTURES;
inline const std::filesystem::path DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// An empty folder named after the running test and this process (checkouts may run their
// tests at the same time), removed afterwards.
class ScratchFolder {
  public:
    ScratchFolder() {
        // Null outside a running test, so a ScratchFolder belongs in a test body or a fixture, not
        // in a static. Two in one test would share the same path, and the second would empty the
        // first.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() / ("veka5_res_" + std::to_string(::getpid()) + "_" +
                                                          test->test_suite_name() + "_" + test->name());
        // Clears what a crashed run with the same process number may have left.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

inline void writeText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps line ends as given, which the macro text with CR LF relies on. The
    // temporary stream closes at the end of the statement, so the tool can read the file at once.
    std::ofstream(path, std::ios::binary) << text;
}

// A missing file reads as empty text, not as an error, so check that the tool succeeded before
// comparing two files.
inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    const std::string text = readText(path);
    return {text.begin(), text.end()};
}

// Pixels 0xAARRGGBB, rows top first.
inline RgbaPicture picture(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    // The caller must give width * height colours; the count is not checked here.
    RgbaPicture p{width, height, {}};
    for (uint32_t c : argb) {
        // Each cast keeps the low 8 bits: 0x80FFAA00 becomes FF, AA, 00, 80.
        p.rgba.push_back(static_cast<uint8_t>(c >> 16));
        p.rgba.push_back(static_cast<uint8_t>(c >> 8));
        p.rgba.push_back(static_cast<uint8_t>(c));
        p.rgba.push_back(static_cast<uint8_t>(c >> 24));
    }
    return p;
}

inline void writePicture(const std::filesystem::path& path, uint32_t width, uint32_t height,
                         const std::vector<uint32_t>& argb, bool alpha = false) {
    std::filesystem::create_directories(path.parent_path());
    writePng(path, picture(width, height, argb), alpha);
}

struct CliResult {
    int code = -1;
    std::string out;
    std::string err;
};

inline CliResult runTool(const std::vector<std::string>& args) {
    // The first entry is the program name, as in main. The other pointers lead into args, which
    // outlives the runCli call; pointers into temporaries would dangle.
    std::vector<const char*> argv{"veka5-res"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    std::ostringstream out, err;
    CliResult result;
    result.code = runCli(static_cast<int>(argv.size()), argv.data(), out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

} // namespace veka5res::testing
