// Live playback of a sequence file from the host: fades from slot colour to slot colour
// with setColor and waits out each slot's hold time. One thread per bar; the streams of a
// row of bars keep in step through the process-wide counter running_threads.
#pragma once

#include <hidapi/hidapi.h>

// Plays `filename` on the bar forever, every colour at `brightness`. `id` is this bar's
// 0-based position among the `totalDevices` bars streamed together and picks its device
// block. Returns only when the file cannot be used or holds no active slot.
void streamData(hid_device* handle, char* filename, unsigned char brightness, unsigned char id,
                unsigned char totalDevices);
// As streamData, but returns after `passes` passes of the loop.
void streamPasses(hid_device* handle, char* filename, unsigned char brightness, unsigned char id,
                  unsigned char totalDevices, unsigned int passes);

// Fades the bar from the colour it shows to `userColor` (any colour text, read in full
// length; its blanks are removed in place) with the steps and pauses `fadeTime` selects.
void fade(hid_device* handle, char* userColor, char* fadeTime, unsigned char brightness);
// Sleeps for the time the hold text `holdTime` selects.
void hold(char* holdTime);

// The tables behind fade and hold: a one-character text 0-9, a-f or A-F picks a row;
// any other text gets 255 steps without pause, and no hold.
struct FadeTiming {
    unsigned int steps;
    unsigned int pauseMs;
};
FadeTiming fadeTiming(const char* fadeTime);
unsigned int holdMs(const char* holdTime);
