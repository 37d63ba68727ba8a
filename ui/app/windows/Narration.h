#pragma once
// The narration texts that check boxes and radio buttons carry for assistive reading: label,
// kind of control and state, in the resource manager's language.
#include <string>

class ResourceManager;

void BuildCheckBoxNarration(ResourceManager* resources, std::wstring& result, bool checked, const std::wstring& label);
void BuildRadioNarration(ResourceManager* resources, std::wstring& result, bool selected, const std::wstring& label);
