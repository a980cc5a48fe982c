// Saving and opening songs against the system's own tools in the same run: a full song saved in
// each kind and both ways (a new file renamed over the old one; the old one, hard-linked,
// rewritten in place) against cp of the same file, and huge files of NUL bytes (a sparse one of
// 10 GB, a written one of 100 MB) opened against cat of the same file.

#include <fcntl.h>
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

double Microseconds(const std::chrono::steady_clock::duration& duration) {
  return std::chrono::duration<double, std::micro>(duration).count();
}

// The median time of one run of `operation`, in microseconds.
template <typename Operation>
double MedianMicroseconds(int runs, Operation&& operation) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    operation();
    times.push_back(Microseconds(std::chrono::steady_clock::now() - start));
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[runs / 2];
}

// Runs a command, its standard output to `output` when given.
void Run(std::vector<const char*> arguments, const char* output = nullptr) {
  arguments.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY, 0);
  pid_t child = 0;
  if (posix_spawnp(&child, arguments[0], &actions, nullptr, const_cast<char**>(arguments.data()),
                   environ) != 0) {
    std::abort();
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(child, &status, 0);
}

void SaveFigures(std::vector<Figure>& figures) {
  constexpr int kRuns = 101;
  const std::string song = FullSong();
  for (const std::string kind : {".mus", ".bas", ".txt"}) {
    const std::string name = "laulu" + kind;
    const auto save = [&](const std::string& file_name) {
      TextFileWriter file(file_name);
      WriteSong(file, song, kind, kWidth);
      file.Close();
    };
    const auto open = [&] {
      TextFileReader file(name);
      if (ReadSong(file, kind, kWidth) != song) std::abort();
    };
    const double save_us = MedianMicroseconds(kRuns, [&] { save(name); });
    // A second name for the file makes every save rewrite it in place.
    const std::string linked = "linkki" + kind;
    std::filesystem::create_hard_link(name, linked);
    const double in_place_us = MedianMicroseconds(kRuns, [&] { save(linked); });
    std::filesystem::remove(linked);
    const double open_us = MedianMicroseconds(kRuns, open);
    const double copy_us = MedianMicroseconds(kRuns, [&] {
      Run({"cp", name.c_str(), ("kopio" + kind).c_str()});
    });
    figures.push_back({"save 600 cells as " + kind + ", renamed", save_us, "us", "cp of the file",
                       copy_us, "< cp", save_us < copy_us});
    figures.push_back({"save 600 cells as " + kind + ", in place", in_place_us, "us",
                       "cp of the file", copy_us, "< cp", in_place_us < copy_us});
    figures.push_back({"open 600 cells from " + kind, open_us, "us", "cp of the file", copy_us,
                       "< cp", open_us < copy_us});
  }
}

struct OpenTimes {
  double open_ms;
  double cat_ms;
};

// One open of a file of nothing but NUL bytes, and one cat of it.
OpenTimes TimeHugeOpen(const std::string& name) {
  const auto start = std::chrono::steady_clock::now();
  {
    TextFileReader file(name);
    if (!ReadSong(file, ".mus", kWidth).empty()) std::abort();
  }
  const double open_ms = Microseconds(std::chrono::steady_clock::now() - start) / 1000;
  const auto cat_start = std::chrono::steady_clock::now();
  Run({"cat", name.c_str()}, "/dev/null");
  return {open_ms, Microseconds(std::chrono::steady_clock::now() - cat_start) / 1000};
}

void HugeFileFigures(std::vector<Figure>& figures) {
  constexpr off_t kSparseBytes = 10LL << 30;
  close(open("aukko.mus", O_WRONLY | O_CREAT | O_TRUNC, 0644));
  std::filesystem::resize_file("aukko.mus", kSparseBytes);
  const OpenTimes sparse = TimeHugeOpen("aukko.mus");
  std::filesystem::remove("aukko.mus");
  figures.push_back({"open a 10 GB sparse file", sparse.open_ms, "ms", "cat of the file",
                     sparse.cat_ms, "< 1000 ms", sparse.open_ms < 1000});

  constexpr std::size_t kNulBytes = 100u << 20;
  {
    const int fd = open("nollat.mus", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string block(1 << 20, '\0');
    for (std::size_t written = 0; written < kNulBytes; written += block.size()) {
      if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) std::abort();
    }
    close(fd);
  }
  // Read once first, so both find it in the page cache.
  Run({"cat", "nollat.mus"}, "/dev/null");
  const OpenTimes written = TimeHugeOpen("nollat.mus");
  std::filesystem::remove("nollat.mus");
  figures.push_back({"open a 100 MB file of NUL bytes", written.open_ms, "ms", "cat of the file",
                     written.cat_ms, "< 2 x cat", written.open_ms < 2 * written.cat_ms});
}

}  // namespace

LURUTIN_FIGURE_BENCH(SongFileBench) {
  const std::filesystem::path previous = std::filesystem::current_path();
  char directory[] = "/tmp/sbXXXXXX";
  std::filesystem::current_path(mkdtemp(directory));
  std::vector<Figure> figures;
  SaveFigures(figures);
  HugeFileFigures(figures);
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(directory);
  return figures;
}
