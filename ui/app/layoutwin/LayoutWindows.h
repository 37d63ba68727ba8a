#pragma once
// Registers the scaling and folding windows under their composed tiles.
class ComposedWindowTable;

void RegisterLayoutWindows(ComposedWindowTable& table);
