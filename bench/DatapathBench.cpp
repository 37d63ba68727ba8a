// The datapath library: compile time of a 500-line selector, machine throughput on a loop,
// and getdatapath runs over 30 externs.
#include "rzmu/RZMUCompiler.h"
#include "rzmu/VirtualMachine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using machine_ptr = std::unique_ptr<VirtualMachineInterface, void (*)(VirtualMachineInterface*)>;

// About 500 lines: 30 small functions and a getdatapath that reads 30 externs.
std::string selector_source()
{
    std::string s = "// generated selector\n";
    for (int f = 0; f < 30; ++f) {
        const std::string n = std::to_string(f);
        s += "function rule" + n + "(value)\n{\n    var score = 0;\n"
             "    switch (value) {\n    case < " + n + " :\n        score = 1;\n"
             "    case == " + n + " :\n        score = 2;\n    default:\n        score = 3;\n    }\n"
             "    if (score > 10)\n        return \"over\";\n    return score;\n}\n\n";
    }
    s += "function getdatapath()\n{\n    var total = 0;\n";
    for (int e = 0; e < 30; ++e) {
        const std::string n = std::to_string(e);
        s += "    total += rule" + n + "(extern(\"setting" + n + "\"));\n";
    }
    s += "    return selectwith (total ? < 40 : \"draft\", < 70 : \"standard\" : \"fine\");\n}\n";
    return s;
}

void BM_Compile500LineSelector(benchmark::State& state)
{
    const std::string source = selector_source();
    for (auto _ : state) {
        datapath_info info;
        if (!RZMUCompiler::Compile(3, source, info, nullptr))
            throw std::runtime_error("selector does not compile");
        benchmark::DoNotOptimize(info.code.data());
    }
    state.counters["lines"] = static_cast<double>(std::count(source.begin(), source.end(), '\n'));
}
BENCHMARK(BM_Compile500LineSelector)->Unit(benchmark::kMillisecond);

void BM_MachineLoop(benchmark::State& state)
{
    // 14 instructions per turn (condition 5, jz, assignment 7, jump); 6000 turns stay under
    // the step limit. The run steps adj, 4 for the variable, the turns, the last test (6),
    // the return (4) and the boot jump: 84016 instructions.
    datapath_info info;
    const std::string source = "function main() { var i = 0; while (i < 6000) i += 1; return i; }";
    if (!RZMUCompiler::Compile(3, source, info, nullptr))
        throw std::runtime_error("loop does not compile");
    machine_ptr vm(CreateVirtualMachine(&info.code, 4096), DestroyVirtualMachine);
    externs_map externs;
    std::int64_t steps = 0;
    for (auto _ : state) {
        operand_variant result;
        if (!vm->Execute(0, &externs, &result))
            throw std::runtime_error(vm->GetError());
        steps += 84016;
    }
    state.counters["instructions/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MachineLoop)->Unit(benchmark::kMillisecond);

void BM_GetDatapath30Externs(benchmark::State& state)
{
    datapath_info info;
    if (!RZMUCompiler::Compile(3, selector_source(), info, nullptr))
        throw std::runtime_error("selector does not compile");
    const std::int32_t address = info.functions.find("getdatapath")->address();
    externs_map externs;
    for (int e = 0; e < 30; ++e)
        externs["setting" + std::to_string(e)] = { e % 7 };
    for (auto _ : state) {
        machine_ptr vm(CreateVirtualMachine(&info.code, 4096), DestroyVirtualMachine);
        operand_variant result = 0;
        if (!vm->Execute(address, &externs, &result))
            throw std::runtime_error(vm->GetError());
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetDatapath30Externs);

} // namespace

BENCHMARK_MAIN();
