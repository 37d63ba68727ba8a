// Parsing a document whose one attribute value is long, at growing lengths. The parser is
// handed the whole document at once, so the time grows with the length, not its square:
// bytes per second stay level from 1 MiB to 32 MiB.
#include <benchmark/benchmark.h>

#include <string>

#include "LtXmlLib20/LtXmlLib20.h"
#include "plat/Text.h"

namespace {

void LongAttribute(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    const std::string document = "<a v='" + std::string(length, 'x') + "'/>";
    for (auto _ : state) {
        try {
            auto parsed = LtXmlLib20::CXmlDocument::LoadBytes(
                document.data(), document.size(), LtXmlLib20::CSerializationContext::GetDefaultContext());
            benchmark::DoNotOptimize(parsed.get());
        } catch (const LtXmlLib20::CLtException& e) {
            state.SkipWithError(plat::ToUtf8(e.GetMessageW()).c_str());
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(document.size()));
}

} // namespace

BENCHMARK(LongAttribute)->RangeMultiplier(4)->Range(1 << 20, 32 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
