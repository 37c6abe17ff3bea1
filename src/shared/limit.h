// A value held to lo..hi, for lo <= hi. NaN falls to lo, so a garbage argument never reaches a
// coefficient; in the shape of maxss and minss, so it compiles without branches. The limits'
// type is the type it works in.
#pragma once

#include <type_traits>

template <typename T>
[[gnu::always_inline]] constexpr T limit(std::type_identity_t<T> x, T lo, T hi) {
  const T atLeastLo = x > lo ? x : lo;
  return atLeastLo < hi ? atLeastLo : hi;
}
