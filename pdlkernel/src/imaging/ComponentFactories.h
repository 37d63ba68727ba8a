#pragma once
// Image components created by class id. The scaler, halftoner, merger and image processor are
// known from the start; other components (the colour converter) register their factory.
#include "framework/CBA_IBase.h"

// Answers 1 with the asked interface in out (empty when the component could not be made), 0 for
// another class id.
using ComponentFactory = int (*)(const CBA_UUID& classId, const CBA_UUID& interfaceId, PtrOf<CBA_IBase>& out);

void registerComponentFactory(const CBA_UUID& classId, ComponentFactory factory);
// 1 with the interface in out, 0 when no factory makes that class (out empty).
int createComponent(const CBA_UUID& classId, const CBA_UUID& interfaceId, PtrOf<CBA_IBase>& out);
