#pragma once
// The choices of the list windows of discrete settings, built from the model's strategies and
// the printer configuration. The presenter hands them to the dialog's list window with a change
// callback that owns them. The values' icons are the view's (`view/ValueIcons.h`).
#include <cstdint>
#include <functional>
#include <string>

#include "view/ValueIcons.h"
#include "windows/DiscreteChoice.h"

class Model;
class ResourceManager;

// The first id of the list windows' items.
inline constexpr int kFirstListItemId = 9000;

// The plain values of a setting (no media knowledge): item id 9000 + the value's position.
// Throws MorvuiException when the setting has no discrete strategy.
DiscreteChoices BuildValueListChoices(Model& model, ResourceManager& resources, const std::wstring& settingName);

// The list of a discrete tile: loaded media sizes and types are marked, the custom media the
// printer reports are listed, and "any loaded" is left out under manual feed. Throws
// MorvuiException when the setting has no discrete strategy.
DiscreteChoices BuildDiscreteSettingChoices(Model& model, ResourceManager& resources,
                                            const std::wstring& settingName);

// The paper sources, with feeder kind, orientation and state in the icon; `sourceText` gives
// the text of a source (empty: not listed). Item id 9000 + the value. Throws MorvuiException
// without a "mediaSource" strategy.
DiscreteChoices BuildMediaSourceChoices(Model& model, ResourceManager& resources,
                                        const std::function<std::wstring(int)>& sourceText);

// The list header: the text of "text.general.<name>.listHeader", else (with `fallback`) the
// text of "text.<name>".
std::wstring ListHeaderText(const ResourceManager& resources, const std::wstring& settingName, bool fallback);
