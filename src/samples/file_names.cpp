/*
 * Converts file names between paths and plain text, and compares them. Display text and the
 * extension test go through sevenBitText, which loses information and cannot be turned back into a
 * path; utf8Path and pathFromUtf8 are the pair that carries a whole path as text.
 */
#include "samples/file_names.h"

#include <algorithm>
#include <exception>

namespace {

// Folds only A to Z, whatever the locale; accented letters keep their case.
template <typename Char>
Char lowerUnit(Char c) {
  return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

// One character per code unit, its upper bits dropped: U+00E9 comes out as 'i'.
template <typename Units>
std::string lowSevenBits(const Units& units) {
  std::string text(units.size(), '\0');
  std::transform(units.begin(), units.end(), text.begin(), [](auto unit) { return static_cast<char>(unit & 0x7F); });
  return text;
}

}  // namespace

std::string sevenBitText(const std::filesystem::path& name) {
  // A Linux name need not be UTF-8; its bytes stand in for code units then.
  try {
    return lowSevenBits(name.u16string());
  } catch (const std::exception&) {
    return lowSevenBits(name.native());
  }
}

std::string lowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), lowerUnit<char>);
  return text;
}

std::string displayFileName(const std::filesystem::path& path) { return sevenBitText(path.filename()); }

std::string nameWithoutExtension(const std::filesystem::path& name) {
  std::string text = sevenBitText(name.filename());
  const std::size_t dot = text.rfind('.');
  return dot == std::string::npos ? text : text.substr(0, dot);
}

bool isAudioFileName(const std::filesystem::path& name) {
  std::string extension = lowerAscii(sevenBitText(name.filename()));
  const std::size_t dot = extension.rfind('.');
  // Keeps the dot, so "Kick.WAV" is tested as ".wav"; a name without one becomes empty and matches
  // nothing.
  extension.erase(0, dot == std::string::npos ? extension.size() : dot);
  return extension == ".wav" || extension == ".aif" || extension == ".aiff";
}

// Compares unit by unit without normalizing: "a/b" and "a//b" differ.
bool samePathIgnoringCase(const std::filesystem::path& a, const std::filesystem::path& b) {
  const auto& x = a.native();
  const auto& y = b.native();
  return x.size() == y.size() &&
         std::equal(x.begin(), x.end(), y.begin(), [](auto p, auto q) { return lowerUnit(p) == lowerUnit(q); });
}

std::string utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

bool pathFromUtf8(const std::string& text, std::filesystem::path& path) {
  // Windows converts to UTF-16 and refuses malformed sequences by throwing.
  try {
    // A throw comes before the assignment, so `path` keeps its old value on failure.
    path = std::filesystem::path(std::u8string(text.begin(), text.end()));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
