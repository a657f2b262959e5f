// Loading the import's text with the native reader lays labels out, which opens the display's fonts:
// allocations that the X and font libraries keep for the life of the process are not ours to free,
// and the leak checker ignores them in this test binary.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libX11\n"
         "leak:libxcb\n"
         "leak:libXft\n"
         "leak:libfontconfig\n"
         "leak:libfreetype\n"
         "leak:libGL\n"
         "leak:libGLX\n"
         "leak:libGLdispatch\n"
         "leak:libgallium\n"
         "leak:swrast_dri\n"
         "leak:libLLVM\n"
         "leak:libdrm\n";
}
