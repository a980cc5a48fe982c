#pragma once

// The few things the C++ side asks of the page's script. Each waits, if at all, by giving the
// browser its event loop back (-sASYNCIFY): keys, clicks and the audio callback run meanwhile.

#include <cstdint>
#include <string>
#include <string_view>

// Sleeps up to `timeout_ms` (-1: no limit), or until WakePage is called: by a key, a click, or
// the audio callback after it moved the tick clock.
void SleepUntilWoken(int timeout_ms);
// Milliseconds since the page began, with fractions.
double PageNowMs();
// Copies 640 x 400 RGBA pixels onto the canvas.
void DrawCanvas(const uint8_t* rgba, int width, int height);
// Has the page call lurutin_flash_over once `ms` have passed since the last call of this; its
// only timer while nothing else happens.
void StartPageFlash(int ms);
void SetPageTitle(std::string_view cp437_title);
// Hands the page the screen's text, its rows in UTF-8 each ended by a line end, for assistive
// technology and for the touch keys, which follow what the screen asks for; `cursor_shown`
// while a line is being typed.
void ShowScreenText(const std::string& utf8_rows, bool cursor_shown);
// Starts the audio graph: its sample rate, or 0 when the browser can make no sound.
int OpenPageAudio(int buffer_samples);
// The graph plays samples handed to an AudioWorklet; otherwise a ScriptProcessorNode asks for them.
bool PageAudioWorklet();
// The first gesture has come and the browser lets the context sound, and it is not parked.
bool PageAudioRunning();
// Stops the audio graph while nothing sounds, so that silence costs nothing (the worklet's context
// suspended, the callback disconnected), and starts it again.
void ParkPageAudio(bool parked);
// Has the page call lurutin_audio_pump as soon as the program gives the browser its thread.
void PumpPageAudioSoon();
// When sample `sample` of stream `stream` is heard, on the page's clock: from the worklet's latest
// report and the output's latency; for a stream the worklet has not begun, the soonest it can be.
double PageSampleHeardAtMs(int stream, uint64_t sample);
// How many samples of stream `stream` the worklet has played by now (0 before it began).
double PageAudioPlayed(int stream);
// Hands the worklet `count` samples of stream `stream` to play after those it holds; a new
// stream starts at the first quantum after its first samples arrive. `last`: nothing follows
// them until a later stream.
void HandPageSamples(const float* samples, int count, int stream, bool last);
