// Option snapshots: the fourth family, with an option instrument record of its own.
#include <cstring>

#include "quorzipunit.h"
#include "snapshot.h"

using namespace quorzip;

namespace {

// The option record shares the key word at offset 0; its multiplier sits at offset 226.
InstrumentFacts OptionFacts(const void* optionInstrument) {
    // Takes bits 8-15 and 16-18 of the key and leaves out the market byte. Key 0x2000B, market 11
    // with decimals 2, gives 0 and 2. The closing 0 fills the last fact with a constant, as
    // nothing is read from the option record for it.
    uint64_t key = Get<uint64_t>(optionInstrument, 0);
    return {(int)((key >> 8) & 0xFF), (int)((key >> 16) & 7),
            Get<int32_t>(optionInstrument, kZipOptionMultiplierOffset), 0};
}

}  // namespace

extern "C" {

int32_t unzip_option_client_bounded(int32_t date, const unsigned char* in, size_t avail, tagMARKETDATABase* rec,
                                    const void* inst) {
    // OptionFacts reads through the pointer before ReadFull is entered, so null has to be refused
    // here.
    if (!inst) return -1;
    return ReadFull(kOptionFamily, date, in, avail, rec, OptionFacts(inst));
}
int32_t unzip_option_client(int32_t date, const unsigned char* in, tagMARKETDATABase* rec, const void* inst) {
    return unzip_option_client_bounded(date, in, kUnbounded, rec, inst);
}

int32_t unzip_option_incre_bounded(int32_t date, const unsigned char* in, size_t avail, tagMARKETDATABase* rec,
                                   const void* inst, uint8_t countFlag) {
    if (!inst) return -1;
    // Same steps as the full decoder, with countFlag passed on to decide whether the version
    // advances.
    return ReadIncr(kOptionFamily, date, in, avail, rec, OptionFacts(inst), countFlag);
}
int32_t unzip_option_incre(int32_t date, const unsigned char* in, tagMARKETDATABase* rec, const void* inst,
                           uint8_t countFlag) {
    return unzip_option_incre_bounded(date, in, kUnbounded, rec, inst, countFlag);
}

int32_t zip_option_client_bounded(uint32_t pos, const tagMARKETDATABase* rec, const void*, unsigned char* out,
                                  size_t room) {
    // The null in the before position asks for a full snapshot. rec is tested first because it is
    // dereferenced for the call.
    return rec ? WriteSnap(kOptionFamily, pos, nullptr, *rec, out, room) : -1;
}
int32_t zip_option_client(uint32_t pos, const tagMARKETDATABase* rec, const void* inst, unsigned char* out) {
    return zip_option_client_bounded(pos, rec, inst, out, kUnbounded);
}

int32_t zip_option_incre_bounded(uint32_t pos, const tagMARKETDATABase* before, const tagMARKETDATABase* after,
                                 unsigned char* out, size_t room) {
    // A null before must be stopped here: WriteSnap takes that same null from the full writer, so
    // it would not mean an update.
    return before && after ? WriteSnap(kOptionFamily, pos, before, *after, out, room) : -1;
}
int32_t zip_option_incre(uint32_t pos, const tagMARKETDATABase* before, const tagMARKETDATABase* after,
                         unsigned char* out) {
    return zip_option_incre_bounded(pos, before, after, out, kUnbounded);
}

}  // extern "C"

