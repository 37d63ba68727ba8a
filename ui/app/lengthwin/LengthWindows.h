#pragma once
// Registers the cut-size and positioning windows under their composed tiles.
class ComposedWindowTable;

void RegisterLengthWindows(ComposedWindowTable& table);
