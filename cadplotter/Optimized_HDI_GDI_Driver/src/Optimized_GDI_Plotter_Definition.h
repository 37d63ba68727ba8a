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
};

class Optimized_GDI_Plotter_Class_Factory : public HT_GDI_Plotter_Class_Factory {
public:
    GDI_Caps_Loader* create_caps_loader(HT_Error_Handler* handler) override;
};

class Optimized_GDI_Caps_Loader : public GDI_Caps_Loader {
public:
    using GDI_Caps_Loader::GDI_Caps_Loader;
    // Frees the module's copy of the paper names.
    ~Optimized_GDI_Caps_Loader() override;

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
