// libFuzzer target: the RIP's HP-GL/2 analysis engine (decoder, interpreter and the bounding box)
// over a page file read through the buffered reader, run step by step as the document analyzer
// does. Every step consumes input, so a run that outlasts the file's bytes is a hang.
#include "engine/QuorbHP2.h"
#include "quorb/io/Streams.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int fd = memfd_create("page", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    auto* stream = new quorb::io::BufferedInputFileStream(path.c_str(), 4096);
    {
        rip::PageAnalysisResult result;
        std::unique_ptr<rip::IAnalysisEngine> engine = rip::CreateHP2Engine(rip::EngineSettings {}, *stream, result);
        std::size_t steps = 0;
        while (engine->Run() == rip::kEngineContinue)
            if (++steps > 4 * size + 64)
                std::abort();
    }
    stream->release();
    return 0;
}
