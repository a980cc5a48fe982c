#include "songfile/song_files.h"

#include <optional>
#include <string>
#include <utility>

#include "console/console.h"
#include "song/error_trap.h"
#include "song/program.h"
#include "songfile/file_kinds.h"
#include "songfile/file_name_rules.h"
#include "songfile/rescue_copy.h"
#include "songfile/song_layouts.h"
#include "songfile/song_store.h"
#include "songfile/text_file.h"
#include "system/ending_signals.h"
#include "text/basic_error.h"

namespace {

constexpr const char* kNamePrompt = "Anna tiedoston nimi: ";

// The kind menu cannot be left without a kind: every other key is taken and ignored.
std::string ChooseFileKind(Console& console) {
  console.ClearScreen();
  console.PrintLine("Tiedoston p\x84\x84te:");
  for (char key = '1'; key <= '9'; ++key) {
    if (const SongFileKind* kind = SongFileKindOfMenuKey(key)) {
      console.PrintLine(std::string(1, key) + ") " + std::string(kind->ending));
    }
  }
  for (;;) {
    const Key key = console.WaitForKey();
    if (key.IsExtended()) continue;
    const SongFileKind* kind = SongFileKindOfMenuKey(static_cast<char>(key.Code()));
    if (kind != nullptr) return std::string(kind->ending);
  }
}

// A file that is not there gets the trap's prompt for another name, and only the open is
// tried again, with the kind already chosen.
template <typename File>
void OpenWithRetry(Program& program, std::optional<File>& file) {
  for (;;) {
    try {
      file.emplace(program.SongFileName + program.FileKind);
      return;
    } catch (const BasicError& error) {
      if (error.number != kFileNotFound) throw;
      program.trap.AskNewFileName(program.SongFileName);
    }
  }
}

// The key that ends the wait stays for the editor, which reads it as its next command.
void Confirm(Console& console, const std::string& line, const char* press_a_key) {
  console.PrintLine("");
  console.PrintLine(line);
  console.PrintLine(press_a_key);
  console.WaitKeyPress();
  console.ClearScreen();
}

}  // namespace

void SaveSong(Program& program) {
  Console& console = program.console;
  console.ClearScreen();
  program.SongFileName = console.InputText(kNamePrompt);
  if (program.SongFileName.empty()) return;
  program.FileKind = ChooseFileKind(console);
  std::optional<TextFileWriter> file;
  OpenWithRetry(program, file);
  WriteSong(*file, program.SongString, program.FileKind, program.CellWidth);
  {
    // An ending during the save waits until the song is marked saved, so a save that completed
    // leaves no rescue copy and no word of an unsaved song.
    const EndingsHeld held;
    file->Close();
    // Confirmed only once the store holds it: a refusal there is a failed save like a full disk.
    if (program.store != nullptr)
      program.store->Keep(HostPath(program.SongFileName + program.FileKind));
    MarkSongOnFile(program);
  }
  Confirm(console, "Kappale tallennettu tiedostoon " + program.SongFileName + program.FileKind,
          "paina mit\x84 tahansa n\x84pp\x84int\x84 jatkaaksesi s\x84velt\x84mist\x84");
}

void OpenSong(Program& program) {
  Console& console = program.console;
  program.SongFileName = console.InputText(kNamePrompt);
  if (program.SongFileName.empty()) return;
  program.FileKind = ChooseFileKind(console);
  if (program.store != nullptr) program.store->Refresh();
  std::optional<TextFileReader> file;
  OpenWithRetry(program, file);
  // Built aside, so a failed read leaves the song as it was.
  std::string song = ReadSong(*file, program.FileKind, program.CellWidth);
  file->Close();
  program.SongString = std::move(song);
  MarkSongOnFile(program);
  Confirm(console, "Tiedosto " + program.SongFileName + program.FileKind + " avattu",
          "Paina mit\x84 tahansa n\x84pp\x84int\x84");
}
