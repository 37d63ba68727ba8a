#include "Code.h"

#include <fstream>
#include <memory>

#include "quorb/Exceptions.h"
#include "rzmu/RZMUCompiler.h"
#include "rzmu/VirtualMachine.h"
#include "vortel/FrameworkLog.h"

namespace quorb::rde {

Code::Code(const std::string& path)
{
    const std::string source = File2String(path);
    logging::ILogger* logger = &CurrentNS::NS().Logger();
    logger->duplicate(); // the compiler gives one reference up
    if (!RZMUCompiler::Compile(3, source, m_info, logger)) {
        const std::string text = "[Code] Compilation of selector file " + path + " failed!";
        QEL_FRAMEWORK_LOG(400, "%s", text.c_str());
        throw SystemException(text.c_str());
    }
    QEL_FRAMEWORK_LOG(100, "[Code] File %s compiled with success", path.c_str());
}

std::string Code::File2String(const std::string& path)
{
    std::ifstream file(path);
    if (!file) {
        QEL_FRAMEWORK_LOG(400, "[Code::File2String] Error with input file");
        throw SystemException("[Code::File2String] Error with input file");
    }
    std::string text, line;
    while (std::getline(file, line))
        text += line + "\n";
    return text;
}

std::string Code::ExecuteGetDatapath(externs_map& externs) const
{
    std::unique_ptr<VirtualMachineInterface, void (*)(VirtualMachineInterface*)> machine(
        CreateVirtualMachine(&m_info.code, 4096), DestroyVirtualMachine);
    if (!machine)
        throw SystemException("[Vortel::RDE::Code] Execute getdatapath failed:");
    // A program without getdatapath is entered at 0, its entry call. Looked up without adding
    // the name: decisions on several threads share the table.
    const function_info* function = m_info.functions.find("getdatapath");
    operand_variant result = std::int32_t { 0 };
    if (!machine->Execute(function ? function->address() : 0, &externs, &result)) {
        std::string text = "[Vortel::RDE::Code] Execute getdatapath failed:";
        if (machine->HasError())
            text += "( line " + std::to_string(machine->GetErrorLine()) + ": " + machine->GetError() + ").";
        QEL_FRAMEWORK_LOG(400, "%s", text.c_str());
        throw SystemException(text.c_str());
    }
    const auto* datapath = boost::get<std::string>(&result);
    if (!datapath) {
        QEL_FRAMEWORK_LOG(400, "RZMU selector file error: no datapath defined");
        throw SystemException("[Vortel::RDE::Code] No datapath defined");
    }
    return *datapath;
}

} // namespace quorb::rde
