// The kernel library's exported class as a host meets it: the version texts, and a host that
// forgets its IPil gets messages, not a crash, from every call that needs the kernel's objects.
#include "kernel/include/QzPdlQuorb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingLog : public IMsgLog {
public:
    void log(int severity, int, const char* text, const void*, int) override
    {
        lines.push_back(std::to_string(severity) + " " + text);
    }
    std::vector<std::string> lines;
};

TEST(KernelApi, VersionTexts)
{
    QzPdlQuorb kernel;
    EXPECT_STREQ(kernel.quorbGetKernelVersion(), "13.2.8_RC1");
    EXPECT_STREQ(kernel.quorbGetPdlVersion(), "2.5.8_RC1");
}

TEST(KernelApi, WithoutIPilNothingIsCreatedAndStartReturns)
{
    RecordingLog log;
    QzPdlQuorb kernel;
    kernel.quorbInit(1 << 20, 1, nullptr, nullptr, &log);
    kernel.quorbStart();
    kernel.quorbExit();
    EXPECT_EQ(log.lines,
        (std::vector<std::string> { "1 QzPdlQuorb::quorbInit: ERROR: No IPil interface address was provided!",
            "1 QzPdlQuorb::quorbStart: ERROR: PDL internal objects not initialized.",
            "1 QzPdlQuorb::quorbExit: ERROR: PDL internal objects not initialized." }));
}

} // namespace
