#pragma once
// How the image is turned: the calculator's rotation mode (which edge leads) and direction
// (which fixed turn), and the turn written back into the page's rotation setting. The folding
// variants take the turn from the legend position or the fold drawing method.
#include "dm/CEnumerations.h"

namespace vexa {
class IPageSettings;
class IRotation;
class IWarning;
class IPrinterConfig;
template <class T>
class ISetting;
template <class T>
class IDiscreteSetting;
} // namespace vexa

namespace ab {

class ScaleStrategy;

class RotationStrategy {
public:
    RotationStrategy(vexa::IRotation* rotation, vexa::IWarning* warnings) : m_rotation(rotation), m_warnings(warnings)
    {
    }
    virtual ~RotationStrategy() = default;
    RotationStrategy(const RotationStrategy&) = delete;
    RotationStrategy& operator=(const RotationStrategy&) = delete;

    // 112 media saving, 114 short edge first, 115 long edge first, for an image of that size.
    virtual int GetRotationMode(double width, double height) const = 0;
    // 150 no turn, 151..153 the turns by 90, 180, 270.
    virtual int GetRotationDirection() const { return 150; }
    // The calculator's turn (a ROTATION value), turned further by 180 with extra180.
    virtual void SetRotation(int rotation, bool extra180);
    // The computed rotation in degrees.
    virtual int GetRotationAngle() const;
    // Records the folder's legend rotation and raises warning 32 when the turn differs from it.
    virtual void CheckFoldRotation(int mediaDeposit, bool foldOption, int legendPosition);

protected:
    static constexpr unsigned kFoldRotationNotApplied = 32;

    vexa::IRotation* m_rotation;
    vexa::IWarning* m_warnings;
};

class NoRotation : public RotationStrategy {
public:
    using RotationStrategy::RotationStrategy;
    int GetRotationMode(double width, double height) const override { return height <= width ? 115 : 114; }
};

class ShortEdgeFirstRotation : public RotationStrategy {
public:
    using RotationStrategy::RotationStrategy;
    int GetRotationMode(double, double) const override { return 114; }
};

class LongEdgeFirstRotation : public RotationStrategy {
public:
    using RotationStrategy::RotationStrategy;
    int GetRotationMode(double, double) const override { return 115; }
};

class AutoRotationForMediaSaving : public RotationStrategy {
public:
    using RotationStrategy::RotationStrategy;
    int GetRotationMode(double, double) const override { return 112; }
};

class AutoRotationForProductive : public RotationStrategy {
public:
    AutoRotationForProductive(vexa::IRotation* rotation, vexa::IWarning* warnings, double maxPageWidth)
        : RotationStrategy(rotation, warnings), m_maxPageWidth(maxPageWidth)
    {
    }
    int GetRotationMode(double width, double height) const override;

private:
    double m_maxPageWidth;
};

// The mode and direction of a fixed turn (RO_0..RO_270).
int RotationModeForTurn(int rotation, double width, double height);

class ExplicitRotation : public RotationStrategy {
public:
    using RotationStrategy::RotationStrategy;
    int GetRotationMode(double width, double height) const override;
    int GetRotationDirection() const override;
    void SetRotation(int, bool) override {}
};

class AutoRotationForFolding : public RotationStrategy {
public:
    using RotationStrategy::RotationStrategy;
    int GetRotationMode(double width, double height) const override;
    int GetRotationDirection() const override;
    // Stores the turn unchanged; extra180 does not apply to a folding turn.
    void SetRotation(int rotation, bool extra180) override;
    int GetFoldRotation() const { return m_foldRotation; }

protected:
    int m_foldRotation { 0 };
};

class AutoRotationForFoldingBasedOnLegendPosition : public AutoRotationForFolding {
public:
    // InvalidMatchException for a position outside LegendRotationMap.
    AutoRotationForFoldingBasedOnLegendPosition(vexa::IRotation* rotation, int legendPosition,
        vexa::IWarning* warnings);
};

class AutoRotationForFoldVarnfoldType : public AutoRotationForFolding {
public:
    // InvalidMatchException for a position outside FolderLegendRotationMap.
    AutoRotationForFoldVarnfoldType(vexa::IRotation* rotation, int legendPosition, vexa::IWarning* warnings);
};

class AutoRotationForFoldingBasedOnDrawingMethod : public AutoRotationForFolding {
public:
    // Sets the page's fold indicator (1, or 2 for AFNOR on a wide drawing).
    AutoRotationForFoldingBasedOnDrawingMethod(vexa::IRotation* rotation, vexa::IPrinterConfig& config,
        int foldMethod, const ScaleStrategy& scale, int mediaSize, vexa::IPageSettings& page);
};

// One per module object.
class RotationStrategySelector {
public:
    // Null when a legend position has no turn or a setting is missing.
    RotationStrategy* Create(vexa::IRotation* rotation, vexa::IPrinterConfig& config, vexa::IPageSettings& page,
        const ScaleStrategy& scale);
    void Destroy(RotationStrategy* strategy) { delete strategy; }
    bool FoldByLegend() const { return m_foldByLegend; }

private:
    bool m_foldByLegend { false };
};

} // namespace ab
