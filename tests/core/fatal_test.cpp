// The fatal-error exit: leave graphics, print, emergency handler, exit code 1
// (a run that ends this way has failed).
#include "model/fatal.h"

#include <gtest/gtest.h>

#include <string>

#include "core_test_util.h"

namespace kadenzo {
namespace {

// Runs once with the save flag set and once clear; the calls string shows graphics are left before
// the emergency handler runs, and that the handler receives the flag.
TEST(Fatal, LeavesGraphicsPrintsSavesAndExitsWithOne) {
    for (bool save : {true, false}) {
        auto ctx = test::make_context();
        std::string calls;
        ctx->hooks.graphics_off = [&calls](Context&) { calls += "graphics_off "; };
        ctx->hooks.emergency_handler = [&calls](Context&, bool flag) {
            calls += flag ? "save " : "nosave ";
        };
        testing::internal::CaptureStdout();
        int code = -1;
        // The observable exit hook throws ExitCalled instead of ending the process, so the exit
        // code is read from the exception.
        try {
            fatal(*ctx, "Out of memory: [meterbox.c: n_name]", save);
        } catch (const test::ExitCalled& e) {
            code = e.code;
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "FATAL Error: Out of memory: [meterbox.c: n_name]\n");
        EXPECT_EQ(code, 1);
        EXPECT_EQ(calls, save ? "graphics_off save " : "graphics_off nosave ");
    }
}

// The emergency handler calls fatal again with save requested: the nested call still prints its
// message and exits, but saves stays 1, so the handler is not entered a second time.
TEST(Fatal, AFailureInsideTheEmergencySaveDoesNotSaveAgain) {
    auto ctx = test::make_context();
    int saves = 0;
    ctx->hooks.emergency_handler = [&saves](Context& c, bool) {
        ++saves;
        fatal(c, "Program Flaw: k_getnoteptr()", true);
    };
    testing::internal::CaptureStdout();
    EXPECT_THROW(fatal(*ctx, "first", true), test::ExitCalled);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "FATAL Error: first\nFATAL Error: Program Flaw: k_getnoteptr()\n");
    EXPECT_EQ(saves, 1);
}

// With no hooks passed, the Context keeps its default exit behaviour, so fatal really ends the
// child process with status 1.
TEST(FatalDeathTest, EndsTheProcessWithCodeOneByDefault) {
    EXPECT_EXIT(
        {
            Context ctx;
            fatal(ctx, "Program Flaw: k_getnoteptr()", false);
        },
        ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace kadenzo
