// Sequence files: the text form of a bar's stored animation, and the transfers between a
// file's lines and the bar's 76 slots. Lines end in "\r\n"; fields sit at fixed columns.
#pragma once

#include <hidapi/hidapi.h>

// Fills lines 0 to 79 of `fileData` (header, version, count line, 76 slot lines, empty
// line) from the bar. With `blank`, only the active slots are read and the others are
// written empty. Lines are written with at most `lineSize` bytes; lines from `numberLines`
// on are not written. A whole file needs 80 lines of 41 bytes.
void download(hid_device* handle, char** fileData, int lineSize, int numberLines, bool blank);

// Writes the sequence in `fileData` (lines up to the first one starting with '\r', '\n' or
// the terminating zero) into the bar's slots, sets its active slot count and starts it.
// `id` is this bar's 0-based position among the `totalDevices` bars being written to and
// picks its device block; with `blank`, only the active looping slots are written; with
// `warn`, notices and errors go to standard error. Returns 0, or -1 (nothing written to the
// slots) for an unknown version line or a loop start outside the active slots.
int upload(hid_device* handle, char** fileData, bool blank, unsigned char id,
           unsigned char totalDevices, bool warn);
