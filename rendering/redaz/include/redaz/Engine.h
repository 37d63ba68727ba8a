#pragma once
// The seam between the RIP's document analyzer and the HP-GL/2 engine: the analyzer constructs
// one engine per analysis and calls its run step until it answers non-zero. The library that
// links the RIP defines CreateEngine.
#include <cstdint>
#include <memory>

namespace quorb::io {
class IInputFileStream;
}

namespace rip {

struct EngineSettings {
    std::int32_t resolution { 300 };
    std::int32_t rasterBudget { 0x20000 };
};

// What one page analysis found: the plot size and the inked box in device dots.
struct PageAnalysisResult {
    std::uint32_t widthInDots { 0 };
    std::uint32_t heightInDots { 0 };
    std::uint32_t resolutionX { 0 };
    std::uint32_t resolutionY { 0 };
    std::uint32_t reserved1 { 6 };
    std::uint32_t reserved2 { 0 };
    std::int32_t inkedX0 { 0 };
    std::int32_t inkedY0 { 0 };
    std::int32_t inkedX1 { 0 };
    std::int32_t inkedY1 { 0 };
    std::uint8_t flag1 { 0 };
    std::uint8_t hasInkedArea { 0 };
    std::uint8_t flag2 { 1 };
};

// Result words of a run step: 0 go on, 1 end of input (success); anything else ends a failed run.
inline constexpr std::uint32_t kEngineContinue = 0;
inline constexpr std::uint32_t kEngineEndOfInput = 1;

class IAnalysisEngine {
public:
    virtual ~IAnalysisEngine() = default;
    virtual std::uint32_t Run() = 0;
};

// Defined by the plug-in: the engine over the document's stream, filling `result`.
std::unique_ptr<IAnalysisEngine> CreateEngine(
    const EngineSettings& settings, quorb::io::IInputFileStream& stream, PageAnalysisResult& result);

} // namespace rip
