/*
 * Printer queries pass through two layers: CVrtBackchannel takes the caller's blocks and owns one
 * CVrtPipe, which inherits the library calls from VrtWrapper and adds the connection, the session
 * and the values read. The pipe's Acquire methods take no result block, so what they learn can
 * reach the Get, Fill and Build methods only through the pipe's own fields. Most of those fields
 * start at -1, which keeps a value not yet read apart from a real 0.
 */
#pragma once
// Handler 0x80001: printers whose controller speaks the controller RPC interface, read through
// the client library qelkpx2vrt (loaded by path).
#include <array>
#include <memory>
#include <string>
#include <vector>
#include "bccom/BackChannelOperations.h"
#include "bccom/VrtWrapper.h"

namespace bccom {

// One feeder's values, each -1 until read; a vector of these in CVrtPipe holds the feeders.
struct feedConfig {
    std::int32_t kind { -1 }, rollSize { -1 }, variant { -1 }, mediaKey { -1 }, mediaClass { -1 }, presence { -1 },
        mode { -1 }, mediaVariant { -1 };
    std::wstring name;
    std::int32_t feederValue { -1 };
};

// The conditions of one device: three counts and at most five codes of each sort, so a count must
// be held to 5 before it is used as an index here.
struct DeviceConditions {
    std::int32_t warningCount { -1 }, waitingCount { -1 }, errorCount { -1 }, stateValue { -1 }, stateDetail { -1 };
    // All five values are spelled out because a lone { -1 } would set the first element and leave
    // the other four at 0.
    std::array<std::int32_t, 5> warnings { -1, -1, -1, -1, -1 }, waitings { -1, -1, -1, -1, -1 },
        errors { -1, -1, -1, -1, -1 };
};

// Copying is ruled out by PDLL's deleted copy operations, so one object alone holds the library,
// the connection and the session.
class CVrtPipe : public VrtWrapper {
public:
    CVrtPipe(const std::wstring& host, const std::wstring& libraryPath);

    std::int32_t Open();
    void Disconnect();
    std::int32_t Interrupt();
    std::int32_t Connect();
    std::int32_t Login();
    void CloseSession();
    void DropConnection();
    std::int32_t IsVrtSupported();

    std::int32_t AcquireFeedersConfiguration();
    std::int32_t GetFeedersConfiguration(BackchannelResult& result);
    std::int32_t AcquireFinisherDevices();
    std::int32_t FillFinishing(BackchannelResult& result);
    std::int32_t AcquireStatusDevices();
    std::int32_t BuildPrinterStatus(BackchannelResult& result);
    std::int32_t AcquireJobDefinition(std::int32_t attribute);
    std::int32_t FillPrintSystem(BackchannelResult& result);
    std::int32_t AcquireAccountingSetting();

    // These five are public so that the owner can read them directly; the two settings stay at -1
    // and the model at 0 until they are set.
    std::int32_t lastResult { 8 };
    std::int32_t modelCode { 0 };
    std::wstring controllerVersion;
    std::int32_t accountingSetting { -1 };
    std::int32_t jobSettingsValue { -1 };

private:
    // `logAs`: the function name under which the re-opening is logged (none: not logged).
    template <typename Call>
    bool Retry(Call call, int attempt = 1, const char* logAs = nullptr);
    std::int32_t DeviceIndex(std::int32_t type, std::int32_t& index);
    void ReadNames(std::int32_t type, std::wstring& version, std::wstring& name);
    std::int32_t AcquireFeederConfig(std::int32_t feed, feedConfig& config);

    std::int32_t libraryLoaded { 0 };
    std::int32_t interrupted { 0 };
    // Both ids start with all bits set rather than 0, so a 0 handed out by the library would still
    // differ from the initial value.
    std::uint32_t connectionId { 0xFFFFFFFF };
    std::uint32_t sessionId { 0xFFFFFFFF };
    std::int32_t attempts { -1 };
    std::int32_t connected { 0 };
    std::int32_t sessionOpen { 0 };
    std::int32_t namesRead { 0 };
    std::wstring host;
    std::wstring libraryPath;
    std::int32_t useVariantTable { 0 };
    std::wstring deviceName, secondVersion, secondDeviceName;

    std::int32_t printSystemSwitch { -1 };
    std::int32_t feedCount { -1 };
    std::int32_t sheetFeeds { -1 }, rollFeeds { -1 }, manualFeeds { -1 };
    std::int32_t printModeSetting { -1 };
    std::int32_t finisherParameter { -1 };
    // Presence starts at 0 while state and index start at -1; the three arrays have the same seven
    // positions and must be changed together.
    std::array<std::int32_t, 7> finisherPresent {}, finisherState { -1, -1, -1, -1, -1, -1, -1 },
        finisherIndexes { -1, -1, -1, -1, -1, -1, -1 };
    std::vector<feedConfig> feeds;
    std::array<DeviceConditions, 4> status;
    // Four entries, as many as there are DeviceConditions in status.
    std::array<std::int32_t, 4> statusIndexes { -1, -1, -1, -1 };
};

class CVrtBackchannel final : public BackChannelOperations {
public:
    CVrtBackchannel(const std::wstring& host, const std::wstring& libraryPath);
    ~CVrtBackchannel() override;

    std::int32_t OpenConnection() override;
    std::int32_t CloseConnection() override;
    std::int32_t Interrupt() override;
    std::int32_t GetAdvancedAccountingAvailable(std::int32_t* value) override;
    std::int32_t GetFeedersConfiguration(std::int32_t* block) override;
    std::int32_t GetFinishingConfiguration(std::int32_t* block) override;
    std::int32_t GetPrinterStatus(std::int32_t* block) override;
    std::int32_t GetPrintSystemConfiguration(std::int32_t* block) override;
    std::int32_t GetDefaultJobSettingsConfiguration(std::int32_t* block) override;
    // The feeders, finishing, accounting, print-system, job-settings, status and stamping blocks.
    std::int32_t GetAllConfiguration(BackchannelResult* result) override;

    // "8.6.1.0" or later by the accounting comparison.
    static bool VersionAtLeast8610(const std::wstring& version);

private:
    std::int32_t Check() const;
    // Sole owner of the pipe, which ends with the handler at the latest.
    std::unique_ptr<CVrtPipe> m_pipe;
    std::int32_t m_closeDone { 0 };
    // Atomic because Interrupt may run on another thread than the one that opened; 0 is the value
    // before any thread is recorded.
    std::atomic<std::uint64_t> m_worker { 0 }; // the thread that opened; its calls are cancelled by Interrupt
};

// Callers get only the BackChannelOperations interface, so they need not know CVrtBackchannel.
std::unique_ptr<BackChannelOperations> MakeVrtHandler(const std::wstring& host, const std::wstring& libraryPath);

} // namespace bccom
