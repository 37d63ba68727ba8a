#pragma once
// The CAD program's side of a plot: loads a plotter-driver plug-in by path, creates its device,
// gives it a plotter definition on the scripted printer, runs documents and hands it images.
#include "heidi/GDI_Plotter_Device.h"
#include "heidi/ScriptedPrinter.h"
#include "heidi/SyntheticImage.h"

#include <memory>
#include <string>

namespace heidi {

class HostSession {
public:
    explicit HostSession(std::shared_ptr<ScriptedPrinter> printer);
    ~HostSession();

    // dlopen and the export; false with `error` set when either fails or the export answers null.
    bool Load(const std::string& path, std::string& error);
    // A definition made by the device, on the printer "Plotter" of driver "QelDriver"; then the
    // device's configuration. `definition` null: set_plotter_definition(nullptr).
    struct Shoebox {
        bool matchCheck { false };
        std::wstring stored;
        std::wstring reference;
    };
    void Define(const Shoebox& shoebox);
    void DefineNull();
    // The capability loader of the definition's class factory over the printer.
    GDI_Caps_Loader* NewCapsLoader();
    bool LoadCapabilities(GDI_Caps_Loader& loader);
    void StartDocument();
    // Hands the image to the DC (float point) or DCI (int point) image action at its corner.
    void Draw(SyntheticImage& image, int ax, int ay, bool dci, HT_Rendition* rendition = nullptr);
    // Fills the page with a colour, as vectors drawn under the images.
    void Fill(plat::COLORREF colour);
    bool SavePng(const std::string& path) const;

    GDI_Plotter_Device* device { nullptr };
    HT_Error_Handler* handler { nullptr };
    HT_GDI_Plotter_Definition* definition { nullptr };
    HT_Printer_Info printer_info;
    std::shared_ptr<ScriptedPrinter> printer;

private:
    void* m_module { nullptr };
};

} // namespace heidi
