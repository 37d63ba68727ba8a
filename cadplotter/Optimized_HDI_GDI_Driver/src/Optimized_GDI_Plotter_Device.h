#pragma once
// The plotter device of the plug-in: version announcement per document, quality negotiation
// with the printer driver, its own plotter definition and its own drawing of on-demand images.
#include "heidi/GDI_Plotter_Device.h"

#include <cstdint>

class Optimized_GDI_Plotter_Device : public GDI_Plotter_Device {
public:
    int establish_configuration() override;
    void start_document(const HT_Document_Info& info) override;
    void set_plotter_definition(HT_GDI_Plotter_Definition* definition) override;
    HT_GDI_Plotter_Definition* create_plotter_definition() override;

    // Reduction factors negotiated with the printer driver; 0: images of that kind are not
    // drawn. Before the first negotiation they are 0.
    std::int32_t min_reduction { 0 };
    std::int32_t max_reduction { 0 };
    std::int32_t fixed_reduction { 0 };

private:
    static void DrawDcImage(void* device, HT_Rendition* rendition, const float* point, HT_Image* image);
    static void DrawDciImage(void* device, HT_Rendition* rendition, const int* point, HT_Image* image);
};

extern "C" __attribute__((visibility("default"))) GDI_Plotter_Device* HD_Create_Plotter_Device();
