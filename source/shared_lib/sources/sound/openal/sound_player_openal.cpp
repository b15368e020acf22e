/*
 * Owns the OpenAL device, its context and two pools of sources, one for sounds held in memory and
 * one for streams. init() closes what an earlier init() opened, opens the device again and sets
 * initOk, which the methods that play and stop sounds test first. Playing takes an idle source
 * from the matching pool or makes a new one, up to the limits in params. Streams go on only while
 * updateStreams() is called regularly, since refilling and fading happen there. end() takes it
 * down in reverse order: sources, then context, then device.
 */
#include "sound/openal/sound_player_openal.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

#include "sound/openal/openal_check.h"
#include "sound/openal/static_sound_source.h"
#include "sound/openal/stream_sound_source.h"
#include "sound/static_sound.h"
#include "sound/str_sound.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace Sound { namespace OpenAL {

using Shared::Util::SystemFlags;

namespace {

// The caller passes its own __func__ and __LINE__, because here they would name this helper.
void traceSound(const char *function, int line, const char *what) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugSound).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSound, "In [%s::%s Line: %d] %s\n", __FILE_NAME__, function, line,
                                 what);
    }
}

// Errors go to the error channel whether or not sound tracing is on; the sound channel repeats
// them so that a trace shows failures in sequence.
void logError(const char *function, int line, const char *what) {
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE_NAME__, function,
                             line, what);
    if (SystemFlags::getFlagsForType(SystemFlags::debugSound).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSound, "In [%s::%s Line: %d] Error [%s]\n", __FILE_NAME__,
                                 function, line, what);
    }
}

// The device list OpenAL gives: texts one after another, ended by an empty one.
std::string deviceReport(ALCdevice *device) {
    std::string report;
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT") == ALC_TRUE) {
        const ALCchar *names = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
        // Stepping by length plus one skips the closing zero: with "A", "BC" and the empty end
        // text, name moves by 2, then by 3, and the loop stops.
        for (const ALCchar *name = names; name != nullptr && *name != '\0'; name += std::string(name).size() + 1) {
            report += std::string("OpenAL available device: ") + name + "\n";
        }
    } else {
        report += "OpenAL device enumeration isn't available.\n";
    }
    const ALCchar *defaultName = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    report += std::string("OpenAL default device: ") + (defaultName == nullptr ? "" : defaultName) + "\n";
    // The device is null when opening it failed; the report still lists what could have been
    // opened.
    if (device != nullptr) {
        const ALCchar *currentName = alcGetString(device, ALC_DEVICE_SPECIFIER);
        report += std::string("OpenAL current device: ") + (currentName == nullptr ? "" : currentName) + "\n";
    }
    return report;
}

}  // namespace

// No device is opened here: until init() succeeds, requests to play or stop return without effect.
SoundPlayerOpenAL::SoundPlayerOpenAL() {
    traceSound(__func__, __LINE__, "created");
}

// end() may rethrow a failure it collected, and an exception must not leave a destructor, so it is
// logged and printed here.
SoundPlayerOpenAL::~SoundPlayerOpenAL() {
    try {
        end();
    } catch (const std::exception &error) {
        logError(__func__, __LINE__, error.what());
        std::fprintf(stderr, "Error while closing the sound player: %s\n", error.what());
    }
    initOk = false;
}

bool SoundPlayerOpenAL::init(const SoundPlayerParams *newParams) {
    traceSound(__func__, __LINE__, "init");
    // Cleared first, so that leaving early by an exception or a failure keeps the player silent.
    initOk = false;
    if (newParams == nullptr) {
        throw std::runtime_error("params == NULL");
    }
    params = *newParams;
    try {
        // Sources belong to the context they were made in: a new context starts
        // with empty pools.
        end();
    } catch (const std::exception &error) {
        // end() has carried out its remaining steps before it throws, so opening the new device
        // can go on.
        logError(__func__, __LINE__, error.what());
    }
    try {
        openDevice();
        initOk = true;
        traceSound(__func__, __LINE__, "init done");
    } catch (const std::exception &error) {
        // A context or device that openDevice() left in the members stays there until the next
        // end() closes it.
        logError(__func__, __LINE__, error.what());
        printAlInfo();
        return false;
    }
    return true;
}

