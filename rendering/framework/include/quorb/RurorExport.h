#pragma once
// The framework's classes cross library boundaries (thrown, caught and derived from in other
// libraries): they keep default visibility so their type information is one per process.
#define QUORB_API __attribute__((visibility("default")))
