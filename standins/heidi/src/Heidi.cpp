// The host side of the plotter-driver plug-in: object model, definition and device bases.
#include "heidi/GDI_Plotter_Device.h"
#include "heidi/HT_Object.h"

#include "devmode/DevMode.h"

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <dlfcn.h>

namespace {
std::atomic<long> g_live { 0 };
std::atomic<int> g_failAfter { -1 };
std::atomic<int> g_standardDraws { 0 };
const char g_resourceModule[] = "gdi10 resources";
} // namespace

HT_Object::~HT_Object() = default;

void* HT_Object::operator new(std::size_t size) noexcept
{
    int left = g_failAfter.load();
    if (left == 0)
        return nullptr;
    if (left > 0)
        g_failAfter = left - 1;
    void* p = std::malloc(size);
    if (p)
        ++g_live;
    return p;
}

void HT_Object::operator delete(void* p) noexcept
{
    if (!p)
        return;
    --g_live;
    std::free(p);
}

long HT_Object::live_objects() { return g_live; }
void HT_Object::fail_allocation_after(int n) { g_failAfter = n; }

void HT_String::copy(const wchar_t* text, int length)
{
    if (!text)
        m_text.clear();
    else if (length < 0)
        m_text = text;
    else
        m_text.assign(text, static_cast<std::size_t>(length));
}

HT_Exception::~HT_Exception() = default;

HT_Error::HT_Error(const void* module, int id, const char* source, const char* argument, const char* revision)
    : HT_Exception(2)
    , m_module(module)
    , m_id(id)
    , m_source(source ? source : "")
    , m_argument(argument ? argument : "")
    , m_revision(revision ? revision : "")
{
}

void HT_Error_Handler::report(const HT_Error& error) { reports.push_back(error); }

int HT_Error_Handler::message(const HT_String& text, const HT_String& caption, unsigned flags)
{
    messages.push_back({ text.text(), caption.text(), flags });
    return 1;
}

const void* GetGDIResourceHandle() { return g_resourceModule; }

HT_String loadGDIPrnStringResource(int id) { return HT_String(id == 602 ? L"Error" : L""); }

HT_Color_Cube::HT_Color_Cube(int levels, double scale, double offset)
    : m_red(levels)
    , m_green(levels)
    , m_blue(levels)
    , m_scale(scale)
    , m_offset(offset)
{
}

void HT_Color_Cube::set_levels(int red, int green, int blue)
{
    m_red = red;
    m_green = green;
    m_blue = blue;
    m_valid = false;
}

bool HT_Color_Cube::validate()
{
    m_valid = m_red >= 2 && m_green >= 2 && m_blue >= 2 && size() <= 256;
    return m_valid;
}

HT_Color HT_Color_Cube::color(int i) const
{
    auto level = [&](int step, int levels) {
        double v = step * 255.0 / (levels - 1) * m_scale + m_offset;
        return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5);
    };
    int b = i % m_blue, g = i / m_blue % m_green, r = i / (m_blue * m_green);
    return HT_Color { level(r, m_red), level(g, m_green), level(b, m_blue), 255 };
}

void HT_Palette::install(const HT_Color_Cube& cube, int first)
{
    for (int i = 0; i < cube.size() && first + i < 256; ++i)
        entries[first + i] = cube.color(i);
}

HT_Image_Hook::~HT_Image_Hook() = default;

void HD_Standard_Draw_DC_Image(void*, HT_Rendition*, const float*, HT_Image*) { ++g_standardDraws; }
void HD_Standard_Draw_DCI_Image(void*, HT_Rendition*, const int*, HT_Image*) { ++g_standardDraws; }
int HD_Standard_Draw_Count() { return g_standardDraws; }

int hdiDeviceCapabilities(const wchar_t* printer, const wchar_t* port, int index, void* output,
                          const plat::DEVMODEW* devmode)
{
    if (index < 0 || index > 0xFFFF)
        return -1;
    return plat::DeviceCapabilitiesW(printer, port, static_cast<plat::WORD>(index), output, devmode);
}

