#pragma once
// What the printer offers at the moment: feeders and their media, the media and media-size
// catalogues, fold programs, finishing abilities, margins, destination mode, status and inks.
// Filled by the current source (the settings document, the values stored for the printer, or
// the printer's back channel) and saved through it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/Feeder.h"
#include "device/InkSettings.h"
#include "device/Media.h"
#include "device/PrinterStatus.h"
#include "dm/CEnumerations.h"
#include "plat/WinTypes.h"
#include "settings/Setting.h"

namespace vexa {

class DynamicDeviceConfigState;

using DestinationSetting = ISetting<dm::CEnumerations::DESTINATION_ENUM>;

// Applies a DESTINATION_MODE_ENUM value to the job's destination setting; a value the setting
// refuses is ignored.
void applyDestinationMode(DestinationSetting* setting, std::int32_t mode);

class IDynamicDeviceConfig {
public:
    using Feeders = std::vector<std::unique_ptr<IFeeder>>;
    using FoldPrograms = std::vector<std::shared_ptr<IFoldProgram>>;

    virtual const wchar_t* getHostName() const = 0;
    virtual IFeeder* addFeeder(std::int32_t kind) = 0;
    virtual void clearFeeders() = 0;
    virtual void setTDTAbility(bool ability) = 0;
    virtual void setFoldAbility(bool ability) = 0;
    virtual void setTwoTrayStackerAbility(bool ability) = 0;
    virtual bool getTwoTrayStackerAbility() const = 0;
    virtual void setCDTAbility(bool ability) = 0;
    virtual bool getCDTAbility() const = 0;
    virtual void setBeltNumbers(std::int32_t belts) = 0;
    virtual std::int32_t getBeltNumbers() const = 0;
    virtual void setReinforceAbility(bool ability) = 0;
    virtual bool getReinforceAbility() const = 0;
    virtual void setPunchAbility(bool ability) = 0;
    virtual bool getPunchAbility() const = 0;
    virtual void addFoldProgram(const wchar_t* name) = 0;
    virtual const FoldPrograms& getFoldPrograms() const = 0;
    virtual void clearFoldPrograms() = 0;
    virtual std::int32_t getFeedPreference() const = 0;
    virtual void setFeedPreference(std::int32_t preference) = 0;
    virtual const Feeders& getFeeders() const = 0;
    virtual void store() = 0;
    virtual const IInkSettings& getInkSettings() const = 0;
    virtual bool isProtocolAutoDetect() const = 0;
    virtual ~IDynamicDeviceConfig() = default;
};

class DynamicDeviceConfig : public IDynamicDeviceConfig {
public:
    using MediaList = std::vector<std::shared_ptr<IMedia>>;
    using MediaSizeList = std::vector<std::shared_ptr<IDynamicMediaSizeDescription>>;

    // Reads the stored host name and loads the printer's settings document.
    DynamicDeviceConfig(const wchar_t* printerName, plat::HANDLE printerHandle, std::int32_t printerModel,
        std::int32_t backchannelProtocol);
    ~DynamicDeviceConfig() override;
    DynamicDeviceConfig(const DynamicDeviceConfig&) = delete;
    DynamicDeviceConfig& operator=(const DynamicDeviceConfig&) = delete;

    const wchar_t* getHostName() const override { return m_hostName.c_str(); }
    // Kind 0 roll, 1 cut sheet, anything else the manual feed.
    IFeeder* addFeeder(std::int32_t kind) override;
    void clearFeeders() override { m_feeders.clear(); }
    void setTDTAbility(bool ability) override { m_tdtAbility = ability; }
    void setFoldAbility(bool ability) override { m_foldAbility = ability; }
    void setTwoTrayStackerAbility(bool ability) override { m_twoTrayStackerAbility = ability; }
    bool getTwoTrayStackerAbility() const override { return m_twoTrayStackerAbility; }
    void setCDTAbility(bool ability) override { m_cdtAbility = ability; }
    bool getCDTAbility() const override { return m_cdtAbility; }
    void setBeltNumbers(std::int32_t belts) override { m_beltNumbers = belts; }
    std::int32_t getBeltNumbers() const override { return m_beltNumbers; }
    void setReinforceAbility(bool ability) override { m_reinforceAbility = ability; }
    bool getReinforceAbility() const override { return m_reinforceAbility; }
    void setPunchAbility(bool ability) override { m_punchAbility = ability; }
    bool getPunchAbility() const override { return m_punchAbility; }
    void addFoldProgram(const wchar_t* name) override;
    const FoldPrograms& getFoldPrograms() const override { return m_foldPrograms; }
    void clearFoldPrograms() override { m_foldPrograms.clear(); }
    std::int32_t getFeedPreference() const override { return m_feedPreference.value; }
    void setFeedPreference(std::int32_t preference) override { m_feedPreference.value = preference; }
    const Feeders& getFeeders() const override { return m_feeders; }
    void store() override;
    const IInkSettings& getInkSettings() const override { return m_inkSettings; }
    bool isProtocolAutoDetect() const override { return m_backchannelProtocol == 2; }

    // A non-null host name replaces the stored one; then refresh.
    void connect(const wchar_t* hostName, std::int32_t languageCode);
    void refresh();
    void clear();
    // Back to the settings document: empty host name, document source, refresh, store.
    void useXmlDeviceConfig();

