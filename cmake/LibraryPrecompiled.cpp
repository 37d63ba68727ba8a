// The unit that carries the libraries' precompiled header (see qel_shared_precompiled_headers).
