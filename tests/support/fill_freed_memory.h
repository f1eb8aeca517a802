#pragma once
// For the one test file of a program whose checks need it (it defines a hook of the sanitizer's
// runtime): the sanitized build fills the memory it frees, so that freed memory used inside Qt's own
// code, which the sanitizer does not watch, crashes the test instead of reading what it still held.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
extern "C" const char *__asan_default_options() { return "max_free_fill_size=4096:free_fill_byte=255"; }
#endif
#endif
