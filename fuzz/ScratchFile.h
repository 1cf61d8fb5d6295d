// The file a fuzz target writes each input to, for decoders that read files. It lies in memory
// (/dev/shm) where the system has such a folder: on a disk, a file truncated and written again is
// flushed when it is closed, and a run that waits for the disk on every input does a few hundred
// inputs a second instead of thousands.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

inline std::string ScratchFileName(const std::string& Name) {
  std::error_code Error;
  const std::filesystem::path Dir =
      std::filesystem::is_directory("/dev/shm", Error) ? "/dev/shm" : std::filesystem::temp_directory_path(Error);
  return (Dir / (Name + "." + std::to_string(getpid()))).string();
}
