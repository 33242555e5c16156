// Kept zlib streams for the frames, handed out one per call from a small pool: the main
// program's thread and the communication thread (and any test's) may compress at the same time.
#include "framezlib.h"

#include <climits>
#include <mutex>
#include <new>

namespace quorcomm {
namespace {

struct Deflater {
    z_stream z = {};
    bool ready = deflateInit(&z, 9) == Z_OK;
    ~Deflater() { if (ready) deflateEnd(&z); }
};

struct Inflater {
    z_stream z = {};
    bool ready = inflateInit(&z) == Z_OK;
    ~Inflater() { if (ready) inflateEnd(&z); }
};

// Streams not in use. A caller takes one (or a new one) and gives it back afterwards.
template <class Stream>
class StreamPool {
public:
    ~StreamPool() {
        for (size_t i = 0; i < count_; ++i) delete idle_[i];
    }
    Stream* Take() {
        {
            std::lock_guard<std::mutex> lock(lock_);
            if (count_ > 0) return idle_[--count_];
        }
        Stream* s = new (std::nothrow) Stream;
        if (s && !s->ready) {
            delete s;
            s = nullptr;
        }
        return s;
    }
    void Give(Stream* s) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            if (count_ < kKept) {
                idle_[count_++] = s;
                return;
            }
        }
        delete s;
    }

private:
    static constexpr size_t kKept = 4;   // more threads than this at once only cost a new stream
    std::mutex lock_;
    Stream* idle_[kKept] = {};
    size_t count_ = 0;
};

StreamPool<Deflater> g_deflaters;
StreamPool<Inflater> g_inflaters;

}  // namespace

int CompressFrame(Bytef* out, uLongf* outLength, const Bytef* in, uLong inLength) {
    Deflater* d = g_deflaters.Take();
    // Beyond what one call of deflate takes (never for a frame of at most 16 MiB), or without
    // memory for a stream: the one-shot call.
    if (!d || inLength > UINT_MAX || *outLength > UINT_MAX) {
        if (d) g_deflaters.Give(d);
        return compress2(out, outLength, in, inLength, 9);
    }
    deflateReset(&d->z);
    d->z.next_in = const_cast<Bytef*>(in);
    d->z.avail_in = (uInt)inLength;
    d->z.next_out = out;
    d->z.avail_out = (uInt)*outLength;
    const int r = deflate(&d->z, Z_FINISH);
    if (r == Z_STREAM_END) *outLength = d->z.total_out;
    g_deflaters.Give(d);
    return r == Z_STREAM_END ? Z_OK : (r == Z_OK ? Z_BUF_ERROR : r);
}

int UncompressFrame(Bytef* out, uLongf* outLength, const Bytef* in, uLong inLength) {
    Inflater* f = g_inflaters.Take();
    if (!f || inLength > UINT_MAX || *outLength > UINT_MAX) {
        if (f) g_inflaters.Give(f);
        return uncompress(out, outLength, in, inLength);
    }
    inflateReset(&f->z);
    f->z.next_in = const_cast<Bytef*>(in);
    f->z.avail_in = (uInt)inLength;
    f->z.next_out = out;
    f->z.avail_out = (uInt)*outLength;
    const int r = inflate(&f->z, Z_FINISH);
    int result;
    if (r == Z_STREAM_END) {
        *outLength = f->z.total_out;
        result = Z_OK;
    } else if (r == Z_BUF_ERROR || r == Z_OK) {
        // As uncompress reports them: a full buffer is a buffer error, input that ends early bad data.
        result = f->z.avail_out == 0 ? Z_BUF_ERROR : Z_DATA_ERROR;
    } else {
        result = r == Z_NEED_DICT ? Z_DATA_ERROR : r;
    }
    g_inflaters.Give(f);
    return result;
}

}  // namespace quorcomm
