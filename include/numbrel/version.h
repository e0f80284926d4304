#ifndef NUMBREL_VERSION_H
#define NUMBREL_VERSION_H
/* The version of the Numbrel headers, usable from C89 and C++ alike. The library a program
   runs with tells its own version through nb_version() (C) and numbrel::Version() (C++). */

#define NUMBREL_VERSION_MAJOR 3
#define NUMBREL_VERSION_MINOR 5
/* MAJOR * 100 + MINOR, for comparisons in the preprocessor: 305 is 3.05. */
#define NUMBREL_VERSION 305
#define NUMBREL_VERSION_STRING "3.05"

#endif /* NUMBREL_VERSION_H */
