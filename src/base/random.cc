/*
 * Supplies the process-wide random source and builds GUID text from any RandomSource. SystemRandom
 * hands out one Mersenne Twister, seeded once from std::random_device on first call. NewGuidText
 * draws all sixteen bytes through Below(256), so a scripted source fixes every byte.
 */
#include "base/random.h"

#include <cstdio>
#include <random>

namespace mz {
namespace {

class SystemRandomSource final : public RandomSource {
 public:
  SystemRandomSource() : engine_(std::random_device{}()) {}
  uint32_t Below(uint32_t bound) override {
    return std::uniform_int_distribution<uint32_t>(0, bound - 1)(engine_);
  }

 private:
  std::mt19937 engine_;
};

}  // namespace

RandomSource& SystemRandom() {
  static SystemRandomSource source;
  return source;
}

std::string NewGuidText(RandomSource& random) {
  uint8_t bytes[16];
  for (uint8_t& byte : bytes) {
    byte = static_cast<uint8_t>(random.Below(256));
  }
  // Only the high nibble of byte 6 and the top two bits of byte 8 are overwritten: e.g. 0xD9
  // becomes 0x49 and 0x65 becomes 0xA5.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  char text[40];
  std::snprintf(text, sizeof text,
                "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7],
                bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14],
                bytes[15]);
  return text;
}

}  // namespace mz