void HT_Meta_Capabilities::set_capability(int index, bool value)
{
    if (index >= 0 && index < 8)
        capabilities[index] = value;
}

GDI_Caps_Loader* HT_GDI_Plotter_Class_Factory::create_caps_loader(HT_Error_Handler* handler)
{
    return new GDI_Caps_Loader(handler);
}

HT_GDI_ResColorMem_Validator* HT_GDI_Plotter_Class_Factory::create_res_color_mem_validator(
    HT_GDI_Plotter_Definition* definition)
{
    return new HT_GDI_ResColorMem_Validator(definition);
}

HT_ResColorMem_Capabilities::HT_ResColorMem_Capabilities()
{
    for (bool& item : items)
        item = true;
}

void HT_ResColorMem_Capabilities::set_item(bool value, int item)
{
    if (item >= 0 && item < 16)
        items[item] = value;
}

void HT_ResColorMem_Configuration::set_item_changed(bool value, int item)
{
    if (item >= 0 && item < 16)
        changed[item] = value;
}

void HT_ResColorMem_Configuration::set_item_valid(bool value, int item)
{
    if (item >= 0 && item < 16)
        valid[item] = value;
}

HT_GDI_Plotter_Capabilities::~HT_GDI_Plotter_Capabilities() { ht_drop(m_res_color_mem); }

HT_ResColorMem_Capabilities* HT_GDI_Plotter_Capabilities::get_res_color_mem_capabilities()
{
    if (!m_res_color_mem)
        m_res_color_mem = ht_hold(new HT_ResColorMem_Capabilities);
    return ht_hold(m_res_color_mem);
}

void HT_GDI_Plotter_Capabilities::set_res_color_mem_capabilities(HT_ResColorMem_Capabilities* c)
{
    ht_hold(c);
    ht_drop(m_res_color_mem);
    m_res_color_mem = c;
}

HT_GDI_Plotter_Configuration::~HT_GDI_Plotter_Configuration() { ht_drop(m_res_color_mem); }

HT_ResColorMem_Configuration* HT_GDI_Plotter_Configuration::get_res_color_mem_configuration()
{
    if (!m_res_color_mem)
        m_res_color_mem = ht_hold(new HT_ResColorMem_Configuration);
    return ht_hold(m_res_color_mem);
}

bool HT_GDI_ResColorMem_Validator::validate_res_color_mem(int first, int last, bool fix)
{
    checks.push_back({ first, last, fix, checking });
    return true;
}

void HT_GDI_ResColorMem_Validator::set_ISM_max_mem_to_default() {}
void HT_GDI_ResColorMem_Validator::set_OLE_max_mem_to_default() {}

bool HT_GDI_Plotter_Definition::DevmodeConfigure(plat::DEVMODEW*, bool)
{
    ++devmode_configured;
    return true;
}

HT_GDI_Plotter_Definition::HT_GDI_Plotter_Definition(HT_Error_Handler* handler)
    : m_handler(ht_hold(handler))
{
}

HT_GDI_Plotter_Definition::~HT_GDI_Plotter_Definition()
{
    ht_drop(m_factory);
    ht_drop(m_capabilities);
    ht_drop(m_configuration);
    ht_drop(m_meta);
    ht_drop(m_shoebox);
    ht_drop(m_validator);
    ht_drop(m_handler);
}

void HT_GDI_Plotter_Definition::initialize()
{
    if (HT_GDI_Plotter_Class_Factory* factory = create_class_factory())
        Replace(m_validator, factory->create_res_color_mem_validator(this));
    m_initialized = true;
}

HT_GDI_Plotter_Class_Factory* HT_GDI_Plotter_Definition::create_class_factory()
{
    Replace(m_factory, new HT_GDI_Plotter_Class_Factory);
    return m_factory;
}

