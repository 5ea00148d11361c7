// The coverage build only: the programs end with _exit, or by raising the
// signal that ended them, and neither writes out anything, so the profile
// of a run is written first. The link wraps both (-Wl,--wrap=_exit,
// -Wl,--wrap=raise) to come here.
extern "C" int __llvm_profile_write_file(void);
extern "C" [[noreturn]] void __real__exit(int status);
extern "C" int __real_raise(int signal);

extern "C" [[noreturn]] void __wrap__exit(int status) {
  __llvm_profile_write_file();
  __real__exit(status);
}

extern "C" int __wrap_raise(int signal) {
  __llvm_profile_write_file();
  return __real_raise(signal);
}
