// The fade and hold tables of the live stream.
#include <cstring>

#include "lumen-lib/stream.h"

namespace {

// Row of a one-character hexadecimal text, or -1.
int row(const char* text) {
    if (std::strlen(text) != 1)
        return -1;
    const char c = text[0];
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr FadeTiming kFades[] = {
    {1, 0},      {10, 0},     {30, 0},     {61, 0},     {122, 0},   {255, 3},
    {255, 11},   {255, 28},   {255, 50},   {255, 110},  {255, 225}, {255, 580},
    {255, 1200}, {255, 2400}, {255, 3600}, {255, 7200},
};
constexpr FadeTiming kOtherFade = {255, 0};

// Not monotonic: 7 waits longer than 8, e less than c and d.
constexpr unsigned int kHolds[] = {
    0,     100,   250,   500,    1000,   2500,   5000,  19000,
    15000, 50000, 60000, 150000, 500000, 600000, 90000, 1800000,
};

}  // namespace

FadeTiming fadeTiming(const char* fadeTime) {
    const int r = row(fadeTime);
    return r < 0 ? kOtherFade : kFades[r];
}

unsigned int holdMs(const char* holdTime) {
    const int r = row(holdTime);
    return r < 0 ? 0 : kHolds[r];
}
