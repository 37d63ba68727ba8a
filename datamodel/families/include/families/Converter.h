#pragma once
// Writing the current settings into a job's DEVMODE. The writer works on a copy of the driver's
// fields and replaces the caller's DEVMODE only when every field was written: a failure leaves
// the caller's bytes as they were.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "devmode/DevMode.h"

namespace vexa {

class IFinishingSettings;
class IImageSettings;
class IJobSettings;
class ILayoutSettings;
class IMediaSettings;
class IOriginalSettings;
class ICustomPageSizeConfig;
class PrinterConfig;

// Page-size blocks. Widths and lengths of the private part are micrometres, the public ones
// tenths of a millimetre; the scaling block (2614-2623) holds micrometres for every kind of size.
// A standard format with a DEVMODE code (InvalidFormatID for another id): paper number, sizes and
// form names.
void writeStandardPageSize(PlotDevMode& devmode, int formatId);
// A custom (paper number: index + 258) or user-defined (paper number 0) page size.
void writeNamedPageSize(PlotDevMode& devmode, int paperNumber, const std::wstring& name, double widthMicrons,
    double lengthMicrons);
// The standard scaling block leaves the scaling form name as it is.
void writeStandardScalingPageSize(PlotDevMode& devmode, int formatId);
void writeNamedScalingPageSize(PlotDevMode& devmode, int paperNumber, const std::wstring& name,
    double widthMicrons, double lengthMicrons);

// Scale overrides of the wide-format models, in percent. No answer when the divisor (a page
// width or length) is not positive: the scales then stay as written.
std::optional<float> scaleToMediaSize(const PlotDevMode& devmode, bool portrait);
std::optional<float> scaleToMediaWidth(const PlotDevMode& devmode, double mediaWidthMicrons, bool portrait);
// Printer models 48 to 50 and 54 to 69.
bool hasScaleOverride(int printerModel);

// The layout family's fields: 268-304, 424, 428, 988, 1360, 2516 and 2524-2536.
void writeLayoutFields(const ILayoutSettings& layout, PlotDevMode& devmode);
// The job family's fields: dmCopies, dmCollate, 232, 252, 1072, 1084, 1348, 1356, 1372, 1928, 2520.
void writeJobFields(const IJobSettings& job, PlotDevMode& devmode);
// The image family's fields: dmPrintQuality, dmYResolution, dmColor, 236-248, 292, 324, 712-720
// (only in colour), 980, 1352, 1364, 1380-1924, 2508 and 2540. ConvertPrintSettingToDevModeFailure
// for a resolution, colour feel or rendering intent without a DEVMODE number.
void writeImageFields(const IImageSettings& image, std::uint32_t linesThickeningThreshold, PlotDevMode& devmode);
// The media family's fields: 256, 260, 264, 1088, 1376 and 2252. The dynamic medium's name is
// written for a CUSTOM media type, or for any type when nameDynamicMedium (the wide-format models
// with automatic resolution). Names are cut to 127 characters.
void writeMediaFields(const IMediaSettings& media, bool nameDynamicMedium, PlotDevMode& devmode);

// The original family's fields: dmOrientation, 2612, both page-size blocks, 316, 416, 1344 and
// 1972. A CUSTOM size is looked up by name in the store; when the store is not given or lacks
// the name, its block keeps its content. InvalidFormatID when the default page size is no
// standard format.
void writeOriginalFields(const IOriginalSettings& original, ICustomPageSizeConfig* customPageSizes,
    PlotDevMode& devmode);

// Where a scale override needs the medium's width.
struct MediaWidthSource {
    const IMediaSettings* media { nullptr };
    PrinterConfig* config { nullptr };
};
// The wide-format models' scales (296, 300) from the written page sizes, rotation and strategy:
// SCALE_TO_MEDIA_SIZE from the scaling block, SCALE_TO_MEDIA_WIDTH from the medium's width. The
// scales stay as they are for any other strategy, a zero divisor or a width that cannot be found.
void applyScaleOverride(const IOriginalSettings& original, const ILayoutSettings& layout,
    const MediaWidthSource& mediaWidth, PlotDevMode& devmode);

class Converter {
public:
    struct Families {
        const IJobSettings* job { nullptr };
        const IImageSettings* image { nullptr };
        const ILayoutSettings* layout { nullptr };
        const IMediaSettings* media { nullptr };
        const IOriginalSettings* original { nullptr };
        const IFinishingSettings* finishing { nullptr };
        // For the given name, stored per user for the printer once the DEVMODE is written, the
        // line-thickening threshold, the custom page sizes and the scale overrides.
        const PrinterConfig* config { nullptr };
    };

    // The fields of a family that is not given keep their content.
    explicit Converter(Families families) : m_families(families) { }

    // A DEVMODE the families may read (InvalidDevMode otherwise). Failures leave as exceptions
    // and leave the DEVMODE unchanged.
    void toDevMode(std::span<std::byte> devmode) const;
    // The same on the driver's fields.
    void toDevMode(PlotDevMode& devmode) const;

private:
    Families m_families;
};

} // namespace vexa
