#pragma once
// The icons of setting values, shared by the tiles and the list windows.
#include <cstdint>
#include <string>

class Model;
class ResourceManager;

// The image of "icon.<setting>.<value>"; a value without an image of its own shows its
// setting's ("icon.<setting>") where the table has one.
std::uint16_t ValueIconId(const ResourceManager& resources, const std::wstring& settingName, const std::wstring& value);

// "icon.mediaSource." + the value name + the feeder's suffixes.
std::wstring MediaSourceIconKey(Model& model, int value, const std::wstring& valueName);
