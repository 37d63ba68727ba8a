#pragma once
// The media family: media source, size and type (with the medium and size the printer reports by
// name) and the media preset. Its allowed values come from the settings document, the loaded
// feeders and the printer's catalogues, fixed when the family is built.
#include <span>
#include <vector>

#include "devmode/DevMode.h"
#include "families/IMediaSettings.h"
#include "families/SettingsFamily.h"

namespace vexa {

class IFeeder;
class PrinterConfig;

class MediaSettings : public SettingsFamily, public IMediaSettings {
public:
    using SizeList = std::vector<std::shared_ptr<IDynamicMediaSizeDescription>>;

    // Throws MediaSettingsConstructionFailure, also for a DEVMODE the families may not read.
    MediaSettings(PrinterConfig& config, std::span<const std::byte> devmode);
    MediaSettings(PrinterConfig& config, const PlotDevMode& devmode);
    ~MediaSettings() override;

    void resetToDefaults() override;
    Tree toTree() const override;
    Tree defaultsToTree() const override;
    void fromTree(const Tree& familyTree) override;
    int getPrinterModel() const override;

    bool isEquivalent(const Tree& first, const Tree& second) const;
    // The first catalogue size that fits a standard format, or null.
    IDynamicMediaSizeDescription* findCatalogSizeForFormat(E::FORMAT_ID_ENUM format) const;

    static bool feederMatchesPreset(const IFeeder& feeder, const MediaPreset& preset);
    static bool formatMatchesSizeDescription(E::FORMAT_ID_ENUM format, const IDynamicMediaSizeDescription& description);
    static IDynamicMediaSizeDescription* findSizeDescriptionForFormat(E::FORMAT_ID_ENUM format,
        std::vector<IDynamicMediaSizeDescription*> descriptions);
    static bool containsCustomSize(const std::vector<E::FORMAT_ID_ENUM>& sizes);

    const IDiscreteSetting<E::FORMAT_ID_ENUM>* getMediaSize() const override;
    IDiscreteSetting<E::FORMAT_ID_ENUM>* getMediaSize() override;
    const IDynamicMediaSize* getDynamicMediaSize() const override;
    IDynamicMediaSize* getDynamicMediaSize() override;
    const IMediaType* getMediaType() const override;
    IMediaType* getMediaType() override;
    const IDynamicMediaType* getDynamicMediaType() const override;
    IDynamicMediaType* getDynamicMediaType() override;
    const IDiscreteSetting<E::MEDIA_SOURCE_ENUM>* getMediaSource() const override;
    IDiscreteSetting<E::MEDIA_SOURCE_ENUM>* getMediaSource() override;
    const IPresetSetting<E::MEDIA_PRESET_ENUM>* getMediaPreset() const override;
    IPresetSetting<E::MEDIA_PRESET_ENUM>* getMediaPreset() override;

private:
    struct Initial;

    void build(const PlotDevMode& devmode);
    void createSizeSettings(Initial& initial, IDynamicMediaSizeDescription* named, bool loadedSizesReported);
    Tree valuesToTree(bool defaults) const;
    void readSizeFromTree(const Tree& familyTree);
    bool matchesCurrentDynamicSize(const Tree& familyTree) const;
    bool hasAutoResolution() const;

    PrinterConfig* m_config { nullptr };
};

} // namespace vexa
