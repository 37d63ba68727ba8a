/*
 * Supplies the cut lengths and sheet sizes a medium allows, in points, with one class for each way
 * of cutting. The settings hold microns, so values are converted on the way out, while
 * SetCutLength takes microns directly. The size lists are returned by reference to a member that
 * the next call clears and refills, so a caller that needs one for longer must copy it.
 */
#include "ab/CutStrategy.h"

#include "ab/Converters.h"
#include "ab/LayoutTables.h"

#include "device/Media.h"
#include "settings/Cut.h"
#include "settings/Exceptions.h"
#include "units/ConversionService.h"

#include <stdexcept>

namespace ab {

namespace {

constexpr int kShortestCut = 1000; // µm, where the setting gives no positive length

int PointsOrShortest(int microns)
{
    return ConversionService::MicronToPoint(microns > 0 ? microns : kShortestCut);
}

} // namespace

int CutStrategy::GetMinCutLength() { return PointsOrShortest(m_cut->getCutLengthSetting()->getEffectiveMinimum()); }

int CutStrategy::GetMaxCutLength() { return PointsOrShortest(m_cut->getCutLengthSetting()->getEffectiveMaximum()); }

// If the setting rejects the length, the limit it oversteps is stored instead. A length within
// both limits was rejected for some other reason, so that exception goes on to the caller.
void CutStrategy::SetCutLength(int microns)
{
    vexa::ICutLengthSetting* length = m_cut->getCutLengthSetting();
    try {
        length->setComputedValue(microns);
    } catch (const vexa::InvalidValue&) {
        if (microns < length->getMinimum())
            length->setComputedValue(length->getMinimum());
        else if (microns > length->getMaximum())
            length->setComputedValue(length->getMaximum());
        else
            throw;
    }
}

const CutSizes& StandardCut::GetCutSizes(const vexa::IDynamicMediaSizeDescription* size)
{
    m_cutSizes.clear();
    if (!size)
        return m_cutSizes;
    const int width = ConversionService::MicronToPoint(size->getWidth());
    for (std::int32_t length : size->getStandardCutLengths())
        m_cutSizes.emplace_back(width, ConversionService::MicronToPoint(length));
    return m_cutSizes;
}

const CutSizes& StandardCut::GetCutSizes(int formatId)
{
    m_cutSizes.clear();
    // A pointer, because the table entry is bound inside the try block but read after it.
    const std::vector<int>* formats = nullptr;
    try {
        formats = &StandardCutFormats(formatId);
    } catch (const std::out_of_range&) {
        return m_cutSizes;
    }
    for (int id : *formats) {
        try {
            m_cutSizes.emplace_back(FormatWidthInWholePoints(id), FormatLengthInWholePoints(id));
        } catch (const InvalidMatchException&) {
            // a format the paper-format table does not know adds nothing
        }
    }
    return m_cutSizes;
}

// A custom cut has one fixed length, so the minimum and the maximum are both the set value.
int CustomCut::GetMinCutLength()
{
    return ConversionService::MicronToPoint(m_cut->getCutLengthSetting()->getValue());
}

int CustomCut::GetMaxCutLength() { return GetMinCutLength(); }

const CutSizes& SheetCut::GetCutSizes(int formatId)
{
    m_cutSizes.clear();
    try {
        // Both sides are found before anything is added, so a failure leaves the list empty.
        const int width = FormatWidthInWholePoints(formatId);
        const int length = FormatLengthInWholePoints(formatId);
        m_cutSizes.emplace_back(width, length);
    } catch (const InvalidMatchException&) {
    } catch (const ConversionService::InvalidConversion&) {
    }
    return m_cutSizes;
}

// Reads the plain limits rather than the effective ones, and does not replace a zero or negative
// value by the shortest cut.
int SheetCut::GetMinCutLength() { return ConversionService::MicronToPoint(m_cut->getCutLengthSetting()->getMinimum()); }

int SheetCut::GetMaxCutLength() { return ConversionService::MicronToPoint(m_cut->getCutLengthSetting()->getMaximum()); }

int TrayCut::GetMinCutLength() { return ConversionService::MicronToPoint(kShortestCut); }

} // namespace ab
