/*
 * Connects the C++ program to the web page: each plain function forwards to a small JavaScript
 * body, most of which call a hook on Module that the page must have set up beforehand. Numbers
 * pass directly, flags travel as 0 or 1, and texts and buffers go as addresses in the program's
 * memory. Sleeping and opening the audio are asynchronous, suspending the C++ caller until their
 * promise settles.
 */
#include "web/page_bridge.h"

#include <emscripten.h>

#include <string>

#include "text/cp437.h"

// clang-format off
EM_ASYNC_JS(void, lurutin_sleep, (int timeout_ms), {
  await new Promise((resolve) => {
    const done = () => { clearTimeout(timer); Module.lurutinWake = null; resolve(); };
    const timer = timeout_ms >= 0 ? setTimeout(done, timeout_ms) : 0;
    Module.lurutinWake = done;
  });
});

EM_JS(double, lurutin_now_ms, (), { return performance.now(); });

// slice copies the pixels into a buffer of exactly their size. A mere view would expose the whole
// heap as its buffer and would change with later drawing.
EM_JS(void, lurutin_draw, (const uint8_t* rgba, int width, int height), {
  const bytes = HEAPU8.slice(rgba, rgba + width * height * 4);
  Module.lurutinDraw(new ImageData(new Uint8ClampedArray(bytes.buffer), width, height));
});

EM_JS(void, lurutin_flash, (int ms), { Module.lurutinFlash(ms); });

EM_JS(void, lurutin_title, (const char* utf8), { Module.lurutinTitle(UTF8ToString(utf8)); });

EM_JS(void, lurutin_screen_text, (const char* utf8, int cursor_shown), {
  Module.lurutinScreenText(UTF8ToString(utf8), cursor_shown !== 0);
});

EM_ASYNC_JS(int, lurutin_open_audio, (int buffer_samples), {
  return await Module.lurutinOpenAudio(buffer_samples);
});

EM_JS(int, lurutin_audio_worklet, (), { return Module.lurutinAudioWorklet ? 1 : 0; });

EM_JS(void, lurutin_pump_audio_soon, (), { Module.lurutinPumpAudioSoon(); });

EM_JS(double, lurutin_sample_heard_at_ms, (int stream, double sample), {
  return Module.lurutinSampleHeardAtMs(stream, sample);
});

EM_JS(double, lurutin_audio_played, (int stream), { return Module.lurutinAudioPlayed(stream); });

// HEAPF32 is indexed in floats, so the byte address is divided by 4: 4096 becomes index 1024. The
// copy leaves the caller free to reuse its buffer.
EM_JS(void, lurutin_hand_samples, (const float* samples, int count, int stream, int last), {
  Module.lurutinHandSamples(HEAPF32.slice(samples >> 2, (samples >> 2) + count), stream, last !== 0);
});

EM_JS(int, lurutin_audio_running, (), { return Module.lurutinAudioRunning() ? 1 : 0; });

EM_JS(void, lurutin_park_audio, (int parked), { Module.lurutinParkAudio(parked !== 0); });
// clang-format on

void SleepUntilWoken(int timeout_ms) {
  // Ends at the timeout or when the page calls Module.lurutinWake, whichever is first; a negative
  // timeout sets no timer and waits for the wake alone. Either way the hook is reset to null, so
  // the page finds a function there only during a sleep.
  lurutin_sleep(timeout_ms);
}

double PageNowMs() {
  return lurutin_now_ms();
}

void DrawCanvas(const uint8_t* rgba, int width, int height) {
  lurutin_draw(rgba, width, height);
}

void StartPageFlash(int ms) {
  lurutin_flash(ms);
}

void SetPageTitle(std::string_view cp437_title) {
  std::string utf8;
  // The cast matters where char is signed: bytes from 128 up would otherwise be negative before
  // the lookup.
  for (const char byte : cp437_title) AppendUtf8(utf8, Cp437ToUnicode(static_cast<uint8_t>(byte)));
  lurutin_title(utf8.c_str());
}

void ShowScreenText(const std::string& utf8_rows, bool cursor_shown) {
  lurutin_screen_text(utf8_rows.c_str(), cursor_shown ? 1 : 0);
}

int OpenPageAudio(int buffer_samples) {
  // Other page events can run while this waits, so state they touch may differ on return.
  return lurutin_open_audio(buffer_samples);
}

bool PageAudioWorklet() {
  return lurutin_audio_worklet() != 0;
}

void PumpPageAudioSoon() {
  lurutin_pump_audio_soon();
}

double PageSampleHeardAtMs(int stream, uint64_t sample) {
  // JavaScript numbers are doubles, which hold sample positions exactly up to 2^53.
  return lurutin_sample_heard_at_ms(stream, static_cast<double>(sample));
}

double PageAudioPlayed(int stream) {
  return lurutin_audio_played(stream);
}

void HandPageSamples(const float* samples, int count, int stream, bool last) {
  lurutin_hand_samples(samples, count, stream, last ? 1 : 0);
}

bool PageAudioRunning() {
  return lurutin_audio_running() != 0;
}

void ParkPageAudio(bool parked) {
  lurutin_park_audio(parked ? 1 : 0);
}
