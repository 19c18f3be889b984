#include "textio/program_entry.h"

#include <cfenv>
#include <csignal>
#include <cstdlib>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "textio/console_hooks.h"

namespace textio {

namespace {
ProcessEnding process_ending = nullptr;
}

void set_floating_point_environment() {
  std::fesetenv(FE_DFL_ENV);
  std::fesetround(FE_TONEAREST);
#if defined(__x86_64__) || defined(__i386__)
  // SSE: all six exceptions masked, round to nearest, no flush-to-zero and
  // no denormals-are-zero.
  _mm_setcsr(0x1F80);
  // x87: all exceptions masked, 53-bit precision, round to nearest.
  const unsigned short control_word = 0x027F;
  __asm__ volatile("fldcw %0" : : "m"(control_word));
#endif
}

void run_program(void (*run)()) {
  set_floating_point_environment();
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  register_console_hooks(standard_stream_hooks());
  run();
  end_process(0);
}

void set_process_ending(ProcessEnding ending) { process_ending = ending; }

void end_process(std::int32_t status) {
  if (process_ending != nullptr) process_ending(status);
  std::exit(status);
}

}  // namespace textio
