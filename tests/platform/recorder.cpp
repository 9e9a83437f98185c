// Stands in for a desktop application: writes its arguments, each followed by
// a NUL byte, to $RVT_RECORDER_OUT (atomically, via a rename); with
// $RVT_RECORDER_ENV_OUT set, its environment there first, the same way.
#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

int main(int argc, char** argv) {
    const char* out = std::getenv("RVT_RECORDER_OUT");
    if (!out || !*out) return 2;
    if (const char* envOut = std::getenv("RVT_RECORDER_ENV_OUT"); envOut && *envOut) {
        const std::string part = std::string(envOut) + ".part";
        std::FILE* e = std::fopen(part.c_str(), "wb");
        if (!e) return 3;
        for (char** v = environ; *v; ++v) {
            std::fputs(*v, e);
            std::fputc('\0', e);
        }
        std::fclose(e);
        if (std::rename(part.c_str(), envOut) != 0) return 4;
    }
    const std::string tmp = std::string(out) + ".part";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return 3;
    for (int i = 1; i < argc; ++i) {
        std::fputs(argv[i], f);
        std::fputc('\0', f);
    }
    std::fclose(f);
    return std::rename(tmp.c_str(), out) == 0 ? 0 : 4;
}
