// veka5-res build of an image that nearly fills the controller's 11 MiB buffer: 14 full-screen
// pictures of noise (stored plain, so the image is as large as their pixels) and the same
// pictures compressed. Reported against decoding the same PNG files alone in the same run, the
// floor any builder pays; the absolute time is printed as well.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/veka5-res/image_builder.h"
#include "tools/veka5-res/png_io.h"

namespace {

constexpr int PICTURES = 14;
constexpr uint64_t NO_LIMIT = UINT64_MAX;

std::filesystem::path workFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path f = std::filesystem::temp_directory_path() / "veka5-bench-res-build";
        std::filesystem::create_directories(f);
        uint32_t noise = 12345;
        for (int i = 0; i < PICTURES; ++i) {
            veka5res::RgbaPicture picture{800, 480, std::vector<uint8_t>(800 * 480 * 4, 255)};
            for (size_t p = 0; p < picture.rgba.size(); p += 4) {
                noise = noise * 1103515245u + 12345u;
                // Short runs of one colour, so the compressed form has both runs and blocks.
                if ((noise >> 28) < 9) continue;
                picture.rgba[p] = static_cast<uint8_t>(noise >> 8);
                picture.rgba[p + 1] = static_cast<uint8_t>(noise >> 16);
                picture.rgba[p + 2] = static_cast<uint8_t>(noise >> 24);
            }
            veka5res::writePng(f / ("noise" + std::to_string(i) + ".png"), picture, false);
        }
        for (const char* store : {"plain", "compressed"}) {
            std::ofstream manifest(f / (std::string(store) + ".toml"));
            for (int i = 0; i < PICTURES; ++i)
                manifest << "[[bitmap]]\nfile = \"noise" << i << ".png\"\nstore = \"" << store << "\"\n";
        }
        return f;
    }();
    return folder;
}

void BM_DecodePngsOnly(benchmark::State& state) {
    const auto folder = workFolder();
    for (auto _ : state)
        for (int i = 0; i < PICTURES; ++i)
            benchmark::DoNotOptimize(
                veka5res::readPng(folder / ("noise" + std::to_string(i) + ".png"), NO_LIMIT));
}
BENCHMARK(BM_DecodePngsOnly)->Unit(benchmark::kMillisecond);

void buildBench(benchmark::State& state, const char* store) {
    const auto manifest = workFolder() / (std::string(store) + ".toml");
    size_t bytes = 0;
    for (auto _ : state)
        bytes = veka5res::buildImage(manifest).size();
    state.SetLabel(std::to_string(bytes) + " bytes");
}
void BM_BuildPlain(benchmark::State& state) {
    buildBench(state, "plain");
}
void BM_BuildCompressed(benchmark::State& state) {
    buildBench(state, "compressed");
}
BENCHMARK(BM_BuildPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildCompressed)->Unit(benchmark::kMillisecond);

// Prints each build as a multiple of decoding the PNGs alone.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const double ms = run.GetAdjustedRealTime();
            if (run.benchmark_name() == "BM_DecodePngsOnly") decode_ = ms;
            results_.emplace_back(run.benchmark_name(), ms);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (decode_ <= 0) return;
        std::printf("\nBuild time as a multiple of decoding the same PNG files (%.0f ms):\n", decode_);
        for (const auto& [name, ms] : results_)
            std::printf("  %-22s %6.2f  (%.2f s)\n", name.c_str(), ms / decode_, ms / 1000);
    }

  private:
    double decode_ = 0;
    std::vector<std::pair<std::string, double>> results_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
