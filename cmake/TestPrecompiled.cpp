// The unit that carries the test programs' precompiled header (see qel_test_precompiled_header).
