#pragma once
// libsodium's XChaCha20-Poly1305 (IETF) taken apart into its steps, giving the very bytes of
// crypto_aead_xchacha20poly1305_ietf_encrypt and _decrypt. The vault seals in stretches so
// that the sealed bytes go to the disk while the rest is still being sealed, and opens a file
// in place a stretch at a time, each stretch staying in the cache for all the work on it.
#include <cstddef>

#include <sodium.h>

namespace halvora::vault {

class XChaCha20Poly1305Steps {
public:
    static constexpr std::size_t nonce_bytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    static constexpr std::size_t key_bytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
    static constexpr std::size_t tag_bytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
    // Every stretch but the last is a whole number of cipher blocks long.
    static constexpr std::size_t block_bytes = 64;

    XChaCha20Poly1305Steps(const unsigned char* nonce, const unsigned char* key, const unsigned char* additional,
                           std::size_t additional_size);
    ~XChaCha20Poly1305Steps();
    XChaCha20Poly1305Steps(const XChaCha20Poly1305Steps&) = delete;
    XChaCha20Poly1305Steps& operator=(const XChaCha20Poly1305Steps&) = delete;

    // The next stretch of the message, in order; `out` may be `in`.
    void seal(unsigned char* out, const unsigned char* in, std::size_t size);
    void open(unsigned char* out, const unsigned char* in, std::size_t size);
    // After the last stretch. Opened text is trusted only once its tag matches.
    void write_tag(unsigned char* tag);
    bool tag_matches(const unsigned char* tag);

private:
    void cipher(unsigned char* out, const unsigned char* in, std::size_t size);

    unsigned char subkey_[crypto_stream_chacha20_ietf_KEYBYTES];
    unsigned char subnonce_[crypto_stream_chacha20_ietf_NONCEBYTES] = {};
    crypto_onetimeauth_poly1305_state tag_state_;
    unsigned long long additional_size_;
    unsigned long long message_size_ = 0;
};

}  // namespace halvora::vault
