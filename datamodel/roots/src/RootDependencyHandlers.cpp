// The dependency handler's constructors for the three settings roots. They live with the roots
// because the wiring they run (the observers library) sits above the settings library that holds
// the handler.
#include "observers/ObserverWiring.h"
#include "roots/DocumentSettings.h"
#include "roots/PageSettings.h"
#include "roots/PrintSettings.h"
#include "settings/DependencyHandler.h"

namespace vexa {

DependencyHandler::DependencyHandler(DocumentSettings& owner, PrinterConfig& config) { Wire(owner, config); }

DependencyHandler::DependencyHandler(PageSettings& owner, PrinterConfig& config) { Wire(owner, config); }

DependencyHandler::DependencyHandler(PrintSettings& owner, PrinterConfig& config) { Wire(owner, config); }

void DependencyHandler::Wire(DriverSettings& settings, PrinterConfig& config)
{
    m_settings = &settings;
    try {
        wireSettingObservers(*this, settings, config);
    } catch (...) {
        // No destructor runs for a handler whose constructor throws: its observers leave their
        // sources here, while the families they watch still exist.
        DeleteObservers();
        throw;
    }
}

} // namespace vexa
