/* A plain durable copy of LIMITS.CTL into LIMITS.OLD, the work HGSETUP's copy of the limits
 * cannot do without: the file read whole, a temporary written with its bytes and forced to
 * the disk, renamed over LIMITS.OLD, the directory forced. Usage: copy <RA directory>/ */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: copy <RA directory>/\n");
    return 2;
  }
  char source[4096];
  char temporary[4096];
  char target[4096];
  snprintf(source, sizeof source, "%sLIMITS.CTL", argv[1]);
  snprintf(temporary, sizeof temporary, "%s.LIMITS.OLD.copy", argv[1]);
  snprintf(target, sizeof target, "%sLIMITS.OLD", argv[1]);
  const int in = open(source, O_RDONLY);
  if (in < 0) return 1;
  size_t capacity = 65536;
  size_t size = 0;
  char* bytes = malloc(capacity);
  ssize_t got = 0;
  while (bytes != NULL && (got = read(in, bytes + size, capacity - size)) > 0) {
    size += (size_t)got;
    if (size == capacity) bytes = realloc(bytes, capacity *= 2);
  }
  close(in);
  if (bytes == NULL || got != 0) return 1;
  unlink(temporary);
  const int out = open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (out < 0 || write(out, bytes, size) != (ssize_t)size || fsync(out) != 0) return 1;
  close(out);
  if (rename(temporary, target) != 0) return 1;
  const int directory = open(argv[1], O_RDONLY | O_DIRECTORY);
  if (directory < 0 || fsync(directory) != 0) return 1;
  close(directory);
  free(bytes);
  return 0;
}
