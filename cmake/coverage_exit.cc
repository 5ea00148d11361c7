// The coverage build only: the programs end with _exit, which writes out
// nothing, so the profile of a run is written first. The link wraps _exit
// (-Wl,--wrap=_exit) to come here.
extern "C" int __llvm_profile_write_file(void);
extern "C" [[noreturn]] void __real__exit(int status);

extern "C" [[noreturn]] void __wrap__exit(int status) {
  __llvm_profile_write_file();
  __real__exit(status);
}