    void addMedia(const wchar_t* name, const wchar_t* qjtName, bool foldable, bool tdtable,
        IMedia::Attributes attributes);
    void addMediaSizeDescription(const wchar_t* name, const wchar_t* qjtName, std::int32_t width,
        std::vector<std::int32_t> standardCutLengths);
    // The first value of a printer id stays.
    void addMediaTypeMapping(std::int32_t printerMediaTypeId, std::int32_t mediaType);
    void clearMedia() { m_media.clear(); }
    void clearMediaSizeDescriptions() { m_mediaSizeDescriptions.clear(); }
    std::int32_t countFeeders(std::int32_t kind) const;
    // Exact, case-sensitive comparisons; null when nothing matches.
    IMedia* findMedia(const wchar_t* qjtName) const;
    IDynamicMediaSizeDescription* findMediaSizeDescription(const wchar_t* qjtName) const;
    IFoldProgram* findFoldProgram(const wchar_t* name) const;
    // Throws ObjectNotFoundInCollection.
    IFeeder* getFeederById(std::int32_t mediaSource) const;

    const wchar_t* getPrinterName() const { return m_printerName.c_str(); }
    plat::HANDLE getPrinterHandle() const { return m_printerHandle; }
    std::int32_t getPrinterModel() const { return m_printerModel; }
    std::int32_t getBackchannelProtocol() const { return m_backchannelProtocol; }
    void setHostName(const std::wstring& hostName) { m_hostName = hostName; }

    DynamicDeviceConfigState* getCurrentState() const { return m_currentState; }
    void setCurrentState(DynamicDeviceConfigState* state) { m_currentState = state; }

    // Stores the mode and applies it to the registered destination setting.
    void setDestinationMode(std::int32_t mode);
    std::int32_t getDestinationMode() const { return m_destinationMode; }
    // Not owned; the job settings family registers it and must clear it before it goes.
    void setDestinationSetting(DestinationSetting* setting) { m_destinationSetting = setting; }
    DestinationSetting* getDestinationSetting() const { return m_destinationSetting; }

    PrinterStatus& printerStatus() { return m_printerStatus; }
    const PrinterStatus& getPrinterStatus() const { return m_printerStatus; }
    InkSettings& inkSettings() { return m_inkSettings; }

    const MediaList& getMedia() const { return m_media; }
    const MediaSizeList& getMediaSizeDescriptions() const { return m_mediaSizeDescriptions; }
    const std::map<std::int32_t, std::int32_t>& getMediaTypeMapping() const { return m_mediaTypeMapping; }

    bool getTDTAbility() const { return m_tdtAbility; }
    bool getFoldAbility() const { return m_foldAbility; }

    std::int32_t getTopMargin() const { return m_topMargin; }
    std::int32_t getBottomMargin() const { return m_bottomMargin; }
    std::int32_t getLeftMargin() const { return m_leftMargin; }
    std::int32_t getRightMargin() const { return m_rightMargin; }
    void setMargins(std::int32_t left, std::int32_t right, std::int32_t top, std::int32_t bottom);

    std::int32_t getLanguageCode() const { return m_languageCode; }

    bool isLegendSupported() const { return m_legendSupported; }
    void setLegendSupported(bool supported) { m_legendSupported = supported; }
    bool isAccountingAvailable() const { return m_accountingAvailable; }
    void setAccountingAvailable(bool available) { m_accountingAvailable = available; }
    bool isAccountingQTSCompliant() const { return m_accountingQTSCompliant; }
    void setAccountingQTSCompliant(bool compliant) { m_accountingQTSCompliant = compliant; }
    bool isFolderVarnfoldType() const { return m_folderVarnfoldType; }
    void setFolderVarnfoldType(bool varnfold) { m_folderVarnfoldType = varnfold; }
    bool isFolderSecondKind() const { return m_folderSecondKind; }
    void setFolderSecondKind(bool secondKind) { m_folderSecondKind = secondKind; }

private:
    std::int32_t m_destinationMode { 0 };
    PrinterStatus m_printerStatus;
    Feeders m_feeders;
    DynamicDeviceConfigState* m_currentState { nullptr };
    std::wstring m_printerName;
    plat::HANDLE m_printerHandle { nullptr };
    std::wstring m_hostName;
    std::int32_t m_printerModel { 0 };
    DestinationSetting* m_destinationSetting { nullptr };
    bool m_tdtAbility { false };
    bool m_foldAbility { false };
    bool m_cdtAbility { false };
    bool m_twoTrayStackerAbility { false };
    std::int32_t m_beltNumbers { 0 };
    MediaList m_media;
    MediaSizeList m_mediaSizeDescriptions;
    FoldPrograms m_foldPrograms;
    std::int32_t m_topMargin { -1 };
    std::int32_t m_bottomMargin { -1 };
    std::int32_t m_leftMargin { -1 };
    std::int32_t m_rightMargin { -1 };
    std::int32_t m_languageCode { 0 };
    std::int32_t m_backchannelProtocol { 0 };
    bool m_reinforceAbility { false };
    bool m_legendSupported { false };
    bool m_accountingAvailable { false };
    bool m_punchAbility { false };
    std::map<std::int32_t, std::int32_t> m_mediaTypeMapping;
    bool m_accountingQTSCompliant { false };
    FeedPreference m_feedPreference;
    bool m_folderVarnfoldType { false };
    bool m_folderSecondKind { false };
    InkSettings m_inkSettings;
};

} // namespace vexa
