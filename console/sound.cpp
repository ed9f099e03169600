#include "console/sound.h"

namespace kazoot {

// No sound device yet: every call is silent.
struct SoundOutput::Device {};

SoundOutput::SoundOutput() = default;
SoundOutput::~SoundOutput() = default;
bool SoundOutput::available() const { return false; }
void SoundOutput::tone(double, double) {}
void SoundOutput::silence() {}
bool SoundOutput::bell() { return false; }

}  // namespace kazoot
