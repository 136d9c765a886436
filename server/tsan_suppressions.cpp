// Under the thread sanitizer: Debian's cpp-httplib is a shared library built
// without it, so the sanitizer misses the synchronisation inside it (the
// guards of its function-local statics) and reports races between two of
// its own calls. Only calls made from that library are left out; every
// access of the service's own code is still checked.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libcpp-httplib.so\n";
}
#endif
