#pragma once

// Keeps the song when the program ends before it was saved. A copy of the song's file bytes is
// prepared after every change, so that writing it takes only open, write and close: safe also
// from a signal handler. The file gets the first free name of pelastus.mus, pelast01.mus ..
// pelast99.mus in the first of the directories where one can be made; no existing file is ever
// touched.
//
// What the writing reads is process-wide, as a signal reaches no object: only one SongRescue may
// exist at a time.

#include <string>
#include <string_view>
#include <vector>

inline constexpr int kRescueNameCount = 100;

// The rescue file's name for attempt 0 .. 99: "pelastus.mus", then "pelast01.mus" ..
// "pelast99.mus", all names the open dialogue accepts.
std::string RescueFileName(int attempt);

class SongRescue {
 public:
  // `directories` in order of preference; the line that names the file goes to `report_fd`. A
  // descriptor is held for the file from now on; std::system_error when there is none to hold.
  SongRescue(const std::vector<std::string>& directories, int report_fd);
  ~SongRescue();
  SongRescue(const SongRescue&) = delete;
  SongRescue& operator=(const SongRescue&) = delete;

  // The bytes to write if the program ends now; Forget: nothing to keep.
  void Keep(std::string_view file_bytes);
  void Forget();

  // Writes the kept bytes, the first time only; true when a file holds them. Async-signal-safe.
  static bool Write();
  // After Write: one line to `fd` naming the file, or saying that none could be made; nothing
  // when nothing was kept. Once only. Async-signal-safe.
  static void Report(int fd);
  // Write, then Report to the `report_fd` given at the start, given up after a short time when
  // that is a terminal that takes no output: the last act of a signal handler.
  static void WriteAndReport();
};
