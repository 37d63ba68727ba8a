// qelkpx2vrt.so: the exports come from qelkpx2vrt_core, linked whole. Loading the library does
// no work of its own.
