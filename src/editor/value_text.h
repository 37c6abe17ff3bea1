// Numbers as the editor shows them, with a "." decimal point whatever the process locale.
#pragma once

#include <string>

std::string wholeText(int value);
// At least `digits` digits, zero-padded ("%02d").
std::string paddedText(int value, int digits);
std::string fixedText(double value, int decimals);        // "%.*f"
std::string signedFixedText(double value, int decimals);  // "%+.*f"
std::string signedWholeText(int value);                   // "%+d"
