#pragma once
// Registers the quality and ink details windows under their composed tiles, and the print-area
// window with the main dialog.
class ComposedWindowTable;

void RegisterDeviceWindows(ComposedWindowTable& table);
