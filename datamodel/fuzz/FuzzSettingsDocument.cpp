// libFuzzer target: a printer model's settings document read from its file, and the values the
// printer configuration derives from it. A document that cannot be used ends in the reader's
// construction failure, never in anything else.
#include "FuzzFile.h"
#include "settings/XmlManager.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = qelfuzz::writeFile("settings.xml", data, size);
    try {
        vexa::XmlManager manager(vexa::XmlManager::DataFile { std::wstring(path.begin(), path.end()) });
        (void)manager.maxCutLengthInMicrons();
    } catch (const vexa::ConstructionFailure&) {
    }
    return 0;
}
