#pragma once
// The answers to the spooler's device-capability questions for one printer configuration. Each
// list operation appends to its list: a capabilities object answers each list question once.
#include <cstdint>
#include <string>
#include <vector>

#include "units/FormatSize.h"
#include "units/UnitStrategy.h"

namespace vexa {

class PrinterConfig;

class ICaps {
public:
    virtual bool HasColor() = 0;
    virtual const std::vector<int>& GetResolutions() = 0;
    virtual unsigned GetMaxCopies() = 0;
    // Tenths of a millimetre; both untouched when there is no paper.
    virtual void GetMinPaperSize(int& width, int& length) = 0;
    virtual void GetMaxPaperSize(int& width, int& length) = 0;
    virtual const std::vector<std::int16_t>& GetPaperNumbers() = 0;
    virtual const std::vector<std::wstring>& GetPaperNames() = 0;
    virtual const std::vector<FormatSize>& GetPaperSizes(const UnitStrategy& strategy) = 0;
    virtual ~ICaps() = default;
};

class Caps : public ICaps {
public:
    // The configuration is borrowed and must outlive the object.
    explicit Caps(PrinterConfig* config);

    bool HasColor() override;
    // ConvertPrintSettingToDevModeFailure for a resolution without a DEVMODE number.
    const std::vector<int>& GetResolutions() override;
    unsigned GetMaxCopies() override;
    void GetMinPaperSize(int& width, int& length) override;
    void GetMaxPaperSize(int& width, int& length) override;
    const std::vector<std::int16_t>& GetPaperNumbers() override;
    const std::vector<std::wstring>& GetPaperNames() override;
    const std::vector<FormatSize>& GetPaperSizes(const UnitStrategy& strategy) override;

private:
    // The supported page-size ids that the stored filter admits, in document order.
    std::vector<std::int32_t> AdmittedIds() const;
    template <class Pick>
    void PaperSizeExtremes(int& width, int& length, Pick pick);

    PrinterConfig* m_config;
    std::vector<int> m_resolutions;
    std::vector<std::int16_t> m_paperNumbers;
    std::vector<std::wstring> m_paperNames;
    std::vector<FormatSize> m_paperSizes;
};

} // namespace vexa
