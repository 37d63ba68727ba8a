#pragma once
// The image family: resolution, colour, print content and quality, raster and line options,
// mirroring, the image preset and the stamp with the printer's stamp policy.
#include <algorithm>
#include <span>

#include "devmode/DevMode.h"
#include "families/IImageSettings.h"
#include "families/SettingsFamily.h"
#include "presets/ImagePreset.h"

namespace vexa {

class PrinterConfig;

class ImageSettings : public SettingsFamily, public IImageSettings {
public:
    // Throws ImageSettingsConstructionFailure, also for a DEVMODE the families may not read, and
    // ConvertPrintSettingToDevModeFailure for a resolution the DEVMODE maps do not know.
    ImageSettings(PrinterConfig& config, std::span<const std::byte> devmode);
    ImageSettings(PrinterConfig& config, const PlotDevMode& devmode);
    ~ImageSettings() override;

    void resetToDefaults() override;
    Tree toTree() const override;
    Tree defaultsToTree() const override;
    void fromTree(const Tree& familyTree) override;
    int getPrinterModel() const override;

    bool isEquivalent(const Tree& first, const Tree& second) const;
    bool matchesCurrentSettings(const Tree& familyTree) const;
    // The printer's stored behaviour (or the fallback), OPTIONAL read as the default on the
    // wide-format models.
    E::STAMP_BEHAVIOR_ENUM getEffectiveStampBehavior(const dm::CStampBehaviorSetting* element) const;

    const IResolution* getResolution() const override;
    IResolution* getResolution() override;
    const IDiscreteSetting<E::COLOR_MODE_ENUM>* getColorMode() const override;
    const IDiscreteSetting<bool>* getMirror() const override;
    IDiscreteSetting<E::COLOR_MODE_ENUM>* getColorMode() override;
    IDiscreteSetting<bool>* getMirror() override;
    const IDiscreteSetting<E::PRINT_CONTENT_ENUM>* getPrintContent() const override;
    IDiscreteSetting<E::PRINT_CONTENT_ENUM>* getPrintContent() override;
    const IDiscreteSetting<bool>* getFullRasterMode() const override;
    IDiscreteSetting<bool>* getFullRasterMode() override;
    const IImagePreset* getImagePreset() const override;
    IImagePreset* getImagePreset() override;
    const IDiscreteSetting<bool>* getStamp() const override;
    IDiscreteSetting<bool>* getStamp() override;
    const IDiscreteSetting<E::FONT_NAME_ENUM>* getStampFontName() const override;
    IDiscreteSetting<E::FONT_NAME_ENUM>* getStampFontName() override;
    const IDiscreteSetting<E::STAMP_FONT_SIZE_ENUM>* getStampFontSize() const override;
    IDiscreteSetting<E::STAMP_FONT_SIZE_ENUM>* getStampFontSize() override;
    const IDiscreteSetting<E::STAMP_FONT_COLOR_ENUM>* getStampFontColor() const override;
    IDiscreteSetting<E::STAMP_FONT_COLOR_ENUM>* getStampFontColor() override;
    const IDiscreteSetting<E::STAMP_LOCATION_ENUM>* getStampLocation() const override;
    IDiscreteSetting<E::STAMP_LOCATION_ENUM>* getStampLocation() override;
    const IDiscreteSetting<E::STAMP_POSITION_ENUM>* getStampPosition() const override;
    IDiscreteSetting<E::STAMP_POSITION_ENUM>* getStampPosition() override;
    const IDiscreteSetting<E::STAMP_CONTENT_ENUM>* getStampContent() const override;
    IDiscreteSetting<E::STAMP_CONTENT_ENUM>* getStampContent() override;
    const ISetting<const wchar_t*>* getStampText() const override;
    ISetting<const wchar_t*>* getStampText() override;
    int getStampMargin() override;
    const IDiscreteSetting<E::PRINT_QUALITY_ENUM>* getQualityMode() const override;
    IDiscreteSetting<E::PRINT_QUALITY_ENUM>* getQualityMode() override;
    const IDiscreteSetting<E::COLOR_FEEL_ENUM>* getColorFeel() const override;
    IDiscreteSetting<E::COLOR_FEEL_ENUM>* getColorFeel() override;
    const IDiscreteSetting<E::RENDERING_INTENT_ENUM>* getRenderingIntent() const override;
    IDiscreteSetting<E::RENDERING_INTENT_ENUM>* getRenderingIntent() override;
    const IDiscreteSetting<E::RGB_PROFILE_ENUM>* getRgbProfile() const override;
    IDiscreteSetting<E::RGB_PROFILE_ENUM>* getRgbProfile() override;
    const IDiscreteSetting<bool>* getLineThickening() const override;
    IDiscreteSetting<bool>* getLineThickening() override;
    const IDiscreteSetting<E::STAMP_BEHAVIOR_ENUM>* getStampBehavior() const override;
    IDiscreteSetting<E::STAMP_BEHAVIOR_ENUM>* getStampBehavior() override;
    void saveStampSettings() override;
    const IDiscreteSetting<bool>* getUseDefaultMirror() const override;
    IDiscreteSetting<bool>* getUseDefaultMirror() override;

private:
    struct Values;

    void build(PlotDevMode devmode);
    void applyStoredStamp(PlotDevMode& devmode) const;
    // The printer's stored stamp values into the DEVMODE's stamp block; a value not stored leaves
    // its field as it was.
    void readStoredStamp(PlotDevMode& devmode) const;
    Values currentValues(bool defaults) const;
    Tree valuesToTree(const Values& values) const;

    PrinterConfig* m_config { nullptr };
};

} // namespace vexa
