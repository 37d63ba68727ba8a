#pragma once
// One complete set of print settings of a printer, as the user interface and the document
// processor see it: the six families, the DEVMODE write-back and the reset.
#include <cstddef>
#include <span>

namespace vexa {

class DependencyHandler;
class IFinishingSettings;
class IImageSettings;
class IJobSettings;
class ILayoutSettings;
class IMediaSettings;
class IOriginalSettings;

class IPrintSettings {
public:
    // Writes the current settings into a DEVMODE with the driver's private part, then stores the
    // stamp for the user. Throws InvalidDevMode for a DEVMODE the families may not read and the
    // writer's conversion failures; the DEVMODE is then left as it was.
    virtual void ToDevMode(std::span<std::byte> devmode) = 0;
    // Pointers into families the print settings own; never deleted by the caller.
    virtual IJobSettings* GetJobSettings() = 0;
    virtual ILayoutSettings* GetLayoutSettings() = 0;
    virtual IMediaSettings* GetMediaSettings() = 0;
    virtual IOriginalSettings* GetOriginalSettings() = 0;
    virtual IImageSettings* GetImageSettings() = 0;
    virtual IFinishingSettings* GetFinishingSettings() = 0;
    // Job, layout, media, original, image, finishing, in this order.
    virtual void ResetToDefaults() = 0;
    virtual DependencyHandler* GetDependencyHandler() const = 0;
    virtual ~IPrintSettings() = default;
};

} // namespace vexa
