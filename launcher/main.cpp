// RVTLauncher: starts a movie disc from its root folder.
#include "launcher/Program.h"

int main(int argc, char** argv) { return rvt::launcher::RunLauncher(argc, argv); }
