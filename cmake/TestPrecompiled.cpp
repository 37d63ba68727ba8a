// The unit that carries the test programs' precompiled header (see qel_shared_precompiled_headers).
