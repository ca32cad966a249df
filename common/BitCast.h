#pragma once

#include <type_traits>

// The bits of one value read as another type of the same size, as
// std::bit_cast does. Written with the compiler's built-in so that C++
// libraries without std::bit_cast (emscripten's) build the same code; GCC and
// clang both provide it, and it is constexpr like the standard one.
template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To bitCast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
