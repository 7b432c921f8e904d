#pragma once
// Emscripten 3.1.6's libc++ predates std::bit_cast, which the show uses; its clang has
// the builtin the standard one is made of. Included ahead of every web build source.
#include <bit>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
} // namespace std
#endif
