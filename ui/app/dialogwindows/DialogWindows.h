#pragma once
// The windows of the dialog libraries above the driver dialog's (options menu, custom page sizes,
// the window folders' composed windows and openers), registered once per process: by the gateway
// before its first driver dialog and its first soft proof, and by the dialog libraries' test
// programs before their first test. Later calls do nothing.
void RegisterDialogWindows();
