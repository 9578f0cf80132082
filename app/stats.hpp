#pragma once
// Figures of a run, printed with --stats: one "name value" a line, so a script can read them.
#include <cstdio>
#include <string>
#include <vector>

namespace hr {

class RunStats {
public:
    void frame(double seconds) { frames_.push_back(seconds); }
    // A frame of the menu once it is up (also counted by frame): its own figures, apart from the splash's.
    void menuFrame(double seconds) { menuFrames_.push_back(seconds); }
    void load(double seconds) { loads_.push_back(seconds); }
    void set(std::string name, double value) { extra_.emplace_back(std::move(name), value); }
    void print(std::FILE* out) const;
    // Peak resident memory of the process so far, in megabytes.
    static double peakMegabytes();
    // Resident memory of the process now, in megabytes (0 when the system does not say).
    static double residentMegabytes();

private:
    std::vector<double> frames_, loads_, menuFrames_;
    std::vector<std::pair<std::string, double>> extra_;
};

}  // namespace hr
