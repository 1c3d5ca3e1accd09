#include "vault/xchacha20poly1305_steps.h"

#include <cstdint>

namespace halvora::vault {
namespace {

const unsigned char zeros[16] = {};

void pad_to_16(crypto_onetimeauth_poly1305_state& state, unsigned long long size) {
    crypto_onetimeauth_poly1305_update(&state, zeros, (0x10 - size) & 0xf);
}

void add_length(crypto_onetimeauth_poly1305_state& state, std::uint64_t size) {
    unsigned char little_endian[8];
    for (int i = 0; i < 8; ++i) little_endian[i] = static_cast<unsigned char>(size >> (8 * i));
    crypto_onetimeauth_poly1305_update(&state, little_endian, sizeof little_endian);
}

}  // namespace

XChaCha20Poly1305Steps::XChaCha20Poly1305Steps(const unsigned char* nonce, const unsigned char* key,
                                               const unsigned char* additional, std::size_t additional_size)
    : additional_size_(additional_size) {
    // As libsodium: a subkey from the nonce's first 16 bytes, its last 8 behind 4 zero bytes as
    // the inner nonce, block 0 for the tag's key and the message from block 1.
    crypto_core_hchacha20(subkey_, nonce, key, nullptr);
    for (std::size_t i = 0; i < 8; ++i) subnonce_[4 + i] = nonce[crypto_core_hchacha20_INPUTBYTES + i];
    unsigned char tag_key[64];
    crypto_stream_chacha20_ietf(tag_key, sizeof tag_key, subnonce_, subkey_);
    crypto_onetimeauth_poly1305_init(&tag_state_, tag_key);
    sodium_memzero(tag_key, sizeof tag_key);
    crypto_onetimeauth_poly1305_update(&tag_state_, additional, additional_size);
    pad_to_16(tag_state_, additional_size);
}

XChaCha20Poly1305Steps::~XChaCha20Poly1305Steps() {
    sodium_memzero(subkey_, sizeof subkey_);
    sodium_memzero(&tag_state_, sizeof tag_state_);
}

void XChaCha20Poly1305Steps::cipher(unsigned char* out, const unsigned char* in, std::size_t size) {
    crypto_stream_chacha20_ietf_xor_ic(out, in, size, subnonce_,
                                       static_cast<std::uint32_t>(1 + message_size_ / block_bytes), subkey_);
    message_size_ += size;
}

void XChaCha20Poly1305Steps::seal(unsigned char* out, const unsigned char* in, std::size_t size) {
    cipher(out, in, size);
    crypto_onetimeauth_poly1305_update(&tag_state_, out, size);
}

void XChaCha20Poly1305Steps::open(unsigned char* out, const unsigned char* in, std::size_t size) {
    crypto_onetimeauth_poly1305_update(&tag_state_, in, size);
    cipher(out, in, size);
}

void XChaCha20Poly1305Steps::write_tag(unsigned char* tag) {
    pad_to_16(tag_state_, message_size_);
    add_length(tag_state_, additional_size_);
    add_length(tag_state_, message_size_);
    crypto_onetimeauth_poly1305_final(&tag_state_, tag);
}

bool XChaCha20Poly1305Steps::tag_matches(const unsigned char* tag) {
    unsigned char expected[tag_bytes];
    write_tag(expected);
    bool same = crypto_verify_16(expected, tag) == 0;
    sodium_memzero(expected, sizeof expected);
    return same;
}

}  // namespace halvora::vault
