// Placeholder until the sound outputs land.
#include "platform/startup_tone_output.h"

// Declared inside the class and completed here, so its members can change without touching the
// header.
struct StartupToneOutput::State {};
StartupToneOutput::StartupToneOutput(ToneQueue&) {}
StartupToneOutput::~StartupToneOutput() = default;
void StartupToneOutput::Start() {}
void StartupToneOutput::WaitForProgress(uint32_t) {}
std::string StartupToneOutput::NoSoundReason() { return "not built yet"; }
