#pragma once
// Where a test program finds the tree it belongs to. Every test unit is compiled with this header
// included first (`-include`), so the folder macros below are run-time values: a unit compiles to
// the same object in any checkout, and the compiler cache serves every clone of the tree.
//
// The build tree is the nearest folder above the running program that holds CMakeCache.txt; the
// checkout is the source folder that cache names. QEL_BUILD_DIR / QEL_SOURCE_DIR in the
// environment take precedence, and are set for the programs a test starts (a copy of a test
// program run from another folder finds the tree).

namespace plat::test {
const char* SourceDir();
const char* BuildDir();
const char* BinDir();      // BuildDir()/bin: the deliverables
const char* TestBinDir();  // BuildDir()/tests: the test programs and their probes
}

#define QEL_SOURCE_DIR (::plat::test::SourceDir())
#define QEL_BUILD_DIR (::plat::test::BuildDir())
#define QEL_BIN_DIR (::plat::test::BinDir())
#define QEL_TEST_BIN_DIR (::plat::test::TestBinDir())
