#pragma once
// Placeholder until the tone queue lands.
class ToneQueue {};
