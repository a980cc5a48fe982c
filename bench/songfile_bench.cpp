// Saving and opening a full song in each kind, against copying the same file with cp.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "figures.h"
#include "song/song_string.h"
#include "songfile/song_layouts.h"
#include "songfile/text_file.h"

extern char** environ;

namespace {

constexpr int16_t kWidth = 5;
constexpr int kCells = 600;

std::string FullSong() {
  std::string song = NewSongHeader(kWidth);
  for (int i = 1; i < kCells; ++i) AppendCell(song, MakeCell("ABCDEFG"[i % 7], 1 + i % 64, kWidth));
  return song;
}

// The median time of one run of `operation`, in microseconds.
template <typename Operation>
double MedianMicroseconds(int runs, Operation&& operation) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    operation();
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[runs / 2];
}

void Copy(const std::string& from, const std::string& to) {
  const char* arguments[] = {"cp", from.c_str(), to.c_str(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "cp", nullptr, nullptr, const_cast<char**>(arguments), environ) != 0) {
    std::abort();
  }
  int status = 0;
  waitpid(child, &status, 0);
}

}  // namespace

LURUTIN_FIGURE_BENCH(SongFileBench) {
  constexpr int kRuns = 101;
  const std::filesystem::path previous = std::filesystem::current_path();
  char directory[] = "/tmp/sbXXXXXX";
  std::filesystem::current_path(mkdtemp(directory));
  const std::string song = FullSong();
  std::vector<Figure> figures;
  for (const std::string kind : {".mus", ".bas", ".txt"}) {
    const std::string name = "laulu" + kind;
    const auto save = [&] {
      TextFileWriter file(name);
      WriteSong(file, song, kind, kWidth);
      file.Close();
    };
    const auto open = [&] {
      TextFileReader file(name);
      if (ReadSong(file, kind, kWidth) != song) std::abort();
    };
    const double save_us = MedianMicroseconds(kRuns, save);
    const double open_us = MedianMicroseconds(kRuns, open);
    const double copy_us = MedianMicroseconds(kRuns, [&] { Copy(name, "kopio" + kind); });
    figures.push_back({"save 600 cells as " + kind, save_us, "us", "cp of the file", copy_us,
                       "< cp", save_us < copy_us});
    figures.push_back({"open 600 cells from " + kind, open_us, "us", "cp of the file", copy_us,
                       "< cp", open_us < copy_us});
  }
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(directory);
  return figures;
}
