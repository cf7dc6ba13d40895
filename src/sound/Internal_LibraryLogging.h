// QuietSoundLibraryLogging: keeps OpenAL and the ALSA library it loads from writing their
// own diagnosis on the terminal.
#pragma once

// Without a sound device OpenAL and ALSA print about nine lines of their own on the
// terminal of a player who can do nothing about them; the game says the one thing that
// matters (it runs without sound) itself. Call before the first OpenAL call; later calls do
// nothing. A player who asks OpenAL for its log (ALSOFT_LOGLEVEL set) keeps both libraries'
// lines.
void QuietSoundLibraryLogging();
