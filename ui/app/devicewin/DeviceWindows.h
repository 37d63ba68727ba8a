#pragma once
// Registers the quality and ink details windows under their composed tiles, and the print-area
// window.
class ComposedWindowTable;
class WindowOpeners;

void RegisterDeviceWindows(ComposedWindowTable& table, WindowOpeners& openers);
