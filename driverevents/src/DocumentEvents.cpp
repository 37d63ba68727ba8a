/*
 * Carries the output file name chosen at document start over to the print job, whose id is not
 * known until later. At STARTDOC the name goes into a named shared memory block, and its handle is
 * remembered under the job's device context and printer handle. STARTDOCPOST takes the handle
 * back, reads the name and stores it with the spooler job or, failing that, in a side file.
 * ABORTDOC discards the block. The map of handles is shared by all threads of the process and
 * guarded by its lock.
 */
#include "DocumentEvents.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/ModuleNaming.h"
#include "plat/File.h"
#include "plat/FileMapping.h"
#include "plat/Memory.h"
#include "plat/TempFolder.h"
#include "plat/Text.h"
#include "registry/RegistryInstallService.h"
#include "registry/RegistryOperationFailure.h"

namespace driverevents {
namespace {

constexpr std::u16string_view kOutputKey = u"OutputName=";
constexpr std::u16string_view kHandleKey = u"FileMappingHandle=";
constexpr int kCreateAttempts = 6;

// The mappings this process created at document start, by job: the job's device context and
// printer handle. Only these are read and closed after document start: a mapping of the same name
// made by another process or by another job of this process is never taken for this job's, and
// no handle number read from shared memory is ever closed.
using JobKey = std::pair<const void*, plat::HANDLE>;
// An entry owns its handle. The open handle is also what keeps the named mapping alive between two
// events, so it is closed only after leaving the map.
struct OwnMappings {
    std::mutex lock;
    std::map<JobKey, plat::HANDLE> byJob;
};

OwnMappings& Mappings()
{
    static OwnMappings mappings;
    return mappings;
}

// A registry failure gives an empty id, which WriteMapping takes as a reason to write nothing.
std::wstring ReadUniqueId(plat::HANDLE printer)
{
    try {
        RegistryInstallService service(L"", printer);
        return service.GetUniqueID();
    } catch (const RegistryOperationFailure&) {
        return {};
    }
}

std::optional<std::wstring> PortName(plat::HANDLE printer)
{
    plat::DWORD needed = 0;
    // Asked without a buffer, the call should fail and report the size; a success or a size of 0
    // leaves nothing to read.
    if (plat::GetPrinterW(printer, 2, nullptr, 0, &needed) || needed == 0)
        return std::nullopt;
    std::vector<plat::BYTE> buffer(needed);
    if (!plat::GetPrinterW(printer, 2, buffer.data(), needed, &needed))
        return std::nullopt;
    const auto* info = reinterpret_cast<const plat::PRINTER_INFO_2W*>(buffer.data());
    // A missing port name becomes an empty text, so ChooseOutputName treats it as a port other
    // than FILE:.
    return std::wstring(info->pPortName ? info->pPortName : L"");
}

void WriteMapping(const void* dc, plat::HANDLE printer, const std::wstring& outputName)
{
    const std::wstring id = ReadUniqueId(printer);
    // An empty id would name the bare prefix, which no later event of the job opens.
    if (id.empty())
        return;
    const std::wstring name = L"Local\\" + id;
    plat::HANDLE mapping = nullptr;
    // Tries to be the creator of the name. If the block exists already, the call still returns a
    // handle to it, which is closed and the attempt repeated, giving the other holder time to let
    // go. After six failures the name is not handed over.
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        mapping = plat::CreateFileMappingW(plat::INVALID_HANDLE_VALUE, plat::PAGE_READWRITE, 0,
            static_cast<plat::DWORD>(MappingBytes), name.c_str());
        if (!mapping)
            return;
        // The error code has to be read right after the creation, because it is the one sign that
        // the handle belongs to an existing block.
        if (plat::GetLastError() != plat::ERROR_ALREADY_EXISTS)
            break;
        plat::CloseHandle(mapping);
        mapping = nullptr;
        std::this_thread::yield();
    }
    if (!mapping)
        return;
    const auto text = MappingText(outputName, static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(mapping)));
    plat::UniqueView view(plat::MapViewOfFile(mapping, plat::FILE_MAP_ALL_ACCESS, 0, 0, MappingBytes));
    // Until the handle is in the map nobody else would close it, so a failure here has to.
    if (!text || !view) {
        plat::CloseHandle(mapping);
        return;
    }
    // Clearing the whole block first guarantees the zero behind the text that TakeMapping uses to
    // find its end.
    std::memset(view.get(), 0, MappingBytes);
    std::memcpy(view.get(), text->data(), text->size() * sizeof(char16_t));
    view.reset();
    std::lock_guard guard(Mappings().lock);
    Mappings().byJob[JobKey(dc, printer)] = mapping;
}

// Takes back the mapping this job created and closes it; the output name it held for
// STARTDOCPOST.
std::optional<std::wstring> TakeMapping(const void* dc, plat::HANDLE printer, bool wantName)
{
    plat::HANDLE mapping = nullptr;
    {
        std::lock_guard guard(Mappings().lock);
        const auto found = Mappings().byJob.find(JobKey(dc, printer));
        if (found == Mappings().byJob.end())
            return std::nullopt;
        // Once the entry is erased under the lock, no other thread can find the handle, so reading
        // and closing can go on without the lock.
        mapping = found->second;
        Mappings().byJob.erase(found);
    }
    std::optional<std::wstring> name;
    if (wantName) {
        plat::UniqueView view(plat::MapViewOfFile(mapping, plat::FILE_MAP_ALL_ACCESS, 0, 0, MappingBytes));
        if (view) {
            const auto* units = static_cast<const char16_t*>(view.get());
            // Copies all 2048 units and then cuts at the first zero, so the length never depends
            // on a terminator being present in shared memory.
            std::u16string text(units, MappingBytes / sizeof(char16_t));
            text.resize(std::char_traits<char16_t>::length(text.c_str()));
            name = OutputNameOfMapping(text);
        }
    }
    plat::CloseHandle(mapping);
    return name;
}

