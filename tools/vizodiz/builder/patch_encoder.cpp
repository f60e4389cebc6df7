#include "builder/patch_encoder.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "builder/builder.h"
#include "builder/bytes.h"
#include "builder/compression.h"
#include "package/format.h"

namespace builder {

namespace {

// The two blocks before compression: the commands, and the literal bytes in order.
struct PatchCommands {
  std::string control;
  std::string literals;
};

constexpr size_t kSeed = 8;          // bytes hashed to find candidate matches
constexpr int kChainDepth = 48;      // candidates tried at one position
constexpr size_t kGoodEnough = 1 << 12;  // a match this long ends the search
constexpr uint32_t kLongestInsert = patch_op::kLowFive + 1u;        // 32 literal bytes
constexpr uint32_t kLongestShortCopy = patch_op::kLastCopy + 1u;    // 128 bytes
constexpr uint32_t kLongestInsertCopy = patch_op::kLowFive + patch_op::kInsertCopyBias;  // 33 bytes
constexpr uint32_t kMostCombinedLiterals = 3;

uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  memcpy(&v, p, sizeof v);
  return v;
}

// The bytes an offset takes in its cheapest form.
int OffsetCost(int64_t offset) {
  using namespace patch_offset;
  if (offset >= -32 && offset <= 31) return 1;
  if (offset >= -(kWordBias + int64_t(kWordSign)) && offset < kWordBias + int64_t(kWordSign)) return 2;
  int64_t v = offset < 0 ? offset + kLongBias : offset - kLongBias;
  if (v >= -int64_t(kLongSign) && v < int64_t(kLongSign) && v != int64_t(kEscapeValue)) return 3;
  return 7;
}

void PutOffset(std::string* out, int64_t offset) {
  using namespace patch_offset;
  switch (OffsetCost(offset)) {
    case 1:
      out->push_back(static_cast<char>(kByteFirst | (offset & 0x3F)));
      return;
    case 2: {
      uint32_t u = static_cast<uint32_t>(offset < 0 ? offset + kWordBias : offset - kWordBias) & 0x7FFF;
      out->push_back(static_cast<char>(u >> 8));
      out->push_back(static_cast<char>(u));
      return;
    }
    case 3: {
      uint32_t u = static_cast<uint32_t>(offset < 0 ? offset + kLongBias : offset - kLongBias) & 0x3FFFFF;
      out->push_back(static_cast<char>(kLongFirst | (u >> 16)));
      out->push_back(static_cast<char>(u >> 8));
      out->push_back(static_cast<char>(u));
      return;
    }
  }
  int64_t v = offset < 0 ? offset + kLongBias : offset - kLongBias;
  if (v < INT32_MIN || v > INT32_MAX) throw BuildError("a patch copy jumps further than 2 GB");
  uint32_t u = static_cast<uint32_t>(static_cast<int32_t>(v));
  out->push_back(static_cast<char>(kLongFirst | (kEscapeValue >> 16)));
  out->push_back(0);
  out->push_back(0);
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>(u >> shift));
}

// Writes the commands: literals inserted, then a copy of length bytes starting offset bytes
// from where the previous copy ended (length 0: literals only).
class CommandWriter {
 public:
  explicit CommandWriter(PatchCommands* out) : out_(out) {}

  void Literals(const uint8_t* bytes, size_t count) {
    out_->literals.append(reinterpret_cast<const char*>(bytes), count);
    pending_ += count;
  }

  void Copy(int64_t offset, uint64_t length) {
    using namespace patch_op;
    // The last few literals ride on the copy's opcode when the first piece is short enough.
    size_t tail = pending_ % kLongestInsert;
    bool combine = pending_ > 0 && tail > 0 && tail <= kMostCombinedLiterals && length >= kInsertCopyBias;
    InsertOnly(pending_ - (combine ? tail : 0));
    pending_ = 0;
    while (length > 0) {
      uint64_t piece = length < kLongestCopy ? length : kLongestCopy;
      if (combine && piece > kLongestInsertCopy) piece = kLongestInsertCopy;
      if (length - piece == 1) --piece;  // no command copies a single byte
      if (combine) {
        // bit 7, the literal count in bits 5-6, the copy length in the low five bits
        out_->control.push_back(static_cast<char>(kFirstInsert | tail << kInsertCopyShift | (piece - kInsertCopyBias)));
        combine = false;
      } else if (piece <= kLongestShortCopy) {
        out_->control.push_back(static_cast<char>(piece - 1));
      } else {
        out_->control.push_back(static_cast<char>(kLongCopy));
        uint32_t n = static_cast<uint32_t>(piece - kLongCopyBias);
        out_->control.push_back(static_cast<char>(n));
        out_->control.push_back(static_cast<char>(n >> 8));
      }
      PutOffset(&out_->control, offset);
      offset = 0;  // the next piece goes on where this one ends
      length -= piece;
    }
  }

