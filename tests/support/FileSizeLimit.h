#pragma once
// A full disk for the test's own process: files cannot grow past Bytes while the object lives
// (writes fail with EFBIG, SIGXFSZ ignored so the process goes on). Works as root and as a
// normal user, with no file system to mount.

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace fixtures {

class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(uint64_t Bytes) {
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &FOld);
    rlimit limit = FOld;
    limit.rlim_cur = rlim_t(Bytes);
    FSet = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldHandler);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
  bool Set() const { return FSet; }

 private:
  rlimit FOld{};
  void (*FOldHandler)(int) = nullptr;
  bool FSet = false;
};

}  // namespace fixtures
