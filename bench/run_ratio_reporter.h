// Console output of a benchmark program, then one line that gives a measured run's time as a
// multiple of a reference run's, both from the same run of the program.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

class RunRatioReporter : public benchmark::ConsoleReporter {
  public:
    // Prints the summary line from the measured run's time (in the runs' time unit) and the ratio.
    using Summary = void (*)(double measured, double ratio);

    RunRatioReporter(std::string measured, std::string reference, Summary summary)
        : measuredName_(std::move(measured)), referenceName_(std::move(reference)), summary_(summary) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.benchmark_name() == measuredName_) measured_ = run.GetAdjustedRealTime();
            if (run.benchmark_name() == referenceName_) reference_ = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (measured_ > 0 && reference_ > 0) summary_(measured_, measured_ / reference_);
    }

  private:
    std::string measuredName_;
    std::string referenceName_;
    Summary summary_;
    double measured_ = 0;
    double reference_ = 0;
};
