#pragma once
// What the toolkit's tests share beyond the kit: the pointer at rest, a screen of one monitor,
// the main dialog's fixture.
#include "ToolkitTestSupport.h"

#include "toolkit/components/Panes.h"
#include "toolkit/windows/MainDialog.h"

namespace qelan::test {

// The window rectangle of `window` on the screen, and its centre.
plat::RECT WindowRect(plat::HWND window);
plat::POINT CentreOf(plat::HWND window);

// Moves the pointer to `p` and lets it rest there long enough for a hover.
void RestAt(plat::POINT p);

// One monitor of `rect` with the work area `work` at `dpi`; the toolkit's scale and metrics
// follow it.
void UseScreen(const plat::RECT& rect, const plat::RECT& work, int dpi = 96);

// The child of `pane` with the id `id`, or null.
Component* ChildWithId(const PaneComponent* pane, int id);

// A test of the main dialog: the screen, scale and metrics a test changes are given back.
class MainDialogTest : public ToolkitTest {
protected:
    void TearDown() override;
    // The centre of the frame part `part` of `d` on the screen.
    static plat::POINT PartCentre(MainDialog& d, int part);
};

} // namespace qelan::test
