#pragma once

// Detached Ed25519 signatures of the update archives. The archive "<name>.zip" comes with
// "<name>.zip.sig", the 64 signature bytes over the whole archive. The public key is a text file of
// the product files holding the 32 key bytes as 64 hexadecimal digits.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kw {

using UpdatePublicKey = std::array<uint8_t, 32>;

// The key of a key file; nullopt when the file is missing or does not hold exactly 64 hex digits
// (surrounding white space aside).
std::optional<UpdatePublicKey> ReadUpdatePublicKey(const std::filesystem::path& path);

// True only when `signature` (the file's bytes) is a valid signature of the archive's bytes by
// `key`. Archives larger than `maxBytes` are not read and fail.
bool VerifyArchiveSignature(const std::filesystem::path& archive, const std::string& signature,
                            const UpdatePublicKey& key, uint64_t maxBytes);

} // namespace kw
