/*
 * Feeds a file through OpenSSL's MD5 one buffer at a time and answers the digest as text, or
 * nothing as soon as any step fails.
 */
#include "Foundation/FileMD5Hash.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include "plat/TextCodec.h"

namespace cv {

namespace {
// Frees the context on every way out, early returns included; EVP_MD_CTX_free accepts a null one.
struct DigestContext {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~DigestContext() { EVP_MD_CTX_free(ctx); }
};

struct File {
    int fd;
    ~File()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};
} // namespace

std::optional<std::string> FileMD5HashCreateWithPath(const std::string& path, size_t chunkSize)
{
    if (path.empty()) {
        return std::nullopt;
    }
    File file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        return std::nullopt;
    }
    DigestContext digest;
    if (digest.ctx == nullptr || EVP_DigestInit_ex(digest.ctx, EVP_md5(), nullptr) != 1) {
        return std::nullopt;
    }
    // Chunks past a mebibyte buy nothing and would let a caller's slip ask
    // for any amount of memory.
    constexpr size_t kMaxChunk = size_t(1) << 20;
    // Never empty, since a read into zero bytes would look like the end of the file: 0 gives 8192,
    // 4096 stays 4096, and 5 MiB is cut to 1048576.
    std::vector<unsigned char> buffer(chunkSize == 0 ? 8192 : std::min(chunkSize, kMaxChunk));
    for (;;) {
        ssize_t n = ::read(file.fd, buffer.data(), buffer.size());
        // A signal interrupted the read before any byte came; nothing is lost by asking again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt; // a read error: no digest of half a file
        }
        if (n == 0) {
            break;
        }
        if (EVP_DigestUpdate(digest.ctx, buffer.data(), static_cast<size_t>(n)) != 1) {
            return std::nullopt;
        }
    }
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(digest.ctx, md, &length) != 1) {
        return std::nullopt;
    }
    // MD5 fills 16 bytes of the larger buffer, hence 32 digits.
    return plat::hexText(md, length);
}

} // namespace cv
