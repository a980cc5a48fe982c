// The page's program: the main menu (or the editor with a song the page was asked to open) on
// the canvas terminal and the Web Audio output, started again from the menu after it ends.

#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <optional>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "app/program_run.h"
#include "app/song_argument.h"
#include "app/song_export.h"
#include "app/vga_font.h"
#include "song/program.h"
#include "song/song_string.h"
#include "songfile/file_kinds.h"
#include "songfile/rescue_copy.h"
#include "songfile/song_layouts.h"
#include "sound/tone_queue.h"
#include "system/file_io.h"
#include "textmode/console_font.h"
#include "web/page_bridge.h"
#include "web/page_keys.h"
#include "web/song_store.h"
#include "web/web_terminal.h"
#include "web/web_tone_output.h"

namespace {

// Where the program finds the songs the page keeps, and where the page keeps the files it hands
// out.
constexpr char kSongFolder[] = "/songs";
constexpr char kScratchSong[] = "/tmp/laulu.mus";

// What the exports below reach while the program runs; the page has one program at a time.
const ConsoleFont* g_font = nullptr;
WebTerminal* g_terminal = nullptr;
WebToneOutput* g_output = nullptr;
Program* g_program = nullptr;
std::string g_handed_out;

// Through the descriptors: the page carries no stream and locale machinery for two files.
std::string ReadWholeFile(const std::string& path) {
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return bytes;
  struct stat status {};
  if (fstat(fd, &status) != 0 || ReadAllAt(fd, bytes, static_cast<size_t>(status.st_size), 0) != 0)
    bytes.clear();
  close(fd);
  return bytes;
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return;
  WriteAll(fd, bytes);
  close(fd);
}

// clang-format off
EM_JS(char*, lurutin_take_string, (const char* name), {
  const text = Module.lurutinTake(UTF8ToString(name));
  if (text === null || text === undefined) return 0;
  const length = lengthBytesUTF8(text) + 1;
  const buffer = _malloc(length);
  stringToUTF8(text, buffer, length);
  return buffer;
});

EM_JS(void, lurutin_tell, (const char* what, const char* utf8), {
  Module.lurutinTell(UTF8ToString(what), UTF8ToString(utf8));
});
// clang-format on

// A value the page's script holds for the program: the song to open, a rescued song.
std::optional<std::string> TakeFromPage(const char* name) {
  char* text = lurutin_take_string(name);
  if (text == nullptr) return std::nullopt;
  std::string value(text);
  free(text);
  return value;
}

// The page hands bytes over as text of code points 0-255.
std::string BytesOfLatin1(const std::string& utf8) {
  std::string bytes;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    if (lead >= 0xC0 && i + 1 < utf8.size()) {
      bytes += static_cast<char>(((lead & 0x1F) << 6) | (static_cast<uint8_t>(utf8[++i]) & 0x3F));
    } else {
      bytes += static_cast<char>(lead);
    }
  }
  return bytes;
}

// The song the page was opened with: a file it put into storage, or the song of a shared link.
std::optional<SongArgument> SongToOpen() {
  if (const std::optional<std::string> path = TakeFromPage("open")) {
    std::string error;
    std::optional<SongArgument> song = ReadSongArgument(*path, error);
    if (!song) lurutin_tell("error", error.c_str());
    return song;
  }
  if (const std::optional<std::string> linked = TakeFromPage("link")) {
    SongArgument song{BytesOfLatin1(*linked), "", ".mus"};
    song_layout::PadToCells(song.song, kCellWidth);
    return song;
  }
  return std::nullopt;
}

// Runs the program once, to its end, over the page's terminal and output.
void RunOnce(WebTerminal& terminal, ToneQueue& queue, WebToneOutput& output, PageSongStore& store,
             const std::optional<SongArgument>& song) {
  ProgramHost host;
  // An ending the user did not choose keeps the song, as the terminal program's rescue does.
  host.keep_song = [&store](const Program& program) {
    if (SongNeedsKeeping(program)) KeepRescuedSong(store, MusFileBytes(program));
  };
  host.running = [&store](Program* program) {
    g_program = program;
    if (program != nullptr) program->store = &store;
  };
  host.without_sound = [&output] { return !output.HasSound(); };
  RunProgramOn(terminal, queue, output, host, song);
}

}  // namespace

