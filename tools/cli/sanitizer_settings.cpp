// The settings of LeakSanitizer in a sanitized build of biplot-tools. The
// font caches that fontconfig keeps for the life of the process, made when
// librsvg lays out the text of a PNG or PDF picture, are none of ours: they
// are left out of its report, so that a sanitized build reports our leaks
// alone. An ordinary build has none of this.
#if defined(__SANITIZE_ADDRESS__)
#define BIPLOT_TOOLS_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BIPLOT_TOOLS_LEAK_CHECKED 1
#endif
#endif

#ifdef BIPLOT_TOOLS_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
