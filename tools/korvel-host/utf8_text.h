// The command line and file names as UTF-8 on every platform. Windows hands a program its command
// line in UTF-16 and opens narrow names in the ANSI code page, which cannot spell every name.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

std::vector<std::string> utf8Arguments(int argc, char** argv);
std::FILE* openUtf8File(const std::string& path, const char* mode);
