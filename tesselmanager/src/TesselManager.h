#pragma once
// The document processor's page analysis: loads the tiling engine once, runs each page file
// through its tessel facade and writes the inked area into the page's bounding box.
#include <cstdint>
#include <string>

#include "plat/Loader.h"
#include "tesselmng/ITesselManager.h"
#include "vortel/IVortel.h"

namespace vexa {
class IBoundingBox;
}

namespace tesselmng {

// The hint of the manager's analyses; pages under any other hint are only given up.
inline constexpr std::uint64_t kConsumerId = 0x12345678;

class PageConsumer : public quorb::extends<quorb::vortel::tessel::IPageConsumer> {
public:
    PageConsumer(std::uint64_t consumerId, vexa::IBoundingBox* boundingBox)
        : m_consumerId(consumerId), m_boundingBox(boundingBox)
    {
    }

    void ConsumePage(quorb::vortel::tessel::IPage* page, std::uint64_t hint) override;
    void ConsumePage(quorb::udm::IPage*, std::uint64_t) override { }
    void AnalysisStarted(std::uint64_t) override { }
    void AnalysisCompleted(std::uint64_t) override { }
    void AnalysisAborted(std::uint64_t) override { }
    void AnalysisError(std::int32_t, const char*, std::int32_t, std::uint64_t) override { }
    void Progress(std::int32_t, std::int32_t, std::uint64_t) override { }

private:
    std::uint64_t m_consumerId;
    vexa::IBoundingBox* m_boundingBox;
};

class AnalysisRequest : public quorb::extends<quorb::processing::analysis::IAnalysisRequest> {
public:
    bool IsValid() const override { return true; }
};

// Micrometres of `value` dots of `metresPerDot` metres each, truncated toward zero. Dot sizes of
// 0.0254 / dpi metres are computed in inches, so that an exact number of micrometres stays exact.
std::int32_t ToMicrometres(double value, double metresPerDot);

class TesselManager final : public ITesselManager {
public:
    // TesselManagerFailure "Tessel initialization failure." when the engine cannot be used.
    TesselManager();
    ~TesselManager() override;
    TesselManager(const TesselManager&) = delete;
    TesselManager& operator=(const TesselManager&) = delete;

    void AnalysePage(IDocument* document, std::uint32_t pageNumber) override;
    void SetModuleHandle(plat::HMODULE module) override { m_ownModule = module; }
    plat::HMODULE GetModuleHandle() override { return m_ownModule; }
    void Release() override { delete this; }

private:
    void ReleaseAnalysis();
    [[noreturn]] void Fail(const char* message);
    void Unload();

    plat::HMODULE m_ownModule { nullptr };
    plat::HMODULE m_engineModule { nullptr };
    // The engine while its log is piped to the debug output (unpiped before it is unloaded).
    quorb::vortel::IVortel* m_engine { nullptr };
    quorb::vortel::ITessel* m_tessel { nullptr };
    quorb::vortel::tessel::IDocument* m_tesselDocument { nullptr };
    quorb::processing::analysis::IAnalysisControl* m_analysisControl { nullptr };
};

std::string ToUtf8(const wchar_t* text);

} // namespace tesselmng
