// The driver's common string helpers, compiled into the setup library too.
#pragma once

extern "C" {

// Compares two NUL-terminated strings without regard to case: 0 when they
// are equal that way, else the difference of the first pair of differing
// characters as stored. The terminators take part, so a string is never
// equal to a longer one that starts with it ("Tru" is not "True").
int iStrICmp(const char* a, const char* b);
}
