#pragma once
// The commands of qelplat; each takes its parsed arguments and returns the exit code.
#include <vector>

#include "Cli.h"
#include "plat/Registry.h"

namespace qelplat {

int RunInit(const Args& args);

// One line per value: name, type, value.
// One line per value; a long binary value shortened unless `whole`.
void PrintValues(const std::vector<plat::RegValue>& values, bool whole);

int RunPrinterAdd(const Args& args);
int RunPrinterRemove(const Args& args);
int RunPrinterList(const Args& args);
int RunPrinterShow(const Args& args);

int RunRegGet(const Args& args);
int RunRegSet(const Args& args);
int RunRegDelete(const Args& args);
int RunRegList(const Args& args);

int RunDataGet(const Args& args);
int RunDataSet(const Args& args);
int RunDataDelete(const Args& args);
int RunDataList(const Args& args);

int RunJobList(const Args& args);
int RunJobShow(const Args& args);
int RunJobExtract(const Args& args);
int RunJobDelete(const Args& args);

} // namespace qelplat
