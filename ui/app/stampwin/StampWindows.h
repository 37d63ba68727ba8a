#pragma once
// Registers the stamp window under its composed tile, the switch-user window and the help menu's
// support window.
class ComposedWindowTable;
class WindowOpeners;

void RegisterStampWindows(ComposedWindowTable& table, WindowOpeners& openers);