  void Finish() {
    InsertOnly(pending_);
    pending_ = 0;
  }

 private:
  void InsertOnly(size_t count) {
    while (count > 0) {
      size_t n = count < kLongestInsert ? count : kLongestInsert;
      out_->control.push_back(static_cast<char>(patch_op::kFirstInsert | (n - 1)));
      count -= n;
    }
  }

  PatchCommands* out_;
  size_t pending_ = 0;  // literals written to the literal block, not yet inserted by a command
};

// Chains of the positions of the old file by the hash of the kSeed bytes starting there, the
// latest first.
class OldIndex {
 public:
  explicit OldIndex(const std::string& old) : old_(reinterpret_cast<const uint8_t*>(old.data())), size_(old.size()) {
    bits_ = 16;
    while (bits_ < 24 && (size_t(1) << bits_) < size_) ++bits_;
    head_.assign(size_t(1) << bits_, 0);
    if (size_ < kSeed) return;
    next_.assign(size_ - kSeed + 1, 0);
    for (size_t i = 0; i + kSeed <= size_; ++i) {
      uint32_t& h = head_[Hash(old_ + i)];
      next_[i] = h;
      h = static_cast<uint32_t>(i + 1);
    }
  }
  uint32_t First(const uint8_t* at) const { return head_[Hash(at)]; }  // position + 1, 0: none
  uint32_t Next(uint32_t candidate) const { return next_[candidate - 1]; }

 private:
  size_t Hash(const uint8_t* at) const { return static_cast<size_t>((Load64(at) * 0x9E3779B97F4A7C15ull) >> (64 - bits_)); }
  const uint8_t* old_;
  size_t size_;
  int bits_;
  std::vector<uint32_t> head_, next_;
};

// When a copy is worth its command: its length less weight times the bytes of its command must
// exceed margin. Literal bytes that compress well make short copies a poor bargain: their
// commands, with offsets all over the old file, hardly compress at all.
struct CopyRule {
  int weight;
  int margin;
};
// The rules tried, from eager to sparing; the smallest patch wins.
constexpr CopyRule kCopyRules[] = {{1, 2}, {2, 8}, {4, 24}};

struct Match {
  size_t oldAt = 0, length = 0;
  int64_t score = 0;  // bytes saved against inserting them as literals
};

class Differ {
 public:
  Differ(const std::string& oldContent, const std::string& newContent)
      : old_(reinterpret_cast<const uint8_t*>(oldContent.data())),
        new_(reinterpret_cast<const uint8_t*>(newContent.data())),
        oldSize_(oldContent.size()),
        newSize_(newContent.size()),
        index_(oldContent) {}

  PatchCommands Run(CopyRule rule) {
    rule_ = rule;
    copyEnd_ = newCopyEnd_ = 0;
    PatchCommands out;
    CommandWriter writer(&out);
    size_t at = 0, literalStart = 0;
    while (at < newSize_) {
      Match m = Find(at);
      if (m.length && at + 1 < newSize_) {
        Match later = Find(at + 1);  // one byte later may be better
        if (later.score > m.score + 1) {
          ++at;
          m = later;
        }
      }
      if (!m.length) {
        ++at;
        continue;
      }
      // Bytes before the match that the old file has before the copy too join it.
      while (at > literalStart && m.oldAt > 0 && new_[at - 1] == old_[m.oldAt - 1]) {
        --at;
        --m.oldAt;
        ++m.length;
      }
      writer.Literals(new_ + literalStart, at - literalStart);
      writer.Copy(static_cast<int64_t>(m.oldAt) - static_cast<int64_t>(copyEnd_), m.length);
      copyEnd_ = m.oldAt + m.length;
      newCopyEnd_ = at + m.length;
      at = literalStart = at + m.length;
    }
    writer.Literals(new_ + literalStart, newSize_ - literalStart);
    writer.Finish();
    return out;
  }

