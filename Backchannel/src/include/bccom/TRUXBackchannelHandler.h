#pragma once
// The handler for printers of the XML command protocol: every exchange goes through its
// printer manager, whose signals carry the records this handler turns into result blocks.
// The media catalog and the input bins are read once, in OpenConnection.
#include <list>
#include <map>
#include <mutex>
#include <string>
#include "bccom/BackChannelOperations.h"
#include "plat/net/Cancel.h"
#include "trux/TRUXPrinterManager.h"

namespace bccom {

class TRUXBackchannel final : public BackChannelOperations {
public:
    TRUXBackchannel(const std::wstring& host, const std::wstring& module);
    ~TRUXBackchannel() override;

    std::int32_t OpenConnection() override;
    std::int32_t CloseConnection() override { return 8; }
    // Marks the handler interrupted and answers 1 (its thread runs to its end), and ends every
    // wait, a media-catalog retrieval's too, so that end comes at once. Every exchange also
    // ends at the call's deadline (SetDeadline).
    std::int32_t Interrupt() override;
    std::int32_t GetFeedersConfiguration(std::int32_t* block) override;
    std::int32_t GetFinishingConfiguration(std::int32_t* block) override;
    // 1 when the status or ink exchange failed or its reply was not one (what was read stays).
    std::int32_t GetPrinterStatus(std::int32_t* block) override;
    std::int32_t GetPrintSystemConfiguration(std::int32_t* block) override;
    // A printer that sent anything answered: its failure is an answer that could not be read.
    std::int32_t ExchangeFailure() const override
    {
        return printerManager.printerAnswered() ? BACKCHANNEL_FAILURE_UNREADABLE_ANSWER : BACKCHANNEL_FAILURE_NO_ANSWER;
    }
    std::int32_t GetMediaCatalog(BackchannelMedia*** block) override;

    bool initMediaCatalog();
    CComm::TRUXPrinterManager& manager() { return printerManager; }

private:
    // Interrupted, or cut by the call's deadline: what was read so far is handed over.
    bool cut() const;

    CComm::TRUXPrinterManager printerManager;
    BackchannelMedia** cachedCatalog { nullptr };
    std::int32_t cachedCatalogCount { 0 };
    CComm::MediaSourceInfo mediaSources;
    std::map<std::wstring, std::list<std::int32_t>> rollWidthCutLengths;
    std::map<std::wstring, std::wstring> paperSizeRollWidths;

    plat::net::CancelToken m_stop;
    // The paper-type list could not be had or read: the catalog operation answers 1.
    bool m_catalogFailed { false };
};

} // namespace bccom
