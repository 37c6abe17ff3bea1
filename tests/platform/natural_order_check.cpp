// One table of name pairs that the natural order of every platform must put the same way: run
// natively against our own comparison and under Wine against the shell's StrCmpLogicalW. The shell
// also sorts accented letters beside their base letters; ours puts them after z, so the table keeps
// to ASCII where names differ.
#include <cstdio>
#include <filesystem>

#include "platform/os.h"

namespace {

struct Case {
  const char8_t* first;
  const char8_t* second;
  int order;  // of first against second
};

constexpr Case kCases[] = {
    {u8"Kick 2.wav", u8"Kick 10.wav", -1},
    {u8"kick10.wav", u8"Kick2.wav", 1},
    {u8"kick1.WAV", u8"Kick2.wav", -1},
    {u8"file9.wav", u8"file10.wav", -1},
    {u8"x1y2", u8"x1y10", -1},
    {u8"10_Toms", u8"2_Snares", 1},
    {u8"snare 100", u8"snare 99", 1},
    {u8"abc", u8"ABC", 0},
    {u8"Snare", u8"snare", 0},
    {u8"a", u8"b", -1},
    {u8"B", u8"a", 1},
    {u8"a1", u8"ab", -1},
    {u8"ab", u8"a1", 1},
    {u8"a_b", u8"a1", 1},
    {u8"", u8"a", -1},
    {u8"a", u8"", 1},
    {u8"snare", u8"snare 1", -1},
    {u8"kick.wav", u8"kick 2.wav", 1},
    {u8"Loop 3 120bpm", u8"Loop 3 90bpm", 1},
    {u8"Take 007", u8"Take 7", 0},
    {u8"99999999999", u8"100000000000", -1},
    {u8"a-b", u8"ab", -1},
    {u8"a b", u8"a.b", -1},
    {u8"\u00c4ra 2", u8"\u00c4ra 10", -1},
};

int sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

}  // namespace

int main() {
  int failures = 0;
  for (const Case& c : kCases) {
    const std::filesystem::path first(c.first), second(c.second);
    for (const int flip : {1, -1}) {
      const int order = flip == 1 ? os::naturalCompare(first, second) : os::naturalCompare(second, first);
      if (sign(order) == c.order * flip) continue;
      std::printf("\"%s\" against \"%s\": %d, expected %d\n", reinterpret_cast<const char*>(flip == 1 ? c.first : c.second),
                  reinterpret_cast<const char*>(flip == 1 ? c.second : c.first), sign(order), c.order * flip);
      ++failures;
    }
  }
  std::printf("%d of %zu name pairs in natural order\n", static_cast<int>(2 * std::size(kCases)) - failures,
              2 * std::size(kCases));
  return failures == 0 ? 0 : 1;
}