 private:
  size_t Extend(size_t oldAt, size_t newAt) const {
    size_t n = 0, most = std::min(oldSize_ - oldAt, newSize_ - newAt);
    while (n + 8 <= most && Load64(old_ + oldAt + n) == Load64(new_ + newAt + n)) n += 8;
    while (n < most && old_[oldAt + n] == new_[newAt + n]) ++n;
    return n;
  }

  void Consider(size_t oldAt, size_t newAt, Match* best) const {
    if (oldAt >= oldSize_) return;
    size_t length = Extend(oldAt, newAt);
    if (length < 2) return;
    int64_t cost = 1 + OffsetCost(static_cast<int64_t>(oldAt) - static_cast<int64_t>(copyEnd_));
    int64_t score = static_cast<int64_t>(length) - rule_.weight * cost;
    if (score > best->score) *best = Match{oldAt, length, score};
  }

  // The best copy for the new file's bytes from at: a match that goes on where the last copy
  // ended (after the bytes inserted since, or skipping as many old bytes), or one anywhere in
  // the old file by the index. Only copies that the rule finds worth their command count.
  Match Find(size_t at) const {
    Match best;
    best.score = rule_.margin;
    size_t since = at - newCopyEnd_;
    Consider(copyEnd_, at, &best);
    Consider(copyEnd_ + since, at, &best);
    if (at + kSeed <= newSize_ && oldSize_ >= kSeed) {
      int depth = 0;
      for (uint32_t c = index_.First(new_ + at); c && depth < kChainDepth && best.length < kGoodEnough;
           c = index_.Next(c), ++depth)
        Consider(c - 1, at, &best);
    }
    if (best.score <= rule_.margin) return Match{};
    return best;
  }

  const uint8_t* old_;
  const uint8_t* new_;
  size_t oldSize_, newSize_;
  OldIndex index_;
  CopyRule rule_ = kCopyRules[0];
  size_t copyEnd_ = 0;     // in the old file: where the last copy ended
  size_t newCopyEnd_ = 0;  // in the new file: where the last copy ended
};

}  // namespace

std::string EncodePatchBlock(const std::string& content) {
  if (content.size() > 0xFFFFFFFFu) throw BuildError("a patch block is larger than 4 GB");
  std::string best = content;
  bool compressed = false;
  if (!content.empty()) {
    for (Compression method : {Compression::kZlib, Compression::kBzip2}) {
      std::string packed = EncodeFileData(method, content);
      if (packed.size() < best.size()) {
        best = std::move(packed);
        compressed = true;
      }
    }
  }
  const bool longLength = content.size() > 0xFFFF, longPacked = best.size() > 0xFFFF;
  ByteWriter w;
  uint8_t flags = (compressed ? patch_block::kCompressed : 0) | (longLength ? patch_block::kLengthU32 : 0) |
                  (compressed && longPacked ? patch_block::kPackedLengthU32 : 0);
  w.U8(flags);
  if (longLength) w.U32(static_cast<uint32_t>(content.size()));
  else w.U16(static_cast<uint16_t>(content.size()));
  if (content.empty()) return w.Take();
  if (compressed) {
    if (longPacked) w.U32(static_cast<uint32_t>(best.size()));
    else w.U16(static_cast<uint16_t>(best.size()));
  }
  w.Raw(best);
  return w.Take();
}

std::string EncodePatch(const std::string& oldContent, const std::string& newContent) {
  Differ differ(oldContent, newContent);
  std::string best;
  for (const CopyRule& rule : kCopyRules) {
    PatchCommands commands = differ.Run(rule);
    std::string patch = EncodePatchBlock(commands.control) + EncodePatchBlock(commands.literals);
    if (best.empty() || patch.size() < best.size()) best = std::move(patch);
  }
  return best;
}

}  // namespace builder
