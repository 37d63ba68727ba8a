#pragma once
// One strategy for finding media for a page: it builds its list of media ranges and
// tries every range in one or two rotation passes.
#include "ab/Geometry.h"
#include "ab/GrowArray.h"
#include "ab/LayoutCandidate.h"
#include "ab/MediaKey.h"
#include "ab/MediaRange.h"
#include "ab/SubFlowSettings.h"

#include <cstdint>

namespace ab {

class SubFlowType {
public:
    SubFlowType(const SubFlowGeometry& geometry, const SubFlowSettings& settings);
    virtual ~SubFlowType() = default;

    // 2 when a candidate was accepted, 1 when none was but an image fit failed, else 0.
    // Throws Refusal where the flow cannot go on (the media calculation fails).
    virtual std::int32_t run() = 0;

    void setFitMode(std::int32_t fitMode) { m_settings.fitMode = fitMode; }
    GrowArray<LayoutCandidate> takeCandidates() const { return m_candidates; }
    void resetOutput();

    bool substituted() const { return m_substituted; }
    const Margins& extraMarginsA() const { return m_extraMarginsA; }
    const Margins& extraMarginsB() const { return m_extraMarginsB; }
    const MediaRequest& workingRequest() const { return m_settings.mediaRequest; }

protected:
    // Orientation, extra margins and the synchronised flag of a candidate on a range.
    virtual void prepareCandidate(LayoutCandidate& candidate, const MediaRange& range) const = 0;

    std::int32_t evaluateRanges(const GrowArray<MediaRange>& ranges, bool lengthCheck);
    void restoreRequest() { m_settings.mediaRequest = m_givenRequest; }
    GrowArray<MediaEntry> filterEntries() const;
    MediaRange rangeOf(const MediaEntry& entry) const;
    // Substitute roll width w' for the requested w: slack across, request for w'.
    void substituteRoll(std::int32_t substituteWidth, std::int32_t requestedWidth);

    SubFlowGeometry m_geometry;
    SubFlowSettings m_settings;
    GrowArray<LayoutCandidate> m_candidates;
    bool m_substituted { false };
    MediaRequest m_givenRequest;
    Margins m_extraMarginsA {};
    Margins m_extraMarginsB {};
};

class StandardAutoSubFlow final : public SubFlowType {
public:
    using SubFlowType::SubFlowType;
    std::int32_t run() override;

protected:
    void prepareCandidate(LayoutCandidate& candidate, const MediaRange& range) const override;
};

class StandardRollSubFlow final : public SubFlowType {
public:
    using SubFlowType::SubFlowType;
    std::int32_t run() override;

protected:
    void prepareCandidate(LayoutCandidate& candidate, const MediaRange& range) const override;
};

class StandardSizeSubFlow final : public SubFlowType {
public:
    using SubFlowType::SubFlowType;
    std::int32_t run() override;

protected:
    void prepareCandidate(LayoutCandidate& candidate, const MediaRange& range) const override;

private:
    void substituteSheet(const GrowArray<MediaEntry>& entries, std::int32_t w, std::int32_t l);
};

class SyncroAutoSubFlow final : public SubFlowType {
public:
    using SubFlowType::SubFlowType;
    std::int32_t run() override;

protected:
    void prepareCandidate(LayoutCandidate& candidate, const MediaRange& range) const override;
};

class SyncroRollSubFlow final : public SubFlowType {
public:
    using SubFlowType::SubFlowType;
    std::int32_t run() override;

protected:
    void prepareCandidate(LayoutCandidate& candidate, const MediaRange& range) const override;
};

// The synchronised ranges of an entry list for the cut orientation, as the auto flow
// (rollFlow false) or the roll flow builds them, without the usability filter.
GrowArray<MediaRange> SynchronisedRanges(const GrowArray<MediaEntry>& entries, std::int32_t cutOrientation,
    bool rollFlow, std::int32_t leadingEdge, std::int32_t trailingEdge);

} // namespace ab
