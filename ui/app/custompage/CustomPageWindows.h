#pragma once
// Sets the custom page sizes window as the driver presenter's (its page-setup list, its link and
// the options menu open it).
void RegisterCustomPageWindows();
