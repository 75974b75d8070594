#pragma once
// Little-endian binary data: a writer that appends fields to a byte array, and a reader
// that takes them from the front of one. Every read is checked against the bytes left;
// a read past the end raises LittleEndianReader::Ended and reads nothing.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pentavore {

class LittleEndianWriter {
 public:
  void Byte(uint8_t Value) { Bytes_.push_back(Value); }
  void Int16(int16_t Value) {
    const auto pattern = static_cast<uint16_t>(Value);
    Byte(static_cast<uint8_t>(pattern & 0xFF));
    Byte(static_cast<uint8_t>(pattern >> 8));
  }
  void Int32(int32_t Value) {
    const auto pattern = static_cast<uint32_t>(Value);
    for (int shift = 0; shift < 32; shift += 8) Byte(static_cast<uint8_t>((pattern >> shift) & 0xFF));
  }
  void Bytes(std::span<const uint8_t> Values) { Bytes_.insert(Bytes_.end(), Values.begin(), Values.end()); }
  // One byte per character, the character's code.
  void Text(const std::string& Value) {
    Bytes({reinterpret_cast<const uint8_t*>(Value.data()), Value.size()});
  }
  const std::vector<uint8_t>& Written() const { return Bytes_; }

 private:
  std::vector<uint8_t> Bytes_;
};

class LittleEndianReader {
 public:
  struct Ended {};

  explicit LittleEndianReader(std::span<const uint8_t> Bytes) : Bytes_(Bytes) {}

  size_t Left() const { return Bytes_.size() - At_; }
  uint8_t Byte() {
    Need(1);
    return Bytes_[At_++];
  }
  int16_t Int16() {
    Need(2);
    const auto low = Bytes_[At_], high = Bytes_[At_ + 1];
    At_ += 2;
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
  }
  int32_t Int32() {
    Need(4);
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | Bytes_[At_ + static_cast<size_t>(i)];
    At_ += 4;
    return static_cast<int32_t>(value);
  }
  std::span<const uint8_t> Bytes(size_t Count) {
    Need(Count);
    const std::span<const uint8_t> taken = Bytes_.subspan(At_, Count);
    At_ += Count;
    return taken;
  }
  // Count bytes as characters, one each, zeros included.
  std::string Text(size_t Count) {
    const std::span<const uint8_t> taken = Bytes(Count);
    return {taken.begin(), taken.end()};
  }

 private:
  void Need(size_t Count) const {
    if (Count > Left()) throw Ended{};
  }
  std::span<const uint8_t> Bytes_;
  size_t At_ = 0;
};

}  // namespace pentavore
