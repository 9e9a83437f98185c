// The launcher as the disc runtime holds it: a library that the start
// program at the disc's root loads once it has found the runtime folder and
// the libraries the host lacks.
#include "launcher/Program.h"

extern "C" __attribute__((visibility("default"))) int rvt_launcher_main(int argc, char** argv, const char* runtimeDir) {
    return rvt::launcher::RunLauncher(argc, argv, runtimeDir);
}
