#pragma once
// The window folders' windows in the process's tables, as the gateway registers them before its
// first dialog: for tests that drive the dialog libraries without the gateway.
namespace ui_test {

// Registers the composed windows and the openers of lengthwin/, layoutwin/, stampwin/,
// devicewin/ and accounting/; once per process, later calls do nothing.
void RegisterDialogWindows();

} // namespace ui_test
