/*
 * Creates the plotter device for the host and puts the plug-in's steps around the base device's
 * work. Setting a plotter definition negotiates the reduction factors with the printer driver, and
 * these later decide how images are fetched and drawn. The two image callbacks let a host hook
 * take over first, leave formats other than 8 to the host's standard drawing, and pass the rest to
 * qelgdi::DrawImage as a pair of inclusive corners.
 */
#include "Optimized_GDI_Plotter_Device.h"

#include "Escapes.h"
#include "FpuGuard.h"
#include "Optimized_GDI_Plotter_Definition.h"
#include "rasterplot_qel.h"

#include <cwchar>

GDI_Plotter_Device* HD_Create_Plotter_Device()
{
    return new Optimized_GDI_Plotter_Device; // null when the host's allocation yields nothing
}

int Optimized_GDI_Plotter_Device::establish_configuration()
{
    const int result = GDI_Plotter_Device::establish_configuration();
    // Set after the base call so that they replace what it installed. The pointer to this device
    // comes back as the callbacks' first argument.
    dc_image_action = HT_DC_Image_Action { this, &DrawDcImage, nullptr, 1 };
    dci_image_action = HT_DCI_Image_Action { this, &DrawDciImage, nullptr, 1 };
    return result;
}

void Optimized_GDI_Plotter_Device::start_document(const HT_Document_Info& info)
{
    // Sent before the base class starts the document.
    qelgdi::AnnounceVersion(output_dc);
    GDI_Plotter_Device::start_document(info);
}

void Optimized_GDI_Plotter_Device::set_plotter_definition(HT_GDI_Plotter_Definition* definition)
{
    FpuGuard guard;
    GDI_Plotter_Device::set_plotter_definition(definition);
    if (definition) {
        HT_GDI_Plotter_Configuration* configuration = definition->get_plotter_configuration();
        if (configuration && configuration->get_match_check_option()) {
            HT_Shoebox* shoebox = definition->get_shoebox();
            const HT_String stored = shoebox ? shoebox->stored_text() : HT_String();
            if (stored.length() > 0) {
                const HT_String reference = shoebox->reference_text();
                const int length = reference.length() < 0 ? 0 : reference.length();
                // Compares only as many characters as the reference has: a stored "AB12" matches a
                // reference "AB", and an empty reference matches any stored text.
                if (std::wcsncmp(stored.text(), reference.text(), static_cast<std::size_t>(length)) == 0)
                    qelgdi::NotifyShoeboxMatch(plotter_dc);
            }
            ht_drop(shoebox);
        }
        ht_drop(configuration);
    }
    // The present factors go in as starting values, because the negotiation may leave some
    // unanswered.
    qelgdi::Reductions r { min_reduction, max_reduction, fixed_reduction };
    qelgdi::NegotiateQuality(plotter_dc, ism_quality, ole_quality, r);
    min_reduction = r.minimum;
    max_reduction = r.maximum;
    fixed_reduction = r.ole;
}

HT_GDI_Plotter_Definition* Optimized_GDI_Plotter_Device::create_plotter_definition()
{
    auto* definition = new Optimized_GDI_Plotter_Definition(error_handler);
    if (!definition)
        return nullptr;
    definition->initialize();
    definition->set_plotter_capabilities(new HT_GDI_Plotter_Capabilities);
    definition->set_plotter_configuration(new HT_GDI_Plotter_Configuration);
    return definition;
}

void Optimized_GDI_Plotter_Device::DrawDcImage(void* data, HT_Rendition* rendition, const float* point,
                                               HT_Image* image)
{
    auto* device = static_cast<Optimized_GDI_Plotter_Device*>(data);
    // A nonzero answer means the hook has dealt with the image.
    if (device->image_hook && device->image_hook->notify(0, point, image))
        return;
    if (image->format != 8) {
        HD_Standard_Draw_DC_Image(data, rendition, point, image);
        return;
    }
    const int a[3] = { static_cast<int>(point[0]), static_cast<int>(point[1]), static_cast<int>(point[2]) };
    // Corners are inclusive and y grows upwards: a 200 x 50 image at (100, 500) ends at (299,
    // 451).
    const int b[3] = { a[0] + image->width - 1, a[1] - image->height + 1, a[2] };
    qelgdi::DrawImage(*device, rendition, a, b, image);
}

void Optimized_GDI_Plotter_Device::DrawDciImage(void* data, HT_Rendition* rendition, const int* point,
                                                HT_Image* image)
{
    auto* device = static_cast<Optimized_GDI_Plotter_Device*>(data);
    if (device->image_hook && device->image_hook->notify(0, point, image))
        return;
    int technology;
    {
        // The guard covers just this driver call.
        FpuGuard guard;
        technology = plat::GetDeviceCaps(device->output_dc, plat::TECHNOLOGY);
    }
    // Anything but a raster printer gets no image from this callback.
    if (technology != plat::DT_RASPRINTER)
        return;
    if (image->format != 8) {
        HD_Standard_Draw_DCI_Image(data, rendition, point, image);
        return;
    }
    const int b[3] = { point[0] + image->width - 1, point[1] - image->height + 1, point[2] };
    qelgdi::DrawImage(*device, rendition, point, b, image);
}
