#pragma once
// Which media may carry the page: a media strategy registers the candidate rolls and sheets and
// the media request with the module, writes the calculator's choice back into the media
// settings, and raises warnings 8 (size not available) and 16 (type not available).
#include "dm/CEnumerations.h"

#include <cstdint>
#include <vector>

namespace vexa {
class IDynamicMediaSize;
class IDynamicMediaSizeDescription;
class IDynamicMediaType;
class IFeeder;
class IMediaType;
class IWarning;
class IPrinterConfig;
template <class T>
class IDiscreteSetting;
template <class T>
class ISetting;
} // namespace vexa

namespace ab {

class ABModule;
class CutStrategy;

// The page's media settings as a media strategy reads and writes them.
struct MediaSettingsView {
    vexa::IDiscreteSetting<dm::CEnumerations::FORMAT_ID_ENUM>* mediaSize { nullptr };
    vexa::IDynamicMediaSize* dynamicMediaSize { nullptr };
    vexa::IMediaType* mediaType { nullptr };
    vexa::IDynamicMediaType* dynamicMediaType { nullptr };
};

class MediaStrategy {
public:
    // deposit: the page's MediaDeposit value, which decides the list flags.
    MediaStrategy(vexa::IPrinterConfig& config, vexa::IWarning* warnings, const MediaSettingsView& settings,
        int deposit);
    virtual ~MediaStrategy() = default;
    MediaStrategy(const MediaStrategy&) = delete;
    MediaStrategy& operator=(const MediaStrategy&) = delete;

    // True when every add succeeded (and when there was nothing to add).
    virtual bool AddMediaCandidates(ABModule& module, CutStrategy& cut);
    virtual bool SetMediaRequest(ABModule& module, CutStrategy& cut) = 0;
    // The calculator's output size in points (the module swaps a turned sheet).
    virtual void ApplyMediaSize(double width, double length) = 0;
    virtual void CheckMediaAvailability();
    virtual bool IsEmpty() const { return false; }

    void SetMediaSource(int source) { m_mediaSource = source; }
    void SetTraySelected(bool selected) { m_traySelected = selected; }
    std::uint32_t GetListFlags() const { return m_listFlags; }

protected:
    static constexpr unsigned kSizeNotAvailable = 8;
    static constexpr unsigned kTypeNotAvailable = 16;

    // The format and dynamic lists as rolls.
    bool AddRollCandidates(ABModule& module, CutStrategy& cut);
    // The sheets of the loaded cut-sheet feeders.
    bool AddSheetCandidates(ABModule& module, CutStrategy& cut);
    // One roll of the chosen size (explicit strategies).
    bool RequestChosenRoll(ABModule& module, CutStrategy& cut);
    // A media type of ANY stays ANY, without a printer medium.
    void KeepAnyType();

    vexa::IPrinterConfig& m_config;
    vexa::IWarning* m_warnings;
    MediaSettingsView m_settings;
    std::uint32_t m_listFlags { 0 };
    bool m_traySelected { false };
    int m_mediaSource { 0 };
    std::vector<std::int32_t> m_formats;
    std::vector<vexa::IDynamicMediaSizeDescription*> m_dynamicSizes;
};

class AnyRoll : public MediaStrategy {
public:
    AnyRoll(vexa::IPrinterConfig& config, vexa::IWarning* warnings, const MediaSettingsView& settings, int deposit);
    bool AddMediaCandidates(ABModule& module, CutStrategy& cut) override;
    bool SetMediaRequest(ABModule& module, CutStrategy& cut) override;
    void ApplyMediaSize(double width, double length) override;

protected:
    // The printer-reported size as wide as the width (whole points); InvalidMatchException
    // when there is none.
    vexa::IDynamicMediaSizeDescription* DynamicSizeOfWidth(double width) const;
};

class AnyLoadedRoll : public AnyRoll {
public:
    AnyLoadedRoll(vexa::IPrinterConfig& config, vexa::IWarning* warnings, const MediaSettingsView& settings,
        int deposit);
    void ApplyMediaSize(double width, double length) override;

private:
    void Collect(bool loadedOnly);
};

class DynamicRoll : public MediaStrategy {
public:
    DynamicRoll(vexa::IPrinterConfig& config, vexa::IWarning* warnings, const MediaSettingsView& settings,
        int deposit);
    bool SetMediaRequest(ABModule& module, CutStrategy& cut) override { return RequestChosenRoll(module, cut); }
    void ApplyMediaSize(double, double) override { KeepAnyType(); }
    bool IsEmpty() const override { return m_dynamicSizes.empty(); }
};

class ExplicitRoll : public MediaStrategy {
public:
    ExplicitRoll(vexa::IPrinterConfig& config, vexa::IWarning* warnings, const MediaSettingsView& settings,
        int deposit);
    bool SetMediaRequest(ABModule& module, CutStrategy& cut) override { return RequestChosenRoll(module, cut); }
    void ApplyMediaSize(double, double) override { KeepAnyType(); }
};

class ExplicitRollOrTray : public ExplicitRoll {
public:
    using ExplicitRoll::ExplicitRoll;
    bool AddMediaCandidates(ABModule& module, CutStrategy& cut) override;
};

class ExplicitTray : public MediaStrategy {
public:
    ExplicitTray(vexa::IPrinterConfig& config, vexa::IWarning* warnings, const MediaSettingsView& settings,
        int deposit, vexa::IFeeder* feeder);
    bool AddMediaCandidates(ABModule& module, CutStrategy& cut) override;
    bool SetMediaRequest(ABModule& module, CutStrategy& cut) override;
    void ApplyMediaSize(double, double) override;
    void CheckMediaAvailability() override;

private:
    vexa::IFeeder* m_feeder;
    int m_orientation { 0 };
    bool m_custom { false };
};

// One per module object.
class MediaStrategySelector {
public:
    // Null when the media source names no feeder of the printer.
    MediaStrategy* Create(vexa::IPrinterConfig& config, vexa::IWarning* warnings, int mediaSource,
        const MediaSettingsView& settings, int deposit);
    void Destroy(MediaStrategy* strategy) { delete strategy; }
};

// Adds one feeder's sheet: its own size for a CUSTOM medium, else its format.
bool AddFeederSheet(ABModule& module, const vexa::IFeeder& feeder, CutStrategy& cut);

} // namespace ab
