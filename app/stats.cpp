/*
 * Turns the times gathered during a run into text figures and asks the system how much memory the
 * process holds. Frame and load times come in as seconds and go out as milliseconds, apart from
 * the total. Printing leaves the collected lists as they are, and memory is read at the moment of
 * the call.
 */
#include "app/stats.hpp"

#if defined(HR_WEB)
#include "backends/web/browser.hpp"
#endif

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace hr {

namespace {
// Sorts a copy, because the recorded order must survive: the maximum after the first frame depends
// on it.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank, rounded half up: 100 values at 0.99 give 0.99 * 99 + 0.5 = 98.51, so index 98.
    // The early return keeps size() - 1 from wrapping on an empty list.
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}
}  // namespace

double RunStats::peakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double RunStats::residentMegabytes() {
#if defined(HR_WEB)
    return web::heapMegabytes();  // what the page holds for the program
#endif
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    long pages = 0, resident = 0;
    // Both counts are in pages; the first, the total size, is read just to reach the resident one.
    const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    if (n != 2) return 0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void RunStats::print(std::FILE* out) const {
    std::fprintf(out, "frames %zu\n", frames_.size());
    std::fprintf(out, "frame_ms_median %.4f\n", percentile(frames_, 0.5) * 1e3);
    std::fprintf(out, "frame_ms_p99 %.4f\n", percentile(frames_, 0.99) * 1e3);
    std::fprintf(out, "frame_ms_max %.4f\n", frames_.empty() ? 0.0 : *std::max_element(frames_.begin(), frames_.end()) * 1e3);
    // The worst once the first frame (a scene's first, with its uploads and bakes) is behind.
    std::fprintf(out, "frame_ms_max_after_first %.4f\n",
                 frames_.size() < 2 ? 0.0 : *std::max_element(frames_.begin() + 1, frames_.end()) * 1e3);
    double total = 0;
    for (double f : frames_) total += f;
    std::fprintf(out, "frames_total_s %.4f\n", total);
    std::fprintf(out, "scene_loads %zu\n", loads_.size());
    std::fprintf(out, "scene_load_ms_max %.3f\n",
                 loads_.empty() ? 0.0 : *std::max_element(loads_.begin(), loads_.end()) * 1e3);
    // Without menu frames these lines are left out, not printed as zero.
    if (!menuFrames_.empty()) {
        std::fprintf(out, "menu_frames %zu\n", menuFrames_.size());
        std::fprintf(out, "menu_frame_ms_median %.4f\n", percentile(menuFrames_, 0.5) * 1e3);
        std::fprintf(out, "menu_frame_ms_p99 %.4f\n", percentile(menuFrames_, 0.99) * 1e3);
    }
    for (const auto& [name, value] : extra_) std::fprintf(out, "%s %.4f\n", name.c_str(), value);
    std::fprintf(out, "peak_memory_mb %.1f\n", peakMegabytes());
}

}  // namespace hr
