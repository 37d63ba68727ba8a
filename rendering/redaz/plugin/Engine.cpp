// The plug-in's analyzer runs the HP-GL/2 engine.
#include "engine/QuorbHP2.h"

namespace rip {

std::unique_ptr<IAnalysisEngine> CreateEngine(
    const EngineSettings& settings, quorb::io::IInputFileStream& stream, PageAnalysisResult& result)
{
    return CreateHP2Engine(settings, stream, result);
}

} // namespace rip
