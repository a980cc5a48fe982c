#pragma once

// Runs the built lurutin with no terminal at all: a new session without a controlling terminal,
// standard input from /dev/null, standard output and error caught in pipes. For the forms of the
// command line that must not touch a terminal.
//
//   const PlainRun run = RunPlain({"--version"});
//   EXPECT_EQ(run.status, 0);
//   EXPECT_EQ(run.out, "lurutin 1.0.0\n");

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct PlainRun {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

struct PlainRunOptions {
  std::filesystem::path directory = std::filesystem::temp_directory_path();
  // In place of, or beside, PATH, HOME, LANG and SDL_AUDIODRIVER=disk with SDL_DISKAUDIOFILE in
  // the directory.
  std::vector<std::pair<std::string, std::string>> environment;
  // The program's limit of open descriptors (ulimit -n), or 0 for the test's own.
  int descriptor_limit = 0;
};

// With `output_file` (such as /dev/full) standard output goes there instead of to `out`.
PlainRun RunPlain(const std::vector<std::string>& arguments, const PlainRunOptions& options = {},
                  const std::filesystem::path& output_file = {});

// The file SDL's disk driver writes in `directory` under the harness's environments (RunPlain's
// and the sessions'): a run's own, never a shared default in the working directory.
std::filesystem::path DiskAudioFile(const std::filesystem::path& directory);
