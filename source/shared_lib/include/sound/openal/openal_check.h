#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <string>

namespace Shared { namespace Sound {
class SoundInfo;
}}  // namespace Shared::Sound

namespace Shared { namespace Sound { namespace OpenAL {

// Raise std::runtime_error "<text> [<OpenAL's error text>]", printed first as
// "openal error [...]" to standard output, when OpenAL has an error pending.
// They take plain texts so that a check that passes costs no allocation.
void throwOnAlError(const char *text);
void throwOnAlError(const char *file, const char *function, int line);
// The same for the context layer of one device ("openalc error [...]").
void throwOnAlcError(ALCdevice *device, const char *text);
void throwOnAlcError(ALCdevice *device, const char *file, const char *function, int line);

// The OpenAL sample format of a sound's layout; raises std::runtime_error
// "[1] ...", "[2] ..." or "[3] Sample format not supported in file: " with the
// path for 2, 1 or any other number of channels it has no format for.
ALenum sampleFormatOf(const SoundInfo &info, const std::string &fileName);

// Prints OpenAL's vendor, version, renderer and extensions to standard output
// (texts OpenAL does not give are shown as "(none)").
void printAlInfo();

}}}  // namespace Shared::Sound::OpenAL

#define ZORVAN_AL_CHECK() ::Shared::Sound::OpenAL::throwOnAlError(__FILE_NAME__, __func__, __LINE__)
