// Feeds arbitrary bytes to zigzaggo-tool as it turns a PNG line drawing into a picture.
#include <cstddef>
#include <cstdint>

#include "tool_run.h"

// The image library's SVG reader (Debian 12's SDL2_image 2.6) keeps a few bytes of a file it
// gives up on: a leak in the library, not in the tool, which reads one drawing and ends. Full
// stacks on every allocation let the report name that reader, so only its leak is let pass.
extern "C" const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_suppressions() {
  return "leak:IMG_LoadSizedSVG_RW\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zz::fuzz::RunToolOn(zz::tool::PictureFromImage, "lines.png",
                      {"IN", "FUZZ", "--dots", "12", "DIR"}, data, size);
  return 0;
}
