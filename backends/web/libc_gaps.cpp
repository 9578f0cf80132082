// What emscripten's C library leaves out and the engine's desktop code refers to. A page or node has no
// processes to start: spawning fails with ENOSYS, and the caller reports it as it would any failure.
#include <cerrno>
#include <spawn.h>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
    return ENOSYS;
}
