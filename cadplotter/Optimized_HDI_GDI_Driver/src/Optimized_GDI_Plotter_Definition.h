#pragma once
// The plug-in's plotter definition, its class factory and its capability loader with the
// private paper list (every paper up to the driver's maximum length also in landscape).
#include "heidi/GDI_Plotter_Device.h"

#include <cstdint>

class Optimized_GDI_Plotter_Definition : public HT_GDI_Plotter_Definition {
public:
    using HT_GDI_Plotter_Definition::HT_GDI_Plotter_Definition;
    HT_GDI_Plotter_Class_Factory* create_class_factory() override;
    int driver_path(HT_String& text) override;
    HT_String driver_description() override;
    // The base's answer; then the driver's memory defaults into the configuration.
    bool DevmodeConfigure(plat::DEVMODEW* devmode, bool apply) override;
};

class Optimized_GDI_Plotter_Class_Factory : public HT_GDI_Plotter_Class_Factory {
public:
    GDI_Caps_Loader* create_caps_loader(HT_Error_Handler* handler) override;
    HT_GDI_ResColorMem_Validator* create_res_color_mem_validator(HT_GDI_Plotter_Definition* definition) override;
};

// The ISM and OLE memory defaults come from the printer driver.
class Optimized_GDI_ResColorMem_Validator : public HT_GDI_ResColorMem_Validator {
public:
    using HT_GDI_ResColorMem_Validator::HT_GDI_ResColorMem_Validator;
    void set_ISM_max_mem_to_default() override;
    void set_OLE_max_mem_to_default() override;

private:
    void SetDefault(bool ism);
};

class Optimized_GDI_Caps_Loader : public GDI_Caps_Loader {
public:
    using GDI_Caps_Loader::GDI_Caps_Loader;
    // Frees the module's copy of the paper names.
    ~Optimized_GDI_Caps_Loader() override;

    // Switches off the meta capability that the private paper list replaces.
    void initMetaCaps() override;
    // A legacy driver loses resolution/colour/memory items 11 and 12; item 15 is always off.
    void initResColorMem() override;
    std::vector<std::uint8_t> getDevCap(HT_Printer_Info* info, int index, int* count, int* error) override;
    bool ReadPaperList(std::vector<HT_Paper_Name>& names, std::vector<std::uint16_t>& codes, int* name_count,
                       int* code_count) override;
    std::uint16_t paper_code_from_devmode(const plat::DEVMODEW* devmode) override;
    bool store_paper_code_if(std::uint16_t code, plat::DEVMODEW* devmode, std::uint16_t candidate) override;
    void store_paper_code(std::uint16_t code, plat::DEVMODEW* devmode) override;
    // 0 when the first stored paper name found inside `name` is marked available, else 4.
    bool paper_status_by_name(int* status, const wchar_t* name) override;

    std::uint16_t portrait_flag { 0 };
    std::uint16_t landscape_flag { 0 };

private:
    void QueryOrientation();
    bool LoadPrivatePaperList(std::vector<HT_Paper_Name>& names, std::vector<std::uint16_t>& codes, int* count);
};
