#pragma once

namespace hr {
// Sets the C library's allocator up for the game (one arena; large blocks mapped and given back when
// freed). Called first thing in main, before any thread starts. Returns whether it could: false where the
// C library has no such settings (the browser's build, a sanitizer's allocator).
bool tuneAllocator();
}  // namespace hr
