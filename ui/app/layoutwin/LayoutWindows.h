#pragma once
// Registers the scaling and folding windows under their composed tiles, and the folding tile's
// callback.
class ComposedWindowTable;

void RegisterLayoutWindows(ComposedWindowTable& table);
