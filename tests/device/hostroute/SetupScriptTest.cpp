/*
 * Runs the setup tool named by KW_SETUP_TOOL through the shell and checks its exit status and its
 * combined output. The printed rules must give uaccess tags to the uhid and uinput nodes and to
 * the hidraw and event nodes of each keyboard id passed, and never set MODE or GROUP. An id that
 * is not four hex digits on each side makes the tool exit with status 2 and print no rule.
 * Installing without root makes it exit with status 1. RunSetup is the only way the tests reach
 * the tool, and each test checks the Result it returns.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// status stays -1 when popen fails or when the tool did not exit normally, so a crash can never
// pass as status 0, 1 or 2.
struct Result {
    int status = -1;
    std::string output;
};

Result RunSetup(const std::string& arguments) {
    Result result;
    // Merging stderr into the captured output lets the tests read error messages such as "must run
    // as root". The arguments are passed to the shell unquoted, so quotes inside an id are parsed
    // by the shell before the tool sees them.
    const std::string command = std::string(KW_SETUP_TOOL) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    std::array<char, 512> buffer{};
    // fgets reads at most 511 characters per call, so a longer line arrives in pieces that are
    // appended in order.
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr)
        result.output += buffer.data();
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(SetupScript, PrintsRulesForTheUserOnlyAndInstallsNothing) {
    const Result result = RunSetup("--print-rules --keyboard 1209:00ab --keyboard 258A:0001");
    ASSERT_EQ(result.status, 0) << result.output;
    const std::string& rules = result.output;
    EXPECT_NE(rules.find("KERNEL==\"uhid\", SUBSYSTEM==\"misc\", TAG+=\"uaccess\""), std::string::npos);
    EXPECT_NE(rules.find("KERNEL==\"uinput\", SUBSYSTEM==\"misc\", TAG+=\"uaccess\""), std::string::npos);
    // The id was given as lower-case "00ab" and must appear upper-cased in the rule.
    EXPECT_NE(rules.find("SUBSYSTEM==\"hidraw\", KERNELS==\"*:1209:00AB.*\", TAG+=\"uaccess\""),
              std::string::npos);
    EXPECT_NE(
        rules.find("SUBSYSTEM==\"input\", KERNEL==\"event*\", KERNELS==\"*:258A:0001.*\", TAG+=\"uaccess\""),
        std::string::npos);
    // Nothing is opened to everyone.
    EXPECT_EQ(rules.find("MODE"), std::string::npos);
    EXPECT_EQ(rules.find("GROUP"), std::string::npos);
}

TEST(SetupScript, RefusesIdsThatAreNotFourHexDigits) {
    // Covers a missing product part, a one-digit product, a non-hex digit, a trailing escaped
    // quote, a quoted id with an option inside, and a single-quoted id. Each must be refused as a
    // whole: status 2 and not a single rule line.
    for (const char* id :
         {"1209", "1209:1", "12G9:0001", "1209:0001\\\"", "\"1209:0001 --remove\"", "'x:y'"}) {
        SCOPED_TRACE(id);
        const Result result = RunSetup(std::string("--print-rules --keyboard ") + id);
        EXPECT_EQ(result.status, 2) << result.output;
        EXPECT_EQ(result.output.find("TAG+="), std::string::npos);
    }
    EXPECT_EQ(RunSetup("--bogus").status, 2);
}

TEST(SetupScript, InstallingNeedsRoot) {
    // Without --print-rules the tool installs for real, so a root run would change the machine.
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root: installing would change this machine's udev rules";
    const Result result = RunSetup("--keyboard 1209:0001");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("must run as root"), std::string::npos);
}

} // namespace
