#pragma once
// Everything of the object model crosses library boundaries: types and functions keep default
// visibility, so type information and class statics are one per process.
#define HVZ_API __attribute__((visibility("default")))
