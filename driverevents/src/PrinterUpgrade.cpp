/*
 * Redeploys the packaging, then opens the printer named in the upgrade information and brings its
 * stored values up to date. The packaging comes first and does not depend on the level, the name
 * or the printer being usable. Each later step has its own Guarded call.
 */
#include "PrinterUpgrade.h"

#include <exception>

#include "DataModelHolder.h"
#include "Guarded.h"
#include "Packaging.h"
#include "device/IUserConfig.h"
#include "plat/Spooler.h"
#include "registry/DriverVersionService.h"
#include "registry/RegistryService.h"
#include "settings/IPrinterConfig.h"
#include "units/PageSizeFiltering.h"

namespace driverevents {
namespace {

// Filters ISO A to additional Asian.
constexpr int kFilterCount = 7;

} // namespace

void UpgradePrinter(plat::DWORD level, const void* info)
{
    DeployPackaging(true);
    if ((level != 1 && level != 2) || !info)
        return;
    // For level 1 and level 2 alike, the printer's name is read as the first pointer of the
    // structure.
    const wchar_t* name = *static_cast<const wchar_t* const*>(info);
    if (!name)
        return;
    plat::PRINTER_DEFAULTSW defaults;
    defaults.DesiredAccess = plat::PRINTER_ALL_ACCESS;
    plat::HANDLE handle = nullptr;
    if (!plat::OpenPrinterW(name, &handle, &defaults))
        return;
    plat::PrinterHandle printer(handle);

    Guarded([&] { DriverVersionService(handle).setUpgradeInfo(); });
    Guarded([&] {
        DataModelHolder holder(handle, false, false);
        vexa::IUserConfig* user = holder.config() ? holder.config()->GetUserConfig() : nullptr;
        if (!user)
            return;
        vexa::PageSizeFiltering& filter = user->GetPageSizeFilter();
        // One admitted family is enough to leave the stored filter alone; the return leaves only
        // this step, not the upgrade.
        for (int id = 0; id < kFilterCount; ++id)
            if (filter.IsAdmitted(id))
                return;
        // Families 0 to 5 are turned on and 6 off, the same default that an unlisted nation gets
        // at initialisation.
        for (int id = 0; id < kFilterCount; ++id)
            filter.SetAdmitted(id, id < 6);
        user->SetPageSizeFilter(filter);
    });
    Guarded([&] {
        bool tdt = false;
        {
            // The inner scope ends the holder before the flag is written. A missing configuration
            // counts as no ability and stores 0.
            DataModelHolder holder(handle, true, false);
            tdt = holder.config() && holder.config()->GetTDTAbility();
        }
        RegistryService(L"", handle, L"TDTAvailability").WriteSharedFlag(tdt ? 1 : 0);
    });
    Guarded([&] {
        bool fold = false;
        {
            DataModelHolder holder(handle, true, false);
            fold = holder.config() && holder.config()->GetFoldAbility();
        }
        RegistryService(L"", handle, L"FolderAvailability").WriteSharedFlag(fold ? 1 : 0);
    });
    Guarded([&] { RegistryService(L"", handle, L"RequireUserAuthentication").WriteFlag(1); });
    Guarded([&] { RegistryService(L"", handle, L"FeedPreference").WriteSharedFlag(1); });
}

} // namespace driverevents
