#pragma once
// Compression of frame payloads with zlib streams that are kept and reset between frames.
// compress2 and uncompress build and free a whole zlib state for every call (about 270 KB for
// deflate at level 9, about 40 KB for inflate), which costs more than the work on a small
// request. The output is byte for byte that of compress2 at level 9, and a payload is accepted
// exactly as uncompress accepts it.
#include <zlib.h>

namespace quorcomm {

// compress2(out, outLength, in, inLength, 9): Z_OK with *outLength set, or a zlib error.
int CompressFrame(Bytef* out, uLongf* outLength, const Bytef* in, uLong inLength);
// uncompress(out, outLength, in, inLength): Z_OK with *outLength set, or a zlib error.
int UncompressFrame(Bytef* out, uLongf* outLength, const Bytef* in, uLong inLength);

}  // namespace quorcomm
