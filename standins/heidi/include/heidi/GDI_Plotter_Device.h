#pragma once
// The host's GDI plotter: definition, capabilities, configuration, capability loader, class
// factory and the device with its renderer and GDI parts.
#include "heidi/HT_Image.h"
#include "heidi/HT_Object.h"
#include "plat/Gdi.h"

#include <array>
#include <cstdint>
#include <vector>

namespace plat {
struct DEVMODEW;
}

class GDI_Caps_Loader;
class HT_GDI_Plotter_Definition;
class HT_GDI_ResColorMem_Validator;

using HT_Paper_Name = std::array<wchar_t, 64>;

// The answer to a device-capabilities index, as the Windows query gives it (-1 on failure).
HT_API int hdiDeviceCapabilities(const wchar_t* printer, const wchar_t* port, int index, void* output,
                                 const plat::DEVMODEW* devmode);

class HT_API HT_Meta_Capabilities : public HT_Shared_Object {
public:
    HT_String driver_name;
    HT_String printer_name;
    bool capabilities[8] { true, true, true, true, true, true, true, true };
    void set_capability(int index, bool value);
};

class HT_API HT_Shoebox : public HT_Shared_Object {
public:
    HT_String stored;
    HT_String reference;
    HT_String stored_text() const { return stored; }
    HT_String reference_text() const { return reference; }
};

// Which resolution/colour/memory items the plotter offers (numbered 0 to 15).
class HT_API HT_ResColorMem_Capabilities : public HT_Shared_Object {
public:
    HT_ResColorMem_Capabilities();
    void set_item(bool value, int item);
    bool items[16];
};

// The resolution/colour/memory values of a configuration, with two marks per item.
class HT_API HT_ResColorMem_Configuration : public HT_Shared_Object {
public:
    std::int32_t ism_max_mem { 0 };
    std::int32_t ole_max_mem { 0 };
    void set_ISM_max_mem(std::int32_t value) { ism_max_mem = value; }
    void set_OLE_max_mem(std::int32_t value) { ole_max_mem = value; }
    void set_item_changed(bool value, int item);
    void set_item_valid(bool value, int item);
    bool changed[16] {};
    bool valid[16] {};
};

class HT_API HT_GDI_Plotter_Capabilities : public HT_Shared_Object {
public:
    ~HT_GDI_Plotter_Capabilities() override;
    std::vector<HT_Paper_Name> paper_names;
    std::vector<std::uint16_t> paper_codes;
    std::vector<std::int32_t> paper_sizes; // width, length pairs, tenths of a millimetre
    HT_ResColorMem_Capabilities* get_res_color_mem_capabilities();
    void set_res_color_mem_capabilities(HT_ResColorMem_Capabilities* c);

private:
    HT_ResColorMem_Capabilities* m_res_color_mem { nullptr };
};

class HT_API HT_GDI_Plotter_Configuration : public HT_Shared_Object {
public:
    ~HT_GDI_Plotter_Configuration() override;
    // The option that gates the shoebox match check.
    bool match_check { false };
    bool get_match_check_option() const { return match_check; }
    HT_ResColorMem_Configuration* get_res_color_mem_configuration();

private:
    HT_ResColorMem_Configuration* m_res_color_mem { nullptr };
};

// Checks a definition's resolution/colour/memory configuration; the stand-in records the checks.
class HT_API HT_GDI_ResColorMem_Validator : public HT_Shared_Object {
public:
    explicit HT_GDI_ResColorMem_Validator(HT_GDI_Plotter_Definition* definition)
        : m_definition(definition)
    {
    }
    virtual bool validate_res_color_mem(int first, int last, bool fix);
    virtual void set_ISM_max_mem_to_default();
    virtual void set_OLE_max_mem_to_default();
    // Set while a configuration change is checked.
    bool checking { false };
    struct Check {
        int first, last;
        bool fix, checking;
    };
    std::vector<Check> checks;

protected:
    HT_GDI_Plotter_Definition* m_definition; // not held: the definition holds the validator
};

class HT_API HT_GDI_Plotter_Class_Factory : public HT_Shared_Object {
public:
    virtual GDI_Caps_Loader* create_caps_loader(HT_Error_Handler* handler);
    virtual HT_GDI_ResColorMem_Validator* create_res_color_mem_validator(HT_GDI_Plotter_Definition* definition);
};

class HT_API HT_GDI_Plotter_Definition : public HT_Shared_Object {
public:
    explicit HT_GDI_Plotter_Definition(HT_Error_Handler* handler);
    ~HT_GDI_Plotter_Definition() override;

    // Creates the class factory and, through it, the validator.
    virtual void initialize();
    bool isInitialized() const { return m_initialized; }
    // The devmode's settings into the configuration; the stand-in records the calls.
    virtual bool DevmodeConfigure(plat::DEVMODEW* devmode, bool apply);
    int devmode_configured { 0 };
    virtual HT_GDI_Plotter_Class_Factory* create_class_factory();
    virtual int driver_path(HT_String& text);
    virtual HT_String driver_description();
    // The path of the module whose code `module` points into.
    int getDriverPathName(HT_String& text, const void* module);

