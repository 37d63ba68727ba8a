// The dialogs of the UI library (presenters, windows, callbacks, gateway) form one static
// library; this unit keeps it non-empty while its folders grow.
namespace qelui_dialog {
int LibraryVersion() { return 1; }
} // namespace qelui_dialog
