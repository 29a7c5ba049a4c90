// The one place that picks the coroutine header: g++ has <coroutine>, Emscripten's libc++ 13
// only <experimental/coroutine>.
#pragma once

#if __has_include(<coroutine>) && !defined(__EMSCRIPTEN__)
#include <coroutine>
namespace sw::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace sw::coro
#else
#include <experimental/coroutine>
namespace sw::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace sw::coro
#endif
