// The only translation unit of the builder that holds the Z80 core: on the
// host GCC pins the core's PC to r15 for every function here (z80_core.h),
// so nothing else lives in this file, and its callers go through
// runMachine (tape_preload.cpp), which keeps r15 for them.
#include "machine/spectrum_run.h"

extern "C" void tmbPreloadRunSpectrum() { tmb::runSpectrum(); }
