#pragma once
// Registers the regional settings and advanced options windows under their options-menu entries.
class OptionsMenuWindows;

void RegisterOptionsWindows(OptionsMenuWindows& table);
