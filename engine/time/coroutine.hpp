#pragma once
// The coroutine support of the standard library in use: <coroutine>, or the older libc++ of the WebAssembly
// toolchain, which has the same types under std::experimental.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
