// The dialog folders whose classes still call each other (presenters, windows, callbacks, presets,
// the driver dialog) form one static library; this unit keeps it non-empty.
namespace qelui_dialog {
int LibraryVersion() { return 1; }
} // namespace qelui_dialog
