/*
 * Passes arguments and file names through byte for byte, without conversion.
 */
#include "utf8_text.h"

std::vector<std::string> utf8Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

std::FILE* openUtf8File(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }
