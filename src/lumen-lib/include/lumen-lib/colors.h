// Colour texts of the device library: full-length (24 bytes) and packed (12 bytes) colours.
#pragma once

// Removes the blanks of `color` in place; returns a new 26-byte buffer.
unsigned char* makeColor(char* color, bool full_length);
// Groups 48 colour digits by LED: a new 56-byte buffer.
char* makeHumanColor(char* data);
