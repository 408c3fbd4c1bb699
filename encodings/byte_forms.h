#pragma once
// The other way round from decoding: which bytes stand for a character in an encoding. A search
// that looks for a word in a file's own bytes, before decoding it, asks for these; they are read
// off the same decoders that DecodeAs uses, so that what is looked for in the bytes is exactly
// what decoding them would give.

#include <QByteArray>
#include <vector>

namespace encodings {

// Every byte sequence that decodes to the character c (a Unicode code point) in encoding, one of
// kUtf8, kShiftJis, kEucJp, kUtf16Le and kUtf16Be; none where the encoding has no such
// character. Shift_JIS has
// some characters twice (the Japanese desktop's own copies of NEC's and IBM's rows).
std::vector<QByteArray> BytesOf(char32_t c, const QByteArray& encoding);

// The bytes of ISO-2022-JP re-spelled as EUC-JP, which holds the same characters without
// escapes: a byte of the text is then never half of a character, as "<" and "&" can be in
// ISO-2022-JP. state carries the character set in force from one piece of a file to the next
// (0 at a file's start).
QByteArray EucJpOfIso2022Jp(QByteArrayView bytes, int* state = nullptr);

}  // namespace encodings
