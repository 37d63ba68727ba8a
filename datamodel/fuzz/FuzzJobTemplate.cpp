// libFuzzer target: a job template's archive text as the template store reads it from a template
// file or a stored value. What it accepts it writes back, and reads back the same.
#include "device/TemplateConfig.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    vexa::SettingsTree tree;
    try {
        tree = vexa::TemplateConfig::ReadArchive(text);
    } catch (const std::exception&) {
        return 0;
    }
    const std::string again = vexa::TemplateConfig::WriteArchive(tree);
    if (again.empty() || vexa::TemplateConfig::ReadArchive(again) != tree)
        std::abort();
    return 0;
}