    // Getters answer with an added reference, which the caller drops.
    HT_GDI_Plotter_Capabilities* get_plotter_capabilities() { return ht_hold(m_capabilities); }
    HT_GDI_Plotter_Configuration* get_plotter_configuration() { return ht_hold(m_configuration); }
    HT_Meta_Capabilities* get_meta_capabilities() { return ht_hold(m_meta); }
    HT_Shoebox* get_shoebox() { return ht_hold(m_shoebox); }
    HT_GDI_Plotter_Class_Factory* get_class_factory() { return ht_hold(m_factory); }
    HT_Error_Handler* get_error_handler() { return ht_hold(m_handler); }
    HT_GDI_ResColorMem_Validator* get_plotter_validator() { return ht_hold(m_validator); }
    void set_plotter_capabilities(HT_GDI_Plotter_Capabilities* c) { Replace(m_capabilities, c); }
    void set_plotter_configuration(HT_GDI_Plotter_Configuration* c) { Replace(m_configuration, c); }
    void set_meta_capabilities(HT_Meta_Capabilities* m) { Replace(m_meta, m); }
    void set_shoebox(HT_Shoebox* s) { Replace(m_shoebox, s); }

protected:
    template <class T> static void Replace(T*& slot, T* value)
    {
        ht_hold(value);
        ht_drop(slot);
        slot = value;
    }
    HT_GDI_Plotter_Class_Factory* m_factory { nullptr };

private:
    HT_Error_Handler* m_handler { nullptr };
    HT_GDI_Plotter_Capabilities* m_capabilities { nullptr };
    HT_GDI_Plotter_Configuration* m_configuration { nullptr };
    HT_Meta_Capabilities* m_meta { nullptr };
    HT_Shoebox* m_shoebox { nullptr };
    HT_GDI_ResColorMem_Validator* m_validator { nullptr };
    bool m_initialized { false };
};

struct HT_Printer_Info {
    HT_String printer_name;
    HT_String port_name;
    HT_String driver_name;
    plat::DEVMODEW* devmode { nullptr };
};

class HT_API GDI_Caps_Loader : public HT_Object {
public:
    explicit GDI_Caps_Loader(HT_Error_Handler* handler);
    ~GDI_Caps_Loader() override;

    // Fills the definition's capabilities: meta capabilities, paper list and sizes, and the
    // resolution/colour/memory items.
    bool Load(HT_GDI_Plotter_Definition* definition, HT_Printer_Info* info);
    virtual void initMetaCaps();
    virtual void initResColorMem();
    // The area of a device-capabilities index (count entries); empty with count 0 on failure.
    virtual std::vector<std::uint8_t> getDevCap(HT_Printer_Info* info, int index, int* count, int* error);
    virtual bool ReadPaperList(std::vector<HT_Paper_Name>& names, std::vector<std::uint16_t>& codes, int* name_count,
                               int* code_count);
    virtual std::uint16_t paper_code_from_devmode(const plat::DEVMODEW* devmode);
    // Stores `code` as the devmode's paper when it equals `candidate`.
    virtual bool store_paper_code_if(std::uint16_t code, plat::DEVMODEW* devmode, std::uint16_t candidate);
    virtual void store_paper_code(std::uint16_t code, plat::DEVMODEW* devmode);
    // The availability of a paper by name: 0 available, 4 unknown.
    virtual bool paper_status_by_name(int* status, const wchar_t* name);

protected:
    HT_GDI_Plotter_Definition* m_definition { nullptr };
    HT_GDI_Plotter_Capabilities* m_capabilities { nullptr };
    HT_Printer_Info* m_printer_info { nullptr };
    HT_Error_Handler* m_handler { nullptr };
    // Set: initMetaCaps leaves the meta capabilities as they are.
    bool m_keep_meta_caps { false };
};

class HT_API HT_Renderer_Options {
public:
    int color_system() const { return m_color_system; }
    int m_color_system { 0 };
};

struct HT_Document_Info {
    HT_String name;
};

class HT_API GDI_Common {
public:
    struct Buffer {
        int resets { 0 };
        void reset() { ++resets; }
    };
    virtual ~GDI_Common();
    virtual int establish_configuration();
    virtual void begin_picture();
    virtual void end_picture();
    virtual void load_palette();
    void flush_buffer() { ++m_flushes; }
    Buffer& buffer() { return m_buffer; }
    bool using_dc_rendition(const HT_Rendition* rendition) const { return m_rendition == rendition; }
    void use_dc_rendition(HT_Rendition* rendition) { m_rendition = rendition; }
    HT_Renderer_Options& current_renderer_options() { return m_options; }
    int flushes() const { return m_flushes; }

private:
    Buffer m_buffer;
    int m_flushes { 0 };
    HT_Rendition* m_rendition { nullptr };
    HT_Renderer_Options m_options;
};

class HT_API GDI_Device {
public:
    static void tweak_transform_for_ie_scanlines(RequestScanLines& request) { request.tweaked = true; }
};

class HT_API GDI_Plotter_Device : public HT_Object, public GDI_Common {
public:
    GDI_Plotter_Device();
    ~GDI_Plotter_Device() override;

    int establish_configuration() override;
    virtual void start_document(const HT_Document_Info& info);
    virtual void end_document();
    // Holds the definition and opens the plotter DC on its printer; the output DC is the same.
    virtual void set_plotter_definition(HT_GDI_Plotter_Definition* definition);
    virtual void set_error_handler(HT_Error_Handler* handler);
    virtual HT_GDI_Plotter_Definition* create_plotter_definition();

    plat::HDC output_dc { nullptr };
    plat::HDC plotter_dc { nullptr };
    int page_height { 0 };
    int horizontal_resolution { 0 };
    int vertical_resolution { 0 };
    std::int8_t ism_quality { 0 };
    std::int8_t ole_quality { 0 };
    HT_Error_Handler* error_handler { nullptr };
    HT_Image_Hook* image_hook { nullptr };
    HT_DC_Image_Action dc_image_action;
    HT_DCI_Image_Action dci_image_action;
    plat::DEVMODEW* devmode { nullptr };
    int documents_started { 0 };

protected:
    HT_GDI_Plotter_Definition* m_definition { nullptr };
};
