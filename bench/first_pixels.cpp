// How long a program takes to show its first picture, as a player sees it: from the exec to the first
// moment the X screen (a black one: Xvfb -br) shows pixels that are not black, polled from outside the
// process with XGetImage. The program's own output passes through; once it has ended, one line follows
// on standard output:
//
//   first_pixels_ms 123.4      (or -1 when nothing showed before the program ended or the timeout)
//
//   first_pixels [--stop] [--timeout SECONDS] PROGRAM [ARGS...]      exits with the program's status
//
// --stop ends the program once its picture shows, as a player closing the window would (SIGINT is SDL's
// quit event); past the timeout (60 s) it is ended with SIGTERM; one that does not end within 10 s of
// either is killed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Rows sampled a poll: a whole screen a poll would take the X server's time from the program it watches.
constexpr int kRows = 24;

bool showsSomething(Display* dpy, Window root, int width, int height) {
    for (int i = 0; i < kRows; ++i) {
        const int y = (height * (2 * i + 1)) / (2 * kRows);
        XImage* img = XGetImage(dpy, root, 0, y, static_cast<unsigned>(width), 1, AllPlanes, ZPixmap);
        if (img == nullptr) continue;
        bool lit = false;
        for (int x = 0; x < width && !lit; ++x) {
            const unsigned long p = XGetPixel(img, x, 0);
            // Any channel above a faint level: an almost-black clear is not a picture yet.
            lit = ((p >> 16) & 0xff) > 8 || ((p >> 8) & 0xff) > 8 || (p & 0xff) > 8;
        }
        XDestroyImage(img);
        if (lit) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    double timeout = 60;
    bool stop = false;
    int first = 1;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--stop") == 0) {
            stop = true;
        } else if (std::strcmp(argv[first], "--timeout") == 0 && first + 1 < argc) {
            char* end = nullptr;
            ++first;
            timeout = std::strtod(argv[first], &end);
            if (end == argv[first] || *end != '\0' || !(timeout > 0)) {
                std::fprintf(stderr, "first_pixels: --timeout wants a number of seconds, not '%s'\n", argv[first]);
                return 2;
            }
        } else {
            break;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: first_pixels [--stop] [--timeout SECONDS] PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        std::fprintf(stderr, "first_pixels: cannot open the display '%s'\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 2;
    }
    const Window root = DefaultRootWindow(dpy);
    const int width = DisplayWidth(dpy, DefaultScreen(dpy)), height = DisplayHeight(dpy, DefaultScreen(dpy));
    if (showsSomething(dpy, root, width, height)) {
        std::fprintf(stderr, "first_pixels: the screen is not black before the program starts (run Xvfb with -br)\n");
        return 2;
    }

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("first_pixels: fork");
        return 2;
    }
    if (child == 0) {
        execvp(argv[first], argv + first);
        std::fprintf(stderr, "first_pixels: cannot run '%s': %s\n", argv[first], std::strerror(errno));
        _exit(127);
    }
    double shown = -1;
    int status = 0;
    bool ended = false;
    while (shown < 0) {
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (showsSomething(dpy, root, width, height)) {
            shown = ms;
            break;
        }
        if (ms > timeout * 1000) break;
        usleep(1000);
    }
    XCloseDisplay(dpy);
    if (!ended && (shown < 0 || stop)) {
        kill(child, shown < 0 ? SIGTERM : SIGINT);
        // A program that does not end within a while of being asked is ended, and that is said: a bench
        // must not hang on it.
        for (int waited = 0; !ended && waited < 10000; waited += 10) {
            ended = waitpid(child, &status, WNOHANG) == child;
            if (!ended) usleep(10000);
        }
        if (!ended) {
            std::fprintf(stderr, "first_pixels: '%s' did not end within 10 s of being asked to; killed\n", argv[first]);
            kill(child, SIGKILL);
        }
    }
    if (!ended && waitpid(child, &status, 0) != child) return 2;
    std::fflush(stdout);
    std::printf("first_pixels_ms %.1f\n", shown);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
