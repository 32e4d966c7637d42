// What the browser's C library lacks and the platform layer uses.
#include <unistd.h>

// After unistd.h, which gives it size_t.
#include <sys/random.h>

#include <cerrno>

// The random source, on the browser's own (crypto.getRandomValues behind getentropy).
extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned) {
  // getentropy fills at most 256 bytes at a time.
  if (length > 256) {
    errno = EIO;
    return -1;
  }
  return getentropy(buffer, length) == 0 ? static_cast<ssize_t>(length) : -1;
}