void SoundPlayerOpenAL::openDevice() {
    // getenv gives null when the variable isn't set, and alcOpenDevice takes null as the default
    // device.
    const char *deviceName = std::getenv("TALVOR_SOUND_DEVICE");
    device = alcOpenDevice(deviceName);
    if (SystemFlags::getFlagsForType(SystemFlags::debugSound).enabled) {
        const std::string report = deviceReport(device);
        SystemFlags::handleDebug(SystemFlags::debugSound, "OpenAL device info [%s]\n", report.c_str());
        std::printf("OpenAL device info:\n%s\n", report.c_str());
    }
    if (device == nullptr) {
        // A named device is never swapped for another one.
        throw std::runtime_error("Couldn't open audio device.");
    }
    context = alcCreateContext(device, nullptr);
    throwOnAlcError(device, "Couldn't create audio context: ");
    if (context == nullptr) {
        alcCloseDevice(device);
        device = nullptr;
        throw std::runtime_error("Couldn't create an audio context (NULL).");
    }
    // The al* calls work on the current context, so this comes before the first source is made.
    alcMakeContextCurrent(context);
    throwOnAlcError(device, "Couldn't select audio context: ");
    throwOnAlError("Audio error after init: ");
}

// The source destructors still make al* calls, so this must run while the context is current.
// Clearing the pools keeps later loops away from deleted pointers.
void SoundPlayerOpenAL::deleteSources() {
    for (StaticSoundSource *source : staticSources) {
        delete source;
    }
    staticSources.clear();
    for (StreamSoundSource *source : streamSources) {
        delete source;
    }
    streamSources.clear();
}

void SoundPlayerOpenAL::end() {
    traceSound(__func__, __LINE__, "end");
    // Every step runs even after a failed one, so that nothing stays open; the
    // first failure is passed on at the end.
    std::exception_ptr firstError;
    for (StaticSoundSource *source : staticSources) {
        try {
            source->stop();
        } catch (...) {
            if (!firstError) firstError = std::current_exception();
        }
    }
    for (StreamSoundSource *source : streamSources) {
        try {
            // A fade of 0 stops the stream at once; a longer one would need updateStreams() calls
            // that no longer come.
            source->stopStream(0);
        } catch (...) {
            if (!firstError) firstError = std::current_exception();
        }
    }
    deleteSources();
    traceSound(__func__, __LINE__, "sources deleted");
    if (context != nullptr) {
        // A context must not be current when it is destroyed, and the device can be closed only
        // after its contexts are gone.
        alcMakeContextCurrent(nullptr);
        try {
            throwOnAlcError(device, __FILE_NAME__, __func__, __LINE__);
        } catch (...) {
            if (!firstError) firstError = std::current_exception();
        }
        alcDestroyContext(context);
        context = nullptr;
    }
    if (device != nullptr) {
        alcCloseDevice(device);
        device = nullptr;
        initOk = false;
    }
    traceSound(__func__, __LINE__, "device closed");
    // Passed on only now, when the pools are empty and both handles are null, so that calling
    // end() again finds nothing left to release.
    if (firstError) {
        std::rethrow_exception(firstError);
    }
}

// Gives an idle source, or a new one while the pool is below staticBufferCount, or nullptr. With a
// limit of 2, two overlapping sounds make two sources, and a third gets nullptr until one of them
// has finished.
StaticSoundSource *SoundPlayerOpenAL::findStaticSoundSource() {
    if (!initOk) {
        return nullptr;
    }
    for (StaticSoundSource *source : staticSources) {
        if (!source->isPlaying()) {
            return source;
        }
    }
    // This point is reached only when no source in the pool is idle, so the pool size is also the
    // number playing.
    if (SystemFlags::getFlagsForType(SystemFlags::debugSound).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSound,
                                 "In [%s::%s Line: %d] playingCount = %zu staticSources = %zu staticBufferCount = %u\n",
                                 __FILE_NAME__, __func__, __LINE__, staticSources.size(), staticSources.size(),
                                 params.staticBufferCount);
    }
    if (staticSources.size() >= params.staticBufferCount) {
        return nullptr;
    }
    StaticSoundSource *source = new StaticSoundSource();
    staticSources.push_back(source);
    return source;
}

