// A library that holds a block of thread-local storage and nothing else.
// Loading several after the module grows the table of blocks that glibc
// keeps per thread, which a thread enlarges at its next access to any block.
thread_local long tolvane_tls_probe_block[4];

extern "C" [[gnu::visibility("default")]] long* tolvane_tls_probe() { return tolvane_tls_probe_block; }
