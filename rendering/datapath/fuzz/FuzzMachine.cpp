// libFuzzer target: datapath selectors compiled and run as the tiling engine runs them (mode 3,
// a machine of 4096 cells, getdatapath or the entry call, an externs table of a job's values).
#include "rzmu/RZMUCompiler.h"
#include "rzmu/VirtualMachine.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string source(reinterpret_cast<const char*>(data), size);
    datapath_info info;
    if (!RZMUCompiler::Compile(3, source, info, nullptr))
        return 0;
    std::unique_ptr<VirtualMachineInterface, void (*)(VirtualMachineInterface*)> machine(
        CreateVirtualMachine(&info.code, 4096), DestroyVirtualMachine);
    if (!machine)
        return 0;
    externs_map externs { { "media", { std::string("paper") } }, { "width", { std::int32_t { 914 } } },
        { "resolution", { 600.0 } }, { "colour", { true } } };
    const function_info* function = info.functions.find("getdatapath");
    operand_variant result = std::int32_t { 0 };
    machine->Execute(function ? function->address() : 0, &externs, &result);
    return 0;
}