// With force, a full pool gives up its front source, which is the one made first and not
// necessarily the one that has played longest. Failures are logged and printed, not passed to the
// caller.
void SoundPlayerOpenAL::play(StaticSound *staticSound, bool force) {
    if (!initOk || staticSound == nullptr) {
        return;
    }
    try {
        StaticSoundSource *source = findStaticSoundSource();
        if (source == nullptr) {
            // The pool can still be empty here when staticBufferCount is 0, and front() needs an
            // element.
            if (!force || staticSources.empty()) {
                return;
            }
            source = staticSources.front();
            source->stop();
        }
        source->play(staticSound);
    } catch (const std::exception &error) {
        logError(__func__, __LINE__, error.what());
        std::fprintf(stderr, "Couldn't play static sound: [%s]\n", error.what());
    }
}

// Unlike the static search, this throws when the pool is full; play() catches it and reports it.
StreamSoundSource *SoundPlayerOpenAL::findStreamSoundSource() {
    for (StreamSoundSource *source : streamSources) {
        // Not playing isn't enough: a stream whose queue ran dry has stopped too, but keeps its
        // sound until update() starts it again. Taking that source would cut the stream off.
        if (!source->isPlaying() && source->getSound() == nullptr) {
            return source;
        }
    }
    if (streamSources.size() >= params.streamBufferCount) {
        throw std::runtime_error("Too many stream sounds played at once");
    }
    StreamSoundSource *source = new StreamSoundSource();
    streamSources.push_back(source);
    return source;
}

void SoundPlayerOpenAL::play(StrSound *strSound, int64_t fadeOn) {
    if (!initOk || strSound == nullptr) {
        return;
    }
    try {
        findStreamSoundSource()->play(strSound, fadeOn);
    } catch (const std::exception &error) {
        logError(__func__, __LINE__, error.what());
        std::fprintf(stderr, "Couldn't play streaming sound: %s\n", error.what());
    }
}

void SoundPlayerOpenAL::stop(StrSound *strSound, int64_t fadeOff) {
    if (!initOk) {
        return;
    }
    for (StreamSoundSource *source : streamSources) {
        // The comparison is with the stream a source reads now, which changes when refilling moves
        // on to a successor.
        if (source->getSound() == strSound) {
            source->stopStream(fadeOff);
        }
    }
}

// Static sounds stop at once, as the fade applies to streams only. Exceptions reach the caller
// here.
void SoundPlayerOpenAL::stopAllSounds(int64_t fadeOff) {
    if (!initOk) {
        return;
    }
    for (StaticSoundSource *source : staticSources) {
        source->stop();
    }
    for (StreamSoundSource *source : streamSources) {
        source->stopStream(fadeOff);
    }
}

void SoundPlayerOpenAL::updateStreams() {
    if (!initOk) {
        return;
    }
    for (StreamSoundSource *source : streamSources) {
        // Caught for each source, so that one broken stream doesn't keep the others from being
        // refilled.
        try {
            source->update();
        } catch (const std::exception &error) {
            logError(__func__, __LINE__, error.what());
            std::fprintf(stderr, "Error while updating sound stream: %s\n", error.what());
        }
    }
    try {
        alcProcessContext(context);
        throwOnAlcError(device, "Error while processing audio context: ");
    } catch (const std::runtime_error &error) {
        logError(__func__, __LINE__, error.what());
        printAlInfo();
        // A context error concerns more than one stream, so it is passed on to the caller.
        throw Shared::Platform::talvor_runtime_error(error.what());
    }
}

// A stream that is fading out still counts, because its source keeps the sound until the fade
// ends.
std::size_t SoundPlayerOpenAL::countStreamsPlaying(const StrSound *strSound) const {
    std::size_t count = 0;
    for (const StreamSoundSource *source : streamSources) {
        if (source->getSound() == strSound) {
            ++count;
        }
    }
    return count;
}

std::size_t SoundPlayerOpenAL::countStaticSoundsPlaying() const {
    std::size_t count = 0;
    for (const StaticSoundSource *source : staticSources) {
        if (source->isPlaying()) {
            ++count;
        }
    }
    return count;
}

}}}  // namespace Shared::Sound::OpenAL
