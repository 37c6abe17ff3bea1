// UTF-8 to the UTF-16 of the Windows file and library functions.
#pragma once

#include <string>

std::wstring widenUtf8(const std::string& text);
