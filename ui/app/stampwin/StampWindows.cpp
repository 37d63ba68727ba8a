/*
 * Puts one entry point per window into the table or the openers, so callers reach each window
 * without naming its class.
 */
#include "stampwin/StampWindows.h"

#include "resources/UiConstants.h"
#include "stampwin/StampingWindowPresenter.h"
#include "stampwin/SupportWindow.h"
#include "stampwin/UserAuthenticationPresenter.h"
#include "windows/ComposedWindowTable.h"
#include "windows/WindowOpeners.h"

void RegisterStampWindows(ComposedWindowTable& table, WindowOpeners& openers)
{
    table.Register(ui_const::kStamping, &StampingWindowPresenter::Open);
    openers.userAuthentication
        = [](ResourceManager* resources, Model* model, MorvuiPresenter* presenter, const qelan::ActionEvent* anchor) {
              UserAuthenticationPresenter window(resources, model, presenter, anchor);
              // ShowModal returns first and its result goes to Apply, while the local window
              // object is still alive.
              window.Apply(window.ShowModal());
          };
    openers.support = &ShowSupportWindow;
}
