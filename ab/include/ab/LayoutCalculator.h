#pragma once
// The computing core of the layout decision module: it takes the page, the printer's
// media and the job's choices through its setters, runs the calculation flow and hands
// back the medium, turn, scale and piece length.
//
// Every operation answers true when it accepted its input and never throws. State that
// the calculation needs, the scale the candidate selection measures against included,
// belongs to this object; two calculators never share any.
#include "ab/CorrectedSize.h"
#include "ab/CutTable.h"
#include "ab/DeviceAlignment.h"
#include "ab/Geometry.h"
#include "ab/ImageSize.h"
#include "ab/LengthRangeTable.h"
#include "ab/MediaCalculator.h"
#include "ab/MediaCatalog.h"
#include "ab/MediaKey.h"
#include "ab/SizeList.h"
#include "ab/SizeRuleTable.h"

#include <cstdint>
#include <memory>

namespace ab {

class LayoutCalculator {
public:
    LayoutCalculator();
    LayoutCalculator(const LayoutCalculator&) = delete;
    LayoutCalculator& operator=(const LayoutCalculator&) = delete;

    // What the module and its strategies set for each page.
    bool SetScalingAndRotation(double scalePercent, std::int32_t rotationMode, bool extra180);
    bool SetPageSize(double width, double height);
    bool SetWhitespace(double top, double bottom, double left, double right, bool whitespaceFromDevice,
        bool whitespaceFixed, std::int32_t position);
    bool SetImageMargins(std::int32_t top, std::int32_t bottom, std::int32_t left, std::int32_t right);
    bool SetEdges(std::int32_t leading, std::int32_t trailing);
    bool SetDeviceMargins(double top, double bottom, double left, double right, bool use);
    bool SetLengthRange(std::int32_t shortest, std::int32_t longest);
    bool SetTallPageDirection(std::int32_t code);
    bool SetWidePageDirection(std::int32_t code);
    bool SetResolution(double pixelsPerPoint);
    bool SetFitParameters(double lengthTolerance, std::int32_t cutKind, std::int32_t fitMode,
        std::int32_t substitutionOption, bool keyFlag, std::int32_t scaleType);
    bool SetCandidateRotation(std::int32_t mode, bool option);
    bool SetRollOverTray(bool value);
    bool RequestAnyRoll(const MediaKey& key, std::int32_t mediaSourceKind, std::int32_t requestOption,
        std::int32_t cutType, std::int32_t preference);
    bool RequestRoll(std::int32_t width, const MediaKey& key, std::int32_t mediaSourceKind,
        std::int32_t requestOption, std::int32_t cutType, std::int32_t preference);
    bool RequestSheet(std::int32_t width, std::int32_t length, const MediaKey& key, std::int32_t mediaSourceKind,
        std::int32_t requestOption, std::int32_t cutType, std::int32_t preference);
    bool AddRoll(std::int32_t width, const MediaKey& key);
    bool AddSheet(std::int32_t width, std::int32_t length, const MediaKey& key);
    bool AddSize(std::int32_t width, std::int32_t length);
    bool ResetMediaCatalog();
    bool ResetSizeList();

    // The fill interface of the tables the media calculator consults beside the module's
    // inputs: the second turn codes, the tolerances, the corner request, the length ranges,
    // the size rules, the cut table and sheets laid by an orientation. The module fills
    // through the operations above and leaves these tables empty.
    bool SetTallPageDirection2(std::int32_t code);
    bool SetWidePageDirection2(std::int32_t code);
    bool SetCutTolerance(double tolerance);
    bool SetRuleTolerance(std::int32_t tolerance);
    // Refused unless finite, at least 0 and within the 32-bit range: the rule staging takes
    // it truncated.
    bool SetSizeTolerance(double tolerance);
    bool SetCornerRequest(std::int32_t code);
    // Each accepted range goes to the catalog at once, with the ranges staged before it.
    bool AddLengthRange(std::int32_t low, std::int32_t high, std::int32_t limit);
    bool AddKeyedLengthRange(std::int32_t key, std::int32_t low, std::int32_t high, std::int32_t limit);
    // The catalog gets a copy of every rule staged so far; false without a catalog.
    bool AddSizeRule(
        std::int32_t key, std::int32_t valueY, std::int32_t valueX, std::int32_t group, std::int32_t option);
    bool AddCutEntry(std::int32_t width, std::int32_t length, std::int32_t portraitCorner, std::int32_t landscapeCorner,
        std::int32_t key, std::int32_t group, std::int32_t option);
    bool AddOrientedSheet(std::int32_t a, std::int32_t b, std::int32_t orientation, const MediaKey& key);
    // Each rebuilds its table empty; what the catalog already holds stays until the next add.
    bool ResetCutTable();
    bool ResetSizeRules();
    bool ResetLengthRanges();

