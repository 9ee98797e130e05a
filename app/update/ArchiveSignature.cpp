/*
 * Reads the update public key from a hexadecimal text file and checks an archive's detached
 * Ed25519 signature against it with libsodium. The two functions are independent: a caller reads
 * the key and passes it, with the signature file's bytes, to VerifyArchiveSignature, which reads
 * the whole archive and verifies it in one call.
 */
#include "app/update/ArchiveSignature.h"

#include <sodium.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace kw {

namespace {

// Value of one hexadecimal digit in either case, -1 for any other character.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

std::optional<UpdatePublicKey> ReadUpdatePublicKey(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text;
    char c = 0;
    // Reading stops once 257 characters are held, so a long file is never read whole and then
    // fails the length test.
    while (in.get(c) && text.size() <= 256) {
        text.push_back(c);
    }
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && IsSpace(text[end - 1])) {
        --end;
    }
    // Exactly 64 characters must remain: two digits for each of the 32 key bytes.
    if (end - begin != 64) {
        return std::nullopt;
    }
    UpdatePublicKey key{};
    for (size_t i = 0; i < key.size(); ++i) {
        const int high = HexValue(text[begin + 2 * i]);
        const int low = HexValue(text[begin + 2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // The digits "1f" give 1 * 16 + 15 = 31.
        key[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return key;
}

bool VerifyArchiveSignature(const std::filesystem::path& archive, const std::string& signature,
                            const UpdatePublicKey& key, uint64_t maxBytes) {
    // sodium_init must succeed before other libsodium calls; it returns 1 when already
    // initialized, which passes. The signature must be exactly crypto_sign_BYTES long.
    if (sodium_init() < 0 || signature.size() != crypto_sign_BYTES) {
        return false;
    }
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(archive, ec);
    // The size is checked before reading, so an archive over the limit never reaches memory.
    if (ec || size > maxBytes) {
        return false;
    }
    std::ifstream in(archive, std::ios::binary);
    if (!in) {
        return false;
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    // The whole archive is read at once; a short read fails.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        return false;
    }
    // crypto_sign_verify_detached returns 0 only when the signature matches exactly these bytes
    // and this key.
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()), bytes.data(),
                                       bytes.size(), key.data()) == 0;
}

} // namespace kw
