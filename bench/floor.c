/* The least file work that one acting maintenance run without a roll-over must do to leave
 * its files safely, the durable steps of the README in their order and nothing else: lock
 * HOURGATE.LCK; replace LIMITS.CTL with the bytes of LIMITS.OLD, read whole, through a
 * temporary forced to the disk and renamed, and force the directory; replace HOURGATE.CTL
 * and HOURGATE.TXT with short texts the same way, and force the directory once for both.
 * Plain C, so that it starts as light as a program can. Usage: floor <RA directory>/ */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

static char* path_of(const char* directory, const char* name) {
  static char path[4096];
  snprintf(path, sizeof path, "%s%s", directory, name);
  return path;
}

static int read_whole(const char* path, char** bytes, size_t* size) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return 0;
  size_t capacity = 65536;
  *bytes = malloc(capacity);
  *size = 0;
  ssize_t got = 0;
  while (*bytes != NULL && (got = read(fd, *bytes + *size, capacity - *size)) > 0) {
    *size += (size_t)got;
    if (*size == capacity) *bytes = realloc(*bytes, capacity *= 2);
  }
  close(fd);
  return *bytes != NULL && got == 0;
}

static int replace(const char* directory, const char* name, const char* bytes, size_t size) {
  char temporary[4096];
  char target[4096];
  snprintf(temporary, sizeof temporary, "%s.%s.floor", directory, name);
  snprintf(target, sizeof target, "%s%s", directory, name);
  unlink(temporary);
  const int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return 0;
  const int written = write(fd, bytes, size) == (ssize_t)size;
  const int synced = fsync(fd) == 0;
  close(fd);
  return written && synced && rename(temporary, target) == 0;
}

static int sync_directory(const char* directory) {
  const int fd = open(directory, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return 0;
  const int synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: floor <RA directory>/\n");
    return 2;
  }
  const char* directory = argv[1];
  const int lock = open(path_of(directory, "HOURGATE.LCK"), O_RDWR | O_CREAT, 0666);
  if (lock < 0 || flock(lock, LOCK_EX) != 0) return 1;
  char* limits = NULL;
  size_t size = 0;
  if (!read_whole(path_of(directory, "LIMITS.OLD"), &limits, &size)) return 1;
  if (!replace(directory, "LIMITS.CTL", limits, size) || !sync_directory(directory)) return 1;
  const char control[] = " 1 \r\n 1 \r\n 0 \r\n 0 \r\n 5 \r\n 14 \r\n 14 \r\n 2 \r\n";
  const char report[] = "report\r\n";
  if (!replace(directory, "HOURGATE.CTL", control, strlen(control))) return 1;
  if (!replace(directory, "HOURGATE.TXT", report, strlen(report)) || !sync_directory(directory)) return 1;
  free(limits);
  close(lock);
  return 0;
}
