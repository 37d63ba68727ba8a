/*
 * Appends timestamped lines to one file per product, filtered by a level taken from the
 * environment. Initialise builds a complete Settings value, and Select publishes it under the
 * mutex together with an atomic copy of the level. Write filters on that copy first, then again on
 * its own copy of the settings; LogObject works with the settings it has just built. Both end in
 * WriteLine, which opens the file without sharing for a single line, trims it, appends and closes
 * it. The mutex is not held during file work, so writers are kept apart by the exclusive open
 * alone.
 */
#include "LogWriter.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>
#include <cwchar>
#include <new>
#include <vector>

#include "plat/Environment.h"
#include "plat/Errors.h"
#include "plat/TempFolder.h"
#include "plat/Text.h"

namespace {

constexpr char16_t kLineFeed = 0x000A;

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// Writes the text as UTF-16LE; adds the bytes written to `count`.
bool WriteText(plat::File& file, std::wstring_view text, std::uint64_t& count)
{
    const auto bytes = plat::ToUtf16LeBytes(text, false);
    plat::DWORD written = 0;
    const bool ok = file.Write(bytes.data(), static_cast<plat::DWORD>(bytes.size()), &written);
    count += written;
    return ok;
}

} // namespace

// m_level reads m_settings, so m_settings must stay declared before it in the class: members are
// initialised in declaration order, whatever the order here.
LogWriter::LogWriter() : m_settings(Initialise(kDefaultProduct)), m_level(m_settings.level) { }

const wchar_t* LogWriter::VariableOf(int product)
{
    return product == 2 ? L"QEL_MORVO_LOG" : L"QEL_SETUP_ADV_LOG";
}

// An unknown product gets an empty name but still takes its level from the setup variable, so its
// calls can pass the filter and then fail on opening the folder.
const wchar_t* LogWriter::FileNameOf(int product)
{
    switch (product) {
    case 0: return L"/qelsetup_kpx.log";
    case 1: return L"/qelsetup_ps3.log";
    case 2: return L"/qel_kpx2.log";
    default: return L"";
    }
}

