// The families the editor's text is set in, most wanted first. A machine without the first (Wine
// has no "Segoe UI", and its generic sans-serif family fails too) would otherwise draw no text.
#pragma once

constexpr const char* kFontFamilies[] = {"Segoe UI", "Tahoma", "Arial", "DejaVu Sans", "Liberation Sans"};
