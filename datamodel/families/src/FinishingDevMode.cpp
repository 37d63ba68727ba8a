// The finishing family's fields of the DEVMODE.
#include "device/Media.h"
#include "families/DevModeConversions.h"
#include "families/FinishingSettings.h"
#include "families/JobDevMode.h"

namespace vexa {

namespace {

// Negative values wrap around in the unsigned field: -1 is stored as 4294967295.
plat::DWORD Number(std::int32_t value) { return static_cast<plat::DWORD>(value); }

} // namespace

void writeFinishingFields(const IFinishingSettings& finishing, PlotDevMode& dm)
{
    dm.mediaDeposit = Number(mediaDepositToDevMode(finishing.getMediaDeposit()->getComputedValue()));
    // No fold program is written as an empty name, which FinishingSettings::resolveFoldProgram
    // reads back as no program.
    const IFoldProgram* program = finishing.getFoldProgram()->getComputedValue();
    // Cut to the field less its terminator.
    writeTextField(dm.foldProgramName, program ? program->getName() : L"");

    // Without the fold details group these fields keep what the DEVMODE already held; nothing here
    // clears them.
    if (const IFoldDetails* details = finishing.getFoldDetails()) {
        dm.drawingMethod = Number(details->getFoldMethod().getComputedValue());
        dm.foldDirection = Number(details->getFoldOption().getComputedValue());
        dm.foldDeposit = Number(details->getFoldDeposit().getComputedValue());
        dm.binding = Number(details->getBinding().getComputedValue());
        dm.bindingEdge = Number(details->getBindingEdge().getComputedValue());
        dm.foldPacketWidth = Number(details->getFoldPacketWidth().getComputedValue());
        dm.foldPacketLength = Number(details->getFoldPacketLength().getComputedValue());
        dm.bindingEdgeForPunch = details->getBindingEdgeForPunch().getComputedValue();
        dm.useDefaultPackageSize = toFlag(details->getUseDefaultPackageSize().getComputedValue());
    }

    // The preset goes in as its enumeration number, without a map, and FinishingSettings::build
    // casts it straight back. The media deposit above differs: it passes through a map in both
    // directions.
    dm.finishingPresetId = Number(finishing.getFinishingPreset()->getComputedValue());
}

} // namespace vexa