void WriteSideFile(plat::DWORD jobId, const std::wstring& outputName)
{
    const std::wstring fileName = std::wstring(SideFilePrefix) + L"-" + std::to_wstring(jobId);
    // CREATE_ALWAYS replaces a file left behind under the same job id. For job 12 the name ends in
    // "-12".
    plat::File file = plat::OpenTempFile(fileName, plat::GENERIC_WRITE, plat::FILE_SHARE_READ, plat::CREATE_ALWAYS,
        plat::FILE_ATTRIBUTE_HIDDEN | plat::FILE_ATTRIBUTE_TEMPORARY);
    if (!file.IsValid())
        return;
    const auto bytes = plat::ToUtf16LeBytes(outputName, false);
    plat::DWORD written = 0;
    file.Write(bytes.data(), static_cast<plat::DWORD>(bytes.size()), &written);
}

void StoreWithJob(plat::HANDLE printer, plat::DWORD jobId, const std::wstring& outputName)
{
    plat::DWORD needed = 0;
    if (plat::GetJobW(printer, jobId, 2, nullptr, 0, &needed))
        return;
    // The query failed without naming a size, so there is no job record to change and the name
    // goes to the side file instead.
    if (needed == 0) {
        WriteSideFile(jobId, outputName);
        return;
    }
    std::vector<plat::BYTE> buffer(needed);
    if (!plat::GetJobW(printer, jobId, 2, buffer.data(), needed, &needed))
        return;
    auto* info = reinterpret_cast<plat::JOB_INFO_2W*>(buffer.data());
    std::wstring parameters = outputName;
    // Position 0 is the spooler's "unspecified" value and leaves the job's place in the queue
    // alone.
    info->Position = 0;
    // The structure just borrows this text, so parameters must live until SetJobW has returned.
    info->pParameters = parameters.data();
    plat::SetJobW(printer, jobId, 2, buffer.data(), 0);
}

} // namespace

std::optional<std::wstring> ChooseOutputName(const std::wstring& portName, const wchar_t* output)
{
    // With the FILE: port the text is taken as it stands, even when empty; DocumentEvent drops an
    // empty name later.
    if (portName == L"FILE:")
        return output ? std::optional<std::wstring>(output) : std::nullopt;
    if (!output || !*output)
        return std::nullopt;
    const std::wstring_view text(output);
    // In "C:\out.prn" the first separator is at index 1, so the text is returned. "Report" has
    // none and gives no name.
    const auto firstSeparator = text.find_first_of(L":\\/");
    // A drive path ("C:\…", "C:…") or a network path ("\\host\…"; "/" stands for "\" here).
    if (firstSeparator == 1 || text[0] == L'\\' || text[0] == L'/')
        return std::wstring(text);
    return std::nullopt;
}

std::optional<std::u16string> MappingText(const std::wstring& outputName, unsigned long handleValue)
{
    std::u16string text(kOutputKey);
    text += plat::ToUtf16(outputName);
    text += kHandleKey;
    text += plat::ToUtf16(std::to_wstring(handleValue));
    // The fixed parts take 11 + 18 + 10 units. With a four-digit handle value, a name of up to
    // 2004 units fits beside the closing zero.
    text += u"\nSTARTDOC\n";
    // The text ends with a zero unit inside the mapping; a name that does not fit is refused.
    if ((text.size() + 1) * sizeof(char16_t) > MappingBytes)
        return std::nullopt;
    return text;
}

std::optional<std::wstring> OutputNameOfMapping(const std::u16string& text)
{
    if (text.size() < kOutputKey.size())
        return std::nullopt;
    // The leading key is skipped by its length; its content is not compared.
    const std::u16string rest = text.substr(kOutputKey.size());
    const auto end = rest.find(kHandleKey);
    if (end == std::u16string::npos)
        return std::nullopt;
    return plat::FromUtf16(std::u16string_view(rest).substr(0, end));
}

int DocumentEvent(plat::HANDLE printer, const void* dc, int escape, void* in)
{
    switch (escape) {
    case DOCUMENTEVENT_STARTDOC: {
        if (!in)
            break;
        // For this event the input points to a pointer to the DOCINFOW, while STARTDOCPOST passes
        // the address of the job id.
        const DOCINFOW* docInfo = *static_cast<DOCINFOW**>(in);
        const auto port = PortName(printer);
        if (!port || !docInfo)
            break;
        if (const auto name = ChooseOutputName(*port, docInfo->lpszOutput))
            WriteMapping(dc, printer, *name);
        break;
    }
    case DOCUMENTEVENT_ABORTDOC:
        TakeMapping(dc, printer, false);
        break;
    case DOCUMENTEVENT_STARTDOCPOST: {
        if (!in)
            break;
        const plat::DWORD jobId = *static_cast<const plat::DWORD*>(in);
        const auto name = TakeMapping(dc, printer, true);
        if (name && !name->empty())
            StoreWithJob(printer, jobId, *name);
        break;
    }
    default:
        break;
    }
    // Failures to hand over the name are not reported, so they do not stop the document.
    return DOCUMENTEVENT_SUCCESS;
}

} // namespace driverevents