int HT_GDI_Plotter_Definition::driver_path(HT_String& text)
{
    return getDriverPathName(text, reinterpret_cast<const void*>(&hdiDeviceCapabilities));
}

HT_String HT_GDI_Plotter_Definition::driver_description() { return HT_String(L"GDI plotter"); }

int HT_GDI_Plotter_Definition::getDriverPathName(HT_String& text, const void* module)
{
    Dl_info info {};
    if (!module || !dladdr(module, &info) || !info.dli_fname)
        return 0;
    std::string path = info.dli_fname;
    text.copy(std::wstring(path.begin(), path.end()).c_str());
    return 1;
}

GDI_Caps_Loader::GDI_Caps_Loader(HT_Error_Handler* handler)
    : m_handler(ht_hold(handler))
{
}

GDI_Caps_Loader::~GDI_Caps_Loader()
{
    ht_drop(m_capabilities);
    ht_drop(m_definition);
    ht_drop(m_handler);
}

namespace {
std::size_t EntrySize(int index)
{
    switch (index) {
    case 2:
        return 2; // paper codes
    case 3:
        return 8; // paper sizes
    case 16:
        return 64 * sizeof(wchar_t); // paper names
    default:
        return 4;
    }
}
} // namespace

std::vector<std::uint8_t> GDI_Caps_Loader::getDevCap(HT_Printer_Info* info, int index, int* count, int* error)
{
    *count = 0;
    *error = 0;
    int n = hdiDeviceCapabilities(info->printer_name.text(), info->port_name.text(), index, nullptr, info->devmode);
    if (n <= 0) {
        *error = n < 0;
        return {};
    }
    std::vector<std::uint8_t> area(EntrySize(index) * n);
    n = hdiDeviceCapabilities(info->printer_name.text(), info->port_name.text(), index, area.data(), info->devmode);
    if (n < 0) {
        *error = 1;
        return {};
    }
    *count = n;
    return area;
}

bool GDI_Caps_Loader::ReadPaperList(std::vector<HT_Paper_Name>& names, std::vector<std::uint16_t>& codes,
                                    int* name_count, int* code_count)
{
    int n = 0, error = 0;
    auto nameArea = getDevCap(m_printer_info, 16, &n, &error);
    names.assign(n, HT_Paper_Name {});
    for (int i = 0; i < n; ++i)
        std::memcpy(names[i].data(), nameArea.data() + i * sizeof(HT_Paper_Name), sizeof(HT_Paper_Name));
    *name_count = n;
    auto codeArea = getDevCap(m_printer_info, 2, &n, &error);
    codes.assign(n, 0);
    if (n > 0)
        std::memcpy(codes.data(), codeArea.data(), 2 * static_cast<std::size_t>(n));
    *code_count = n;
    return true;
}

std::uint16_t GDI_Caps_Loader::paper_code_from_devmode(const plat::DEVMODEW* devmode)
{
    if (!devmode)
        return 0;
    return static_cast<std::uint16_t>(devmode->dmPaperSize);
}

bool GDI_Caps_Loader::store_paper_code_if(std::uint16_t code, plat::DEVMODEW* devmode, std::uint16_t candidate)
{
    if (code != candidate)
        return false;
    store_paper_code(code, devmode);
    return true;
}

void GDI_Caps_Loader::store_paper_code(std::uint16_t code, plat::DEVMODEW* devmode)
{
    if (devmode) {
        devmode->dmFields |= plat::DM_PAPERSIZE;
        devmode->dmPaperSize = static_cast<plat::SHORT>(code);
    }
}

bool GDI_Caps_Loader::paper_status_by_name(int* status, const wchar_t*)
{
    *status = 4;
    return true;
}

