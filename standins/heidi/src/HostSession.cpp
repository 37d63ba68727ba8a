#include "heidi/HostSession.h"

#include "plat/GdiSurface.h"

#include <dlfcn.h>

namespace heidi {

HostSession::HostSession(std::shared_ptr<ScriptedPrinter> p)
    : handler(ht_hold(new HT_Error_Handler))
    , printer(std::move(p))
{
    plat::gfx::SetPrinterDriver(printer);
    printer_info.printer_name = L"Plotter";
    printer_info.driver_name = L"QelDriver";
}

HostSession::~HostSession()
{
    ht_drop(definition);
    delete device;
    ht_drop(handler);
    plat::gfx::SetPrinterDriver(nullptr);
    // The plug-in stays loaded, as the host keeps its drivers until it ends.
}

bool HostSession::Load(const std::string& path, std::string& error)
{
    m_module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_module) {
        const char* e = dlerror();
        error = e ? e : "dlopen failed";
        return false;
    }
    using Create = GDI_Plotter_Device* (*)();
    auto create = reinterpret_cast<Create>(dlsym(m_module, "HD_Create_Plotter_Device"));
    if (!create) {
        error = "no HD_Create_Plotter_Device";
        return false;
    }
    device = create();
    if (!device) {
        error = "HD_Create_Plotter_Device answered null";
        return false;
    }
    device->set_error_handler(handler);
    return true;
}

void HostSession::Define(const Shoebox& shoebox)
{
    ht_drop(definition);
    definition = ht_hold(device->create_plotter_definition());
    if (definition) {
        auto* meta = new HT_Meta_Capabilities;
        meta->driver_name = printer_info.driver_name;
        meta->printer_name = printer_info.printer_name;
        definition->set_meta_capabilities(meta);
        auto* box = new HT_Shoebox;
        box->stored.copy(shoebox.stored.c_str());
        box->reference.copy(shoebox.reference.c_str());
        definition->set_shoebox(box);
        if (HT_GDI_Plotter_Configuration* configuration = definition->get_plotter_configuration()) {
            configuration->match_check = shoebox.matchCheck;
            ht_drop(configuration);
        }
    }
    device->set_plotter_definition(definition);
    device->establish_configuration();
}

void HostSession::DefineNull()
{
    device->set_plotter_definition(nullptr);
    device->establish_configuration();
}

GDI_Caps_Loader* HostSession::NewCapsLoader()
{
    HT_GDI_Plotter_Class_Factory* factory = definition ? definition->get_class_factory() : nullptr;
    GDI_Caps_Loader* loader = factory ? factory->create_caps_loader(handler) : nullptr;
    ht_drop(factory);
    return loader;
}

bool HostSession::LoadCapabilities(GDI_Caps_Loader& loader) { return loader.Load(definition, &printer_info); }

void HostSession::StartDocument() { device->start_document(HT_Document_Info { L"Drawing1" }); }

void HostSession::Draw(SyntheticImage& image, int ax, int ay, bool dci, HT_Rendition* rendition)
{
    HT_Rendition plain;
    if (!rendition)
        rendition = &plain;
    if (dci) {
        const int point[3] = { ax, ay, 0 };
        if (device->dci_image_action.active && device->dci_image_action.routine)
            device->dci_image_action.routine(device->dci_image_action.owner, rendition, point, &image.image());
    } else {
        const float point[3] = { static_cast<float>(ax), static_cast<float>(ay), 0.0f };
        if (device->dc_image_action.active && device->dc_image_action.routine)
            device->dc_image_action.routine(device->dc_image_action.owner, rendition, point, &image.image());
    }
}

void HostSession::Fill(plat::COLORREF colour)
{
    if (!device->output_dc)
        return;
    plat::HBRUSH brush = plat::CreateSolidBrush(colour);
    plat::RECT all { 0, 0, plat::GetDeviceCaps(device->output_dc, plat::HORZRES),
                     plat::GetDeviceCaps(device->output_dc, plat::VERTRES) };
    plat::FillRect(device->output_dc, &all, brush);
    plat::DeleteObject(brush);
}

bool HostSession::SavePng(const std::string& path) const
{
    auto surface = plat::gfx::SurfaceOf(device->output_dc);
    return surface && plat::gfx::SavePng(*surface, path);
}

} // namespace heidi
