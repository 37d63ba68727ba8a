#include "standin/JobFiles.h"

#include "LtXmlLib20/DocumentCheck.h"

#include <algorithm>
#include <fstream>
#include <string_view>

#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/Text.h"

namespace standin {

namespace fs = std::filesystem;

bool IsPageFileName(const std::string& name, const std::string& uniqueId)
{
    if (uniqueId.empty() || !name.starts_with(uniqueId + "_"))
        return false;
    std::string_view rest(name);
    rest.remove_prefix(uniqueId.size() + 1);
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
        ++digits;
    if (digits == 0)
        return false;
    rest.remove_prefix(digits);
    return rest == ".qelkpx2" || rest == "_dm.qelkpx2" || rest == "_thumb_bw.qelkpx2" || rest == "_thumb_gl.qelkpx2";
}

std::vector<fs::path> PageFilesIn(const fs::path& folder, const std::wstring& uniqueId)
{
    std::vector<fs::path> files;
    const std::string id = plat::ToUtf8(uniqueId);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (IsPageFileName(entry.path().filename().string(), id))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::optional<std::wstring> PrinterUniqueId(const std::wstring& printer)
{
    plat::HANDLE handle = nullptr;
    if (!plat::OpenPrinterW(printer.c_str(), &handle, nullptr))
        return std::nullopt;
    plat::DWORD type = 0;
    plat::DWORD needed = 0;
    std::vector<plat::BYTE> data(1024);
    const plat::DWORD error
        = plat::GetPrinterDataW(handle, L"UniqueID", &type, data.data(), static_cast<plat::DWORD>(data.size()), &needed);
    plat::ClosePrinter(handle);
    if (error != plat::ERROR_SUCCESS || type != plat::REG_SZ)
        return std::nullopt;
    std::wstring id = plat::FromUtf16LeBytes(data.data(), std::min<std::size_t>(needed, data.size()));
    while (!id.empty() && id.back() == L'\0')
        id.pop_back();
    return id;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const fs::path& path, std::uintmax_t maximum)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error || size > maximum)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream file(path, std::ios::binary);
    if (!file || !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return std::nullopt;
    return bytes;
}

std::string ModelDocumentProblem(const std::wstring& printer)
{
    const auto info = plat::FindPrinter(printer);
    const auto driver = info ? plat::FindPrinterDriver(info->driverName) : std::nullopt;
    if (!driver)
        return {};
    const std::string problem = LtXmlLib20::PrinterModelProblem(plat::ToUtf8(driver->dataFile));
    return problem.empty() ? problem : "the printer's model document " + problem;
}

} // namespace standin
