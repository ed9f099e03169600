#pragma once

// Emscripten 3.1.6 ships libc++ 13, which lacks a few C++20 library pieces
// that its compiler can already do. The web build includes this header first
// in every source (the top CMakeLists.txt); any other build never sees it.

#include <bit>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
// The object representation of `from` as a To.
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>) constexpr To
    bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
