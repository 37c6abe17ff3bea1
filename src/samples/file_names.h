// How the sample library names files: display names, audio extensions, paths kept as UTF-8.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

constexpr std::size_t kLongestPathBytes = 32767;  // of UTF-8: the longest path Windows opens

// Each UTF-16 code unit of the name reduced to its low 7 bits: the narrow display text.
std::string sevenBitText(const std::filesystem::path& name);
// A-Z as a-z; every other byte as it is.
std::string lowerAscii(std::string text);
// The file name with its extension, as a pad shows it.
std::string displayFileName(const std::filesystem::path& path);
// The display name without the part from its last '.' (so ".wav" alone gives an empty name).
std::string nameWithoutExtension(const std::filesystem::path& name);
// ".wav", ".aif" or ".aiff" in any case. Only WAV files load; the others are listed and offered.
bool isAudioFileName(const std::filesystem::path& name);
// Case-insensitive over ASCII letters, as Windows compares paths.
bool samePathIgnoringCase(const std::filesystem::path& a, const std::filesystem::path& b);

// Paths as the project keeps them. A text that is no valid path on this system gives false.
std::string utf8Path(const std::filesystem::path& path);
bool pathFromUtf8(const std::string& text, std::filesystem::path& path);