    // Runs the calculation flow; true when every step succeeded.
    bool Calculate();

    // Results of the last successful calculation.
    bool IsTraySelected() const;
    SizeD GetMediaSizeWithEdges() const;
    std::int32_t GetPlacementAngle() const;
    double GetPlacementScale() const;
    // (-1, -1) when refused.
    SizeD ComputeScaledNetSize(double width, double height, double scale, std::int32_t angle, double top,
        double bottom, double left, double right);

    // For diagnosis: the reason of the last failed calculation ("" after a success),
    // and read access to the parts.
    const char* GetFailureReason() const { return m_failureReason; }
    const CorrectedSize& GetCorrectedSize() const { return m_correctedSize; }
    const ImageSize& GetImageSize() const { return m_imageSize; }
    const MediaCalculator& GetMediaCalculator() const { return m_mediaCalculator; }
    const DeviceAlignment& GetDeviceAlignment() const { return m_deviceAlignment; }
    const MediaRequest& GetMediaRequest() const { return m_mediaRequest; }
    const MediaCatalog* GetMediaCatalog() const { return m_mediaCatalog.get(); }
    const SizeList* GetSizeList() const { return m_sizeList.get(); }
    const CutTable* GetCutTable() const { return m_cutTable.get(); }
    const SizeRuleTable* GetSizeRuleStaging() const { return m_sizeRuleStaging.get(); }
    const LengthRangeTable* GetLengthRangeStaging() const { return m_lengthRangeStaging.get(); }
    SizeD GetScaledNetSize() const { return m_scaledNetSize; }
    double GetDevicePixelsPerPoint() const { return m_devicePixelsPerPoint; }
    std::int32_t GetCutKind() const { return m_cutKind; }
    std::int32_t GetLeadingEdge() const { return m_leadingEdge; }
    std::int32_t GetMediaSourceKind() const { return m_mediaSourceKind; }
    std::int32_t GetMediaRequestOption() const { return m_mediaRequestOption; }
    SizeD GetPageSize() const { return m_pageSize; }
    const Margins& GetWhitespace() const { return m_whitespace; }
    bool IsWhitespaceFixed() const { return m_whitespaceFixed; }
    std::int32_t GetAlignmentPosition() const { return m_alignmentPosition; }
    bool GetRollOverTray() const { return m_rollOverTray; }

private:
    bool Request(bool accepted, std::int32_t mediaSourceKind, std::int32_t requestOption, std::int32_t cutType,
        std::int32_t preference);

    MediaRequest m_mediaRequest;
    std::unique_ptr<MediaCatalog> m_mediaCatalog;
    DeviceAlignment m_deviceAlignment;
    std::unique_ptr<SizeList> m_sizeList;
    std::unique_ptr<CutTable> m_cutTable;
    std::unique_ptr<SizeRuleTable> m_sizeRuleStaging;
    std::unique_ptr<LengthRangeTable> m_lengthRangeStaging;
    ImageSize m_imageSize;
    CorrectedSize m_correctedSize;
    MediaCalculator m_mediaCalculator;
    std::int32_t m_leadingEdge { 0 };
    std::int32_t m_trailingEdge { 0 };
    double m_scalePercent { 100.0 };
    double m_devicePixelsPerPoint { 0.0 };
    bool m_whitespaceFromDevice { false };
    bool m_whitespaceFixed { false };
    bool m_rollOverTray { false };
    SizeD m_pageSize {};
    SizeD m_scaledNetSize {};
    std::int32_t m_tallPageDirection { 131 };
    std::int32_t m_widePageDirection { 133 };
    std::int32_t m_tallPageDirection2 { 131 };
    std::int32_t m_widePageDirection2 { 132 };
    WholeMargins m_imageMargins {};
    Margins m_whitespace {};
    std::int32_t m_alignmentPosition { 14 };
    std::int32_t m_rotationMode { 150 };
    bool m_extra180 { false };
    std::int32_t m_mediaSourceKind { 50 };
    std::int32_t m_cutKind { 20 };
    std::int32_t m_mediaRequestOption { 0 };
    const char* m_failureReason { "" };
};

} // namespace ab
