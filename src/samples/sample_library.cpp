#include "samples/sample_library.h"

void scanSampleLibrary(SampleLibrary&) {}
