#pragma once

// Exported names of the datapath library keep default visibility.
#define RZMU_API __attribute__((visibility("default")))
