/*
 * Checks that HandOver::Start refuses a missing path, a symlink, a folder, a declined or absent
 * confirmation and a file without execute permission, each with an error text, and that it starts
 * a regular executable only after asking once. The asks column shows which refusals come before
 * the question and which after it: the non-executable file is asked about and still refused. The
 * started script's exit status of 7 proves that the file itself ran.
 */
#include "app/update/HandOver.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace kw {
namespace {

TEST(HandOverTest, StartsOnlyARegularProgramAfterConfirmation) {
    test::TempDir dir;
    const auto program = dir / "Keyboard-Software-2.0";
    test::WriteFile(program, "#!/bin/sh\nexit 7\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::filesystem::create_symlink(program, dir / "link");
    std::filesystem::create_directory(dir / "folder");
    test::WriteFile(dir / "plain", "#!/bin/sh\nexit 0\n"); // not executable

    int asked = 0;
    // Counts each question and always answers yes, since asked is never negative before the
    // increment.
    const HandOver::Confirm yes = [&](const std::filesystem::path&) { return ++asked > 0; };
    const struct {
        const char* what;
        std::filesystem::path path;
        HandOver::Confirm confirm;
        int asks;
    } refused[] = {
        {"missing", dir / "missing", yes, 0},
        {"link", dir / "link", yes, 0},
        {"folder", dir / "folder", yes, 0},
        {"declined", program, [&](const std::filesystem::path&) { return !++asked; }, 1},
        {"nobody asked", program, nullptr, 0},
        {"cannot be run", dir / "plain", yes, 1},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        asked = 0;
        const HandOverResult result = HandOver::Start(c.path, c.confirm);
        EXPECT_FALSE(result.started);
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(asked, c.asks);
    }

    asked = 0;
    const HandOverResult result = HandOver::Start(program, yes);
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_EQ(asked, 1);
    int status = 0;
    ASSERT_EQ(::waitpid(result.pid, &status, 0), result.pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

} // namespace
} // namespace kw
