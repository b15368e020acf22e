#pragma once

#include <cstddef>
#include <cstdint>

namespace Shared { namespace Graphics {

// The code point of the UTF-8 character at text[position], which must be below
// length; returns the position after it. Bytes that do not start a well-formed
// sequence inside the text (stray continuation bytes, cut or overlong
// sequences, surrogates, values above U+10FFFF) give `replacement` and move one
// byte on. Never reads at or beyond text[length].
size_t nextUtf8CodePoint(const char *text, size_t length, size_t position, uint32_t &codePoint,
                         uint32_t replacement = '?');

}}  // namespace Shared::Graphics
