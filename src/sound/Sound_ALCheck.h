// SoundALCheck: the checked path of the sound engine's OpenAL calls (see the class).
#ifndef VELMORA_SOUND_ALCHECK_H
#define VELMORA_SOUND_ALCHECK_H

#include <AL/al.h>

// The one checked path of the sound engine's OpenAL calls: the error state is cleared
// before a call whose outcome matters and read right after it, so that an error left
// over from an unchecked call is never blamed on the next one.
class SoundALCheck {
public:
    static void Begin() { alGetError(); }
    static bool Succeeded() { return alGetError() == AL_NO_ERROR; }
};

#endif
