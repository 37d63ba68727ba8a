/*
 * Puts together the text an assistive reader speaks for a check box or radio button: the state
 * picks a key, and the looked-up control and state texts are joined behind the label with blanks.
 */
#include "windows/Narration.h"

#include "resources/ResourceManager.h"

namespace {

std::wstring Text(ResourceManager* resources, const wchar_t* key)
{
    return resources ? resources->Text(key) : std::wstring();
}

void Build(ResourceManager* resources, std::wstring& result, const std::wstring& label, const wchar_t* controlKey,
    const wchar_t* stateKey)
{
    // Nothing is trimmed: without resources both looked-up texts are empty, so the label "Duplex"
    // gives "Duplex" followed by two blanks.
    result = label + L" " + Text(resources, controlKey) + L" " + Text(resources, stateKey);
}

} // namespace

// The keys differ in the letter case of "control"; they are spelled as the language documents have them.
void BuildCheckBoxNarration(ResourceManager* resources, std::wstring& result, bool checked, const std::wstring& label)
{
    Build(resources, result, label, L"text.narration.checkboxControl",
        checked ? L"text.narration.checkboxcontrolChecked" : L"text.narration.checkboxControlUnchecked");
}

void BuildRadioNarration(ResourceManager* resources, std::wstring& result, bool selected, const std::wstring& label)
{
    Build(resources, result, label, L"text.narration.radioControl",
        selected ? L"text.narration.radiocontrolSelected" : L"text.narration.radioControlUnselected");
}
