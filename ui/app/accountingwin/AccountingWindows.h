#pragma once
// Sets the accounting and print-password windows that the presenters of the main dialogs open.
class WindowOpeners;

void RegisterAccountingWindows(WindowOpeners& openers);
