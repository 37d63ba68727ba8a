// Folding window tests.