// The printer's names into the definition's meta capabilities.
void GDI_Caps_Loader::initMetaCaps()
{
    HT_Meta_Capabilities* meta = m_definition->get_meta_capabilities();
    if (!meta) {
        meta = ht_hold(new HT_Meta_Capabilities);
        if (!meta)
            return;
    }
    meta->driver_name = m_printer_info->driver_name;
    meta->printer_name = m_printer_info->printer_name;
    m_definition->set_meta_capabilities(meta);
    ht_drop(meta);
}

// Every resolution/colour/memory item is offered.
void GDI_Caps_Loader::initResColorMem()
{
    HT_ResColorMem_Capabilities* items = m_capabilities->get_res_color_mem_capabilities();
    ht_drop(items);
}

bool GDI_Caps_Loader::Load(HT_GDI_Plotter_Definition* definition, HT_Printer_Info* info)
{
    if (!definition || !info)
        return false;
    ht_drop(m_definition);
    m_definition = ht_hold(definition);
    m_printer_info = info;
    ht_drop(m_capabilities);
    m_capabilities = definition->get_plotter_capabilities();
    if (!m_capabilities)
        return false;
    initMetaCaps();
    int names = 0, codes = 0;
    if (!ReadPaperList(m_capabilities->paper_names, m_capabilities->paper_codes, &names, &codes))
        return false;
    m_capabilities->paper_names.resize(names);
    m_capabilities->paper_codes.resize(codes);
    int count = 0, error = 0;
    auto sizes = getDevCap(info, 3, &count, &error);
    m_capabilities->paper_sizes.assign(2 * static_cast<std::size_t>(count), 0);
    if (count > 0)
        std::memcpy(m_capabilities->paper_sizes.data(), sizes.data(), 8 * static_cast<std::size_t>(count));
    initResColorMem();
    return true;
}

GDI_Common::~GDI_Common() = default;
int GDI_Common::establish_configuration() { return 1; }
void GDI_Common::begin_picture() {}
void GDI_Common::end_picture() {}
void GDI_Common::load_palette() {}

GDI_Plotter_Device::GDI_Plotter_Device() = default;

GDI_Plotter_Device::~GDI_Plotter_Device()
{
    ht_drop(m_definition);
    ht_drop(error_handler);
    if (plotter_dc)
        plat::DeleteDC(plotter_dc);
}

int GDI_Plotter_Device::establish_configuration()
{
    dc_image_action = HT_DC_Image_Action { this, &HD_Standard_Draw_DC_Image, nullptr, 1 };
    dci_image_action = HT_DCI_Image_Action { this, &HD_Standard_Draw_DCI_Image, nullptr, 1 };
    return GDI_Common::establish_configuration();
}

void GDI_Plotter_Device::start_document(const HT_Document_Info&) { ++documents_started; }
void GDI_Plotter_Device::end_document() {}

void GDI_Plotter_Device::set_plotter_definition(HT_GDI_Plotter_Definition* definition)
{
    if (!definition)
        return;
    ht_hold(definition);
    ht_drop(m_definition);
    m_definition = definition;
    HT_Meta_Capabilities* meta = definition->get_meta_capabilities();
    if (meta) {
        if (plotter_dc)
            plat::DeleteDC(plotter_dc);
        plotter_dc = plat::CreateDCW(meta->driver_name.text(), meta->printer_name.text(), nullptr, devmode);
        output_dc = plotter_dc;
        if (plotter_dc) {
            page_height = plat::GetDeviceCaps(plotter_dc, plat::VERTRES);
            horizontal_resolution = plat::GetDeviceCaps(plotter_dc, plat::LOGPIXELSX);
            vertical_resolution = plat::GetDeviceCaps(plotter_dc, plat::LOGPIXELSY);
        }
    }
    ht_drop(meta);
}

void GDI_Plotter_Device::set_error_handler(HT_Error_Handler* handler)
{
    ht_hold(handler);
    ht_drop(error_handler);
    error_handler = handler;
}

HT_GDI_Plotter_Definition* GDI_Plotter_Device::create_plotter_definition()
{
    return new HT_GDI_Plotter_Definition(error_handler);
}
