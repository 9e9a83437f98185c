// The command line of both programs: options, the one path, file:// URIs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/CommandLine.h"

using rvt::platform::CommandLine;
using rvt::platform::LocalPathFromFileUri;
using rvt::platform::ParseCommandLine;

namespace {

// One table row: the arguments, the expected action and, for Run, the expected path.
struct ParseCase {
    const char* name;
    std::vector<std::string> args;
    CommandLine::Action action;
    std::optional<std::string> path;
};

// Printing a case by its name keeps failure output readable.
std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << c.name; }

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, GivesTheActionAndThePath) {
    const ParseCase& c = GetParam();
    const CommandLine got = ParseCommandLine(c.args);
    // On a mismatch, got.problem is printed to show why the parser chose its action.
    EXPECT_EQ(got.action, c.action) << got.problem;
    EXPECT_EQ(got.path, c.path);
    // A problem text is present exactly when the action is Fail; Run, ShowHelp and ShowVersion
    // carry none.
    EXPECT_EQ(got.problem.empty(), c.action != CommandLine::Fail);
}

// The path must come back byte for byte; the escaped URI case below decodes %E9 to this same byte.
const std::string kLatin1Name = "/discs/Caf\xe9";  // not UTF-8: kept as bytes

// Rules covered: an escaped byte or # in a URI is decoded, while a bare # is a fragment and fails;
// only an empty host or localhost is accepted; other schemes stay plain paths; help wins even
// after an unknown option; version wins over a path; "--" turns everything after it into paths.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ParseTest,
    ::testing::Values(ParseCase{"Nothing", {}, CommandLine::Run, std::nullopt},
                      ParseCase{"RelativePath", {"disc"}, CommandLine::Run, "disc"},
                      ParseCase{"PathWithSpaces", {"/media/my disc"}, CommandLine::Run, "/media/my disc"},
                      ParseCase{"BytesKept", {kLatin1Name}, CommandLine::Run, kLatin1Name},
                      ParseCase{"FileUri", {"file:///media/my%20disc"}, CommandLine::Run, "/media/my disc"},
                      ParseCase{"FileUriLocalhost", {"file://localhost/media/disc/"}, CommandLine::Run, "/media/disc/"},
                      ParseCase{"FileUriShortForm", {"file:/media/disc"}, CommandLine::Run, "/media/disc"},
                      ParseCase{"FileUriCaseOfScheme", {"FILE:///a"}, CommandLine::Run, "/a"},
                      ParseCase{"FileUriEscapedBytes", {"file:///discs/Caf%E9"}, CommandLine::Run, kLatin1Name},
                      ParseCase{"FileUriEscapedHash", {"file:///discs/%231"}, CommandLine::Run, "/discs/#1"},
                      ParseCase{"FileUriOfAnotherHost", {"file://server/share"}, CommandLine::Fail, std::nullopt},
                      ParseCase{"FileUriWithFragment", {"file:///discs/#1"}, CommandLine::Fail, std::nullopt},
                      ParseCase{"OtherSchemeIsAPath", {"smb://server/share"}, CommandLine::Run, "smb://server/share"},
                      ParseCase{"Help", {"--help"}, CommandLine::ShowHelp, std::nullopt},
                      ParseCase{"ShortHelp", {"-h"}, CommandLine::ShowHelp, std::nullopt},
                      ParseCase{"HelpWinsOverAWrongOption", {"--bad", "--help"}, CommandLine::ShowHelp, std::nullopt},
                      ParseCase{"Version", {"disc", "--version"}, CommandLine::ShowVersion, std::nullopt},
                      ParseCase{"UnknownOption", {"--verbose"}, CommandLine::Fail, std::nullopt},
                      ParseCase{"TwoPaths", {"a", "b"}, CommandLine::Fail, std::nullopt},
                      ParseCase{"EmptyPath", {""}, CommandLine::Fail, std::nullopt},
                      ParseCase{"DashDashEndsOptions", {"--", "--help"}, CommandLine::Run, "--help"},
                      ParseCase{"LoneDashIsAPath", {"-"}, CommandLine::Run, "-"}),
    [](const ::testing::TestParamInfo<ParseCase>& p) { return std::string(p.param.name); });

TEST(FileUri, NamesOnlyLocalAbsolutePaths) {
    EXPECT_EQ(LocalPathFromFileUri("file:///"), "/");
    EXPECT_EQ(LocalPathFromFileUri("file://"), std::nullopt);
    EXPECT_EQ(LocalPathFromFileUri("file:relative"), std::nullopt);
    EXPECT_EQ(LocalPathFromFileUri("file:///a?b=1"), std::nullopt);
    EXPECT_EQ(LocalPathFromFileUri("http://localhost/a"), std::nullopt);
}

}  // namespace
