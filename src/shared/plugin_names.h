// How the plug-in names itself, to hosts, in files and in reports.
#pragma once

constexpr const char* kEffectName = "KorvelVesko";
constexpr const char* kVendorName = "Korvel Audio";
constexpr const char* kProductName = "KorvelVesko Drum Sampler";
constexpr const char* kVersionText = "3.6.0";
constexpr int kVendorVersion = 3600;
