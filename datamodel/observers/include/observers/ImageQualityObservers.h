#pragma once
// The image-quality observers of printers that choose the resolution themselves: the medium
// decides the print contents offered, medium and print content the quality modes, and medium,
// print content and quality mode the resolution. The chain exists for a medium chosen by its
// media type (static) and for a medium the printer knows by name (dynamic).
#include <vector>

#include "device/PropertiesMapping.h"
#include "observers/DependencyObserver.h"
#include "settings/DiscreteSetting.h"

namespace vexa {

class DriverSettings;
class IMedia;

// The second base of every image-quality observer: where the current medium and print content
// are read, the printer model and the properties mapping, and whether the observer has been
// updated by the handler.
class ImageQualityDynamicSettingsHelper {
public:
    using MediaType = dm::CEnumerations::MEDIA_TYPE_ENUM;
    using PrintContent = dm::CEnumerations::PRINT_CONTENT_ENUM;
    using PrintQuality = dm::CEnumerations::PRINT_QUALITY_ENUM;
    using Resolution = dm::CEnumerations::RES_ENUM;

    // The families are those of the handler's root; none of the three is owned.
    ImageQualityDynamicSettingsHelper(int printerModel, DependencyHandler* handler, DriverSettings* families);
    virtual ~ImageQualityDynamicSettingsHelper() = default;

    // The media type's computed value; "NOT_APPLICABLE" when it cannot be read.
    MediaType getCurrentMediaType() const;
    // The printer's medium; null when none is chosen or it cannot be read.
    IMedia* getCurrentDynamicMedium() const;
    // The print content's computed value; "NOT_APPLICABLE" when it cannot be read.
    PrintContent getCurrentPrintContent() const;
    // The print content a medium change gives (a non-empty list): the last listed, or the model's
    // preferred content when listed.
    PrintContent choosePrintContentDefault(const std::vector<PrintContent>& contents) const;
    bool isUpdated() const { return m_updated; }

protected:
    int m_printerModel;
    DependencyHandler* m_handler;
    DriverSettings* m_families;
    PropertiesMapping* m_mapping;
    bool m_updated { false };
    std::vector<PrintContent> m_defaultPrintContents;
    std::vector<PrintQuality> m_defaultPrintQualities;
};

// The print content follows the medium.
template <class E>
class MediumObserverForPrintContent
    : public DependencyObserver<DiscreteSetting<dm::CEnumerations::PRINT_CONTENT_ENUM>, E>,
      public ImageQualityDynamicSettingsHelper {
public:
    using Target = DiscreteSetting<PrintContent>;

    // Makes the print content announce its value, so that the quality rule runs for the initial
    // values; the observer counts as updated from then on.
    void update() override
    {
        this->m_target->notifyObservers();
        m_updated = true;
    }
    bool isApplicable(E) override { return true; }

protected:
    MediumObserverForPrintContent(Target* target, PrinterConfig* config, DependencyHandler* handler,
        DriverSettings* families)
        : DependencyObserver<Target, E>(target, config, handler),
          ImageQualityDynamicSettingsHelper(config->GetPrinterModel(), handler, families)
    {
    }

    // Gives the print content the allowed list: before the first update the current content
    // stays (guarded: a content the list refuses falls back to the chosen default, logged under
    // the component), afterwards it becomes the chosen default. When the content's value did not
    // change, the updated quality observers of the next link get it all the same.
    template <class Next>
    void applyPrintContents(const std::vector<PrintContent>& contents, const wchar_t* guardComponent,
        const wchar_t* guardText);
};

class MediaTypeObserverForPrintContent : public MediumObserverForPrintContent<dm::CEnumerations::MEDIA_TYPE_ENUM> {
public:
    MediaTypeObserverForPrintContent(Target* target, PrinterConfig* config, DependencyHandler* handler,
        DriverSettings* families);
    void onValueChanged(MediaType type) override;
    // After a forced media type was restored, and only without a printer's medium.
    void onRestore() override;

private:
    std::vector<PrintContent> contentsFor(MediaType type) const;
};

class DynamicMediaTypeObserverForPrintContent : public MediumObserverForPrintContent<IMedia*> {
public:
    DynamicMediaTypeObserverForPrintContent(Target* target, PrinterConfig* config, DependencyHandler* handler,
        DriverSettings* families);
    void onValueChanged(IMedia* medium) override;
    // After a forced media type was restored, and only with a printer's medium.
    void onRestore() override;

private:
    std::vector<PrintContent> contentsFor(const IMedia& medium) const;
};

// The quality mode follows the print content (and the medium); the base of the static and the
// dynamic observer, which are siblings.
class QualityObserverFromPrintContent
    : public DependencyObserver<DiscreteSetting<dm::CEnumerations::PRINT_QUALITY_ENUM>,
          dm::CEnumerations::PRINT_CONTENT_ENUM>,
      public ImageQualityDynamicSettingsHelper {
public:
    using Target = DiscreteSetting<PrintQuality>;
    void update() override { m_updated = true; }
    bool isApplicable(PrintContent) override { return true; }

protected:
    QualityObserverFromPrintContent(Target* target, PrinterConfig* config, DependencyHandler* handler,
        DriverSettings* families);
    // `dynamic` reads the printer's medium; Next is the class of the next link.
    template <class Next>
    void applyQualities(PrintContent content, bool dynamic);
};

class PrintContentObserverForPrintQuality : public QualityObserverFromPrintContent {
public:
    PrintContentObserverForPrintQuality(Target* target, PrinterConfig* config, DependencyHandler* handler,
        DriverSettings* families);
    void onValueChanged(PrintContent content) override;
};

class DynamicPrintContentObserverForPrintQuality : public QualityObserverFromPrintContent {
public:
    DynamicPrintContentObserverForPrintQuality(Target* target, PrinterConfig* config, DependencyHandler* handler,
        DriverSettings* families);
    // Only with a printer's medium.
    void onValueChanged(PrintContent content) override;
};

// The resolution follows the quality mode (and the medium and print content); listeners hear
// the state 1 after each change. The base of the static and the dynamic observer.
class ResolutionObserverFromPrintQuality
    : public DependencyObserver<DiscreteSetting<dm::CEnumerations::RES_ENUM>, dm::CEnumerations::PRINT_QUALITY_ENUM>,
      public ImageQualityDynamicSettingsHelper {
public:
    using Target = DiscreteSetting<Resolution>;
    int getState() const override { return 1; }
    void update() override { m_updated = true; }
    bool isApplicable(PrintQuality) override { return true; }

protected:
    ResolutionObserverFromPrintQuality(Target* target, PrinterConfig* config, DependencyHandler* handler,
        DriverSettings* families);
    // A combination without a resolution is logged under the component and changes nothing.
    void applyResolution(PrintQuality quality, bool dynamic, const wchar_t* component);
};

class PrintQualityObserverForResolution : public ResolutionObserverFromPrintQuality {
public:
    PrintQualityObserverForResolution(Target* target, PrinterConfig* config, DependencyHandler* handler,
        DriverSettings* families);
    void onValueChanged(PrintQuality quality) override;
};

class DynamicPrintQualityObserverForResolution : public ResolutionObserverFromPrintQuality {
public:
    DynamicPrintQualityObserverForResolution(Target* target, PrinterConfig* config, DependencyHandler* handler,
        DriverSettings* families);
    // Only with a printer's medium.
    void onValueChanged(PrintQuality quality) override;
};

} // namespace vexa
