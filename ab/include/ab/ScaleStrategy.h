#pragma once
// How the page is scaled: the calculator's scale type and percentage, the image size the
// calculator places (points), and the scale written back into the page's scaleX and scaleY.
#include "dm/CEnumerations.h"

namespace vexa {
class IBoundingBox;
class IOriginalSettings;
class IWarning;
template <class T>
class INumericSetting;
template <class T>
class ISetting;
} // namespace vexa

namespace ab {

class ScaleStrategy {
public:
    // The page size from the original family (the inked area's size for INKED_AREA).
    ScaleStrategy(const vexa::IOriginalSettings& original, const vexa::IBoundingBox* boundingBox,
        vexa::IWarning* warnings, vexa::INumericSetting<float>* scaleX, vexa::INumericSetting<float>* scaleY);
    virtual ~ScaleStrategy() = default;
    ScaleStrategy(const ScaleStrategy&) = delete;
    ScaleStrategy& operator=(const ScaleStrategy&) = delete;

    virtual int GetScaleType() const = 0;
    virtual double GetScalePercent() const { return 100.0; }
    virtual double GetScaleFactor() const { return 1.0; }
    virtual double GetImageWidth() const { return m_pageWidth; }
    virtual double GetImageHeight() const { return m_pageHeight; }
    virtual double GetPageWidth() const { return m_pageWidth; }
    virtual double GetPageHeight() const { return m_pageHeight; }
    // The calculator's scale factor.
    virtual void SetScale(float factor) = 0;
    virtual double GetComputedScalePercent() const { return 100.0; }

protected:
    static constexpr unsigned kScaleLimited = 4;

    vexa::IWarning* m_warnings;
    vexa::INumericSetting<float>* m_scaleX;
    vexa::INumericSetting<float>* m_scaleY;
    double m_pageWidth { 0 };
    double m_pageHeight { 0 };
    double m_pageWidthSource { 0 };
    double m_pageHeightSource { 0 };
};

class ScaleToMediaWidth : public ScaleStrategy {
public:
    using ScaleStrategy::ScaleStrategy;
    int GetScaleType() const override { return 32; }
    // Both scales := factor × 100, limited to the range of scaleX.
    void SetScale(float factor) override;
    double GetComputedScalePercent() const override;
};

class ScaleToMediaSize : public ScaleStrategy {
public:
    ScaleToMediaSize(const vexa::IOriginalSettings& original, const vexa::IBoundingBox* boundingBox,
        vexa::IWarning* warnings, vexa::INumericSetting<float>* scaleX, vexa::INumericSetting<float>* scaleY);
    int GetScaleType() const override { return 31; }
    double GetImageWidth() const override { return m_scalingWidth; }
    double GetImageHeight() const override { return m_scalingHeight; }
    // When the user kept the default scale: the ratios of the scaling size to the page size.
    void SetScale(float factor) override;

private:
    double m_scalingWidth { 0 };
    double m_scalingHeight { 0 };
    double m_scalingWidthSource { 0 };
    double m_scalingHeightSource { 0 };
};

class ExplicitScale : public ScaleStrategy {
public:
    ExplicitScale(const vexa::IOriginalSettings& original, const vexa::IBoundingBox* boundingBox,
        vexa::IWarning* warnings, vexa::INumericSetting<float>* scaleX, vexa::INumericSetting<float>* scaleY);
    int GetScaleType() const override { return 31; }
    double GetScalePercent() const override;
    double GetScaleFactor() const override;
    double GetImageWidth() const override;
    double GetImageHeight() const override;
    void SetScale(float factor) override;
    double GetComputedScalePercent() const override;

private:
    bool m_uniform { false };
};

// One per module object.
class ScaleStrategySelector {
public:
    // Null when the page size cannot be read or converted.
    ScaleStrategy* Create(const vexa::ISetting<dm::CEnumerations::SCALE_STRATEGY_ENUM>& scaleStrategy,
        const vexa::IOriginalSettings& original, const vexa::IBoundingBox* boundingBox, vexa::IWarning* warnings,
        vexa::INumericSetting<float>* scaleX, vexa::INumericSetting<float>* scaleY);
    void Destroy(ScaleStrategy* strategy) { delete strategy; }
};

} // namespace ab
