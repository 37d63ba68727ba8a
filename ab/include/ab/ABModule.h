#pragma once
// The layout decision module: for one page it builds the media, scale, rotation and cut
// strategies from the page's settings, loads the layout calculator from them, runs it, and
// writes the medium, turn, scale, cut length, indicators, clipping and warnings back into the
// page.
//
// Everything a decision uses belongs to one module object (calculator, strategies and the
// strategy selectors), so module objects on different threads share nothing but read-only
// tables. One object serves one thread at a time.
#include "ab/LayoutCalculator.h"
#include "ab/MediaStrategy.h"
#include "ab/RotationStrategy.h"
#include "ab/ScaleStrategy.h"

#include "plat/Loader.h"

namespace vexa {
class IClippingInformation;
class IDynamicMediaSizeDescription;
class IPageSettings;
class IPrinterConfig;
class IWarning;
} // namespace vexa

namespace ab {

class CutStrategy;

class IABModule {
public:
    // Borrowed; it must outlive every compute.
    virtual void SetPrinterConfig(vexa::IPrinterConfig* config) = 0;
    // Decides and writes back the layout of one page. Throws ABInitializationFailure when the
    // module cannot be set up for the page, ABRunFailure when the page cannot be laid out;
    // nothing else leaves it.
    virtual void compute(vexa::IPageSettings* page) = 0;
    virtual ~IABModule() = default;
    virtual void SetModuleHandle(plat::HMODULE module) = 0;
    virtual plat::HMODULE GetModuleHandle() = 0;
    // Deletes the object.
    virtual void Release() = 0;
};

class ABModule : public IABModule {
public:
    ABModule() = default;
    ~ABModule() override;
    ABModule(const ABModule&) = delete;
    ABModule& operator=(const ABModule&) = delete;

    void SetPrinterConfig(vexa::IPrinterConfig* config) override { m_printerConfig = config; }
    void compute(vexa::IPageSettings* page) override;
    void SetModuleHandle(plat::HMODULE module) override { m_moduleHandle = module; }
    plat::HMODULE GetModuleHandle() override { return m_moduleHandle; }
    void Release() override { delete this; }

    // Media candidate services of the media strategies (lengths in whole points).
    bool AddDynamicRoll(const vexa::IDynamicMediaSizeDescription* size, CutStrategy& cut);
    bool AddStandardRoll(int formatId, CutStrategy& cut);
    bool AddSheet(int a, int b, bool upright);
    bool AddStandardSheet(int formatId, bool upright, CutStrategy& cut);
    void AddCutSizes(int formatId, CutStrategy& cut);
    bool RequestAnyMedia(CutStrategy& cut);
    bool RequestRollOfWidth(int width, CutStrategy& cut);
    bool RequestSheetOfSize(int a, int b, CutStrategy& cut);

    // Calculator set-up; throws ABInitializationFailure "Cannot initialize the AB Module.".
    void SetUpCalculator(vexa::IPrinterConfig& config, vexa::IPageSettings& page, MediaStrategy& media,
        RotationStrategy& rotation, ScaleStrategy& scale, CutStrategy& cut);
    bool LoadMediaCandidates(MediaStrategy& media, CutStrategy& cut);
    bool SetCalculatorDefaults(CutStrategy& cut);

    // Write-back after a successful calculation.
    void WriteBackResults(vexa::IPageSettings& page, MediaStrategy& media, RotationStrategy& rotation,
        ScaleStrategy& scale, CutStrategy& cut);
    void MarkFoldIndicator(vexa::IPageSettings& page, double mediaWidth);
    void CheckClipping(double mediaWidth, double mediaHeight, double tolerance, double imageWidth, double imageHeight,
        double shiftX, double shiftY, int alignment, vexa::IClippingInformation* clipping, vexa::IWarning* warnings);

    // For inspection after a compute.
    const LayoutCalculator& GetCalculator() const { return m_calculator; }
    const MediaStrategy* GetMediaStrategy() const { return m_mediaStrategy; }
    const RotationStrategy* GetRotationStrategy() const { return m_rotationStrategy; }
    const ScaleStrategy* GetScaleStrategy() const { return m_scaleStrategy; }
    const CutStrategy* GetCutStrategy() const { return m_cutStrategy; }

private:
    void ComputePage(vexa::IPageSettings* page);
    void DestroyStrategies();
    CutStrategy* CreateCutStrategy(vexa::IPrinterConfig& config, vexa::IPageSettings& page);
    void Trace();

    plat::HMODULE m_moduleHandle { nullptr };
    LayoutCalculator m_calculator;
    vexa::IPrinterConfig* m_printerConfig { nullptr };
    MediaStrategy* m_mediaStrategy { nullptr };
    RotationStrategy* m_rotationStrategy { nullptr };
    ScaleStrategy* m_scaleStrategy { nullptr };
    CutStrategy* m_cutStrategy { nullptr };
    MediaStrategySelector m_mediaSelector;
    RotationStrategySelector m_rotationSelector;
    ScaleStrategySelector m_scaleSelector;
};

} // namespace ab
