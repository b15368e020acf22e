/*
 * Turns OpenAL's polled error codes into exceptions, and maps a sound's channel count and sample
 * depth to an OpenAL buffer format. The checks read the pending error, print it with its layer and
 * throw std::runtime_error, for the current context or for a device. Because reading an error also
 * clears it, a check belongs directly after the calls it is meant to cover.
 */
#include "sound/openal/openal_check.h"

#include <cstdio>
#include <stdexcept>

#include "sound/sound_info.h"

namespace Shared { namespace Sound { namespace OpenAL {

namespace {

const std::size_t messageBufferSize = 8096;

// OpenAL may return null for a text, and passing that to a %s format is undefined.
const char *textOrNone(const ALchar *text) {
    return text == nullptr ? "(none)" : reinterpret_cast<const char *>(text);
}

[[noreturn]] void raise(const char *layer, const char *text, const char *errorText) {
    char message[messageBufferSize];
    // snprintf cuts the text at 8095 characters and ends it with a null. The exception copies the
    // message, so the local buffer may go out of scope.
    std::snprintf(message, sizeof message, "%s [%s]", text, errorText);
    std::printf("%s [%s]\n", layer, message);
    throw std::runtime_error(message);
}

std::string siteText(const char *file, const char *function, int line) {
    return std::string(file) + " " + function + " " + std::to_string(line);
}

}  // namespace

// The error may come from any earlier call on this context since the last alGetError(), not just
// the latest one.
void throwOnAlError(const char *text) {
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        raise("openal error", text, textOrNone(alGetString(error)));
    }
}

void throwOnAlError(const char *file, const char *function, int line) {
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        // The temporary string lives until the full expression ends, so its pointer stays valid
        // throughout raise().
        raise("openal error", siteText(file, function, line).c_str(), textOrNone(alGetString(error)));
    }
}

// Device errors are kept apart from context errors, so alGetError() does not report them.
void throwOnAlcError(ALCdevice *device, const char *text) {
    const ALCenum error = alcGetError(device);
    if (error != ALC_NO_ERROR) {
        raise("openalc error", text, textOrNone(alcGetString(device, error)));
    }
}

void throwOnAlcError(ALCdevice *device, const char *file, const char *function, int line) {
    const ALCenum error = alcGetError(device);
    if (error != ALC_NO_ERROR) {
        raise("openalc error", siteText(file, function, line).c_str(), textOrNone(alcGetString(device, error)));
    }
}

// Only mono and stereo at 8 or 16 bits are accepted. The number in the message tells the cause: 1
// is a stereo depth, 2 a mono depth, 3 the channel count. Stereo with 24 bits gives [1], and six
// channels give [3] at any depth.
ALenum sampleFormatOf(const SoundInfo &info, const std::string &fileName) {
    switch (info.getChannels()) {
    case 2:
        if (info.getBitsPerSample() == 16) return AL_FORMAT_STEREO16;
        if (info.getBitsPerSample() == 8) return AL_FORMAT_STEREO8;
        throw std::runtime_error("[1] Sample format not supported in file: " + fileName);
    case 1:
        if (info.getBitsPerSample() == 16) return AL_FORMAT_MONO16;
        if (info.getBitsPerSample() == 8) return AL_FORMAT_MONO8;
        throw std::runtime_error("[2] Sample format not supported in file: " + fileName);
    default:
        throw std::runtime_error("[3] Sample format not supported in file: " + fileName);
    }
}

void printAlInfo() {
    // Without a current context OpenAL gives no texts; printing them must not
    // fail then, since it is what a failed start shows.
    std::printf("OpenAL Vendor: %s\n", textOrNone(alGetString(AL_VENDOR)));
    std::printf("OpenAL Version: %s\n", textOrNone(alGetString(AL_VERSION)));
    std::printf("OpenAL Renderer: %s\n", textOrNone(alGetString(AL_RENDERER)));
    std::printf("OpenAL Extensions: %s\n", textOrNone(alGetString(AL_EXTENSIONS)));
    // Left pending, that error would be thrown by the next throwOnAlError(), blaming an unrelated
    // call.
    alGetError();  // the queries' own complaint about a missing context
}

}}}  // namespace Shared::Sound::OpenAL