extern "C" {

// A key event of the page; 1 when the program takes it (the page then keeps the browser from
// acting on it too).
EMSCRIPTEN_KEEPALIVE int lurutin_key(const char* key, const char* code, int modifiers) {
  if (g_terminal == nullptr) return 0;
  const bool taken = g_terminal->Press(MeaningOfPageKey(key, code, modifiers));
  return taken ? 1 : 0;
}

// The page's timer: the bell's flash is over.
EMSCRIPTEN_KEEPALIVE void lurutin_flash_over() {
  if (g_terminal != nullptr) g_terminal->EndFlash();
}

EMSCRIPTEN_KEEPALIVE const float* lurutin_audio_fill(int count) {
  return g_output ? g_output->Fill(count) : nullptr;
}

EMSCRIPTEN_KEEPALIVE void lurutin_audio_pump() {
  if (g_output) g_output->Pump();
}

// The song's bytes as a save of `kind` would write them, or as a one-pass WAV or MIDI export
// writes them ("wav", "midi"), or the song string itself ("song"); their length from
// lurutin_handed_out_size. Empty when no song is open.
EMSCRIPTEN_KEEPALIVE const char* lurutin_song_bytes(const char* kind) {
  g_handed_out.clear();
  // Before the editor there is no song; nor is an empty one anything to hand out.
  if (g_program == nullptr || g_program->SongString.empty()) return g_handed_out.data();
  const std::string wanted = kind;
  if (wanted == "song") {
    g_handed_out = g_program->SongString;
    return g_handed_out.data();
  }
  if (SongFileKindOf(wanted) != nullptr) {
    g_handed_out = SongFileBytes(*g_program, wanted);
    return g_handed_out.data();
  }
  WriteWholeFile(kScratchSong, SongFileBytes(*g_program, ".mus"));
  CommandLine command;
  command.song_path = kScratchSong;
  command.output_path = wanted == "wav" ? "/tmp/laulu.wav" : "/tmp/laulu.mid";
  const int status = wanted == "wav" ? ExportWav(command) : ExportMidi(command);
  if (status == 0) g_handed_out = ReadWholeFile(command.output_path);
  unlink(command.output_path.c_str());
  return g_handed_out.data();
}

EMSCRIPTEN_KEEPALIVE int lurutin_handed_out_size() {
  return static_cast<int>(g_handed_out.size());
}

// The rescue copy for the page to keep while it is hidden or closed: the song when it differs
// from its file, else nothing.
EMSCRIPTEN_KEEPALIVE const char* lurutin_rescue_bytes() {
  g_handed_out.clear();
  if (g_program != nullptr && SongNeedsKeeping(*g_program)) g_handed_out = MusFileBytes(*g_program);
  return g_handed_out.data();
}

// The 256 glyphs the canvas draws, 8 rows of 8 bits each: what reads the screen back from its
// pixels (the page's tests) needs the font the page drew with.
EMSCRIPTEN_KEEPALIVE const uint8_t* lurutin_glyph_table() {
  return g_font ? g_font->glyphs[0].data() : nullptr;
}

}  // extern "C"

int main() {
  // Emscripten starts with a umask of 0777, which would save every song unreadable.
  umask(022);
  // File names go to the file system in UTF-8; the C locale has no ä for them.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  if (chdir(kSongFolder) != 0) return 1;
  const ConsoleFont& font = VgaFont();
  g_font = &font;
  WebTerminal terminal(font);
  ToneQueue queue;
  WebToneOutput output(queue);
  g_terminal = &terminal;
  g_output = &output;
  PageSongStore store;
  RestoreRescuedSongs(store);
  std::optional<SongArgument> song = SongToOpen();
  for (;;) {
    RunOnce(terminal, queue, output, store, song);
    song.reset();
    lurutin_tell("ended", "");
    // The last screen stays until a key (or the page's button, which sends one).
    for (;;) {
      const InputEvent event = terminal.ReadEvent(-1);
      if (event.kind == InputEvent::Kind::Key || event.kind == InputEvent::Kind::Text) break;
    }
    lurutin_tell("started", "");
  }
}
