// The sanitizer build's leak check, in the environment the suite runs in
// (scripts/test.sh): it must stay on, and it must survive a process whose
// dynamically loaded code keeps thread-local storage in a block that starts
// 16 bytes into a page, as the OpenGL driver's code generator's block does in
// some runs. Without intercept_tls_get_addr=0 the sanitizer runtime takes the
// 16 bytes before such a block for a size and an address, and the leak check
// crashes ("Tracer caught signal 11") at exit.
#include <gtest/gtest.h>

#include "run.h"

using namespace zeltest;

namespace {

RunResult runDtlsProbe(const std::vector<std::string> &extra) {
    RunOptions options;
    options.headless = false;
    options.trace = false;
    options.timeoutSeconds = 60;
    options.arguments = {std::string(ZEL_BINARY_DIR) + "/dtls_probe/dtls_module.so"};
    options.arguments.insert(options.arguments.end(), extra.begin(), extra.end());
    return runProgram(programPath("dtls_probe"), "", options);
}

}  // namespace

TEST(LeakCheck, SurvivesTlsBlockSixteenBytesIntoAPage) {
    RunResult run = runDtlsProbe({});
    // The probe placed the block where the runtime misreads it; if the
    // allocator's layout changed, this test no longer shows anything.
    EXPECT_NE(run.out.find("tls offset 16\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Tracer caught"), std::string::npos) << run.err;
}

TEST(LeakCheck, ReportsALostBlockAndNotOneKeptInDynamicTls) {
    RunResult run = runDtlsProbe({"leak"});
    EXPECT_NE(run.out.find("tls offset 16\n"), std::string::npos) << run.out;
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("Direct leak of 77 byte(s) in 1 object(s)"), std::string::npos) << run.err;
    // The block the module's TLS refers to is still reachable at exit.
    EXPECT_EQ(run.err.find("1000 byte(s)"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Tracer caught"), std::string::npos) << run.err;
}
