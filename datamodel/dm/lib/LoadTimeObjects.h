#pragma once

// Builds the library's process-wide objects once; every export calls it first.
void EnsureLoadTimeObjects();
