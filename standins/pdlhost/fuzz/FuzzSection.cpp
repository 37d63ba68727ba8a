// libFuzzer target: one section of the language named QEL_FUZZ_LANGUAGE through the kernel library
// as the stand-in host drives it (settings, data in blocks, frames accepted, rendered in strips and
// secured), at 100 dpi; the host renders pages of up to 2 MiB, 1-bit (a larger one it secures
// unrendered, as it does past 1 GiB), so that one input stays fast: a contone image spread over a
// 4.7 x 1 m page (72 million pixels, 9 MB) took over 20 s to halftone in this build. The first
// input byte picks the colour mode of the section (bit 0: contone images handed to the kernel,
// bits 1-2: colour mode 0-3). With QEL_FUZZ_TRACE set the host's trace goes to standard error.
#include "kernel/include/QzLanguages.h"
#include "pdlhost/ScriptedHost.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string_view>

namespace {
constexpr int32_t kEmulation = [] {
    for (const qz::Language& l : qz::kLanguages)
        if (std::string_view(l.name) == QEL_FUZZ_LANGUAGE)
            return l.emulation;
    return -1;
}();
static_assert(kEmulation >= 0, "QEL_FUZZ_LANGUAGE names a language the kernel reads");
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    pdlhost::Script script;
    script.colorModeSupported = 1;
    script.maxBufferBytes = 2u << 20;
    // A header may declare any size: the heap grows at most to 64 MiB for it.
    script.heapLimit = 64 << 20;
    pdlhost::Section section;
    section.emulation = kEmulation;
    section.resolution = 100;
    section.ditherAtInterpretation = data[0] & 1 ? 0 : 1;
    section.colorMode = (data[0] >> 1) & 3;
    section.data.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    script.sections.push_back(std::move(section));
    pdlhost::ScriptedHost host(std::move(script));
    if (std::getenv("QEL_FUZZ_TRACE"))
        host.setTraceSink(&std::cerr);
    host.run();
    return 0;
}
