#pragma once
// Registers the stamp window under its composed tile.
class ComposedWindowTable;

void RegisterStampWindows(ComposedWindowTable& table);
