#pragma once
// Registers the quality and ink details windows under their composed tiles.
class ComposedWindowTable;

void RegisterDeviceWindows(ComposedWindowTable& table);
