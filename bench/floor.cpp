// The least file work that one acting maintenance run must do to leave its files safely:
// read LIMITS.OLD whole, then replace LIMITS.CTL with the same bytes and HOURGATE.CTL and
// HOURGATE.TXT with short texts, each through a temporary file that is forced to the disk
// and renamed over its target, and force the directory. Usage: floor <RA directory>/
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

bool ReadWhole(const std::string& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  char buffer[65536];
  ssize_t got = 0;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(got));
  close(fd);
  return got == 0;
}

bool Replace(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".floor";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  const bool synced = fsync(fd) == 0;
  close(fd);
  return written && synced && rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: floor <RA directory>/\n");
    return 2;
  }
  const std::string directory = argv[1];
  std::string limits;
  if (!ReadWhole(directory + "LIMITS.OLD", limits)) return 1;
  if (!Replace(directory + "LIMITS.CTL", limits)) return 1;
  if (!Replace(directory + "HOURGATE.CTL", " 1 \r\n 1 \r\n 0 \r\n 0 \r\n 5 \r\n 14 \r\n 14 \r\n 2 \r\n")) return 1;
  if (!Replace(directory + "HOURGATE.TXT", "report\r\n")) return 1;
  const int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir < 0 || fsync(dir) != 0) return 1;
  close(dir);
  return 0;
}
