/*
 * Packs 16-bit colour indexes into run and literal packets and unpacks them. The encoder walks the
 * pixels once, sending runs out directly and keeping the others as a pending stretch of the input,
 * which is flushed before a run, when full and at the end. The decoder counts pixels rather than
 * bytes, and stops as soon as the picture is full.
 */
#include "tools/veka5-res/run_length.h"

namespace veka5res {

namespace {

constexpr size_t MAX_RUN = 255;
constexpr size_t MAX_LITERAL = 256;

class Encoder {
  public:
    explicit Encoder(std::span<const uint16_t> pixels) : pixels_(pixels) {
        // Never more than plain pixels plus a block header per 256 of them.
        out_.reserve(2 * pixels.size() + 2 * (pixels.size() / MAX_LITERAL + 1));
    }

    // Pixels A A A B C C D give the run 3 A, then the block 0 4 B C C D: the pair C C joins the
    // block that B opened. The output is moved out at the end, so an Encoder serves for one call.
    std::vector<uint8_t> run() {
        size_t i = 0;
        while (i < pixels_.size()) {
            const size_t length = runAt(i);
            // A pair is worth a run (3 bytes, not 4) unless it would split a literal block,
            // whose next part costs another 2-byte header.
            if (length >= 3 || (length == 2 && literalCount_ == 0)) {
                flushLiteral();
                emitRun(length, pixels_[i]);
            } else {
                for (size_t k = 0; k < length; ++k)
                    addLiteral(i + k);
            }
            i += length;
        }
        flushLiteral();
        return std::move(out_);
    }

  private:
    size_t runAt(size_t i) const {
        size_t length = 1;
        while (length < MAX_RUN && i + length < pixels_.size() && pixels_[i + length] == pixels_[i])
            ++length;
        return length;
    }

    void putIndex(uint16_t index) {
        out_.push_back(static_cast<uint8_t>(index));
        out_.push_back(static_cast<uint8_t>(index >> 8));
    }

    // `length` must be 1 to 255, which runAt's limit ensures; a zero count byte would start a
    // literal block.
    void emitRun(size_t length, uint16_t index) {
        out_.push_back(static_cast<uint8_t>(length));
        putIndex(index);
    }

    // Pending pixels are kept as a start and a count, which works because they are added in order
    // and a run flushes them first.
    void addLiteral(size_t i) {
        if (literalCount_ == MAX_LITERAL) flushLiteral();
        if (literalCount_ == 0) literalStart_ = i;
        ++literalCount_;
    }

    void flushLiteral() {
        if (literalCount_ == 1) {
            emitRun(1, pixels_[literalStart_]); // 3 bytes instead of a 4-byte block
        } else if (literalCount_ > 1) {
            out_.push_back(0);
            out_.push_back(static_cast<uint8_t>(literalCount_)); // 256 is written as 0
            for (size_t k = 0; k < literalCount_; ++k)
                putIndex(pixels_[literalStart_ + k]);
        }
        literalCount_ = 0;
    }

    std::span<const uint16_t> pixels_;
    std::vector<uint8_t> out_;
    size_t literalStart_ = 0;
    size_t literalCount_ = 0;
};

uint16_t indexAt(std::span<const uint8_t> data, size_t at) {
    return static_cast<uint16_t>(data[at] | data[at + 1] << 8);
}

} // namespace

std::vector<uint8_t> encodeRunLength(std::span<const uint16_t> pixels) {
    return Encoder(pixels).run();
}

bool decodeRunLength(std::span<const uint8_t> data, size_t pixelCount, std::vector<uint16_t>& pixels,
                     std::string& error) {
    pixels.clear();
    // A run packet makes at most 255 pixels of 3 bytes; more cannot be there, so nothing that
    // size is reserved for data that only claim it.
    if (pixelCount / MAX_RUN > data.size() / 3 + 1) {
        error = "run-length data of " + std::to_string(data.size()) + " bytes cannot make " +
                std::to_string(pixelCount) + " pixels";
        return false;
    }
    pixels.reserve(pixelCount);
    size_t at = 0;
    while (pixels.size() < pixelCount) {
        const size_t left = pixelCount - pixels.size();
        if (at < data.size() && data[at] != 0) {
            const size_t count = data[at];
            if (data.size() - at < 3) break;
            pixels.insert(pixels.end(), count < left ? count : left, indexAt(data, at + 1));
            at += 3;
            continue;
        }
        // Also reached when the data are used up: nothing is left then, and the loop ends with the
        // error below.
        if (data.size() - at < 2) break;
        const size_t count = data[at + 1] ? data[at + 1] : MAX_LITERAL;
        const size_t used = count < left ? count : left;
        at += 2;
        // Only the indexes still wanted must be there: a block of 4 with 2 pixels left needs 4
        // bytes, not 8.
        if ((data.size() - at) / 2 < used) break;
        for (size_t k = 0; k < used; ++k)
            pixels.push_back(indexAt(data, at + 2 * k));
        // This can pass the end of the data only for a cut block, and then the picture is full and
        // the loop ends.
        at += 2 * count;
    }
    if (pixels.size() == pixelCount) return true;
    error = "run-length data end after " + std::to_string(pixels.size()) + " of " +
            std::to_string(pixelCount) + " pixels";
    return false;
}

} // namespace veka5res
