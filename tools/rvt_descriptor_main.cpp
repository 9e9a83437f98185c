// rvt-descriptor: shows a movie descriptor as the launcher reads it.
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "DescriptorJson.h"

namespace {

// Printed after every usage error and for --help.
const char* kUsage = "Usage: rvt-descriptor show [--json] FILE\n"
                     "\n"
                     "Reads FILE as the launcher reads its movie descriptor and prints the\n"
                     "sixteen fields, one \"Name: value\" line each, or one JSON object with --json.\n"
                     "Texts are printed in UTF-8, read as the launcher shows them: as UTF-8 where\n"
                     "they are valid UTF-8, otherwise as Windows-1252.\n"
                     "\n"
                     "Exit status: 0 read without error, 1 input/output error (the fields read\n"
                     "so far are still printed), 2 wrong usage.\n";

int Usage(const char* problem) {
    std::fprintf(stderr, "rvt-descriptor: %s\n%s", problem, kUsage);
    return 2;
}

// Output sink for both writers; writing by size means bytes after an embedded NUL are kept too.
void WriteAll(std::string_view s) { std::fwrite(s.data(), 1, s.size(), stdout); }

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("rvt-descriptor %s\n", RVT_VERSION);
        return 0;
    }
    // show is the only command.
    if (argc < 2 || std::strcmp(argv[1], "show") != 0) return Usage(argc < 2 ? "missing command" : "unknown command");

    bool json = false;
    const char* file = nullptr;
    bool options = true;
    for (int i = 2; i < argc; ++i) {
        const char* a = argv[i];
        if (options && std::strcmp(a, "--") == 0) {
            options = false;
        } else if (options && std::strcmp(a, "--json") == 0) {
            json = true;
        } else if (options && a[0] == '-' && a[1] != '\0') {
            return Usage((std::string("unknown option ") + a).c_str());
        } else if (!file) {
            file = a;
        } else {
            return Usage("more than one FILE");
        }
    }
    if (!file) return Usage("missing FILE");

    rvt::TMovieDescriptor d;
    std::optional<rvt::ReadFailure> failure;
    try {
        rvt::LoadMovieDescriptor(d, file);
    } catch (const rvt::EInOutError& e) {
        // The descriptor may be partly filled when the read stops; the fields read so far are
        // still printed below.
        failure = rvt::ReadFailure{e.ErrorCode(), e.what()};
    } catch (const std::bad_alloc&) {
        // A line longer than this machine can hold.
        failure = rvt::ReadFailure{8, "Out of memory"};
    }

    // The JSON form carries the failure inside it, while the text form reports it on stderr
    // afterwards.
    if (json)
        rvt::WriteDescriptorJson(d, failure, WriteAll);
    else
        rvt::WriteDescriptorText(d, WriteAll);
    // Flushed before the stderr message, so the fields come out first when both streams go to one
    // terminal.
    std::fflush(stdout);
    if (failure) {
        if (!json)
            std::fprintf(stderr, "rvt-descriptor: %s: %s (code %d)\n", file, failure->message.c_str(), failure->code);
        // The status is 1 even though the fields read so far were printed.
        return 1;
    }
    return 0;
}
