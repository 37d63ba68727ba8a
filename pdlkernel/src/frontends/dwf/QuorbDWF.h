#pragma once
// The DWF automate (language code 28): the outside DWF library renders the pages of the section's
// file into raster elements made through the element factory; the automate places them band by
// band, one frame per page. Without the library the section is bypassed.
#include "framework/StreamHandler.h"
#include "kernel/include/QzAutomateRegistry.h"

#include <string>

// The automate with the library looked for in `libraryFolder` (an absolute path) and the
// section's file read through `file` (null: the section is a block list, which the library cannot
// read).
QuorbAutomate* createQuorbDWF(const QzAutomateArgs& args, const std::string& libraryFolder, KernelInputStream* file);

// The factory registered for code 28 in the kernel library: the library next to the kernel's.
QuorbAutomate* createQuorbDWFInKernel(const QzAutomateArgs& args);

// The folder of the module that holds this code, absolute; empty when unknown.
std::string dwfModuleFolder();

// How many front-ends hold the library of the folder now (0: not loaded).
long dwfLibraryUsers(const std::string& libraryFolder);
