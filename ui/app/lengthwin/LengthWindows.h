#pragma once
// Registers the cut-size, positioning and colour-management windows under their composed tiles,
// and the driver dialog's legend-position window.
class ComposedWindowTable;
class WindowOpeners;

void RegisterLengthWindows(ComposedWindowTable& table, WindowOpeners& openers);
