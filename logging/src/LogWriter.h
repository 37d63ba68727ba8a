#pragma once
// The logger behind the exports of qelkpx2log: one UTF-16LE log file per product in the
// temporary folder, level from the product's environment variable.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "plat/File.h"
#include "plat/Time.h"
#include "plat/WinTypes.h"

class LogWriter {
public:
    static constexpr int kDefaultProduct = 2;
    static constexpr int kOpenAttempts = 1000;
    // How long a line waits, after the immediate attempts, for a writer that holds the file.
    static constexpr std::chrono::milliseconds kSharingWait { 2000 };
    static constexpr plat::LONGLONG kTrimThreshold = 20000000;
    static constexpr int kKeptLines = 1000;
    static constexpr std::size_t kPrefixMaxLength = 49;

    // Initialised for the driver's product (2).
    LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    int GetLogLevel() const;
    // Log_Should_I_Log: does not test the current level for 0.
    bool ShouldLog(int level) const;
    // Stores the product and initialises again from its variable.
    void SetProduct(int product);
    // Log_LogCallerLevel / Log_LogCurObjectWithLevel (caller null): 0 when nothing was written.
    std::uint64_t Write(const wchar_t* caller, const wchar_t* message, int level);
    // Log_LogObject.
    std::uint64_t LogObject(int product, const wchar_t* message, int level, int* error);
    int LastError() const { return m_lastError.load(); }

    // The pieces, for tests.
    static const wchar_t* VariableOf(int product);
    static const wchar_t* FileNameOf(int product);
    static int ParseLevel(std::wstring_view text);
    static std::wstring FormatPrefix(const plat::SYSTEMTIME& time);
    // Cuts the open file back to its last 1000 lines once it is over the threshold.
    static void Trim(plat::File& file);

private:
    struct Settings {
        std::wstring folder; // with its trailing '/'; empty while logging is off
        int level { 0 };
        int product { kDefaultProduct };
    };

    static Settings Initialise(int product);
    static bool Passes(const Settings& settings, int level);
    Settings Current() const;
    void Select(const Settings& settings);
    std::uint64_t WriteLine(const Settings& settings, const wchar_t* caller, const wchar_t* message);

    mutable std::mutex m_mutex;
    Settings m_settings;
    std::atomic<int> m_level { 0 }; // m_settings.level, for the filter without the lock
    std::atomic<int> m_lastError { 0 };
};
