// The HP-GL/2 engine is not part of the plug-in yet: every analysis ends failed.
#include "redaz/Engine.h"

namespace rip {

namespace {

class NoEngine final : public IAnalysisEngine {
public:
    std::uint32_t Run() override { return 0x200000; }
};

} // namespace

std::unique_ptr<IAnalysisEngine> CreateEngine(const EngineSettings&, quorb::io::IInputFileStream&, PageAnalysisResult&)
{
    return std::make_unique<NoEngine>();
}

} // namespace rip
