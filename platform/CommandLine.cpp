/*
 * Turns the program's arguments into one action (run, show help, show version or fail) and at most
 * one path, accepting a local file URI in place of a path. ParseCommandLine only reads the list.
 * AnswerHelpAndVersion and TakePathArgument each parse argv again and print help, version or an
 * error. They hand back either an exit code (0 or 1 after printing, 2 for a usage error) or the
 * path the caller should run with.
 */
#include "platform/CommandLine.h"

#include <QByteArray>
#include <QUrl>
#include <cstdio>
#include <strings.h>

namespace rvt::platform {

namespace {

CommandLine Failure(std::string problem) {
    CommandLine c;
    c.action = CommandLine::Fail;
    c.problem = std::move(problem);
    return c;
}

bool IsFileUri(const std::string& a) { return a.size() >= 5 && ::strncasecmp(a.c_str(), "file:", 5) == 0; }

std::vector<std::string> Arguments(int argc, char** argv) {
    std::vector<std::string> args;
    // Starts at 1 to leave out the program name.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

}  // namespace

const char* ProgramVersion() { return RVT_VERSION; }

std::optional<std::string> LocalPathFromFileUri(const std::string& uri) {
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(uri), QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) return std::nullopt;
    // Another machine's file, or a query or fragment, names nothing here.
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) return std::nullopt;
    if (url.hasQuery() || url.hasFragment()) return std::nullopt;
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    // A URI without an absolute path, such as "file:a", is refused.
    if (!path.startsWith('/')) return std::nullopt;
    return path.toStdString();
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    // Help and version win over everything before "--", even an unknown option or extra paths, so
    // "prog -x --help" shows help, while "prog -- --help" treats "--help" as a path.
    for (const std::string& a : arguments) {
        if (a == "--") break;
        if (a == "--help" || a == "-h") return {CommandLine::ShowHelp, std::nullopt, {}};
        if (a == "--version") return {CommandLine::ShowVersion, std::nullopt, {}};
    }
    bool options = true;
    std::vector<std::string> paths;
    for (const std::string& a : arguments) {
        if (options && a == "--") {
            options = false;
        } else if (options && a.size() > 1 && a[0] == '-') {
            return Failure("unknown option '" + a + "'");
        } else {
            paths.push_back(a);
        }
    }
    if (paths.size() > 1) return Failure("more than one path given");
    CommandLine c;
    // With no path the default-constructed result is returned, with no path set.
    if (paths.empty()) return c;
    const std::string& p = paths.front();
    if (p.empty()) return Failure("the path is empty");
    if (IsFileUri(p)) {
        c.path = LocalPathFromFileUri(p);
        if (!c.path) return Failure("'" + p + "' is not the URI of a local file");
    } else {
        c.path = p;
    }
    return c;
}

std::optional<int> AnswerHelpAndVersion(int argc, char** argv, const ProgramUsage& usage) {
    const CommandLine c = ParseCommandLine(Arguments(argc, argv));
    if (c.action == CommandLine::ShowHelp) {
        std::fputs(usage.usage, stdout);
    } else if (c.action == CommandLine::ShowVersion) {
        std::printf("%s %s\n", usage.program, ProgramVersion());
    } else {
        return std::nullopt;
    }
    // Exit code 1 reports output that could not be written, such as a closed standard output.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

PathArgument TakePathArgument(int argc, char** argv, const ProgramUsage& usage) {
    const CommandLine c = ParseCommandLine(Arguments(argc, argv));
    switch (c.action) {
    case CommandLine::Run: return {c.path, std::nullopt};
    case CommandLine::Fail:
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", usage.program, c.problem.c_str(),
                     usage.program);
        return {std::nullopt, 2};
    // For help or version, the arguments are parsed again and the answer is printed there.
    default: return {std::nullopt, AnswerHelpAndVersion(argc, argv, usage)};
    }
}

}  // namespace rvt::platform
