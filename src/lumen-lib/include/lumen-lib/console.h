// Console helpers for the command-line programs: every line they print to standard output
// ends in "\r\n".
#pragma once

#include <hidapi/hidapi.h>

// Prints the bar's name, serial, saved brightness and shown colour, one line each.
void showInfo(hid_device* handle);

// Prints `string` indented by `tab` levels of three blanks, wrapped to the width of the
// terminal on standard input (80 columns when there is none), less the indent.
void format_print(int tab, char* string);
// As format_print, wrapping at `width` characters after the indent (at least 1).
void format_print_width(int tab, const char* string, int width);

void lumen_lib_version();
void lumen_version();
void lumen_client_version();
void lumen_server_version();
