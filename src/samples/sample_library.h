// The user's sample folders and the library's per-category file lists.
#pragma once

struct SampleLibrary {
};

// The first scan, at creation.
void scanSampleLibrary(SampleLibrary& library);
