// Allocations that the X, font and OpenGL libraries keep for the life of the process (windows, text
// measuring, fonts) are not ours to free; the leak checker ignores them in the binaries that open the
// display.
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
