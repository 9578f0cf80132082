// A small program for the leak checker's suppressions (sanitizer builds only). "system" meets the leak the
// D-Bus library makes when SDL connects to the session bus under a display, and nothing else; "ours" adds a
// leak of this program's own, which no suppression may hide.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace {

// D-Bus's error record, as its header lays it out (the header itself is not installed here).
struct DBusErrorRecord {
    const char* name;
    const char* message;
    unsigned int d1 : 1, d2 : 1, d3 : 1, d4 : 1, d5 : 1;
    void* padding1;
};

// The session bus, as SDL asks for it when a window opens (dbus_bus_get_private, DBUS_BUS_SESSION).
bool meetTheSessionBus() {
    void* lib = dlopen("libdbus-1.so.3", RTLD_NOW);
    if (lib == nullptr) return false;
    auto threads = reinterpret_cast<int (*)()>(dlsym(lib, "dbus_threads_init_default"));
    auto init = reinterpret_cast<void (*)(DBusErrorRecord*)>(dlsym(lib, "dbus_error_init"));
    auto get = reinterpret_cast<void* (*)(int, DBusErrorRecord*)>(dlsym(lib, "dbus_bus_get_private"));
    if (threads == nullptr || init == nullptr || get == nullptr) return false;
    threads();
    DBusErrorRecord e;
    init(&e);
    (void)get(0, &e);
    return true;
}

char* g_kept = nullptr;

[[gnu::noinline]] void leakOfOurs() {
    char* block = new char[4096];
    std::memset(block, 1, 4096);
    g_kept = block;
    g_kept = nullptr;  // lost: nothing points at the block any more
}

}  // namespace

int main(int argc, char** argv) {
    const bool ours = argc > 1 && std::strcmp(argv[1], "ours") == 0;
    if (!meetTheSessionBus()) {
        std::puts("no libdbus-1.so.3 here");
        return 77;
    }
    if (ours) leakOfOurs();
    return 0;
}
