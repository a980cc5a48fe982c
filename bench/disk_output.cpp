/*
 * Points SDL at its disk driver through environment variables, then opens the tone output on it.
 */
#include "disk_output.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// A folder of the run's own for the samples, removed when the run ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "lurutin-bench-XXXXXX").string();
    // On failure path_ stays empty, which both the destructor and OpenDiskOutput test for.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    // With an error_code remove_all reports a failure instead of throwing out of the destructor.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

std::unique_ptr<SdlToneOutput> OpenDiskOutput(ToneQueue& queue, const char* buffer_samples) {
  // Made on the first call and shared by later ones in the same process.
  static const ScratchFolder folder;
  if (folder.Path().empty()) {
    std::fprintf(stderr, "no folder for the disk device's samples\n");
    return nullptr;
  }
  // These must be set before Open; the final 1 overrides values already in the environment.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", (folder.Path() / "disk-audio.raw").c_str(), 1);
  setenv("SDL_AUDIO_SAMPLES", buffer_samples, 1);
  std::string error;
  std::unique_ptr<SdlToneOutput> output = SdlToneOutput::Open(queue, {}, error);
  // Cleared whether or not Open succeeded, so this buffer size does not carry over.
  unsetenv("SDL_AUDIO_SAMPLES");
  if (!output) std::fprintf(stderr, "no SDL disk device: %s\n", error.c_str());
  return output;
}
