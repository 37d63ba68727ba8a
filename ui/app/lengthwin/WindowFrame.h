#pragma once
// What the window presenters of this folder share: the frame of a composed setting's window
// (title "text.<name>", the help topic of the name in the UI definition, placed at the tile),
// the value writes with the tile refresh off around them, and the length edit rows.
#include <memory>
#include <string>

#include "callbacks/EditBoxCallbacks.h"
#include "presenter/MorvuiPresenter.h"
#include "windows/SettingWindowHelper.h"

class Model;
class ResourceManager;

namespace lengthwin {

// The placement of a window opened at `anchor`; an empty one without anchor.
const qelan::ActionEvent& PlacementOf(Anchor anchor);

// The frame of the composed setting's window.
std::unique_ptr<SettingWindowHelper> MakeFrame(const Model& model, ResourceManager* resources,
                                               const std::wstring& settingName, Anchor anchor);

// The text of a key; empty without resource manager.
std::wstring TextOf(ResourceManager* resources, const std::wstring& key);

// Writes one value through the opener; false when the presenter refused it with a
// MorvuiException (logged under `source`).
bool WriteValue(MorvuiPresenter& opener, const std::wstring& name, int value, Anchor anchor,
                const wchar_t* source);

// The enabled setting of a group that a "printer default" box governs: enabled is the box
// unchecked; written when it differs from the value the window opened with. True when it
// differed.
bool WriteEnabledFlag(MorvuiPresenter& opener, const wchar_t* name, bool enabled, bool enabledBefore, Anchor anchor,
                      const wchar_t* source);

// The inch texts of a length row, one decimal, "." as separator: the minimum rounded up, the
// maximum rounded down, a value within them (a bound when it lies at most 0.1 outside, else
// empty).
std::wstring InchMinimumText(int microns);
std::wstring InchMaximumText(int microns);
std::wstring InchClampedText(int microns, int minimum, int maximum);

// One length edit box: its callback in the model's units and the text the callback started
// with. The box counts as edited once the callback's text differs from that text; an edited
// box is read back with Model::ParseLength. An untouched box is never written: its text is
// rounded to the display units and would replace a stored length that is not.
class LengthField {
public:
    // Whole millimetres between `minimum` and `maximum` (display units), or inches with one
    // decimal, starting at `initial`.
    LengthField(bool metric, float minimum, float maximum, float initial, int initialWhole);
    ~LengthField();
    LengthField(const LengthField&) = delete;
    LengthField& operator=(const LengthField&) = delete;

    MorvuiEditBoxCallback* Callback() const { return m_callback.get(); }
    bool IsEdited() const;
    std::wstring Text() const;

private:
    std::unique_ptr<MorvuiEditBoxCallback> m_callback;
    std::wstring m_initialText;
};

// The range and unit texts and narration suffix of a length row in the model's units.
std::wstring UnitText(const Model& model, ResourceManager* resources);
std::wstring NarrationUnitText(const Model& model, ResourceManager* resources);

} // namespace lengthwin
