// The layering check's fixture (never compiled): each line above the marker reaches past the
// emulated PC and must be refused, in this order; nothing below it may be.
#include <thread>
#include <chrono>
#include <fstream>
#include <unistd.h>
#include <SDL2/SDL.h>
#include "platform/machine/machine.h"
#include <random>
FILE* f = std::fopen("picture.png", "rb");
std::printf("%d", n);
const char* home = getenv("HOME");
fputs("done", stderr);
int r = std::rand();
// ---- the marker: what a program file may have ----
#include <cstdio>
#include <cstdlib>
#include "platform/graphics/graphics.h"
#include "platform/machine/pc.h"
// The first drawing puts a bar's top higher; printf("x") in a comment is no call.
std::snprintf(line, sizeof line, "system(%d) to stdout", n);
int16_t walk = platform::rand() % 64;
int tallest = std::atoi(k_sizes.back() + 1);
