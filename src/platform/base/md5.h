// MD5 digest (RFC 1321). Used to fingerprint files and payloads, never for security.
#pragma once

#include <string>
#include <string_view>

namespace sw {

// The digest of `bytes` as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view bytes);

}  // namespace sw