int LogWriter::ParseLevel(std::wstring_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // The cap is one above INT_MAX so that -2147483648 is still reached exactly; without a
        // minus sign the same value is brought down to 2147483647 below. Capping at each digit
        // also keeps a long run of digits from overflowing.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1; // saturates as wcstol does
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

std::wstring LogWriter::FormatPrefix(const plat::SYSTEMTIME& time)
{
    // "%x- %X" of the C locale (mm/dd/yy and HH:MM:SS), then ":" with the milliseconds.
    wchar_t buffer[64] = {};
    // The milliseconds have no leading zeros: 7 ms past 09:05:03 ends the prefix in "09:05:03:7 -
    // ".
    std::swprintf(buffer, 64, L"%02u/%02u/%02u- %02u:%02u:%02u:%u - ", unsigned(time.wMonth), unsigned(time.wDay),
        unsigned(time.wYear % 100), unsigned(time.wHour), unsigned(time.wMinute), unsigned(time.wSecond),
        unsigned(time.wMilliseconds));
    std::wstring prefix(buffer);
    if (prefix.size() > kPrefixMaxLength)
        prefix.resize(kPrefixMaxLength);
    return prefix;
}

LogWriter::Settings LogWriter::Initialise(int product)
{
    Settings settings;
    settings.product = product;
    try {
        auto value = plat::GetEnv(VariableOf(product));
        if (!value)
            return settings;
        settings.level = ParseLevel(*value);
        // Without a folder the level stays set, so GetLogLevel still reports it although WriteLine
        // refuses the line.
        if (auto folder = plat::TempFolderPath())
            settings.folder = *folder;
    } catch (...) {
        // Out of memory while reading the environment: logging stays off.
        settings.level = 0;
        settings.folder.clear();
    }
    return settings;
}

bool LogWriter::Passes(const Settings& settings, int level)
{
    // The test of settings.level matters for negative levels: with logging off, -1 <= 0 would
    // otherwise pass. A setting of -1 lets -1 and -5 through but not 1.
    return level != 0 && settings.level != 0 && level <= settings.level;
}

LogWriter::Settings LogWriter::Current() const
{
    std::lock_guard lock(m_mutex);
    return m_settings;
}

void LogWriter::Select(const Settings& settings)
{
    // Both change under one lock, so two concurrent selections cannot leave the level of one
    // beside the settings of the other.
    std::lock_guard lock(m_mutex);
    m_settings = settings;
    m_level.store(settings.level);
}

int LogWriter::GetLogLevel() const
{
    return m_level.load();
}

bool LogWriter::ShouldLog(int level) const
{
    return level != 0 && level <= GetLogLevel();
}

void LogWriter::SetProduct(int product)
{
    // Built aside, then swapped in: writers see either the old or the new values.
    Select(Initialise(product));
}

std::uint64_t LogWriter::Write(const wchar_t* caller, const wchar_t* message, int level)
{
    // Most calls are filtered out: decide that before copying the settings.
    if (level == 0 || level > m_level.load() || m_level.load() == 0)
        return 0;
    const Settings settings = Current();
    // The product may have changed since the first test; from here on level, folder and product
    // come from one copy.
    if (!Passes(settings, level))
        return 0;
    return WriteLine(settings, caller, message);
}

std::uint64_t LogWriter::LogObject(int product, const wchar_t* message, int level, int* error)
{
    if (error)
        *error = 0;
    // The line is written from this local copy, not from Current(), so another thread's SetProduct
    // cannot redirect it.
    const Settings settings = Initialise(product);
    Select(settings);
    const std::uint64_t count = Passes(settings, level) ? WriteLine(settings, nullptr, message) : 0;
    if (count == 0 && error)
        *error = m_lastError.load();
    return count;
}

std::uint64_t LogWriter::WriteLine(const Settings& settings, const wchar_t* caller, const wchar_t* message)
{
    if (settings.level == 0)
        return 0;
    // Without a temporary folder the path would name the file system's root: no line then.
    if (settings.folder.empty())
        return 0;
    const std::wstring path = settings.folder + FileNameOf(settings.product);

    plat::File file;
    plat::DWORD lastCode = 0;
    const auto open = [&] {
        file = plat::CreateFileW(path.c_str(), plat::GENERIC_READ | plat::GENERIC_WRITE, 0, plat::OPEN_ALWAYS,
            plat::FILE_ATTRIBUTE_NORMAL | plat::FILE_FLAG_PRIVATE_FILE);
        if (!file.IsValid())
            lastCode = plat::GetLastError();
    };
    for (int attempt = 0; attempt < kOpenAttempts && !file.IsValid(); ++attempt)
        open();
    // Another writer holds the file: wait for it, with growing pauses, up to a bound, rather than
    // lose the line.
    const auto deadline = std::chrono::steady_clock::now() + kSharingWait;
    // The pauses run 1, 2, 4, 8, 16, 32 and then 50 ms. Any other error code ends the wait at
    // once.
    for (auto pause = std::chrono::milliseconds(1); !file.IsValid() && lastCode == plat::ERROR_SHARING_VIOLATION
         && std::chrono::steady_clock::now() < deadline;
         pause = std::min(pause * 2, std::chrono::milliseconds(50))) {
        std::this_thread::sleep_for(pause);
        open();
    }
    if (!file.IsValid()) {
        m_lastError.store(static_cast<int>(lastCode << 16));
        return 0;
    }

    Trim(file);

    plat::SYSTEMTIME now;
    plat::GetLocalTime(&now);
    const std::wstring prefix = FormatPrefix(now);
    const std::wstring_view text = message ? std::wstring_view(message) : std::wstring_view();

    std::uint64_t count = 0;
    // Trim may leave the position elsewhere, so the end is sought only after it.
    file.Seek(0, plat::FILE_END);
    WriteText(file, prefix, count);
    if (caller)
        WriteText(file, std::wstring(L" <") + caller + L"> ", count);
    // A message ending in LF supplies its own line end; a null message counts as empty and still
    // gets CR LF.
    if (WriteText(file, text, count) && (text.empty() || text.back() != L'\n')) {
        WriteText(file, L"\r", count);
        WriteText(file, L"\n", count);
    }
    file.Flush();
    file.Close();
    return count;
}

void LogWriter::Trim(plat::File& file)
{
    plat::LONGLONG size = 0;
    if (!file.GetSize(&size) || size <= kTrimThreshold)
        return;
    std::vector<std::uint8_t> content;
    try {
        content.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return;
    }
    plat::DWORD read = 0;
    if (!file.Seek(0, plat::FILE_BEGIN) || !file.Read(content.data(), static_cast<plat::DWORD>(size), &read)
        || read != static_cast<plat::DWORD>(size))
        return;

    const std::size_t units = content.size() / 2;
    int lineFeeds = 0;
    for (std::size_t i = units - 1; i >= 1; --i) {
        const auto unit = static_cast<char16_t>(content[2 * i] | (content[2 * i + 1] << 8));
        if (unit != kLineFeed || ++lineFeeds < kKeptLines + 1)
            continue;
        if (i <= 1)
            return;
        const std::size_t from = 2 * (i + 1);
        plat::DWORD written = 0;
        // The kept tail is written over the start first; SetEnd then cuts off the rest at the
        // position where the write ended.
        if (file.Seek(0, plat::FILE_BEGIN)
            && file.Write(content.data() + from, static_cast<plat::DWORD>(content.size() - from), &written))
            file.SetEnd();
        return;
    }
}
