// libFuzzer target: a per-job DEVMODE file through its reader, and the same bytes through the
// merge and conversion of DEVMODEs of other sizes and versions.
#include "FuzzFile.h"
#include "device/DevModeFile.h"
#include "device/DeviceExceptions.h"
#include "devmode/DevMode.h"
#include "devmode/DevModeCheck.h"
#include "devmode/DevModeMerge.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qelfuzz::writeFile("job_1_dm.qelkpx2", data, size);
    const std::string folder = qelfuzz::folder();
    try {
        vexa::DevModeFile file(L"job", std::wstring(folder.begin(), folder.end()).c_str(), 1);
        if (!vexa::isReadableDevMode(file.devMode()))
            __builtin_trap(); // the reader took a DEVMODE the families may not read
    } catch (const vexa::ConversionFileToDevModeFailure&) {
    }
    const DevModeBytes in(data, size);
    (void)DevModeSpecVersion(in);
    for (const size_t outSize : { size_t(devmode::kCopySize), size_t(220), size_t(64) }) {
        std::vector<uint8_t> out(outSize, 0);
        PlotDevMode base {};
        base.dmPublic.dmSize = devmode::kPublicSize;
        base.dmPublic.dmDriverExtra = static_cast<plat::WORD>(outSize > devmode::kPublicSize ? outSize - devmode::kPublicSize : 0);
        std::memcpy(out.data(), &base, std::min(outSize, sizeof base));
        (void)MergeDevMode(in, out, 0);
        (void)MergeDevMode(in, out, 1);
        for (const plat::DWORD mode : { CDM_CONVERT, CDM_CONVERT351, CDM_DRIVER_DEFAULT }) {
            plat::LONG needed = static_cast<plat::LONG>(out.size());
            (void)CommonConvertDevMode(in, out, &needed, mode, DriverVersionInfo {});
        }
        (void)XWBConvertDevModeOut(in, {}, out, 0);
        (void)XWBConvertDevModeOut(in, in, out, 1);
    }
    return 0;
}
