// Kana conversion and character counting for CP932 text.
//
// Text is CP932 bytes: a lead byte and the byte after it form one
// double-byte character; half-width katakana are single bytes. The
// functions keep no state and are thread-safe.
#pragma once

#include <cstddef>
#include <string_view>

// Converts kana between hiragana, full-width and half-width katakana.
//
// mode is a bit set: bits 8-11 give the kind of the source and bits 0-3 the
// kind of the result, each 1 (hiragana), 2 (half-width katakana) or any
// other value (full-width katakana); with bit 0x10 small kana become their
// normal-size counterparts, otherwise they stay small. Besides the kana,
// the long-vowel mark, the Japanese punctuation and the symbols
// / ( ) ! " # $ % & ' * + , - . : ; < = > ? @ have a half-width form and a
// full-width form. A voiced or semi-voiced kana is one full-width character
// or a pair of two half-width characters. Everything else is copied.
//
// The result is written to output (outputSize bytes) and NUL-terminated; it
// never needs more than 2 * source.size() + 1 bytes. When the buffer is
// smaller, the text is cut before the first character that does not fit
// (never inside a double-byte character). outputSize 0 writes nothing.
// Returns the number of conversions written (a half-width voiced pair that
// becomes one full-width character counts once).
int ConvertKana(unsigned int mode, std::string_view source, char* output, std::size_t outputSize);

// Turns the half-width katakana (and the half-width symbols above) of text
// into full-width characters, keeping small kana small when keepSmall is
// true. Writes the result as ConvertKana does (give 2 * text.size() + 1
// bytes to hold every text). Returns 0 when every character of the text was
// converted (also for an empty text), -1 when none was, 1 when some were;
// the two half-width characters of a voiced pair both count as converted.
int HalfKanaToFullKana(std::string_view text, bool keepSmall, char* output, std::size_t outputSize);

// Number of characters of a CP932 text; a double-byte character counts once.
int GetCharCount(std::string_view text);
